#include "apps/cli/CliCommand.h"

namespace pb {

std::string OverviewLine(const std::string& name, const std::string& summary) {
    constexpr std::size_t kNameColumn = 10;
    // A name as wide as the column still gets one space before its summary.
    const std::size_t pad = name.size() < kNameColumn ? kNameColumn - name.size() : 1;
    return "  " + name + std::string(pad, ' ') + summary;
}

const std::vector<TCliCommand>& CliCommands() {
    // One command a line, so adding one is a one-line change.
    // clang-format off
    static const std::vector<TCliCommand> commands = {
        AgendaCommand(),
        FindCommand(),
        DueCommand(),
        AddCommand(),
        EditCommand(),
        DeleteCommand(),
        DismissCommand(),
        SnoozeCommand(),
        DescribeCommand(),
        CopyCommand(),
        CheckCommand(),
        ExportCommand(),
        ImportCommand(),
    };
    // clang-format on
    return commands;
}

}  // namespace pb
