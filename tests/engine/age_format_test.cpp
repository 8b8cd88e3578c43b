// The age format's parts: Bech32, keys, HKDF, the header, the armour and the payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/age_armour.h"
#include "engine/age_base64.h"
#include "engine/age_file.h"
#include "engine/bech32.h"
#include "engine/hkdf.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

// Spells each byte as two lower-case hex digits, high nibble first, so {0xAB, 0x01} gives "ab01".
std::string Hex(const uint8_t* data, size_t n) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 15]);
    }
    return out;
}

// Fills n bytes from the position alone, so a decrypted copy can be compared byte for byte and a
// shift shows up; for i = 7 the byte is (917 + 1) & 0xff = 150.
std::string Pattern(size_t n) {
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return text;
}

// Returns a sink that appends every piece to `out` and never reports failure; `out` is captured by
// reference and must outlive the sink.
AgeSink StringSink(std::string& out) {
    return [&out](const uint8_t* data, size_t n) {
        out.append(reinterpret_cast<const char*>(data), n);
        return true;
    };
}

TEST(AgeBase64, OnlyCanonicalSpellingsDecode) {
    struct Case {
        std::string text;
        bool padded;
        const char* bytes;  // nullptr: refused
    };
    const Case cases[] = {
        {"", false, ""},
        {"YQ", false, "a"},
        {"YR", false, nullptr},  // unused bits set
        {"YWI", false, "ab"},
        {"YWJ", false, nullptr},
        {"YWJj", false, "abc"},
        {"Y", false, nullptr},  // half a byte
        {"YQ==", false, nullptr},  // padding where none is allowed
        {"YW\xbdj", false, nullptr},  // a byte above 0x7F
        {"YW Jj", false, nullptr},
        {"YWJ\n", false, nullptr},
        {"YQ==", true, "a"},
        {"YWI=", true, "ab"},
        {"YQ", true, nullptr},     // padding missing
        {"YQ=", true, nullptr},
        {"YR==", true, nullptr},
        {"Y===", true, nullptr},
        {"YQ==YQ==", true, nullptr},  // padding inside
        {"YWJj", true, "abc"},
    };
    for (const Case& c : cases) {
        const std::string& text = c.text;
        // Raw decoding takes no '=' at all; padded decoding needs a length that is a multiple of
        // four, which whole groups like "YWJj" already are.
        auto decoded = c.padded ? DecodeBase64Padded(text) : DecodeBase64Raw(text);
        ASSERT_EQ(decoded.has_value(), c.bytes != nullptr) << c.text << (c.padded ? " padded" : "");
        if (decoded) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes) << c.text;
        }
    }
}

// The armour's fast encoder against libsodium's, and the group-wise decoder back, at every
// length of a line and around it (whole groups, and tails of one and two bytes).
TEST(AgeBase64, TheArmourEncoderSpellsAsLibsodiumAndDecodesBack) {
    const std::string bytes = orvekan::testing::RandomBytes(150, 4);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t n = 0; n <= bytes.size(); ++n) {
        // The leading "x" checks that AppendBase64Padded adds to the string rather than replacing
        // it, and substr(1) drops it before decoding.
        std::string ours = "x";
        AppendBase64Padded(data, n, ours);
        EXPECT_EQ(ours, "x" + EncodeBase64Padded(data, n)) << n;
        const auto back = DecodeBase64Padded(std::string_view(ours).substr(1));
        ASSERT_TRUE(back.has_value()) << n;
        EXPECT_EQ(std::string(back->begin(), back->end()), bytes.substr(0, n)) << n;
    }
}

TEST(Bech32, AcceptsValidStringsAndRefusesBrokenOnes) {
    struct Case {
        const char* text;
        bool valid;
        const char* why;
    };
    const Case cases[] = {
        {"A12UEL5L", true, "upper case, empty data"},
        {"a12uel5l", true, "lower case, empty data"},
        {"abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw", true, "every data character"},
        {"split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w", true, "long data"},
        {"?1ezyfcl", true, "punctuation in the hrp"},
        {"an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs",
         true, "the last 1 separates"},
        {"A12Uel5l", false, "mixed case"},
        {"a12uel5m", false, "wrong checksum"},
        {"pzry9x8gf2tvdw0s3jn54khce6mua7l", false, "no separator"},
        {"1qzzfhee", false, "empty hrp"},
        {"x1b4n0q5v", false, "b is not a data character"},
        {"li1dgmt3", false, "checksum too short"},
        {"a 12uel5l", false, "space"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeBech32(c.text).has_value(), c.valid) << c.text << ": " << c.why;
    }
}

