// libFuzzer target: arbitrary bytes as the settings file. Must hold for every input: no crash or
// sanitizer report, nothing written by loading, and, when the loaded values can be saved, a
// saved file that loads back to values that can be saved again.
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "store/settings_file.h"

using namespace orvekan_fuzz;

namespace {

// The one place that calls the loader and the writer.
bool Load(const std::string& path, orvekan::Settings& settings) {
    return orvekan::LoadSettings({path, ScratchDir()}, settings) == orvekan::kSettingsOk;
}

bool Save(const std::string& path, orvekan::Settings settings) {
    settings.settingsDirty = 1;
    return orvekan::SaveSettings({path, ScratchDir()}, settings) == orvekan::kSettingsOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClearScratch();
    const std::string input = ScratchDir() + "orvekan.ini";
    WriteBytes(input, data, size);

    orvekan::Settings loaded;
    Check(Load(input, loaded), "a readable settings file did not load");
    Check(Names(ScratchDir()) == std::set<std::string>{"orvekan.ini"}, "loading wrote a file");
    Check(loaded.homeDir.empty() || loaded.homeDir == ScratchDir(),
          "the home folder is not the program folder");

    // Values holding another key's text are refused by the writer; values loaded from bytes
    // that are not CP932 are written back as those bytes. What it does write loads back to
    // values that can be saved, and from the second save on the file stays the same (the first
    // may still differ: a "Directory0=" it writes makes the home folder follow the program
    // folder at the next load).
    const std::string first = ScratchDir() + "first.ini";
    if (!Save(first, loaded)) return 0;
    orvekan::Settings again;
    Check(Load(first, again), "a saved settings file does not load");
    const std::string second = ScratchDir() + "second.ini";
    Check(Save(second, again), "reloaded values cannot be saved");
    orvekan::Settings third;
    Check(Load(second, third), "a saved settings file does not load");
    const std::string last = ScratchDir() + "third.ini";
    Check(Save(last, third), "reloaded values cannot be saved");
    Check(Slurp(second) == Slurp(last), "a saved file does not save back the same");
    return 0;
}
