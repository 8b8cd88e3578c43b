// orvek and the age format: keys, encryption and decryption, refusals and the viewer's rows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/orvek_cli_fixture.h"
#include "common/cp932.h"
#include "engine/age_keys.h"

namespace orvekan {
namespace {

// Each test starts from OrvekCliTest's folders with a doc.bin of 150000 bytes from
// testing::RandomBytes in the work folder, the payload every encryption below uses.
class OrvekAgeTest : public OrvekCliTest {
protected:
    void SetUp() override {
        OrvekCliTest::SetUp();
        WriteFile(work + "doc.bin", testing::RandomBytes(150000, 5));
    }
    // Where keygen keeps the identity: inside the data folder the fixture sets, so each test
    // starts with none.
    std::string IdentityPath() { return data + "/orvekan/age-identity.txt"; }
    // Runs keygen and returns the recipient it printed.
    std::string Keygen() {
        Result r = Run({"keygen"});
        EXPECT_EQ(r.exit, 0) << r.err;
        // Trailing newlines are stripped so the recipient can go straight to -r and be compared
        // with EncodeAgeRecipient's output.
        std::string recipient = r.out;
        while (!recipient.empty() && recipient.back() == '\n') recipient.pop_back();
        return recipient;
    }
    // An identity file of a stranger in the work folder; returns its recipient.
    std::string StrangerIdentity(const std::string& name) {
        // The identity is written with FormatIdentityFile, so the file has the form that -i and
        // keygen --import read; only its recipient is returned.
        const AgeIdentity identity = AgeIdentity::Generate();
        WriteFile(work + name, FormatIdentityFile(identity, "2026-01-01T00:00:00Z"));
        return EncodeAgeRecipient(identity.recipient());
    }
};

// After one keygen, both a second keygen and an import must fail with exit 1 and leave the stored
// identity byte for byte as it was.
TEST_F(OrvekAgeTest, KeygenStoresOneOwnerOnlyIdentityAndNeverReplacesIt) {
    const std::string recipient = Keygen();
    ASSERT_TRUE(ParseAgeRecipient(recipient).has_value()) << recipient;
    struct stat st{};
    ASSERT_EQ(stat(IdentityPath().c_str(), &st), 0);
    // Only the permission bits are compared: 0600 is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string stored = ReadFile(IdentityPath());
    const IdentityFileContent content = ParseIdentityFile(stored);
    ASSERT_EQ(content.identities.size(), 1u);
    EXPECT_EQ(EncodeAgeRecipient(content.identities[0].recipient()), recipient);

    StrangerIdentity("other.txt");
    // Both forms are tried because either one would otherwise overwrite the existing identity.
    for (const std::vector<std::string>& again :
         {std::vector<std::string>{"keygen"}, {"keygen", "--import", "other.txt"}}) {
        Result r = Run(again);
        EXPECT_EQ(r.exit, 1) << again.back();
        EXPECT_NE(r.err.find("置き換えません"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(IdentityPath()), stored);
    }
}

// Two refusals (an unsupported key line, then a file whose second line is no key) must leave no
// identity stored; a real identity file is then taken exactly as written.
TEST_F(OrvekAgeTest, KeygenImportTakesAnIdentityFileAsItIsAndRefusesOthers) {
    WriteFile(work + "pq.txt", "AGE-SECRET-KEY-PQ-1XX76JRALNLXDMEW0CRK45QMCCH4X06SE84UN3VPM33W6HWDX0H3SK3ZQFR\n");
    WriteFile(work + "junk.txt", "# comment\nhello\n");
    Result r = Run({"keygen", "--import", "pq.txt"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("対応していません"), std::string::npos) << r.err;
    r = Run({"keygen", "--import", "junk.txt"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("2行目"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(IdentityPath()));

    const std::string recipient = StrangerIdentity("mine.txt");
    r = Run({"keygen", "--import", "mine.txt"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, recipient + "\n");
    // The import copies the file unchanged, not a rewritten form of it, so both files must match
    // exactly.
    EXPECT_EQ(ReadFile(IdentityPath()), ReadFile(work + "mine.txt"));
}

// One file for two recipients, in binary and armoured form: either identity decrypts it, and
// third.txt, which was never a recipient, gets exit 2 and no output.
TEST_F(OrvekAgeTest, EncryptsForSeveralRecipientsAndEachDecrypts) {
    const std::string own = Keygen();
    const std::string other = StrangerIdentity("other.txt");
    StrangerIdentity("third.txt");
    for (bool text : {false, true}) {
        std::vector<std::string> args = {"encrypt", "--age", "-r", own, "-r", other, "-y", "doc.bin"};
        // For the armoured pass, --text goes in right after "--age".
        if (text) args.insert(args.begin() + 2, "--text");
        Result r = Run(args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with("/work/doc.bin.age\n")) << r.out;
        // The armour header must appear exactly when --text was given, so the binary file must not
        // start with it.
        EXPECT_EQ(ReadFile(work + "doc.bin.age").starts_with("-----BEGIN AGE ENCRYPTED FILE-----"), text);
        // Own identity by default, or the identity files given.
        for (const std::vector<std::string>& identity :
             {std::vector<std::string>{}, {"-i", "other.txt"}, {"-i", "third.txt", "-i", "other.txt"}}) {
            std::vector<std::string> decrypt = {"decrypt", "-y", "-o", "out"};
            decrypt.insert(decrypt.end(), identity.begin(), identity.end());
            decrypt.push_back("doc.bin.age");
            r = Run(decrypt);
            EXPECT_EQ(r.exit, 0) << r.err;
            EXPECT_EQ(r.out, "out/doc.bin\n");
            EXPECT_TRUE(ReadFile(work + "out/doc.bin") == ReadFile(work + "doc.bin"));
            // Removed after each decrypt so that a stale output can never satisfy the next
            // comparison.
            unlink((work + "out/doc.bin").c_str());
        }
        r = Run({"decrypt", "-y", "-o", "out", "-i", "third.txt", "doc.bin.age"});
        EXPECT_EQ(r.exit, 2);
        EXPECT_NE(r.err.find("この鍵 (identity) 宛てではありません"), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(work + "out/doc.bin"));
    }
}

TEST_F(OrvekAgeTest, PassphraseIsAskedTwiceAndAWrongOneIsTold) {
    // The passphrase is read twice from standard input; "one" then "two" do not match, so nothing
    // may be written.
    Result r = Run({"encrypt", "--age", "--passphrase", "doc.bin"}, "one\ntwo\n");
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("一致しません"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(work + "doc.bin.age"));
    r = Run({"encrypt", "--age", "--passphrase", "doc.bin"}, "pass word\npass word\n");
    ASSERT_EQ(r.exit, 0) << r.err;
    // Decryption reads the passphrase once; a wrong one gives exit 2, as a wrong identity does,
    // and leaves no output.
    r = Run({"decrypt", "-o", "out", "doc.bin.age"}, "wrong\n");
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("パスフレーズが違います"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(work + "out/doc.bin"));
    r = Run({"decrypt", "-o", "out", "doc.bin.age"}, "pass word\n");
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(ReadFile(work + "out/doc.bin") == ReadFile(work + "doc.bin"));
}

TEST_F(OrvekAgeTest, WhatAgeCannotCarryIsAUsageError) {
    const std::string recipient = StrangerIdentity("other.txt");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case pairs arguments with the text the error must contain: the option or value refused,
    // or the clash between --passphrase and -r.
    const Case cases[] = {
        {{"--age", "-r", recipient, "--title", "T"}, "--title"},
        {{"--age", "-r", recipient, "--from", "F"}, "--from"},
        {{"--age", "-r", recipient, "--sign"}, "--sign"},
        {{"--age", "-r", recipient, "--compress"}, "--compress"},
        {{"--age", "-r", "age1notarecipient"}, "age1notarecipient"},
        {{"--age"}, "--passphrase"},
        {{"--age", "--passphrase", "-r", recipient}, "一緒には使えません"},
        {{"--passphrase", "-r", pub}, "--age"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"encrypt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("doc.bin");
        Result r = Run(args);
        // Exit 64 marks a usage error, apart from the 1 and 2 that other failures in these tests
        // return.
        EXPECT_EQ(r.exit, 64) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(work + "doc.bin.age")) << c.message;
    }
}

TEST_F(OrvekAgeTest, RecipientFromTheAddressBookLeavesTheBookItselfAlone) {
    // The address book is stored in CP932 with CRLF line ends, so comparing raw bytes shows that
    // it was not rewritten.
    const std::string book = *Utf8ToCp932("ボブ,ABCDEFGH,03,bob@example.com,友人\r\n");
    mkdir(data.c_str(), 0700);
    mkdir((data + "/orvekan").c_str(), 0700);
    WriteFile(data + "/orvekan/addbook.csv", book);
    const std::string recipient = StrangerIdentity("bob.txt");
    // An unknown name is refused with exit 1; age recipients can be set only for names already in
    // the book.
    Result r = Run({"age-recipient", "アリス", recipient});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("アドレス帳に"), std::string::npos) << r.err;
    r = Run({"age-recipient", "ボブ", recipient});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(ReadFile(data + "/orvekan/addbook.csv"), book);
    // The recipient goes to the separate addbook-age.csv as one "name,recipient" line.
    EXPECT_EQ(ReadFile(data + "/orvekan/addbook-age.csv"), "ボブ," + recipient + "\n");
    r = Run({"age-recipient", "ボブ"});
    EXPECT_EQ(r.out, recipient + "\n");

    // --to-name looks the recipient up there, and only bob.txt's identity can then decrypt the
    // file.
    r = Run({"encrypt", "--age", "--to-name", "ボブ", "doc.bin"});
    ASSERT_EQ(r.exit, 0) << r.err;
    r = Run({"decrypt", "-i", "bob.txt", "-o", "out", "doc.bin.age"});
    EXPECT_EQ(r.exit, 0) << r.err;
    // A name with no recipient stored is refused, and the error names it.
    r = Run({"encrypt", "--age", "--to-name", "キャロル", "-y", "doc.bin"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("キャロル"), std::string::npos) << r.err;
}

TEST_F(OrvekAgeTest, ADamagedFileLeavesNoOutputAndTheViewerCountsRecipients) {
    const std::string own = Keygen();
    const std::string other = StrangerIdentity("other.txt");
    ASSERT_EQ(Run({"encrypt", "--age", "-r", own, "-r", other, "-o", "out", "doc.bin"}).exit, 0);
    ASSERT_EQ(Run({"encrypt", "--age", "--text", "-r", other, "doc.bin"}).exit, 0);
    std::string damaged = ReadFile(work + "out/doc.bin.age");
    // Flipping the lowest bit of the byte ten from the end damages the encrypted data, so
    // authentication must fail with exit 1 and no output.
    damaged[damaged.size() - 10] ^= 1;
    WriteFile(work + "damaged.age", damaged);
    Result r = Run({"decrypt", "-o", "out", "damaged.age"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("改ざんされているか壊れている"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(work + "out/damaged"));

    // One JSON row per file: the binary one, made for own and other, counts 2 recipients and is
    // for me; the armoured one, for other only, counts 1 and is not.
    r = Run({"view", "--json", "out/doc.bin.age", "doc.bin.age"});
    EXPECT_EQ(r.exit, 0) << r.err;
    // The size in the row must match the file's real size on disk.
    EXPECT_NE(r.out.find("\"file\": \"out/doc.bin.age\", \"format\": \"age\", \"size\": " +
                         std::to_string(FileSize(work + "out/doc.bin.age")) +
                         ", \"armoured\": false, \"recipients\": 2, \"passphrase\": false, \"forMe\": true"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"armoured\": true, \"recipients\": 1, \"passphrase\": false, \"forMe\": false"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace orvekan
