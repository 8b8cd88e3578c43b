// A small command-line front end to the archiver, for benchmarks and manual checks:
//   orvekan-lha a ARCHIVE FILE | n ARCHIVE NAME | e ARCHIVE DIR/
#include <cstdio>
#include <string>

#include "archiver/lha_extractor.h"
#include "archiver/lha_renamer.h"
#include "archiver/lha_writer.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]).size() != 1) {
        std::fprintf(stderr, "usage: %s a ARCHIVE FILE | n ARCHIVE NAME | e ARCHIVE DIR/\n", argv[0]);
        return 2;
    }
    orvekan::LhaStatus st;
    switch (argv[1][0]) {
        case 'a': st = orvekan::PackFile(argv[2], argv[3]); break;
        case 'n': st = orvekan::RenameEntry(argv[2], argv[3]); break;
        case 'e': st = orvekan::ExtractArchive(argv[2], argv[3]); break;
        default: std::fprintf(stderr, "unknown command\n"); return 2;
    }
    if (!st.ok()) {
        std::fprintf(stderr, "%s: %s\n", orvekan::LhaErrorName(st.error), st.detail.c_str());
        return 1;
    }
    return 0;
}
