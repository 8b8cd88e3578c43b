// What every libFuzzer target here shares: a private scratch folder per process, removed again at
// exit, the input written there as a file, and invariant checks that abort (libFuzzer then keeps
// the input that broke them).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace orvekan_fuzz {

namespace fs = std::filesystem;

// The process's scratch folder, with a trailing "/". Never destroyed, so that the clean-up at
// exit can still read it. The folder lies under TMPDIR (default /tmp).
inline const std::string& ScratchDir() {
    static const std::string* dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvekan-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        auto* path = new std::string(std::string(made) + "/");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ScratchDir(), ec);
        });
        return path;
    }();
    return *dir;
}

// Empties the scratch folder, so that every input starts from the same state.
inline void ClearScratch() {
    for (const auto& e : fs::directory_iterator(ScratchDir())) fs::remove_all(e.path());
}

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!f) std::abort();
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace orvekan_fuzz
