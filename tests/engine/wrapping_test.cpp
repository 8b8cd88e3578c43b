#include "engine/wrapping.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/file_io.h"
#include "engine/cipher.h"
#include "engine/password.h"
#include "support/container_files.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::UnwrapContainer;
using testing::WrapContainer;
using testing::WriteFile;

class WrappingTest : public ::testing::Test {
protected:
    void TearDown() override { io_faults::Reset(); }
    testing::TempDir dir;
};

// The chunk length of the wrapping for a public password.
size_t WrapChunk(const std::string& pub) {
    const std::string d = DerivePassword(1, pub);
    auto w = [&](int i) {
        return static_cast<uint16_t>(static_cast<uint8_t>(d[i]) << 8 | static_cast<uint8_t>(d[i + 1]));
    };
    return KeySpread(w(0), w(2), w(4), w(6)) + 120u;
}

TEST_F(WrappingTest, RoundTripKeepsLengthAndFirst256Bytes) {
    const std::string pub = "AbCd1234";
    const size_t chunk = WrapChunk(pub);
    // 384 bytes (trailer only: one full chunk and a partial one), and a stream that is an exact
    // multiple of the chunk length (ends with an empty read).
    for (size_t size : {size_t(384), 256 + chunk * 3, size_t(256 + 1), size_t(100000)}) {
        const std::string source = "Cryp" + testing::RandomBytes(size - 4, static_cast<uint32_t>(size));
        WriteFile(dir / "src.cry", source);
        ASSERT_EQ(WrapContainer(dir / "src.cry", dir / "w.cry", pub), 0);
        const std::string wrapped = ReadFile(dir / "w.cry");
        ASSERT_EQ(wrapped.size(), size);
        EXPECT_EQ(wrapped.substr(0, 256), source.substr(0, 256));
        ASSERT_EQ(UnwrapContainer(dir / "w.cry", dir / "u.cry", pub), 0);
        EXPECT_EQ(ReadFile(dir / "u.cry"), source) << size;
        EXPECT_EQ(ReadFile(dir / "src.cry"), source);  // the source is never changed
    }
}

}  // namespace
}  // namespace orvekan