TEST(Bech32, RoundTripsAnyLength) {
    // Lengths include the empty one and neighbours 32 and 33; each must come back with the "age"
    // prefix and the same bytes.
    for (size_t n : {0u, 1u, 32u, 33u, 200u}) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 1);
        const std::string text = EncodeBech32("age", bytes);
        auto decoded = DecodeBech32(text);
        ASSERT_TRUE(decoded.has_value()) << n;
        EXPECT_EQ(decoded->hrp, "age");
        EXPECT_EQ(decoded->bytes, bytes);
    }
}

TEST(AgeKeys, IdentityGivesItsRecipientAndRoundTrips) {
    const char* kIdentity = "AGE-SECRET-KEY-1GFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPQ4EGAEX";
    const char* kRecipient = "age1zvkyg2lqzraa2lnjvqej32nkuu0ues2s82hzrye869xeexvn73equnujwj";
    auto identity = ParseAgeIdentity(kIdentity);
    ASSERT_TRUE(identity.has_value());
    // The recipient derived from the secret key must match the known string, and re-encoding the
    // parsed identity must reproduce the input exactly.
    EXPECT_EQ(EncodeAgeRecipient(identity->recipient()), kRecipient);
    EXPECT_EQ(EncodeAgeIdentity(*identity), kIdentity);
    auto recipient = ParseAgeRecipient(kRecipient);
    ASSERT_TRUE(recipient.has_value());
    EXPECT_EQ(*recipient, identity->recipient());
    // A recipient is not an identity, and the other way round.
    EXPECT_FALSE(ParseAgeIdentity(kRecipient).has_value());
    EXPECT_FALSE(ParseAgeRecipient(kIdentity).has_value());
    // A freshly generated key must also survive encoding and parsing, not only the fixed one.
    const AgeIdentity fresh = AgeIdentity::Generate();
    EXPECT_EQ(ParseAgeIdentity(EncodeAgeIdentity(fresh))->recipient(), fresh.recipient());
}

TEST(AgeKeys, IdentityFileLinesAreReadOrRefusedWithTheirNumber) {
    const std::string key = EncodeAgeIdentity(AgeIdentity::Generate());
    struct Case {
        std::string text;
        IdentityFileStatus status;
        size_t identities;
        size_t badLine;
    };
    // badLine is one-based and 0 when no line was refused; comments, blank lines, CRLF endings and
    // a last line without a newline are all accepted.
    const Case cases[] = {
        {"# created: now\r\n# public key: age1x\r\n" + key + "\r\n", IdentityFileStatus::kOk, 1, 0},
        {"\n" + key + "\n\n" + key, IdentityFileStatus::kOk, 2, 0},
        {"# nothing\n\n", IdentityFileStatus::kEmpty, 0, 0},
        {key + "\nAGE-SECRET-KEY-PQ-1XX76JRALNLXDMEW0CRK45QMCC\n", IdentityFileStatus::kUnsupported, 0, 2},
        {key + "\n#\nnot a key\n", IdentityFileStatus::kInvalid, 0, 3},
    };
    for (const Case& c : cases) {
        const IdentityFileContent content = ParseIdentityFile(c.text);
        EXPECT_EQ(content.status, c.status) << c.text;
        EXPECT_EQ(content.identities.size(), c.identities) << c.text;
        EXPECT_EQ(content.badLine, c.badLine) << c.text;
    }
    // A file written by FormatIdentityFile, with its time stamp line, must parse back to the same
    // recipient.
    const AgeIdentity identity = AgeIdentity::Generate();
    const IdentityFileContent written =
        ParseIdentityFile(FormatIdentityFile(identity, "2026-01-01T00:00:00Z"));
    ASSERT_EQ(written.identities.size(), 1u);
    EXPECT_EQ(written.identities[0].recipient(), identity.recipient());
}

