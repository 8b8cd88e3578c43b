// libFuzzer target: arbitrary bytes as a received file, probed and, when the probe takes it,
// decrypted the way the program does once the password check has passed (with the header's own
// public password and the recovered key). Must hold for every input: no crash, hang or sanitizer
// report, nothing written outside the scratch folder, no work file left behind, and the plain
// file present exactly when the decryption reports success or the tampering warning.
#include <cstdint>
#include <set>
#include <string>

#include "engine/pipelines.h"
#include "fuzz_support.h"

using namespace orvekan_fuzz;

namespace {

// The one place that calls the pipeline: a probe, then the decryption into `output`.
orvekan::DecryptStatus ProbeAndDecrypt(const std::string& programDir, const std::string& input,
                    const std::string& output, bool& probed) {
    orvekan::ContainerSummary summary;
    probed = orvekan::ProbeContainer(input, summary) == orvekan::ProbeStatus::kOk;
    if (!probed) return orvekan::DecryptStatus::kOk;
    orvekan::PipelineContext context;
    context.programDir = programDir;
    return orvekan::DecryptContainer(context, {.kind = summary.kind,
                                               .compressed = summary.header.compressed,
                                               .inputPath = input,
                                               .outputPath = output,
                                               .publicPassword = summary.header.toPublicPassword,
                                               .key = summary.key,
                                               .fileDateTime = summary.header.fileDateTime});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClearScratch();
    const std::string programDir = ScratchDir() + "program/";
    fs::create_directory(programDir);
    const std::string input = ScratchDir() + "received";
    const std::string output = ScratchDir() + "plain";
    WriteBytes(input, data, size);

    bool probed = false;
    const orvekan::DecryptStatus status = ProbeAndDecrypt(programDir, input, output, probed);

    Check(Names(programDir).empty(), "a work file was left in the program folder");
    const bool written = status == orvekan::DecryptStatus::kOk ||
                         status == orvekan::DecryptStatus::kTampered;
    const std::set<std::string> expected =
        probed && written ? std::set<std::string>{"program", "received", "plain"}
                          : std::set<std::string>{"program", "received"};
    Check(Names(ScratchDir()) == expected, "the files after decryption are not the expected ones");
    return 0;
}
