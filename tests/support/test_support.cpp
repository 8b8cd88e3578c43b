/*
 * Shared test utilities: a guarded wait for child processes, a self-removing temporary folder,
 * whole-file reads and writes, seeded random bytes, fixture paths, a scripted prompt, and
 * test-name building from a description.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace orvekan::testing {

// Polls with WNOHANG every 5 ms. A child that exits with 3 gives 3; one ended by a signal gives
// -1; a waitpid error gives -1.
int WaitGuarded(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child is reaped so that it does not linger as a zombie.
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvekan-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    // Without its folder no test can run, so failure aborts the process.
    if (!made) std::abort();
    // The trailing slash lets operator/ join a name directly.
    path_ = std::string(made) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission first in case a test made a folder read-only.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    // Errors are collected in `ec` and ignored, so the destructor never throws.
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    // Sorting makes the result independent of the order readdir returns.
    std::sort(names.begin(), names.end());
    return names;
}

std::string RandomBytes(size_t n, uint32_t seed) {
    // The same seed always gives the same bytes; each byte is the low 8 bits of one draw.
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string FixturePath(const std::string& name) {
    return std::string(ORVEKAN_FIXTURES_DIR) + "/" + name;
}

PromptAnswer ScriptedPrompt::Show(const PromptMessage& message) {
    shown_.push_back(message);
    if (answers_.empty()) {
        // EXPECT marks the test failed but still returns the default, so the test runs on.
        EXPECT_TRUE(allowDefault) << "unexpected question: " << message.text;
        switch (message.buttons) {
            case PromptButtons::YesNo:
            case PromptButtons::YesNoCancel:
                return PromptAnswer::Yes;
            default:
                return PromptAnswer::Ok;
        }
    }
    PromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::string CaseName(std::string_view description) {
    std::string name;
    bool wordStart = true;
    for (char c : description) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            wordStart = true;
            continue;
        }
        // Only a lowercase letter at a word start is raised. A digit also ends the word start, so
        // "a-b 2c" becomes "AB2c".
        name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    // A description with no letters or digits gives "Unnamed", because a test name cannot be
    // empty.
    return name.empty() ? std::string("Unnamed") : name;
}

}  // namespace orvekan::testing
