// End-to-end tests of the command-line tool: the real `orvek` binary in a private data folder.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/orvek_cli_fixture.h"
#include "common/file_io.h"
#include "engine/password.h"
#include "store/own_password_store.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

// pubpass reads the private password as one line of standard input and prints the public password
// derived from it, which must equal `pub`, the fixture's `DerivePassword(0, "secret12")`. A
// password that is too short, an unknown command and any other usage error end with 64. `--help`
// is not an error and ends with 0.
TEST_F(OrvekCliTest, PubpassReadsOneLineOfStandardInput) {
    Result r = Run({"pubpass"}, "secret12\n");
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, pub + "\n");
    EXPECT_EQ(Run({"pubpass"}, "short\n").exit, 64);
    EXPECT_EQ(Run({"bogus"}).exit, 64);
    EXPECT_EQ(Run({"encrypt", "--help"}).exit, 0);
}

TEST_F(OrvekCliTest, EncryptThenDecryptEveryForm) {
    // 20000 repeated bytes followed by 5000 random bytes give data that both packs well and does
    // not, so the `--compress` case has something to pack and something it cannot.
    const std::string plain = std::string(20000, 'a') + testing::RandomBytes(5000, 1);
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> outputs;
    } cases[] = {
        {{"--binary"}, {"doc.CRY"}},
        {{"--text"}, {"doc.TXT"}},
        {{"--binary", "--text", "--compress"}, {"doc.CRY", "doc.TXT"}},
    };
    // Every case writes `doc.bin` again and removes each output and each decrypted file after
    // checking it. Without this, the next run would meet an existing file, and with no terminal
    // that clash is refused with exit 1, as ClashesAreSettledByYesOrRefusedWithoutATerminal shows.
    for (const auto& c : cases) {
        WriteFile(work + "doc.bin", plain);
        // The title and sender are not ASCII, so the header has to carry multibyte text; the
        // decryption report is checked for the title below.
        std::vector<std::string> args = {"encrypt", "-r", pub, "--title", "見積書", "--from", "山田"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("doc.bin");
        Result e = Run(args);
        ASSERT_EQ(e.exit, 0) << e.err;
        // `WorkFiles` lists the `orvekan` folder under the data folder, leaving out the lock file.
        // An empty list means the run left nothing behind there.
        EXPECT_TRUE(WorkFiles().empty());
        for (const auto& output : c.outputs) {
            ASSERT_TRUE(FileExists(work + output)) << output;
            // The container stores the name `doc.bin`, so decrypting into `out` gives
            // `out/doc.bin`.
            Result d = Run({"decrypt", "--password-file", "pw", "-o", "out", output});
            ASSERT_EQ(d.exit, 0) << d.err;
            EXPECT_EQ(ReadFile(work + "out/doc.bin"), plain) << output;
            EXPECT_NE(d.err.find("見積書"), std::string::npos);  // the header is shown first
            EXPECT_TRUE(WorkFiles().empty());
            RemoveFile(work + "out/doc.bin");
            RemoveFile(work + output);
        }
    }
}

