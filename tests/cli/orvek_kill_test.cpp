// A run ended by SIGKILL (no handler runs) while it extracts a compressed container: what it
// leaves is private to its owner, and the next run writing into that folder removes it.
#include <signal.h>

#include "orvek_cli_fixture.h"
#include "support/recording_calls.h"

namespace orvekan {
namespace {

class OrvekKillTest : public OrvekCliTest {
protected:
    // Starts orvek with `args` in `work`, without a terminal, and does not wait for it.
    pid_t Start(std::vector<std::string> args) {
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();
            if (chdir(work.c_str()) != 0) _exit(120);
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> argv;
            std::string program = ORVEK_BINARY;
            argv.push_back(program.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }
};

TEST_F(OrvekKillTest, AKilledDecompressionLeavesOnlyPrivateFilesThatTheNextRunRemoves) {
    // Text that packs well: the container is small, and unpacking it takes a while.
    std::string text;
    for (uint64_t line = 0; text.size() < (16u << 20); ++line) {
        text += "line " + std::to_string(line * 7919 % 100003) + " of the minutes, kept for the record\n";
    }
    WriteFile(work + "minutes.txt", text);
    WriteFile(work + "small.txt", "small");
    // Packing for the smallest container is slow under a sanitizer; only the unpacking is raced.
    runLimit = std::chrono::seconds(600);
    ASSERT_EQ(Run({"encrypt", "-r", pub, "--compress", "-o", work, "minutes.txt", "small.txt"}).exit, 0);
    runLimit = std::chrono::seconds(60);
    RemoveFile(work + "minutes.txt");
    RemoveFile(work + "small.txt");
    const std::string out = work + "out/";

    // Killed as soon as its staged output shows; a run that ended first is tried again.
    bool killed = false;
    for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
        const pid_t pid = Start({"decrypt", "--password-file", "pw", "-o", out, "minutes.CRY"});
        ASSERT_GT(pid, 0);
        int status = 0;
        for (;;) {
            if (!testing::StagedFilesIn(out).empty()) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                killed = true;
                break;
            }
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            usleep(200);
        }
        if (!killed) RemoveFile(out + "minutes.txt");
    }
    ASSERT_TRUE(killed);
    const std::vector<std::string> left = testing::StagedFilesIn(out);
    ASSERT_FALSE(left.empty());
    for (const std::string& name : left) {
        struct stat st {};
        ASSERT_EQ(lstat((out + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
    EXPECT_FALSE(FileExists(out + "minutes.txt"));

    // The next run into that folder removes them first.
    const Result next = Run({"decrypt", "--password-file", "pw", "-o", out, "small.CRY"});
    ASSERT_EQ(next.exit, 0) << next.err;
    EXPECT_EQ(ReadFile(out + "small.txt"), "small");
    EXPECT_TRUE(testing::StagedFilesIn(out).empty());
}

}  // namespace
}  // namespace orvekan
