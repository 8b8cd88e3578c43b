// libFuzzer target: arbitrary bytes as an archive, extracted and renamed.
// Must hold for every input: no crash or sanitizer report, nothing written outside the output
// folder, no temporary file left behind, a renamed archive that our reader accepts again, and,
// when the original extracted, the renamed one extracts to the same bytes under the new name.
#include <cstdint>
#include <set>
#include <string>

#include "archiver/lha_extractor.h"
#include "archiver/lha_header.h"
#include "archiver/lha_renamer.h"
#include "common/durable_output.h"
#include "common/file_io.h"
#include "fuzz_support.h"

namespace {

using namespace orvekan_fuzz;

bool ArchiveParses(const std::string& path) {
    orvekan::InFile in;
    if (!in.Open(path)) return false;
    uint64_t offset = 0;
    for (int i = 0; i < 1000; ++i) {
        orvekan::LhaEntryHeader h;
        bool end = false;
        if (!orvekan::ReadEntryHeader(in, &h, &end).ok()) return false;
        if (end) return true;
        offset += h.headerSize + h.compressedSize;
        if (!in.Seek(static_cast<int64_t>(offset))) return false;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClearScratch();
    const std::string& work = ScratchDir();
    const std::string archive = work + "a.lzh";
    const std::string out1 = work + "out1/";
    const std::string out2 = work + "out2/";
    fs::create_directory(out1);
    fs::create_directory(out2);
    WriteBytes(archive, data, size);
    orvekan::ExtractOptions options;
    options.maxOriginalSize = 1 << 16;  // keep a run short whatever the header claims

    orvekan::LhaStatus first = orvekan::ExtractArchive(archive, out1, options);
    Check(Names(work) == std::set<std::string>{"a.lzh", "out1", "out2"}, "file written outside the folder");
    std::set<std::string> extracted = Names(out1);
    for (const std::string& n : extracted) Check(!orvekan::IsStagedName(n), "temporary file left");
    if (!first.ok()) Check(extracted.size() <= 64, "too many files");

    const std::string before = Slurp(archive);
    orvekan::LhaStatus renamed = orvekan::RenameEntry(archive, "renamed.txt");
    Check(Names(work) == std::set<std::string>{"a.lzh", "out1", "out2"}, "rename left a file behind");
    if (!renamed.ok()) {
        Check(Slurp(archive) == before, "failed rename changed the archive");
        return 0;
    }
    Check(ArchiveParses(archive), "renamed archive does not parse");
    if (first.ok() && extracted.size() == 1) {
        orvekan::LhaStatus second = orvekan::ExtractArchive(archive, out2, options);
        Check(second.ok(), "renamed archive does not extract");
        Check(Names(out2) == std::set<std::string>{"renamed.txt"}, "renamed entry has another name");
        Check(Slurp(out2 + "renamed.txt") == Slurp(out1 + *extracted.begin()), "renamed entry has other data");
    }
    return 0;
}
