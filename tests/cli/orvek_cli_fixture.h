// The fixture of the end-to-end tests of the command-line tool: the real `orvek` binary run in
// a private data folder and work folder.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "engine/password.h"
#include "support/test_support.h"

namespace orvekan {

using testing::ReadFile;
using testing::WriteFile;

struct Result {
    int exit = -1;  // -2: the program did not end and was killed (a hang)
    std::string out;
    std::string err;
};

class OrvekCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir / "data";
        work = dir / "work/";
        mkdir(work.c_str(), 0700);
        mkdir((work + "out").c_str(), 0700);
        pub = DerivePassword(0, "secret12");
        WriteFile(work + "pw", "secret12\n");
        WriteFile(work + "bad", "secret13\n");
    }

    // How long a run may take before it is killed and reported as hung.
    std::chrono::seconds runLimit{60};

    // Runs orvek with `args` in `work`, standard input from `input`, no terminal.
    Result Run(std::vector<std::string> args, const std::string& input = "") {
        Result r;
        const std::string outPath = dir / "stdout", errPath = dir / "stderr", inPath = dir / "stdin";
        WriteFile(inPath, input);
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();  // no controlling terminal: questions get the careful answer
            if (chdir(work.c_str()) != 0) _exit(120);
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            int in = open(inPath.c_str(), O_RDONLY);
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            std::string program = ORVEK_BINARY;
            argv.push_back(program.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        r.exit = testing::WaitGuarded(pid, runLimit);
        r.out = ReadFile(outPath);
        r.err = ReadFile(errPath);
        return r;
    }

    std::vector<std::string> WorkFiles() {
        std::vector<std::string> names;
        if (DIR* d = opendir((data + "/orvekan").c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != ".." && n != "orvekan.lock") names.push_back(n);
            }
            closedir(d);
        }
        return names;
    }

    testing::TempDir dir;
    std::string data, work, pub;
};

}  // namespace orvekan