// The exit statuses are 0 for success, 2 for a wrong password, 3 for tampering, 1 for any other
// failure and 64 for a usage error.
TEST_F(OrvekCliTest, ExitStatusesTellWhatHappened) {
    WriteFile(work + "doc.bin", "plain text");
    // With neither `--binary` nor `--text`, encrypt writes `doc.CRY` next to the input.
    ASSERT_EQ(Run({"encrypt", "-r", pub, "doc.bin"}).exit, 0);
    // Wrong password: 2, nothing written.
    Result wrong = Run({"decrypt", "--password-file", "bad", "-o", "out", "doc.CRY"});
    EXPECT_EQ(wrong.exit, 2);
    EXPECT_NE(wrong.err.find("パスワードが違います。"), std::string::npos);
    EXPECT_FALSE(FileExists(work + "out/doc.bin"));
    // Tampered: 3, the output is kept.
    std::string bytes = ReadFile(work + "doc.CRY");
    // Flipping the low bit of the byte 200 from the end leaves the password check intact, so
    // decryption goes ahead and only the tamper check fails. That is why the output file exists
    // afterwards.
    bytes[bytes.size() - 200] ^= 1;
    WriteFile(work + "bad.cry", bytes);
    Result tampered = Run({"decrypt", "--password-file", "pw", "-o", "out", "bad.cry"});
    EXPECT_EQ(tampered.exit, 3);
    EXPECT_NE(tampered.err.find("暗号化ファイルが改ざんされている可能性があります。"), std::string::npos);
    EXPECT_TRUE(FileExists(work + "out/doc.bin"));
    // Not a container; a container refused for encryption; usage errors.
    EXPECT_EQ(Run({"decrypt", "--password-file", "pw", "doc.bin"}).exit, 1);
    Result again = Run({"encrypt", "-r", pub, "doc.CRY"});
    EXPECT_EQ(again.exit, 1);
    EXPECT_NE(again.err.find("暗号化ファイルは暗号化できません。"), std::string::npos);
    EXPECT_EQ(Run({"encrypt", "-r", "short", "doc.bin"}).exit, 64);
    EXPECT_EQ(Run({"encrypt", "--nope", "doc.bin"}).exit, 64);
}

// The second encrypt finds `doc.CRY` already there. Because `Run` calls setsid, there is no
// terminal to ask, so it refuses with 1. Adding `-y` overwrites the file, and decrypting it back
// gives "two".
TEST_F(OrvekCliTest, ClashesAreSettledByYesOrRefusedWithoutATerminal) {
    WriteFile(work + "doc.bin", "one");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "doc.bin"}).exit, 0);
    WriteFile(work + "doc.bin", "two");
    // No terminal to ask: the existing output is not overwritten.
    Result refused = Run({"encrypt", "-r", pub, "doc.bin"});
    EXPECT_EQ(refused.exit, 1);
    Result yes = Run({"encrypt", "-y", "-r", pub, "doc.bin"});
    EXPECT_EQ(yes.exit, 0) << yes.err;
    ASSERT_EQ(Run({"decrypt", "--password-file", "pw", "-o", "out", "doc.CRY"}).exit, 0);
    EXPECT_EQ(ReadFile(work + "out/doc.bin"), "two");
}

