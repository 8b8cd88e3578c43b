// A test fixture with a private data folder: XDG_DATA_HOME points at a fresh temporary folder
// (so `ProgramDir` is `dir / "orvekan/"`), the program state starts as in a fresh process, and
// injected I/O faults are off. The environment is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/file_io.h"
#include "store/program_state.h"
#include "support/test_support.h"

namespace orvekan::testing {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            savedXdg_ = old;
            hadXdg_ = true;
        }
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        ResetProgramState();
        io_faults::Reset();
    }
    void TearDown() override {
        io_faults::Reset();
        ResetProgramState();
        if (hadXdg_) {
            setenv("XDG_DATA_HOME", savedXdg_.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    TempDir dir;

private:
    std::string savedXdg_;
    bool hadXdg_ = false;
};

}  // namespace orvekan::testing
