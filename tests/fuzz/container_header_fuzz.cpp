// libFuzzer target: arbitrary bytes as a received file whose header is read without a password,
// both as a binary container and as text armour (the file has no telling extension, so the
// reader tries both). Must hold for every input: no crash or sanitizer report, nothing written,
// and a result that is one of the documented ones, with an empty header when the file is not a
// container.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "engine/container.h"
#include "fuzz_support.h"

using namespace orvekan_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClearScratch();
    const std::string input = ScratchDir() + "received";
    WriteBytes(input, data, size);

    orvekan::ContainerHeader header;
    orvekan::BaseKey key{};
    const int kind = orvekan::ReadContainerHeader(input, header, &key);

    Check(kind == orvekan::kContainerBinary || kind == orvekan::kContainerText ||
              kind == orvekan::kContainerNone,
          "unexpected result for a readable file");
    if (kind == orvekan::kContainerNone) {
        Check(header.versionTag.empty() && header.title.empty() && header.toName.empty(),
              "header filled for a file that is not a container");
    }
    // A folder listing reads only the first bytes: they must tell the same, or ask for more.
    const size_t prefixSize = std::min(size, orvekan::kHeaderPrefixSize);
    orvekan::ContainerHeader fromPrefix;
    const int prefixKind = orvekan::ClassifyHeaderPrefix(
        "received", data, prefixSize, size < orvekan::kHeaderPrefixSize, fromPrefix);
    Check(prefixKind == kind ||
              (prefixKind == orvekan::kContainerNeedsMore && size >= orvekan::kHeaderPrefixSize),
          "the first bytes tell another kind than the whole file");
    if (prefixKind == kind) {
        Check(fromPrefix.title == header.title && fromPrefix.sourceName == header.sourceName &&
                  fromPrefix.toPublicPassword == header.toPublicPassword &&
                  fromPrefix.createdTime == header.createdTime &&
                  fromPrefix.signerPublicPassword == header.signerPublicPassword &&
                  fromPrefix.compressed == header.compressed,
              "the first bytes give another header than the whole file");
    }
    Check(Names(ScratchDir()) == std::set<std::string>{"received"}, "the reader wrote a file");
    Check(Slurp(input).size() == size, "the reader changed its input");
    return 0;
}
