// A small parser for the subcommands' options: "--name value", "--name=value", "-x value",
// flags, and the remaining operands. Unknown options are usage errors.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvekan::cli {

struct OptionSpec {
    std::string longName;   // without "--"
    char shortName = 0;     // 0: none
    bool takesValue = false;
};

struct ParsedArguments {
    std::map<std::string, std::string> values;  // by long name: the last one given
    std::map<std::string, std::vector<std::string>> allValues;  // every one, in order
    std::set<std::string> flags;                // by long name
    std::vector<std::string> operands;
    std::string error;                          // non-empty: a usage error

    bool Has(const std::string& name) const { return flags.count(name) || values.count(name); }
    std::optional<std::string> Value(const std::string& name) const;
    // Every value of an option that may be repeated, in the order given.
    std::vector<std::string> Values(const std::string& name) const;
};

ParsedArguments ParseArguments(const std::vector<std::string>& args,
                               const std::vector<OptionSpec>& specs);

}  // namespace orvekan::cli
