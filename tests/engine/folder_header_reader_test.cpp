#include "engine/folder_header_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "engine/armour.h"
#include "support/container_files.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::WriteFile;

auto Fields(const ContainerHeader& h) {
    return std::tie(h.versionTag, h.title, h.fromName, h.toName, h.toPublicPassword, h.createdDate,
                    h.createdTime, h.sourceName, h.fileDateTime, h.signerPublicPassword, h.compressed);
}

class FolderHeaderReaderTest : public ::testing::Test {
protected:
    // A binary container of `payloadSize` bytes and the same container in armour.
    void MakeContainers(size_t payloadSize) {
        const ContainerHeader h = testing::SampleHeader();
        WriteFile(dir / "payload", testing::RandomBytes(payloadSize, 7));
        WorkBuffer work{};
        const int offset = BuildHeaderBlock(h, work);
        ASSERT_GE(offset, 0);
        ASSERT_EQ(testing::WriteContainer(dir / "payload", dir / "c.bin", work,
                                          static_cast<size_t>(offset)),
                  0);
        ASSERT_EQ(WriteArmour(dir / "c.bin", dir / "c.arm", "   Title : x\r\n"), 0);
        binary = ReadFile(dir / "c.bin");
        armour = ReadFile(dir / "c.arm");
    }

    testing::TempDir dir;
    std::string binary;
    std::string armour;
};

// Whatever a file holds, one look through the folder reader finds what ReadContainerHeader
// finds, including where the first bytes alone cannot tell and the whole file must be read.
TEST_F(FolderHeaderReaderTest, AgreesWithReadingTheWholeFile) {
    MakeContainers(20000);
    // Preambles that put the armour's first data lines across the end of the bytes read first.
    auto padded = [&](size_t before, const std::string& lineEnd) {
        std::string text;
        while (text.size() + 62 <= before) text += std::string(60, 'p') + lineEnd;
        text += std::string(before - text.size(), 'q');
        std::string body = armour;
        if (lineEnd == "\n") {
            std::string lf;
            for (char c : body) {
                if (c != '\r') lf += c;
            }
            body = lf;
        }
        return text + lineEnd + body;
    };
    const std::string lfArmour = padded(0, "\n").substr(1);
    struct Case {
        std::string name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"big.cry", binary, kContainerBinary},
        {"big.dat", binary, kContainerBinary},
        {"big.txt", binary, kContainerNone},
        {"armour.txt", armour, kContainerText},
        {"armour.cry", armour, kContainerNone},
        {"armour.eml", armour, kContainerText},
        {"lf.txt", lfArmour, kContainerText},
        {"short.cry", binary.substr(0, 255), kContainerNone},
        {"three.dat", binary.substr(0, 3), kContainerNone},
        {"empty.txt", "", kContainerNone},
        {"prefix-size.cry", binary.substr(0, kHeaderPrefixSize), kContainerBinary},
        {"text.txt", std::string(5000, 'a') + "\r\n\r\n", kContainerNone},
        {"far.txt", padded(3 * kHeaderPrefixSize, "\r\n"), kContainerText},
        // The first data lines cut by the end of the first bytes, with CR LF and with LF.
        {"cut-crlf.txt", padded(kHeaderPrefixSize - 200, "\r\n"), kContainerText},
        {"cut-lf.txt", padded(kHeaderPrefixSize - 150, "\n"), kContainerText},
        // A CR as the last byte read first, its LF behind it.
        {"cr-edge.txt", padded(kHeaderPrefixSize - 62 * 3 - 1, "\r\n"), kContainerText},
        // The frame's start lines cut.
        {"begin-cut.txt", padded(kHeaderPrefixSize - 20, "\r\n"), kContainerText},
    };
    for (const auto& c : cases) WriteFile(dir / c.name, c.bytes);
    ASSERT_EQ(::symlink((dir / "big.cry").c_str(), (dir / "link.cry").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.cry").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder.cry").c_str(), 0700), 0);

    const FolderHeaderReader folder(dir.path());
    ASSERT_TRUE(folder.IsOpen());
    auto check = [&](const std::string& name, int expected) {
        SCOPED_TRACE(name);
        ContainerHeader whole;
        const int kind = ReadContainerHeader(dir / name, whole);
        EXPECT_EQ(kind, expected);
        const HeaderLook look = folder.Read(name);
        EXPECT_TRUE(look.present);
        EXPECT_EQ(look.kind, kind);
        EXPECT_EQ(Fields(look.header), Fields(whole));
        struct stat st {};
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(look.stamp.size, st.st_size);
        EXPECT_EQ(look.stamp.mtimeNs, st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec);
        FileStamp stamp;
        EXPECT_TRUE(folder.Stamp(name, stamp));
        EXPECT_EQ(stamp, look.stamp);
    };
    for (const auto& c : cases) check(c.name, c.expected);
    check("link.cry", kContainerBinary);
    check("fifo.cry", -1);    // never read, and the look does not wait for a writer
    check("folder.cry", -1);  // not a file
    EXPECT_EQ(folder.Read("big.cry").header.title, "見積書");
}

TEST_F(FolderHeaderReaderTest, GoneFilesAndFoldersAreNotPresent) {
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling.cry").c_str()), 0);
    const FolderHeaderReader folder(dir.path());
    FileStamp stamp;
    for (const char* name : {"missing.cry", "dangling.cry"}) {
        EXPECT_FALSE(folder.Read(name).present) << name;
        EXPECT_FALSE(folder.Stamp(name, stamp)) << name;
    }
    const FolderHeaderReader none(dir / "no-such-folder");
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.Read("missing.cry").present);
}

}  // namespace
}  // namespace orvekan
