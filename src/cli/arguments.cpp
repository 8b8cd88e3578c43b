/*
 * Turns a subcommand's argument list into ParsedArguments in one left-to-right pass, guided by the
 * option specs. Anything that is not an option, and everything after "--", becomes an operand.
 * Options are stored by long name, as flags or as values. The first unknown or malformed option
 * stops parsing and returns what was gathered so far, with `error` set.
 */
#include "cli/arguments.h"

namespace orvekan::cli {

// This returns the last value given, because each value overwrites the previous one in `values`.
std::optional<std::string> ParsedArguments::Value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// This returns an empty vector when the option was never given.
std::vector<std::string> ParsedArguments::Values(const std::string& name) const {
    auto it = allValues.find(name);
    if (it == allValues.end()) return {};
    return it->second;
}

ParsedArguments ParseArguments(const std::vector<std::string>& args,
                               const std::vector<OptionSpec>& specs) {
    ParsedArguments parsed;
    bool onlyOperands = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and any argument not starting with '-' are operands.
        if (onlyOperands || arg.size() < 2 || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        const OptionSpec* option = nullptr;
        std::optional<std::string> inlineValue;
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            // The name is split at the first '=', so "--out-dir=a=b" gives the name "out-dir" and
            // the value "a=b".
            if (size_t eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
            // There is no break, so if several specs match, the last one wins.
            for (const auto& s : specs) {
                if (s.longName == name) option = &s;
            }
        } else if (arg.size() == 2) {
            for (const auto& s : specs) {
                if (s.shortName == arg[1]) option = &s;
            }
        }
        if (!option) {
            parsed.error = "unknown option: " + arg;
            return parsed;
        }
        if (!option->takesValue) {
            if (inlineValue) {
                parsed.error = "option takes no value: " + arg;
                return parsed;
            }
            // Flags are stored under the long name, so -y and --yes are the same flag.
            parsed.flags.insert(option->longName);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                parsed.error = "option needs a value: " + arg;
                return parsed;
            }
            // The next argument is taken as the value even if it starts with '-'. For example, "-o
            // -x" sets out-dir to "-x".
            inlineValue = args[++i];
        }
        parsed.values[option->longName] = *inlineValue;
        parsed.allValues[option->longName].push_back(*inlineValue);
    }
    return parsed;
}

}  // namespace orvekan::cli
