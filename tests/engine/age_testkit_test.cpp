// The public age test vectors: every vector is decrypted and must end as it says, with exactly
// the payload it names released (for a payload failure, the bytes before the bad chunk).
//
// The vectors live outside the repository, in ../shared/reference/age/testkit beside the source
// tree, or wherever ORVEKAN_AGE_TESTKIT points.
#include <gtest/gtest.h>
#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/age_file.h"
#include "engine/crypto_library.h"

namespace orvekan {
namespace {

namespace fs = std::filesystem;

// The environment variable wins when it is set and not empty. Otherwise the path is built from the
// compile-time test directory.
fs::path TestkitDir() {
    if (const char* env = std::getenv("ORVEKAN_AGE_TESTKIT"); env && *env) return env;
    return fs::path(ORVEKAN_ENGINE_TEST_DIR) / ".." / ".." / ".." / "shared" / "reference" /
           "age" / "testkit";
}

// Vectors are the regular files whose names contain no dot. They are sorted so test order and
// names stay stable. With the error_code form, a missing folder yields an empty list instead of
// throwing.
std::vector<std::string> VectorNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(TestkitDir(), error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.find('.') == std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A multimap because keys such as identity and passphrase may repeat. field returns the first
// value for a key, or an empty string when the key is absent.
struct Vector {
    std::multimap<std::string, std::string> fields;
    std::string file;
    std::string field(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

// Inflates into a 64 KiB buffer, appending what each call produced, until inflate stops returning
// Z_OK. Only Z_STREAM_END counts as success, so truncated or damaged data (Z_BUF_ERROR,
// Z_DATA_ERROR) returns false.
bool Inflate(const std::string& in, std::string& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    char buffer[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

// Header lines of the form "key: value" are read up to the first empty line, and lines without ":
// " are skipped. Everything after that empty line is kept verbatim as the file, newlines included.
Vector LoadVector(const std::string& name) {
    std::ifstream in(TestkitDir() / name, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Vector vector;
    size_t pos = 0;
    for (;;) {
        const size_t end = all.find('\n', pos);
        if (end == std::string::npos) break;
        const std::string line = all.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) break;
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) {
            vector.fields.emplace(line.substr(0, colon), line.substr(colon + 2));
        }
    }
    vector.file = all.substr(pos);
    if (vector.field("compressed") == "zlib") {
        std::string plain;
        // A damaged stream marks the test failed but lets it go on with whatever was inflated.
        EXPECT_TRUE(Inflate(vector.file, plain)) << name << ": the zlib data is damaged";
        vector.file = plain;
    }
    return vector;
}

// Unknown expectations map to kCancelled, which no vector names, so the caller can treat it as
// "not understood".
AgeStatus ExpectedStatus(const std::string& expect) {
    static const std::map<std::string, AgeStatus> kMap = {
        {"success", AgeStatus::kOk},
        {"no match", AgeStatus::kNoMatch},
        {"header failure", AgeStatus::kHeaderFailure},
        {"HMAC failure", AgeStatus::kHmacFailure},
        {"payload failure", AgeStatus::kPayloadFailure},
        {"armor failure", AgeStatus::kArmourFailure},
    };
    auto it = kMap.find(expect);
    return it == kMap.end() ? AgeStatus::kCancelled : it->second;
}

// Lower-case hex, two digits per byte, for example 0x3A gives "3a", to match the vector's payload
// field.
std::string Hex(const uint8_t* data, size_t n) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 15]);
    }
    return out;
}

class AgeTestkit : public ::testing::TestWithParam<std::string> {};

TEST_P(AgeTestkit, DecryptsAsTheVectorSays) {
    InitCryptoLibrary();
    const Vector vector = LoadVector(GetParam());
    const std::string expect = vector.field("expect");
    const AgeStatus expected = ExpectedStatus(expect);
    ASSERT_NE(expected, AgeStatus::kCancelled) << "unknown expectation '" << expect << "'";

    AgeIdentities identities;
    bool postQuantumOnly = false;
    // Unparseable identities with the post-quantum prefix are only noted, and any other
    // unparseable identity fails the test. The test skips only when no identity parsed and at
    // least one was post-quantum.
    for (auto [it, end] = vector.fields.equal_range("identity"); it != end; ++it) {
        if (auto identity = ParseAgeIdentity(it->second)) {
            identities.keys.push_back(*identity);
        } else if (it->second.starts_with("AGE-SECRET-KEY-PQ-")) {
            postQuantumOnly = true;
        } else {
            FAIL() << "identity that does not parse: " << it->second;
        }
    }
    if (postQuantumOnly && identities.keys.empty()) {
        GTEST_SKIP() << "hybrid post-quantum (ML-KEM-768 + X25519) identities are not built";
    }
    for (auto [it, end] = vector.fields.equal_range("passphrase"); it != end; ++it) {
        identities.passphrases.push_back(it->second);
    }

    // Released bytes are hashed as they arrive and counted, not collected, so large payloads are
    // never held whole.
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    size_t released = 0;
    AgeMemorySource source(vector.file);
    const AgeForm form = vector.field("armored") == "yes" ? AgeForm::kArmoured : AgeForm::kBinary;
    // Several threads, so that a batch of chunks is opened in parallel as in real runs.
    AgeStreamOptions options;
    options.threads = 3;
    const AgeStatus status = DecryptAge(
        source, form, identities,
        [&hash, &released](const uint8_t* data, size_t n) {
            crypto_hash_sha256_update(&hash, data, n);
            released += n;
            // Returning true tells DecryptAge to keep releasing.
            return true;
        },
        options);
    // Comparing the status names makes a failure print readable names, followed by the vector's
    // comment.
    EXPECT_STREQ(AgeStatusName(status), AgeStatusName(expected)) << vector.field("comment");
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&hash, digest);
    const std::string payload = vector.field("payload");
    if (!payload.empty()) {
        EXPECT_EQ(Hex(digest, sizeof digest), payload) << "released bytes differ";
    } else {
        // Without a payload named, nothing may be released: the payload was never reached.
        EXPECT_EQ(released, 0u);
    }
}

// One test instance per vector file, named after the file.
INSTANTIATE_TEST_SUITE_P(Vectors, AgeTestkit, ::testing::ValuesIn(VectorNames()),
                         [](const ::testing::TestParamInfo<std::string>& vector) {
                             return vector.param;
                         });
// When no vectors are found the suite has no instances; this macro stops that from being reported
// as an error, and VectorsAreFound reports the skip instead.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AgeTestkit);

TEST(AgeTestkitPresence, VectorsAreFound) {
    if (VectorNames().empty()) {
        GTEST_SKIP() << "age test vectors not found in " << TestkitDir()
                     << " (set ORVEKAN_AGE_TESTKIT to their folder)";
    }
    SUCCEED();
}

}  // namespace
}  // namespace orvekan
