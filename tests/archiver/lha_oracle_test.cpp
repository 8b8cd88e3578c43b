// Interoperability with other LHA tools, which serve as oracles only: jlha (jlha-utils), lhasa
// and bsdtar (libarchive). They must be installed (scripts/install-deps.sh does it); a missing
// one fails these tests rather than skipping them. jlha does not notice damaged data, so
// integrity is judged by `lhasa t` and bsdtar.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "archiver/lha_extractor.h"
#include "archiver/lha_header.h"
#include "archiver/lha_renamer.h"
#include "archiver/lha_writer.h"
#include "archiver_test_support.h"
#include "common/cp932.h"
#include "common/file_io.h"

namespace orvekan {
namespace {

using testing::ListDir;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

const std::vector<std::string> kBsdtar = {"bsdtar", "--options", "lha:hdrcharset=CP932"};

std::vector<std::string> Bsdtar(std::vector<std::string> args) {
    std::vector<std::string> argv = kBsdtar;
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

class LhaOracle : public ::testing::Test {
protected:
    void SetUp() override {
        // Levels 0 and 1 store local time; oracles and we must agree on the zone.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

void MakeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path; }

// All three oracles accept the archive, list the entry under `name` and extract `content` under
// it with the fixed time (jlha does not set times on extraction: its listing is checked).
void ExpectOraclesAgree(const TempDir& dir, const std::string& archive, const std::string& name,
                        const std::string& content) {
    const std::string cp932Name = *Utf8ToCp932(name);

    testing::ProgramResult t = RunProgram({"lhasa", "t", archive});
    EXPECT_EQ(t.exitCode, 0) << t.output;
    EXPECT_NE(t.output.find("Tested"), std::string::npos) << t.output;
    EXPECT_EQ(t.output.find("CRC"), std::string::npos) << t.output;

    // lhasa prints non-ASCII name bytes as "?": the name is compared only when it is ASCII.
    testing::ProgramResult l = RunProgram({"lhasa", "l", archive});
    EXPECT_EQ(l.exitCode, 0) << l.output;
    EXPECT_NE(l.output.find(" " + std::to_string(content.size()) + " "), std::string::npos) << l.output;
    if (cp932Name == name) {
        EXPECT_NE(l.output.find(" " + name + "\n"), std::string::npos) << l.output;
    }

    testing::ProgramResult list = RunProgram(Bsdtar({"-tvf", archive}));
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find(" " + std::to_string(content.size()) + " May  6  2020 " + name + "\n"),
              std::string::npos)
        << list.output;

    static int serial = 0;
    const std::string base = dir / ("oracle" + std::to_string(++serial));
    MakeDir(base);
    for (const char* tool : {"bsdtar", "lhasa", "jlha"}) {
        SCOPED_TRACE(tool);
        const std::string out = base + "/" + tool + "/";
        MakeDir(out);
        testing::ProgramResult r;
        std::string expectName = name;
        if (tool == std::string("bsdtar")) r = RunProgram(Bsdtar({"-xf", archive}), out);
        if (tool == std::string("lhasa")) {
            r = RunProgram({"lhasa", "e", archive}, out);
            expectName = cp932Name;  // lhasa keeps the stored bytes
        }
        if (tool == std::string("jlha")) r = RunProgram({"jlha", "ey", archive}, out);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(ListDir(out), std::set<std::string>{expectName});
        EXPECT_TRUE(ReadFile(out + expectName) == content) << "content differs";
        if (tool != std::string("jlha")) {
            EXPECT_EQ(testing::FileMtime(out + expectName), testing::kFixedTime);
        }
    }
    testing::ProgramResult v = RunProgram({"jlha", "vy", archive});
    EXPECT_EQ(v.exitCode, 0) << v.output;
    EXPECT_NE(v.output.find("May 06  2020 " + name), std::string::npos) << v.output;
}

TEST_F(LhaOracle, OraclesAreInstalled) {
    // Neither has a version switch that exits 0; 127 means the program could not be started.
    EXPECT_NE(RunProgram({"jlha"}).exitCode, 127) << "jlha (jlha-utils) is missing";
    EXPECT_NE(RunProgram({"lhasa"}).exitCode, 127) << "lhasa is missing";
    EXPECT_EQ(RunProgram({"bsdtar", "--version"}).exitCode, 0) << "bsdtar (libarchive-tools) is missing";
}

TEST_F(LhaOracle, OurArchivesAreReadByEveryOracle) {
    const std::vector<testing::Corpus> corpora = {
        {"empty", ""},
        {"one byte", "x"},
        {"repetitive", testing::RepetitiveCorpus(200000)},
        {"random", testing::RandomBytes(100000, 21)},
        {"text", testing::TextCorpus(2 << 20, 22)},
        {"binary", testing::BinaryFromMachine()},
        {"long distances", testing::LongDistanceCorpus()},
        // Whole blocks of one symbol: the tables' single-symbol form.
        {"one byte repeated", std::string(5 << 20, '\0')},
    };
    // jlha maps names with Java's JIS table, which lacks the Windows characters (～ ①); those are
    // covered by our own round trips.
    const std::vector<std::string> names = {"hello world.txt", "日本語ソ表.txt"};
    for (size_t i = 0; i < corpora.size(); ++i) {
        // Every corpus once; the ASCII and the Japanese name take turns.
        const std::string& name = names[i % names.size()];
        SCOPED_TRACE(corpora[i].label + " as " + name);
        TempDir dir;
        MakeDir(dir / "in");
        WriteFile(dir / "in/" + name, corpora[i].bytes);
        testing::SetFileMtime(dir / "in/" + name, testing::kFixedTime);
        ASSERT_TRUE(PackFile(dir / "t.lzh", dir / "in/" + name).ok());
        ExpectOraclesAgree(dir, dir / "t.lzh", name, corpora[i].bytes);
    }
}

TEST_F(LhaOracle, RenamedArchivesAreReadByEveryOracle) {
    struct Case {
        std::string from, to;
    };
    const std::string content = testing::TextCorpus(300000, 31);
    for (const Case& c : {Case{"plain.txt", "名前を変えた.txt"}, Case{"日本語.txt", "back to ascii.txt"},
                          // 26 + 5 (CRC) + 7 (code page) + 3 + 215 = 256: the header takes a pad byte.
                          Case{"a.txt", std::string(211, 'n') + ".txt"}}) {
        SCOPED_TRACE(c.to);
        TempDir dir;
        MakeDir(dir / "in");
        WriteFile(dir / "in/" + c.from, content);
        testing::SetFileMtime(dir / "in/" + c.from, testing::kFixedTime);
        ASSERT_TRUE(PackFile(dir / "t.lzh", dir / "in/" + c.from).ok());
        ASSERT_TRUE(RenameEntry(dir / "t.lzh", c.to).ok());
        ExpectOraclesAgree(dir, dir / "t.lzh", c.to, content);
    }
}

TEST_F(LhaOracle, JlhaArchivesOfEveryLevelAndMethodAreExtractedAndRenamed) {
    struct Method {
        const char* option;
        const char* id;
    };
    const std::string content = testing::LongDistanceCorpus();
    for (int level = 0; level <= 2; ++level) {
        for (const Method& m : {Method{"", "-lh5-"}, Method{"o6", "-lh6-"}, Method{"o7", "-lh7-"},
                                Method{"z", "-lh0-"}}) {
            SCOPED_TRACE("level " + std::to_string(level) + " " + m.id);
            TempDir dir;
            WriteFile(dir / "src.dat", content);
            testing::SetFileMtime(dir / "src.dat", testing::kFixedTime);
            // A bare name, run in the folder: jlha stores the path it is given.
            testing::ProgramResult made =
                RunProgram({"jlha", "a" + std::to_string(level) + m.option + "q", "j.lzh", "src.dat"}, dir.path());
            ASSERT_EQ(made.exitCode, 0) << made.output;
            {
                InFile in;
                ASSERT_TRUE(in.Open(dir / "j.lzh"));
                LhaEntryHeader h;
                bool end = false;
                ASSERT_TRUE(ReadEntryHeader(in, &h, &end).ok());
                EXPECT_EQ(h.level, level);
                EXPECT_EQ(h.method, m.id);
            }
            MakeDir(dir / "out");
            ASSERT_TRUE(ExtractArchive(dir / "j.lzh", dir / "out/").ok());
            EXPECT_EQ(ListDir(dir / "out"), std::set<std::string>{"src.dat"});
            EXPECT_TRUE(ReadFile(dir / "out/src.dat") == content);
            EXPECT_EQ(testing::FileMtime(dir / "out/src.dat"), testing::kFixedTime);

            ASSERT_TRUE(RenameEntry(dir / "j.lzh", "改名 1.dat").ok());
            testing::ProgramResult t = RunProgram({"lhasa", "t", dir / "j.lzh"});
            EXPECT_EQ(t.exitCode, 0) << t.output;
            EXPECT_NE(t.output.find("Tested"), std::string::npos) << t.output;
            MakeDir(dir / "bsd");
            testing::ProgramResult x = RunProgram(Bsdtar({"-xf", dir / "j.lzh"}), dir / "bsd");
            EXPECT_EQ(x.exitCode, 0) << x.output;
            EXPECT_EQ(ListDir(dir / "bsd"), std::set<std::string>{"改名 1.dat"});
            EXPECT_TRUE(ReadFile(dir / "bsd/改名 1.dat") == content);
            ASSERT_TRUE(ExtractArchive(dir / "j.lzh", dir / "out/").ok());
            EXPECT_TRUE(ReadFile(dir / "out/改名 1.dat") == content);
        }
    }
}

TEST_F(LhaOracle, DamageThatLhasaSeesIsSeenByUsToo) {
    // Cross-check of the damage tests: the same flipped data byte in a jlha archive.
    TempDir dir;
    const std::string content = testing::TextCorpus(100000, 41);
    WriteFile(dir / "src.txt", content);
    ASSERT_EQ(RunProgram({"jlha", "aq", "j.lzh", "src.txt"}, dir.path()).exitCode, 0);
    std::string bytes = ReadFile(dir / "j.lzh");
    bytes[bytes.size() / 2] ^= 0x04;
    WriteFile(dir / "j.lzh", bytes);
    EXPECT_NE(RunProgram({"lhasa", "t", dir / "j.lzh"}).exitCode, 0);
    MakeDir(dir / "out");
    EXPECT_FALSE(ExtractArchive(dir / "j.lzh", dir / "out/").ok());
    EXPECT_TRUE(ListDir(dir / "out").empty());
}

}  // namespace
}  // namespace orvekan
