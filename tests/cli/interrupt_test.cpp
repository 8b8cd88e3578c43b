// `orvek encrypt` and `orvek decrypt` ended by a signal part-way: no partial output under any
// name, nothing readable left in the data folder or beside the outputs.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/password.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

// The names in a folder, with the size of each.
std::vector<std::pair<std::string, off_t>> Listing(const std::string& folder) {
    std::vector<std::pair<std::string, off_t>> entries;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            struct stat st {};
            lstat((folder + n).c_str(), &st);
            entries.emplace_back(n, st.st_size);
        }
        closedir(d);
    }
    return entries;
}

class InterruptTest : public ::testing::Test {
protected:
    void SetUp() override {
        work = dir / "work/";
        out = work + "out/";
        mkdir(work.c_str(), 0700);
        mkdir(out.c_str(), 0700);
        testing::WriteFile(work + "pw", "secret12\n");
        // A sparse 256 MiB: no disk space, and long enough a run to be caught in the middle.
        const int fd = open((work + "big.bin").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t{256} << 20), 0);
        close(fd);
    }

    pid_t Start(std::vector<std::string> args) {
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();
            if (chdir(work.c_str()) != 0) _exit(120);
            setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::string program = ORVEK_BINARY;
            std::vector<char*> argv{program.data()};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }

    // Waits until the run has written something beside its output in `folder`, then sends
    // `signal`. Returns the wait status.
    int InterruptWhenWriting(pid_t pid, const std::string& folder, int signal) {
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return status;  // ended before
            bool writing = false;
            for (const auto& [name, size] : Listing(folder)) writing |= name[0] == '.' && size > 0;
            if (writing) break;
            usleep(1000);
        }
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    std::string Run(std::vector<std::string> args) {
        int status = 0;
        waitpid(Start(std::move(args)), &status, 0);
        return WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "signal";
    }

    testing::TempDir dir;
    std::string work, out;
};

TEST_F(InterruptTest, AnInterruptedRunLeavesNoPartialOutputAndNoWorkFile) {
    const std::string pub = DerivePassword(0, "secret12");
    ASSERT_EQ(Run({"encrypt", "-y", "--text", "-r", pub, "-o", work, "big.bin"}), "0");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool text : {false, true}) {
            std::vector<std::string> args{"encrypt", "-y", "-r", pub, "-o", out, "big.bin"};
            if (text) args.insert(args.begin() + 1, "--text");
            const int status = InterruptWhenWriting(Start(args), out, signal);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it could be interrupted";
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_TRUE(Listing(out).empty()) << signal << text;
        }
        const int status = InterruptWhenWriting(
            Start({"decrypt", "-y", "--password-file", "pw", "-o", out, "big.TXT"}), out, signal);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_TRUE(Listing(out).empty()) << signal;
        // Only the lock and the program's own files stay in the data folder.
        for (const auto& [name, size] : Listing(dir / "data/orvekan/")) {
            EXPECT_TRUE(name.find("temp") == std::string::npos && name.find("extract") == std::string::npos)
                << name;
        }
    }
}

}  // namespace
}  // namespace orvekan
