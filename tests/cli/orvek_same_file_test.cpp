// The command-line tool never writes an output over one of its inputs, whatever path names it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "cli/orvek_cli_fixture.h"

namespace orvekan {
namespace {

// Builds two containers whose stored source name is memo.TXT, and snapshots files to show that a
// refused run changed nothing.
class OrvekSameFileTest : public OrvekCliTest {
protected:
    // An armour memo.TXT whose stored source name is memo.TXT (the sender's text output of a
    // file of that name), and a binary container a.CRY of the same source name.
    void MakeContainersNamedMemo() {
        mkdir((work + "sender").c_str(), 0700);
        WriteFile(work + "sender/memo.TXT", "the sender's memo");
        // With --text and -o ., the armour lands in the work folder as memo.TXT, beside where its
        // own stored name would decrypt to.
        ASSERT_EQ(Run({"encrypt", "-r", pub, "--text", "-o", ".", "sender/memo.TXT"}).exit, 0);
        ASSERT_EQ(Run({"encrypt", "-r", pub, "--binary", "-o", "sender", "sender/memo.TXT"}).exit, 0);
        // The rename lets the binary container sit beside the armour without sharing its name.
        ASSERT_EQ(rename((work + "sender/memo.CRY").c_str(), (work + "a.CRY").c_str()), 0);
    }

    // Reads each named file under work into a map from name to contents.
    std::map<std::string, std::string> Snapshot(const std::vector<std::string>& names) {
        std::map<std::string, std::string> files;
        for (const auto& name : names) files[name] = ReadFile(work + name);
        return files;
    }
};

TEST_F(OrvekSameFileTest, AnOutputThatIsAnInputIsRefusedAndNothingIsTouched) {
    MakeContainersNamedMemo();
    WriteFile(work + "data.CRY", "plain data that happens to end in .CRY");
    WriteFile(work + "f.TXT", "plain text file");
    WriteFile(work + "data.bin", "plain bytes");
    mkdir((work + "viasym").c_str(), 0700);
    mkdir((work + "viahard").c_str(), 0700);
    // viasym/data.CRY is a link to data.bin, so encrypting data.bin into viasym would name its own
    // input.
    ASSERT_EQ(symlink("../data.bin", (work + "viasym/data.CRY").c_str()), 0);
    // A hard link is the same file under another name, with no link visible in the path.
    ASSERT_EQ(link((work + "data.bin").c_str(), (work + "viahard/data.CRY").c_str()), 0);
    const std::string encryptRefusal = "入出力のファイルが同じです。暗号化できません。";
    const std::string decryptRefusal = "入出力のファイル名が同じです。復号化できません。";
    const std::string pw = work + "pw";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"decrypt", "--delete-input", "-y", "--password-file", pw, "memo.TXT"}, decryptRefusal},
        {{"decrypt", "--delete-input", "-y", "--password-file", pw, "-o", ".", "memo.TXT"}, decryptRefusal},
        {{"decrypt", "--delete-input", "-y", "--password-file", pw, "-o", work + "out/..", "memo.TXT"},
         decryptRefusal},
        {{"decrypt", "--delete-input", "-y", "--password-file", pw, "-o", "sender/..", work + "memo.TXT"},
         decryptRefusal},
        // a.CRY would be decrypted to memo.TXT, the run's other input.
        {{"decrypt", "--delete-input", "-y", "--password-file", pw, "a.CRY", "memo.TXT"}, decryptRefusal},
        {{"encrypt", "-y", "--delete-input", "-r", pub, "data.CRY"}, encryptRefusal},
        {{"encrypt", "-y", "--delete-input", "-r", pub, "--text", "f.TXT"}, encryptRefusal},
        {{"encrypt", "-y", "--delete-input", "-r", pub, "--binary", "--text", "-o", ".", "f.TXT"}, encryptRefusal},
        {{"encrypt", "-y", "--delete-input", "-r", pub, "-o", work, "./data.CRY"}, encryptRefusal},
        {{"encrypt", "-y", "--delete-input", "-r", pub, "-o", "viasym", "data.bin"}, encryptRefusal},
        {{"encrypt", "-y", "--delete-input", "-r", pub, "-o", "viahard", "data.bin"}, encryptRefusal},
    };
    // These are all the files a refused case could touch. Their contents are taken once, before
    // all the cases run.
    const std::vector<std::string> watched = {"memo.TXT", "a.CRY", "data.CRY", "f.TXT", "data.bin"};
    const auto before = Snapshot(watched);
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        Result r = Run(c.args);
        EXPECT_EQ(r.exit, 1) << line << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << r.err;
        for (const auto& name : watched) {
            // ASSERT ends the test at the first missing file, since comparing its contents would
            // then mean nothing.
            ASSERT_TRUE(FileExists(work + name)) << line << name;
            EXPECT_EQ(ReadFile(work + name), before.at(name)) << line << name;
        }
        // No f.CRY may appear from the refused encrypts of f.TXT.
        EXPECT_FALSE(FileExists(work + "f.CRY")) << line;
    }
    // Decrypted elsewhere, the same armour is fine and --delete-input does its work.
    Result elsewhere = Run({"decrypt", "--delete-input", "--password-file", pw, "-o", "out", "memo.TXT"});
    EXPECT_EQ(elsewhere.exit, 0) << elsewhere.err;
    EXPECT_EQ(ReadFile(work + "out/memo.TXT"), "the sender's memo");
    EXPECT_FALSE(FileExists(work + "memo.TXT"));
}

}  // namespace
}  // namespace orvekan