TEST_F(OrvekCliTest, ViewListsHeadersWithoutPassword) {
    WriteFile(work + "a.txt", "x");
    // The title holds a double quote, which the JSON output must escape as `\"`.
    ASSERT_EQ(Run({"encrypt", "-r", pub, "--title", "題名\"q", "a.txt"}).exit, 0);
    ASSERT_EQ(Run({"encrypt", "-r", "ABCDEFGH", "--text", "a.txt"}).exit, 0);
    // `--to pub` limits the listing to containers for `pub`, so nothing of the `ABCDEFGH`
    // container appears in the output.
    Result json = Run({"view", "--json", "--to", pub, "."});
    EXPECT_EQ(json.exit, 0);
    EXPECT_NE(json.out.find("\"title\": \"題名\\\"q\""), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("ABCDEFGH"), std::string::npos);
    Result table = Run({"view", "."});
    // Table rows are tab-separated: container, stored name, title.
    EXPECT_NE(table.out.find("a.CRY\ta.txt\t題名"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("a.TXT"), std::string::npos);
}

// `--delete-input` removes `doc.bin` after encrypting and `doc.CRY` after decrypting. `shred` asks
// before it acts, so without a terminal it needs `-y`, and a missing file ends with 1.
TEST_F(OrvekCliTest, ShredAndDeleteInput) {
    WriteFile(work + "doc.bin", "secret");
    ASSERT_EQ(Run({"encrypt", "--delete-input", "-r", pub, "doc.bin"}).exit, 0);
    EXPECT_FALSE(FileExists(work + "doc.bin"));
    ASSERT_EQ(Run({"decrypt", "--delete-input", "--password-file", "pw", "-o", "out", "doc.CRY"}).exit, 0);
    EXPECT_FALSE(FileExists(work + "doc.CRY"));
    EXPECT_EQ(Run({"shred", "out/doc.bin"}).exit, 1);  // asked, nobody to say yes
    EXPECT_TRUE(FileExists(work + "out/doc.bin"));
    EXPECT_EQ(Run({"shred", "-y", "out/doc.bin"}).exit, 0);
    EXPECT_FALSE(FileExists(work + "out/doc.bin"));
    Result missing = Run({"shred", "-y", "out/none"});
    EXPECT_EQ(missing.exit, 1);
    EXPECT_NE(missing.err.find("ファイルを裁断できません｡"), std::string::npos);
}

TEST_F(OrvekCliTest, SigningChecksThePrivatePasswordAgainstTheOwnPublicPassword) {
    WriteFile(work + "doc.bin", "signed");
    // `--sign` reads the private password from standard input. It ends with 1 while the data
    // folder holds no own public password.
    Result unset = Run({"encrypt", "--sign", "-r", pub, "doc.bin"}, "secret12\n");
    EXPECT_EQ(unset.exit, 1);  // no own public password yet
    mkdir(data.c_str(), 0700);
    mkdir((data + "/orvekan").c_str(), 0700);
    // This writes into the same `orvekan` folder that orvek finds through XDG_DATA_HOME.
    ASSERT_TRUE(StoreOwnPublicPassword(data + "/orvekan/", pub, nullptr));
    // A private password whose public password is not the stored one is refused with 2, and no
    // container is written.
    EXPECT_EQ(Run({"encrypt", "--sign", "-r", "ABCDEFGH", "doc.bin"}, "secret13\n").exit, 2);
    EXPECT_FALSE(FileExists(work + "doc.CRY"));
    ASSERT_EQ(Run({"encrypt", "--sign", "-r", "ABCDEFGH", "doc.bin"}, "secret12\n").exit, 0);
    Result json = Run({"view", "--json", "doc.CRY"});
    std::string escaped;
    // The JSON output doubles each backslash, so the expected signer value is escaped the same
    // way.
    for (char c : pub) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_NE(json.out.find("\"signer\": \"" + escaped + "\""), std::string::npos) << json.out;

    // Decryption names the signer from the address book.
    RemoveFile(work + "doc.CRY");
    ASSERT_EQ(Run({"encrypt", "--sign", "-r", pub, "doc.bin"}, "secret12\n").exit, 0);
    // The address-book row is comma-separated with a CRLF ending and a public password in the
    // second field. Decryption prints the signer's public password followed by the name from this
    // row.
    WriteFile(data + "/orvekan/addbook.csv", "Yamada," + pub + ",,yamada@example.jp,\r\n");
    Result decrypted = Run({"decrypt", "--password-file", "pw", "-o", "out", "doc.CRY"});
    EXPECT_EQ(decrypted.exit, 0) << decrypted.err;
    EXPECT_NE(decrypted.err.find(pub + " Yamada"), std::string::npos) << decrypted.err;
}

TEST_F(OrvekCliTest, AnotherInstanceIsTurnedAway) {
    // Hold the lock the way a running desktop program would.
    mkdir(data.c_str(), 0700);
    mkdir((data + "/orvekan").c_str(), 0700);
    const int fd = open((data + "/orvekan/orvekan.lock").c_str(), O_RDWR | O_CREAT, 0600);
    // The exclusive non-blocking lock on `orvekan.lock` is held through the whole run and released
    // only afterwards.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    WriteFile(work + "doc.bin", "x");
    Result busy = Run({"encrypt", "-r", pub, "doc.bin"});
    close(fd);
    EXPECT_EQ(busy.exit, 1);
    EXPECT_NE(busy.err.find("実行中です"), std::string::npos);
    EXPECT_FALSE(FileExists(work + "doc.CRY"));
}

}  // namespace
}  // namespace orvekan
