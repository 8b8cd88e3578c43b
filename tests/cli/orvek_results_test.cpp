// What orvek decrypt's exit status and messages say when files fail, are cut or mixed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "cli/orvek_cli_fixture.h"

namespace orvekan {
namespace {

class OrvekResultsTest : public OrvekCliTest {
protected:
    void SetUp() override {
        OrvekCliTest::SetUp();
        WriteFile(work + "doc.bin", testing::RandomBytes(5000, 7));
        ASSERT_EQ(Run({"encrypt", "-r", pub, "--binary", "--text", "doc.bin"}).exit, 0);
        std::string bytes = ReadFile(work + "doc.CRY");
        bytes[bytes.size() - 200] ^= 1;
        WriteFile(work + "tampered.CRY", bytes);
        WriteFile(work + "bad.cry", "not a container at all");
        ASSERT_EQ(Run({"encrypt", "-r", "ABCDEFGH", "-o", "out", "doc.bin"}).exit, 0);
        ASSERT_EQ(rename((work + "out/doc.CRY").c_str(), (work + "other.CRY").c_str()), 0);
    }

    // The first `lines` lines of the armour.
    void CutArmour(const std::string& name, int lines) {
        std::istringstream in(ReadFile(work + "doc.TXT"));
        std::string line, cut;
        for (int i = 0; i < lines && std::getline(in, line); ++i) cut += line + "\n";
        WriteFile(work + name, cut);
    }
};

TEST_F(OrvekResultsTest, AnArmourCutAfterAFewLinesFailsWithAMessage) {
    for (int lines : {2, 5, 8}) {
        const std::string name = "cut" + std::to_string(lines) + ".TXT";
        CutArmour(name, lines);
        Result r = Run({"decrypt", "-y", "--password-file", "pw", "-o", "out", name});
        EXPECT_EQ(r.exit, 1) << lines << r.err;
        EXPECT_NE(r.err.find("orvek: "), std::string::npos) << lines << r.err;
        EXPECT_NE(r.err.find("'" + name + "'"), std::string::npos) << lines << r.err;
    }
}

TEST_F(OrvekResultsTest, MixedResultsReportWrongPasswordThenFailureThenTampering) {
    struct Case {
        std::vector<std::string> files;
        int exit;
    } cases[] = {
        {{"tampered.CRY"}, 3},
        {{"bad.cry", "tampered.CRY"}, 1},
        {{"tampered.CRY", "bad.cry"}, 1},
        {{"tampered.CRY", "other.CRY"}, 2},
        {{"other.CRY", "bad.cry"}, 2},
        {{"bad.cry", "tampered.CRY", "other.CRY"}, 2},
        {{"doc.CRY", "doc.TXT"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"decrypt", "-y", "--password-file", "pw", "-o", "out"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        Result r = Run(args);
        EXPECT_EQ(r.exit, c.exit) << c.files.size() << " " << c.files[0] << r.err;
    }
    EXPECT_NE(Run({"decrypt", "--help"}).out.find("2、1、3 の順"), std::string::npos);
}

TEST_F(OrvekResultsTest, AHeaderThatCannotBeWrittenNamesItsField) {
    // Alone each name fits the 252-byte header; the last one only without title and sender.
    const std::string longExtension = "a." + std::string(200, 'x');
    const std::string longTogether = std::string(70, 'n') + "." + std::string(59, 'e');
    WriteFile(work + longExtension, "x");
    WriteFile(work + longTogether, "x");
    WriteFile(work + "short.txt", "x");
    const std::string limit30(30, 't');
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string message;
    } cases[] = {
        {{"encrypt", "-r", pub, longExtension}, 1, "ファイル名 (拡張子を含む) が長すぎて"},
        {{"encrypt", "-r", pub, "--title", limit30, "--from", limit30, longTogether}, 1,
         "文書タイトル、発信者名、宛先名とファイル名を合わせると長すぎて"},
        {{"encrypt", "-r", pub, "--title", "\xF0\x9F\x98\x80", "short.txt"}, 64, "文書タイトルに、保存できない文字"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(FileExists(work + "a.CRY"));
    EXPECT_FALSE(FileExists(work + std::string(70, 'n') + ".CRY"));
    // The same name without the long title and sender is encrypted.
    EXPECT_EQ(Run({"encrypt", "-r", pub, longTogether}).exit, 0);
}

// The archive's sizes are 32-bit: a file of 4 GiB is refused for compression before anything is
// read or written, with its own message (a sparse file, so nothing large is written).
TEST_F(OrvekResultsTest, AFileTooLargeToCompressIsRefusedWithItsOwnMessage) {
    const std::string big = work + "big.bin";
    WriteFile(big, "");
    ASSERT_EQ(truncate(big.c_str(), 0x100000000LL), 0);
    Result r = Run({"encrypt", "-r", pub, "--compress", "big.bin"});
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_NE(r.err.find("ファイルが 4 GB 以上あるため圧縮できません。"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(work + "big.CRY"));
}

}  // namespace
}  // namespace orvekan
