// A machine that refuses a new thread (a process or memory limit) still gets every byte
// enciphered, by fewer threads, instead of the program ending in std::terminate.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/chunk_cipher.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

// The process's current size of address space, in bytes.
rlim_t AddressSpaceInUse() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(ChunkCipherThreads, AThreadThatCannotStartLeavesItsWorkToTheOthers) {
    // A sanitizer maps its own memory as it goes, which a cap on the address space would break.
    if (kSanitized) GTEST_SKIP() << "the address-space cap cannot hold under a sanitizer";
    const BaseKey key{0x1234, 0x5678, 0x9ABC, 0xDEF0};
    const std::string plain = testing::RandomBytes(4 << 20, 11);
    std::vector<uint8_t> expected(plain.begin(), plain.end());
    std::vector<int32_t> expectedSums;
    ChunkCipher(1).Encipher(expected.data(), expected.size(), 100, key, 0, &expectedSums);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<uint8_t> data(plain.begin(), plain.end());
        std::vector<int32_t> sums;
        sums.reserve(expectedSums.size());
        // No room for another thread's stack: every std::thread fails to start.
        const rlim_t limit = AddressSpaceInUse() + (2u << 20);
        const struct rlimit cap = {limit, limit};
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(3);
        bool refused = false;
        try {
            std::thread([] {}).join();
        } catch (const std::system_error&) {
            refused = true;
        }
        if (!refused) _exit(4);  // the cap did not take: the test would show nothing
        ChunkCipher(8).Encipher(data.data(), data.size(), 100, key, 0, &sums);
        _exit(data == expected && sums == expectedSums ? 0 : 1);
    }
    // 0: threads were refused and the bytes and sums are those of one thread.
    EXPECT_EQ(testing::WaitGuarded(pid), 0);
}

}  // namespace
}  // namespace orvekan
