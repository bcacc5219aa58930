/*
 * Parses a command's arguments once, in the constructor, into positionals and (name, value) option
 * pairs kept in the order given; Has and Value then only search those pairs. A flag is stored with
 * no value, so Value cannot tell a given flag from a missing one, but Has can.
 */
#include "apps/cli/CommandLine.h"

#include <algorithm>

#include "apps/cli/CliErrors.h"

namespace pb {

TCommandLine::TCommandLine(const std::vector<std::string>& args,
                           const std::vector<TOptionDef>& defs) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A one-letter option is also written with one dash ("-o FILE").
        if (!optionsEnded && arg.size() == 2 && arg[0] == '-' && arg[1] != '-' &&
            std::any_of(defs.begin(), defs.end(),
                        [&](const TOptionDef& s) { return s.Name == arg.substr(1); }))
            arg = "-" + arg;
        // After the rewrite above, "-o" for a defined option "o" reads as "--o"; "-5", or "-x" for
        // an undefined option, stays a positional, as does anything after "--", a lone "-" or an
        // empty argument.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positionals_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        // The split is at the first '=', so "--caption=a=b" gives the value "a=b"; an empty text
        // after '=' still counts as a given value.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        auto def = std::find_if(defs.begin(), defs.end(),
                                [&](const TOptionDef& s) { return s.Name == name; });
        if (def == defs.end())
            throw EUsageError("unknown option --" + name);
        if (Has(name))
            throw EUsageError("option --" + name + " given twice");
        if (def->TakesValue && !value) {
            if (i + 1 >= args.size())
                throw EUsageError("option --" + name + " needs a value");
            value = args[++i];
        }
        if (!def->TakesValue && value)
            throw EUsageError("option --" + name + " takes no value");
        options_.emplace_back(name, value);
    }
}

bool TCommandLine::Has(const std::string& name) const {
    return std::any_of(options_.begin(), options_.end(),
                       [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> TCommandLine::Value(const std::string& name) const {
    for (const auto& option : options_)
        if (option.first == name)
            return option.second;
    return std::nullopt;
}

}  // namespace pb
