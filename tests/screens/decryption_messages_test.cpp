// What the decryption screen says about each way a run can end. The engine reports the outcome;
// the text, caption and icon of every message are the screen's.
#include <optional>

#include "screens/decryption_messages.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

DecryptionRun Ran(DecryptStatus status) {
    DecryptionRun run;
    run.status = RunStatus::kRan;
    run.decryptStatus = status;
    return run;
}

DecryptionRun Stopped(RunStatus status) {
    DecryptionRun run;
    run.status = status;
    return run;
}

TEST(DecryptionMessagesTest, EachOutcomeHasItsMessage) {
    const std::string input = "/in/見積書.CRY";
    struct Case {
        DecryptionRun run;
        std::string input;
        std::optional<PromptMessage> expected;
    };
    const Case cases[] = {
        {Stopped(RunStatus::kMissingPath), "", Box("入力ファイルの指定がありません！", "エラー", PromptIcon::Question)},
        {Stopped(RunStatus::kMissingPath), input, Box("出力ファイルの指定がありません！", "エラー", PromptIcon::Question)},
        {Stopped(RunStatus::kWrongPassword), input, Box("パスワードが違います。", "エラー", PromptIcon::Question)},
        {Ran(DecryptStatus::kTampered), input,
         Box("暗号化ファイルが改ざんされている可能性があります。\r\n'" + input + "'", "注意", PromptIcon::Exclamation)},
        {Ran(DecryptStatus::kExtractFailed), input,
         Box("圧縮ファイルの解凍に失敗しました。\r\n'" + input + "'", "エラー", PromptIcon::Question)},
        {Ran(DecryptStatus::kBadContainer), input,
         Box("暗号化ファイルではありません｡\r\n'" + input + "'", "エラー", PromptIcon::Question)},
        {Ran(DecryptStatus::kDiskFull), input,
         Box("ディスクの空き容量が足りません。\r\n'/out/見積書.xlsx'", "エラー", PromptIcon::Exclamation)},
        {Ran(DecryptStatus::kInputChanged), input,
         Box("読み込み中にファイルが変更されたため、元のファイルは削除しませんでした。\r\n'" + input +
                 "'\r\n復号化したファイルは作成済みです。",
             "注意", PromptIcon::Exclamation)},
        {Ran(DecryptStatus::kCannotOpen), input,
         Box("ファイルのオープンエラーにより復号化できません。", "エラー", PromptIcon::Exclamation)},
        {Ran(DecryptStatus::kCannotCreate), input,
         Box("ファイルのオープンエラーにより復号化できません。", "エラー", PromptIcon::Exclamation)},
        // A clean run says nothing; a file that is no container was reported by its probe.
        {Ran(DecryptStatus::kOk), input, std::nullopt},
        {Ran(DecryptStatus::kNotContainer), input, std::nullopt},
        // A stop is no failure to tell about: the screen reports it with the other files of its run.
        {Ran(DecryptStatus::kCancelled), input, std::nullopt},
    };
    for (const Case& c : cases) {
        // Compared whole: text, caption, icon and buttons.
        EXPECT_EQ(DecryptionRunMessage(c.run, c.input, "/out/見積書.xlsx"), c.expected) << static_cast<int>(c.run.decryptStatus);
    }
    // A container addressed to somebody else: the wrong password says why, the others are as above.
    EXPECT_EQ(DecryptionRunMessage(Stopped(RunStatus::kWrongPassword), input, "/out/見積書.xlsx", "Ab3dE9xZ"),
              Box("パスワードが違います。\r\nこの暗号化ファイルはあなた宛てではありません (宛先の公開パスワード: Ab3dE9xZ)。\r\n'" +
                      input + "'",
                  "エラー", PromptIcon::Question));
    EXPECT_EQ(DecryptionRunMessage(Ran(DecryptStatus::kTampered), input, "/out/見積書.xlsx", "Ab3dE9xZ"),
              DecryptionRunMessage(Ran(DecryptStatus::kTampered), input, "/out/見積書.xlsx"));
}

}  // namespace
}  // namespace orvekan::testing
