/*
 * Checks the request format: a header of kHandoffHeaderSize bytes followed by the path bytes.
 * Parsing reports Incomplete for every proper prefix, Complete with the path only once all bytes
 * are there, and Invalid for foreign or malformed input.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/handoff_request.h"

namespace orvekan::testing {
namespace {

// Covers an empty path, a UTF-8 path and a 300-byte path. Any prefix, from 0 bytes up to one short
// of the whole, must stay Incomplete and leave `parsed` untouched. The output is written only on
// Complete.
TEST(HandoffRequest, ARequestArrivingInPiecesIsCompleteOnlyWhenWhole) {
    for (const std::string& path : {std::string(), std::string("/home/u/受信/報告.CRY"),
                                   std::string(300, 'a')}) {
        SCOPED_TRACE(path);
        const std::string bytes = EncodeHandoffRequest(path);
        ASSERT_EQ(bytes.size(), kHandoffHeaderSize + path.size());
        std::string parsed = "untouched";
        for (size_t n = 0; n < bytes.size(); ++n) {
            EXPECT_EQ(ParseHandoffRequest(std::string_view(bytes).substr(0, n), parsed),
                      HandoffParse::Incomplete)
                << n;
        }
        EXPECT_EQ(parsed, "untouched");
        ASSERT_EQ(ParseHandoffRequest(bytes, parsed), HandoffParse::Complete);
        EXPECT_EQ(parsed, path);
    }
}

TEST(HandoffRequest, ForeignOrMalformedBytesAreInvalid) {
    const std::string good = EncodeHandoffRequest("/tmp/a.cry");
    std::string countTooLarge = EncodeHandoffRequest("");
    countTooLarge[7] = 0x01;  // a count of 16 MiB
    std::string withNul = EncodeHandoffRequest(std::string("/tmp/a\0b", 8));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another program's greeting", "GET / HTTP/1.0\r\n"},
        {"a wrong tag, seen at its first byte", "X"},
        {"a wrong tag version", "OVH2" + good.substr(4)},
        {"a count beyond any path", countTooLarge},
        {"bytes behind the request", good + "extra"},
        {"a NUL inside the path", withNul},
    };
    // Every case must be Invalid rather than Incomplete. A wrong first byte is enough to reject,
    // and trailing bytes are refused rather than ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path;
        EXPECT_EQ(ParseHandoffRequest(c.bytes, path), HandoffParse::Invalid);
    }
}

}  // namespace
}  // namespace orvekan::testing
