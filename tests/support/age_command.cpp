/*
 * Finds the age program on PATH and runs it with the given arguments on a pseudo-terminal, so that
 * it prompts there for a passphrase. Each prompt is answered with the passphrase. The return value
 * is WaitGuarded's result for the child.
 */
#include "support/age_command.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>

#include "support/test_support.h"

namespace orvekan::testing {

// Checks each PATH entry in order and returns the first executable "age". The <= bound also checks
// the text after the last colon. It returns an empty string when none is found.
std::string FindAge() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/age";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

int RunAge(const std::vector<std::string>& args, const std::string& passphrase) {
    // Static, so PATH is searched once per process.
    static const std::string age = FindAge();
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return -3;
    if (pid == 0) {
        std::vector<char*> argv;
        std::string program = age;
        argv.push_back(program.data());
        // execv needs mutable char*, so the arguments are copied.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::string seen;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        // After 60 seconds without output, it stops reading.
        if (poll(&fd, 1, 60000) <= 0) break;
        char buffer[512];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // the terminal closes when age ends
        seen.append(buffer, static_cast<size_t>(got));
        // "assphrase" matches both capitalisations. Clearing what was seen lets a second prompt,
        // such as a confirmation, be answered once too.
        if (seen.find("assphrase") != std::string::npos && seen.find(':') != std::string::npos) {
            const std::string line = passphrase + "\n";
            if (write(master, line.data(), line.size()) < 0) break;
            seen.clear();
        }
    }
    close(master);
    return WaitGuarded(pid);
}

}  // namespace orvekan::testing
