#include "engine/cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/test_support.h"

namespace orvekan {
namespace {

TEST(BufferChecksum, WorkedExampleZeroesBytesBehindN) {
    uint8_t buf[8] = {0x61, 0x62, 0x63, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(BufferChecksum(3, buf), 6513249);  // the word 0x00636261
    EXPECT_EQ(buf[3], 0);
    EXPECT_EQ(buf[4], 0xEE);  // nothing behind the last word is touched
    EXPECT_EQ(BufferChecksum(0, buf), 0);
}

TEST(BufferChecksum, WrapsThroughTheSignAndKeepsNegativeRemainders) {
    // Two words of 0x7FFFFFFE: the 32-bit sum wraps to -4, and -4 rem M stays -4.
    uint8_t big[8] = {0xFE, 0xFF, 0xFF, 0x7F, 0xFE, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(BufferChecksum(8, big), -4);
    // A word that is negative as a signed integer gives a negative total.
    uint8_t neg[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(BufferChecksum(4, neg), -1);
    // INT32_MIN rem M is -1.
    uint8_t min[4] = {0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(BufferChecksum(4, min), -1);
    EXPECT_EQ(CombineChecksum(kChecksumModulus - 1, 1), 0);
    EXPECT_EQ(CombineChecksum(2147483600, 100), -2147483596);  // wrapped, |sum| < M
}

TEST(KeySchedule, SpreadIsBitsElevenToThirteenAndNeverZero) {
    EXPECT_EQ(KeySpread(0, 0, 0, 0), 5);         // d = 0
    EXPECT_EQ(KeySpread(0x07FF, 0, 0, 0), 5);    // bits 11..13 clear
    EXPECT_EQ(KeySpread(0xC7FF, 0, 0, 0), 5);    // bits 14, 15 do not count
    EXPECT_EQ(KeySpread(0x0800, 0, 0, 0), 1);
    EXPECT_EQ(KeySpread(0x3800, 0, 0, 0), 7);
    EXPECT_EQ(KeySpread(100, 200, 300, 400), 7);  // d = 0xFF38
}

TEST(KeySchedule, ChunkKeysStepFromTheBaseKey) {
    ChunkKeyWords k = ChunkKey(100, 200, 300, 400, 2);
    EXPECT_EQ(k.step, 56);
    EXPECT_EQ(k.k1, 100 + 112);
    EXPECT_EQ(k.k2, 200 - 112);
    EXPECT_EQ(k.k3, 300 + 336);
    EXPECT_EQ(k.k4, 400 - 336);
    ChunkKeyWords first = ChunkKey(BaseKey{1, 2, 3, 4}, 0);
    EXPECT_EQ(first.k1, 1);
    EXPECT_EQ(first.k4, 4);
    ChunkKeyWords wrapped = ChunkKey(0, 0, 0, 0, 1000);  // step 40; all mod 65536
    EXPECT_EQ(wrapped.k2, static_cast<uint16_t>(-40000));
}

TEST(EncipherBuffer, KnownBlocksShowConstantsPermutationAndKeyEvolution) {
    // One block under a zero key: XOR with the constants only, no permutation.
    uint8_t one[8] = {};
    EncipherBuffer(8, one, 0, 0, 0, 0, 0);
    const uint8_t constants[8] = {0x5A, 0xA5, 0x69, 0x96, 0x6A, 0xA6, 0x95, 0x59};
    EXPECT_EQ(0, std::memcmp(one, constants, 8));

    // Two blocks: the first is permuted with 3 5 6 0 2 7 1 4, the last is not.
    uint8_t two[16] = {};
    EncipherBuffer(16, two, 0, 0, 0, 0, 0);
    const uint8_t permuted[8] = {0x96, 0xA6, 0x95, 0x5A, 0x69, 0x59, 0xA5, 0x6A};
    EXPECT_EQ(0, std::memcmp(two, permuted, 8));
    EXPECT_EQ(0, std::memcmp(two + 8, constants, 8));

    // Three blocks: the third block's key has evolved twice (rotations and j * Step terms).
    uint8_t three[24] = {};
    EncipherBuffer(24, three, 1, 0, 0, 0, 8);
    const uint8_t third[8] = {0xA2, 0x9A, 0x61, 0x96, 0x9A, 0x59, 0x85, 0x59};
    EXPECT_EQ(0, std::memcmp(three + 16, third, 8));
}

void ExpectRoundTrip(uint16_t n, uint32_t seed) {
    static const std::string random = testing::RandomBytes(65536 + 64, 42);
    const char* plain = random.data() + seed % 64;
    std::vector<uint8_t> buf(size_t(n) + 8, 0);
    std::memcpy(buf.data(), plain, n);
    const ChunkKeyWords key = ChunkKey(static_cast<uint16_t>(seed * 7919), static_cast<uint16_t>(n),
                                       0x1234, static_cast<uint16_t>(seed), seed % 50);
    const int32_t sum = EncipherBuffer(n, buf.data(), key);
    // The ciphertext moved to a fresh buffer whose tail holds junk deciphers the same.
    std::vector<uint8_t> copy(size_t(n) + 8, 0xA7);
    std::memcpy(copy.data(), buf.data(), n);
    ASSERT_EQ(DecipherBuffer(n, copy.data(), key), sum) << "n=" << n;
    ASSERT_EQ(0, std::memcmp(copy.data(), plain, n)) << "n=" << n;
}

TEST(EncipherBuffer, RoundTripsEveryLength) {
#ifdef ORVEKAN_SANITIZED
    // A dense sample under the sanitizers; every length in the plain build.
    for (uint32_t n = 0; n <= 600; ++n) ExpectRoundTrip(static_cast<uint16_t>(n), n);
    for (uint32_t n = 601; n <= 65535; n += 997) ExpectRoundTrip(static_cast<uint16_t>(n), n);
    ExpectRoundTrip(65535, 1);
#else
    for (uint32_t n = 0; n <= 65535; ++n) ExpectRoundTrip(static_cast<uint16_t>(n), n);
#endif
}

TEST(EncipherBuffer, ProcessorSpecificAndPortableFormsAgree) {
    const std::string random = testing::RandomBytes(300, 11);
    for (uint32_t n = 0; n <= 256; ++n) {
        const ChunkKeyWords key = ChunkKey(static_cast<uint16_t>(n * 31), 0xBEEF, 0x1234, 0x4321, n);
        uint8_t a[264] = {}, b[264] = {};
        std::memcpy(a, random.data(), n);
        std::memcpy(b, random.data(), n);
        ASSERT_EQ(EncipherBuffer(static_cast<uint16_t>(n), a, key), EncipherBufferPortable(static_cast<uint16_t>(n), b, key));
        ASSERT_EQ(0, std::memcmp(a, b, n)) << n;
        ASSERT_EQ(DecipherBuffer(static_cast<uint16_t>(n), a, key), DecipherBufferPortable(static_cast<uint16_t>(n), b, key));
        ASSERT_EQ(0, std::memcmp(a, b, n)) << n;
        ASSERT_EQ(0, std::memcmp(a, random.data(), n)) << n;
    }
}

TEST(EncipherBuffer, EmptyAndShortBuffers) {
    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(EncipherBuffer(0, buf, 1, 2, 3, 4, 8), 0);
    EXPECT_EQ(buf[0], 1);  // nothing transformed
    uint8_t three[8] = {0x61, 0x62, 0x63, 0, 0, 0, 0, 0};
    EncipherBuffer(3, three, 0, 0, 0, 0, 0);
    EXPECT_EQ(three[0], 0x61 ^ 0x5A);  // XOR only
    EXPECT_EQ(three[2], 0x63 ^ 0x69);
    EXPECT_EQ(three[3], 0);  // zeroed behind n by the checksum
}

}  // namespace
}  // namespace orvekan