TEST(Hkdf, MatchesTheReferenceOutputs) {
    const std::vector<uint8_t> ikm(22, 0x0b);
    std::vector<uint8_t> salt;
    for (uint8_t i = 0; i <= 0x0c; ++i) salt.push_back(i);
    std::string info;
    for (int i = 0xf0; i <= 0xf9; ++i) info.push_back(static_cast<char>(i));
    // Fixed key material, salt and info checked against a known 32-byte output; the second check
    // uses an empty salt and empty info.
    Key32 okm = HkdfSha256(ikm, salt, info);
    EXPECT_EQ(Hex(okm.data(), okm.size()),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf");
    okm = HkdfSha256(ikm, {}, "");
    EXPECT_EQ(Hex(okm.data(), okm.size()),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d");
}

// Encrypts `plain` for `encryption` and returns the file.
std::string Encrypt(const std::string& plain, const AgeEncryption& encryption, unsigned threads) {
    AgeMemorySource source(plain);
    std::string file;
    AgeStreamOptions options;
    options.threads = threads;
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
    // value; a failure is recorded and the partial file is still returned.
    EXPECT_EQ(EncryptAge(source, encryption, StringSink(file), options), AgeStatus::kOk);
    return file;
}

AgeStatus Decrypt(const std::string& file, const AgeIdentities& identities, std::string& plain,
                  unsigned threads = 2) {
    AgeMemorySource source(file);
    AgeStreamOptions options;
    options.threads = threads;
    // kAuto lets the decryptor tell armoured from binary input itself, so one helper serves both
    // forms.
    return DecryptAge(source, AgeForm::kAuto, identities, StringSink(plain), options);
}

TEST(AgeFile, RoundTripsAtChunkAndBatchBoundariesInBothForms) {
    const AgeIdentity identity = AgeIdentity::Generate();
    AgeIdentities identities;
    identities.keys.push_back(identity);
    const size_t kChunk = kAgeChunkSize;
    // Sizes sit on either side of one chunk and of 64 chunks, the batch size the damage test also
    // uses; zero still makes one chunk.
    for (size_t size : {size_t{0}, size_t{1}, kChunk - 1, kChunk, kChunk + 1, 64 * kChunk,
                        64 * kChunk + 1}) {
        for (bool armour : {false, true}) {
            const std::string plain = Pattern(size);
            AgeEncryption encryption;
            encryption.recipients = {identity.recipient()};
            encryption.armour = armour;
            // Odd sizes encrypt with one thread and even ones with three, so both paths make files
            // that any thread count then decrypts.
            const std::string file = Encrypt(plain, encryption, size % 2 ? 1 : 3);
            if (!armour) {
                // An empty payload still has one final chunk, so a 0-byte input costs one 16-byte
                // tag.
                const size_t chunks = size == 0 ? 1 : (size + kChunk - 1) / kChunk;
                // The MAC line is "---", a space, 43 Base64 characters for the 32-byte MAC and a
                // newline; find points at the newline before it, so 1 + 3 + 1 + 43 + 1 = 49
                // reaches the end of the header.
                const size_t header = file.find("\n---") + 49;
                // After the header come a 16-byte nonce, then each chunk's plaintext plus a
                // 16-byte tag; for size kChunk + 1 that is header + 16 + kChunk + 1 + 32.
                EXPECT_EQ(file.size(), header + 16 + size + 16 * chunks) << size;
            } else {
                EXPECT_TRUE(file.starts_with("-----BEGIN AGE ENCRYPTED FILE-----\n")) << size;
                EXPECT_TRUE(file.ends_with("\n-----END AGE ENCRYPTED FILE-----\n")) << size;
            }
            for (unsigned threads : {1u, 4u}) {
                std::string back;
                EXPECT_EQ(Decrypt(file, identities, back, threads), AgeStatus::kOk)
                    << size << (armour ? " armoured" : " binary");
                EXPECT_TRUE(back == plain) << size << (armour ? " armoured" : " binary");
            }
        }
    }
}

TEST(AgeFile, ArmourLinesAreSixtyFourColumnsAndCrLfReadsToo) {
    const AgeIdentity identity = AgeIdentity::Generate();
    AgeEncryption encryption;
    encryption.recipients = {identity.recipient()};
    encryption.armour = true;
    const std::string plain = Pattern(1000);
    const std::string file = Encrypt(plain, encryption, 1);
    std::string crlf;
    size_t lines = 0;
    size_t start = 0;
    // Walks the armour line by line; a line skips the 64-column check if it is a marker or if the
    // next line starts with "-----", which makes it the last data line.
    for (size_t end = file.find('\n'); end != std::string::npos;
         start = end + 1, end = file.find('\n', start)) {
        const std::string line = file.substr(start, end - start);
        ++lines;
        const bool marker = line.starts_with("-----");
        const bool lastData = file.compare(end + 1, 5, "-----") == 0;
        if (!marker && !lastData) {
            EXPECT_EQ(line.size(), 64u) << lines;
        }
        // The same lines are rebuilt with CRLF endings to check that the decoder accepts them.
        crlf += line + "\r\n";
    }
    AgeIdentities identities;
    identities.keys.push_back(identity);
    std::string back;
    // Whitespace before the armour and after its end marker must also be skipped.
    EXPECT_EQ(Decrypt("\n \t" + crlf + "\r\n  ", identities, back), AgeStatus::kOk);
    EXPECT_EQ(back, plain);
}

TEST(AgeFile, PassphraseOpensAloneAndAWrongOneIsNoMatch) {
    AgeEncryption encryption;
    encryption.passphrase = "correct horse";
    // A low work factor keeps the passphrase key derivation quick in the test.
    encryption.workFactor = 10;
    const std::string file = Encrypt("secret", encryption, 1);
    std::string back;
    AgeIdentities wrong;
    wrong.passphrases = {"wrong"};
    EXPECT_EQ(Decrypt(file, wrong, back), AgeStatus::kNoMatch);
    AgeIdentities right;
    // The passphrases are tried in turn, so a wrong one ahead of the right one does no harm.
    right.passphrases = {"wrong", "correct horse"};
    EXPECT_EQ(Decrypt(file, right, back), AgeStatus::kOk);
    EXPECT_EQ(back, "secret");
    // Both kinds at once is refused: a passphrase file must have no other recipient.
    encryption.recipients = {AgeIdentity::Generate().recipient()};
    AgeMemorySource source("x");
    std::string out;
    EXPECT_EQ(EncryptAge(source, encryption, StringSink(out), {}), AgeStatus::kNoRecipients);
    // With neither recipients nor a passphrase there is nothing to encrypt for, which gives the
    // same status.
    EXPECT_EQ(EncryptAge(source, AgeEncryption{}, StringSink(out), {}), AgeStatus::kNoRecipients);
}

TEST(AgeFile, ARecipientOfLowOrderIsRefusedBeforeAnythingIsWritten) {
    AgeEncryption encryption;
    // The valid first recipient does not help: one bad recipient fails the whole call, and the
    // empty sink shows the check runs before any header byte goes out.
    encryption.recipients = {AgeIdentity::Generate().recipient(), AgeRecipient{}};  // zero point
    AgeMemorySource source("secret");
    std::string out;
    EXPECT_EQ(EncryptAge(source, encryption, StringSink(out), {}), AgeStatus::kBadRecipient);
    EXPECT_TRUE(out.empty());
}

TEST(AgeFile, EveryRecipientOpensAndAStrangerHasNoMatch) {
    const AgeIdentity a = AgeIdentity::Generate();
    const AgeIdentity b = AgeIdentity::Generate();
    AgeEncryption encryption;
    encryption.recipients = {a.recipient(), b.recipient()};
    const std::string file = Encrypt("for two", encryption, 1);
    for (const AgeIdentity& who : {a, b}) {
        AgeIdentities identities;
        identities.keys.push_back(who);
        std::string back;
        EXPECT_EQ(Decrypt(file, identities, back), AgeStatus::kOk);
        EXPECT_EQ(back, "for two");
    }
    AgeIdentities stranger;
    stranger.keys.push_back(AgeIdentity::Generate());
    std::string back;
    EXPECT_EQ(Decrypt(file, stranger, back), AgeStatus::kNoMatch);
    EXPECT_TRUE(back.empty());
}

TEST(AgeFile, UnknownStanzasStayUnderTheMac) {
    const AgeIdentity identity = AgeIdentity::Generate();
    AgeFileKey fileKey{};
    for (size_t i = 0; i < fileKey.size(); ++i) fileKey[i] = static_cast<uint8_t>(i);
    std::vector<AgeStanza> stanzas;
    // A stanza of a type the reader does not know, with two arguments and a 70-byte body, is
    // placed before the X25519 one; decryption must skip it yet still cover it with the header
    // MAC.
    stanzas.push_back({{"example.com/other", "a", "b"}, Bytes(70, 7)});
    stanzas.push_back(*WrapForX25519(fileKey, identity.recipient()));
    std::string sealed;
    AgeMemorySource plain("payload");
    // Header and payload are built separately with the same file key and then joined, which lets
    // the test edit the header alone.
    ASSERT_EQ(SealAgePayload(plain, fileKey, StringSink(sealed), {}), AgeStatus::kOk);
    const std::string header = FormatAgeHeader(stanzas, fileKey);
    AgeIdentities identities;
    identities.keys.push_back(identity);
    std::string back;
    EXPECT_EQ(Decrypt(header + sealed, identities, back), AgeStatus::kOk);
    EXPECT_EQ(back, "payload");
    // The foreign stanza changed: the MAC no longer matches.
    std::string forged = header;
    // "example.com/other a" is 19 characters, so only the first argument changes, from a to c, and
    // the header still parses far enough to reach the MAC check.
    forged.replace(forged.find("example.com/other a"), 19, "example.com/other c");
    back.clear();
    EXPECT_EQ(Decrypt(forged + sealed, identities, back), AgeStatus::kHmacFailure);
    EXPECT_TRUE(back.empty());
}

TEST(AgeFile, DamageReleasesOnlyTheChunksBeforeIt) {
    const AgeIdentity identity = AgeIdentity::Generate();
    AgeIdentities identities;
    identities.keys.push_back(identity);
    AgeEncryption encryption;
    encryption.recipients = {identity.recipient()};
    const size_t kChunk = kAgeChunkSize;
    // 70 full chunks and a 10-byte last chunk: one full batch of 64 chunks and a second of 6 plus
    // the tail.
    const std::string plain = Pattern(70 * kChunk + 10);
    const std::string file = Encrypt(plain, encryption, 2);
    // Start of the first chunk: past the header, as in the size check above, and past the 16-byte
    // nonce.
    const size_t payloadStart = file.find("\n---") + 49 + 16;
    struct Case {
        const char* what;
        std::string file;
        size_t released;  // plain bytes that must come out
    };
    std::string flipped = file;
    // Each full chunk is kChunk + 16 bytes on disk, so this flips a byte inside chunk 66; the 66
    // chunks before it, including the first two of the second batch, must still come out.
    flipped[payloadStart + 66 * (kChunk + 16) + 3] ^= 1;  // inside chunk 66 (second batch)
    std::string flippedFirst = file;
    flippedFirst[payloadStart + 5] ^= 1;
    // Cutting 26 bytes removes exactly the 10-byte last chunk and its tag, so all 70 full chunks
    // come out but the stream lacks its final chunk; a stray byte after a complete stream also
    // fails after everything was released.
    const Case cases[] = {
        {"chunk 66 damaged", flipped, 66 * kChunk},
        {"first chunk damaged", flippedFirst, 0},
        {"last chunk cut off", file.substr(0, file.size() - 26), 70 * kChunk},
        {"cut at a batch boundary", file.substr(0, payloadStart + 64 * (kChunk + 16)),
         64 * kChunk},
        {"trailing byte", file + "x", 70 * kChunk},
    };
    for (const Case& c : cases) {
        // Each case runs with one and three threads, and what was released must be a prefix of the
        // plaintext.
        for (unsigned threads : {1u, 3u}) {
            std::string back;
            EXPECT_EQ(Decrypt(c.file, identities, back, threads), AgeStatus::kPayloadFailure)
                << c.what;
            EXPECT_EQ(back.size(), c.released) << c.what;
            EXPECT_TRUE(plain.compare(0, back.size(), back) == 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace orvekan
