#pragma once
// TCommandLine: the arguments of one command, split into positionals and options.
//
// Options are "--name" flags or "--name VALUE" / "--name=VALUE"; a value is taken as it
// stands, even when it begins with "-", so a caption like "-5 degrees" can be given. "--"
// ends the options. An option whose name is one letter may also be written "-x". An unknown option,
// a flag given a value, a value option without one and an option given twice are usage errors.
#include <optional>
#include <string>
#include <vector>

namespace pb {

struct TOptionDef {
    std::string Name;  // without the leading "--"
    bool TakesValue = false;
};

class TCommandLine {
public:
    // EUsageError for arguments that do not fit the options.
    TCommandLine(const std::vector<std::string>& args, const std::vector<TOptionDef>& defs);

    const std::vector<std::string>& Positionals() const { return positionals_; }
    bool Has(const std::string& name) const;
    // The value of a value option, or nothing when it was not given.
    std::optional<std::string> Value(const std::string& name) const;

private:
    std::vector<std::string> positionals_;
    std::vector<std::pair<std::string, std::optional<std::string>>> options_;
};

}  // namespace pb
