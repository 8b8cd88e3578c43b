// Helpers for the archiver tests: running the LHA oracles as child processes (argument lists,
// no shell), file times, directory listings and the test corpora.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace orvekan::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs argv[0] (looked up in PATH) in `cwd` with LC_ALL=C.UTF-8 and TZ=UTC. A program that
// cannot be started gives exit code 127.
inline ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "") {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("TZ", "UTC", 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    ProgramResult r;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.output.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

inline time_t FileMtime(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return -1;
    return st.st_mtime;
}

inline void SetFileMtime(const std::string& path, time_t t) {
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Names in a folder (not recursive).
inline std::set<std::string> ListDir(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
    return names;
}

// A fixed time, an even number of seconds so that DOS time holds it exactly: 2020-05-06 07:08:08 UTC.
constexpr time_t kFixedTime = 1588748888;

struct Corpus {
    std::string label;
    std::string bytes;
};

inline std::string TextCorpus(size_t size, uint32_t seed) {
    static const char* kWords[] = {"the", "archive", "holds", "one", "file", "and", "its", "name", "暗号化",
                                   "ファイル", "data", "window", "match", "Huffman", "block", "table",
                                   "correspondent", "password", "送信", "受信", "of", "a", "is", "to"};
    std::mt19937 gen(seed);
    std::string s;
    s.reserve(size + 64);
    while (s.size() < size) {
        int words = 4 + static_cast<int>(gen() % 12);
        for (int w = 0; w < words; ++w) {
            s += kWords[gen() % (sizeof kWords / sizeof kWords[0])];
            s += ' ';
        }
        s += std::to_string(gen() % 100000);
        s += "\n";
    }
    s.resize(size);
    return s;
}

inline std::string RepetitiveCorpus(size_t size) {
    std::string s;
    while (s.size() < size) {
        s += std::string(1000, 'A');
        s += "abcabcabcabc0123456789";
    }
    s.resize(size);
    return s;
}

// Data with repeats far apart, so that windows larger than 8 KiB find matches the small
// window cannot.
inline std::string LongDistanceCorpus() {
    std::string block = RandomBytes(20000, 7);
    return TextCorpus(30000, 3) + block + RandomBytes(5000, 8) + block + TextCorpus(20000, 4) + block;
}

inline std::string BinaryFromMachine() {
    std::string bytes = ReadFile("/usr/bin/ls");
    EXPECT_GT(bytes.size(), 10000u) << "/usr/bin/ls is expected as a binary test corpus";
    return bytes;
}

}  // namespace orvekan::testing
