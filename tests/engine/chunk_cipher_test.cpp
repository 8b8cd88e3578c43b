#include "engine/chunk_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace orvekan {
namespace {

struct Ciphered {
    std::vector<uint8_t> bytes;
    std::vector<int32_t> sums;
};

// `length` bytes of `input` (plus a guard on either side) through CipherChunks in one form.
Ciphered RunChunks(CipherPath path, bool encipher, const std::string& input, size_t length,
             size_t chunkLength, const BaseKey& key, uint32_t firstChunk) {
    constexpr size_t kGuard = 16;
    std::vector<uint8_t> buffer(length + 2 * kGuard, 0xA5);
    std::memcpy(buffer.data() + kGuard, input.data(), length);
    std::vector<int32_t> sums((length + chunkLength - 1) / chunkLength, 0);
    CipherChunks(path, encipher, buffer.data() + kGuard, length, chunkLength, key, firstChunk,
                 sums.data());
    for (size_t i = 0; i < kGuard; ++i) {
        EXPECT_EQ(buffer[i], 0xA5) << "byte before the run written";
        EXPECT_EQ(buffer[kGuard + length + i], 0xA5) << "byte behind the run written";
    }
    return {std::vector<uint8_t>(buffer.begin() + kGuard, buffer.end() - kGuard), sums};
}

// Lengths around every boundary the vector forms have: a block, a chunk, the 8 bytes a chunk's
// last block may reach behind it, and groups of 2, 4, 8 and 16 chunks.
std::vector<size_t> LengthsAround(size_t chunkLength) {
    std::vector<size_t> lengths{0, 1, 7, 8, 9};
    for (size_t chunks : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
        for (int delta : {-9, -8, -1, 0, 1, 7, 8, 9}) {
            const long n = static_cast<long>(chunks * chunkLength) + delta;
            if (n > 0) lengths.push_back(static_cast<size_t>(n));
        }
    }
    return lengths;
}

TEST(CipherChunks, EveryFormGivesThePortableBytesAndSums) {
    const std::string input = testing::RandomBytes(40 * 128, 5);
    // Keys of different spreads; chunk lengths of both layers (first layer 31..37, wrapping
    // 121..127) and one that is a whole number of blocks.
    const BaseKey keys[] = {{0x1234, 0x5678, 0x9ABC, 0xDEF0}, {0x0800, 0, 0, 0}, {0xFFFF, 0x0001, 0x8000, 0x7FFF}};
    for (CipherPath path : AvailableCipherPaths()) {
        for (const BaseKey& key : keys) {
            for (size_t chunkLength : {31, 32, 35, 37, 121, 124, 127}) {
                for (size_t length : LengthsAround(chunkLength)) {
                    SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)) + " chunk " +
                                 std::to_string(chunkLength) + " length " + std::to_string(length));
                    const uint32_t first = 65530;  // chunk numbers wrap in the key schedule
                    const Ciphered want = RunChunks(CipherPath::kPortable, true, input, length, chunkLength, key, first);
                    const Ciphered got = RunChunks(path, true, input, length, chunkLength, key, first);
                    ASSERT_EQ(got.bytes, want.bytes);
                    ASSERT_EQ(got.sums, want.sums);
                    const std::string cipherText(want.bytes.begin(), want.bytes.end());
                    const Ciphered back = RunChunks(path, false, cipherText, length, chunkLength, key, first);
                    ASSERT_EQ(back.bytes.size(), length);
                    ASSERT_EQ(std::string(back.bytes.begin(), back.bytes.end()), input.substr(0, length));
                    ASSERT_EQ(back.sums, want.sums);  // deciphering checksums the cipher text
                }
            }
        }
    }
}

TEST(CipherChunks, ChecksumsFoldTheTwoSpecialWordsInEveryForm) {
    // Deciphering checksums its input, so a cipher text made of 0x7FFFFFFF (counts as 0),
    // 0x80000000 (counts as -1) and pairs whose running sum reaches 0x7FFFFFFF shows whether a
    // form reduces every word and every running total.
    const uint32_t words[] = {0x7FFFFFFF, 0x80000000, 0x7FFFFFFE, 0x00000001, 0xFFFFFFFF,
                              0x40000000, 0x3FFFFFFF, 0x80000000, 0x80000001};
    std::string input;
    for (int i = 0; i < 300; ++i) {
        const uint32_t w = words[i % std::size(words)];
        input.append(reinterpret_cast<const char*>(&w), 4);  // little-endian machines only
    }
    const BaseKey key{0x2222, 0x4444, 0x6666, 0x8888};
    for (CipherPath path : AvailableCipherPaths()) {
        for (size_t chunkLength : {32, 36, 124}) {
            SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)) + " chunk " + std::to_string(chunkLength));
            const Ciphered want = RunChunks(CipherPath::kPortable, false, input, input.size(), chunkLength, key, 1);
            const Ciphered got = RunChunks(path, false, input, input.size(), chunkLength, key, 1);
            ASSERT_EQ(got.sums, want.sums);
            ASSERT_EQ(got.bytes, want.bytes);
        }
    }
}

TEST(ChunkCipher, TwoLayersOverThreadsGiveTheBytesOfOneLayerAfterTheOther) {
    // Several parts of the pool's work, the last one short; chunk lengths of both layers.
    const size_t first = 33, second = 125;
    const size_t length = first * second * 40 + 1;
    const std::string input = testing::RandomBytes(length, 9);
    const BaseKey key{0x1357, 0x2468, 0x9BDF, 0xACE0};
    const BaseKey wrapKey{0x0F0F, 0xF0F0, 0x3C3C, 0xC3C3};

    std::vector<uint8_t> want(input.begin(), input.end());
    std::vector<int32_t> wantSums((length + first - 1) / first);
    CipherChunks(CipherPath::kPortable, true, want.data(), length, first, key, 7, wantSums.data());
    CipherChunks(CipherPath::kPortable, true, want.data(), length, second, wrapKey, 3, nullptr);

    for (CipherPath path : AvailableCipherPaths()) {
        for (unsigned threads : {1u, 2u, 3u}) {
            SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)) + " threads " + std::to_string(threads));
            ChunkCipher cipher(threads, path);
            // Twice on the same pool: it serves one run after another.
            for (int round = 0; round < 2; ++round) {
                std::vector<uint8_t> bytes(input.begin(), input.end());
                std::vector<int32_t> sums(wantSums.size(), 0);
                const CipherLayer one{true, first, key, 7, sums.data()};
                const CipherLayer two{true, second, wrapKey, 3, nullptr};
                cipher.Start(bytes.data(), length, one, &two);
                cipher.Wait();
                ASSERT_EQ(bytes, want);
                ASSERT_EQ(sums, wantSums);
                // And back, one layer at a time, as a reader takes them off.
                cipher.Decipher(bytes.data(), length, second, wrapKey, 3, nullptr);
                std::vector<int32_t> backSums;
                cipher.Decipher(bytes.data(), length, first, key, 7, &backSums);
                ASSERT_EQ(0, std::memcmp(bytes.data(), input.data(), length));
                ASSERT_EQ(backSums, wantSums);
            }
        }
    }
}

}  // namespace
}  // namespace orvekan
