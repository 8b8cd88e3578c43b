// A harmless stand-in for a mail program: writes each argument it gets, one per line with its
// length in front, into the file named by the first argument, then renames the file into
// place so that a reader never sees it half written.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string target = argv[1];
    const std::string partial = target + ".part";
    FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f) return 1;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        std::fprintf(f, "%zu:%s\n", arg.size(), arg.c_str());
    }
    if (std::fclose(f) != 0) return 1;
    return std::rename(partial.c_str(), target.c_str()) == 0 ? 0 : 1;
}
