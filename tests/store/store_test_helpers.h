// Shared by the store tests: a private data folder and CP932 text files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/file_io.h"
#include "store/program_state.h"
#include "support/data_folder_test.h"
#include "support/recording_calls.h"
#include "support/test_support.h"

namespace orvekan::testing {

using StoreTest = DataFolderTest;

// UTF-8 lines -> the CP932 bytes of a file with CR LF after every line.
inline std::string Cp932Lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        auto cp932 = Utf8ToCp932(line);
        EXPECT_TRUE(cp932.has_value()) << line;
        bytes += cp932.value_or("") + "\r\n";
    }
    return bytes;
}

// A CP932 file with CR LF line ends -> its lines as UTF-8.
inline std::vector<std::string> Utf8Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF at the end of the file";
        if (end == std::string::npos) end = bytes.size();
        auto utf8 = Cp932ToUtf8(bytes.substr(start, end - start));
        EXPECT_TRUE(utf8.has_value());
        lines.push_back(utf8.value_or("?"));
        start = end + 2;
    }
    return lines;
}

}  // namespace orvekan::testing
