#include "apps/cli/CliCommand.h"

namespace pb {

const std::vector<TCliCommand>& CliCommands() {
    static const std::vector<TCliCommand> commands = {
        AgendaCommand(), FindCommand(),     DueCommand(),  AddCommand(),
        DeleteCommand(), DescribeCommand(), CopyCommand(), CheckCommand()};
    return commands;
}

}  // namespace pb
