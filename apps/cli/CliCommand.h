#pragma once
// The commands of pocketbell-cli: each one a name, its help and options, and what it runs.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "apps/cli/CommandLine.h"
#include "common/Clock.h"

namespace pb {

// What a command gets from the process.
struct TCliEnvironment {
    std::ostream& Out;
    std::ostream& Err;
    IClock& Clock;
};

struct TCliCommand {
    const char* Name;
    // The synopsis after the program name, e.g. "check FILE".
    const char* Synopsis;
    // One line for the list of commands.
    const char* Summary;
    // The description of the arguments and options for --help.
    std::string Help;
    std::vector<TOptionDef> Options;
    // The number of positional arguments (FILE and the command's own).
    std::size_t Positionals;
    // Returns the exit code; errors are thrown (EUsageError, ECommandError, engine errors).
    int (*Run)(const TCommandLine& args, TCliEnvironment& env);
};

// A line of the list of commands: the name in a column of its own, then the summary.
std::string OverviewLine(const std::string& name, const std::string& summary);

// Every command, in the order the help lists them.
const std::vector<TCliCommand>& CliCommands();

const TCliCommand& AgendaCommand();
const TCliCommand& FindCommand();
const TCliCommand& DueCommand();
const TCliCommand& AddCommand();
const TCliCommand& DeleteCommand();
const TCliCommand& DescribeCommand();
const TCliCommand& CopyCommand();
const TCliCommand& CheckCommand();
const TCliCommand& EditCommand();
const TCliCommand& DismissCommand();
const TCliCommand& SnoozeCommand();
const TCliCommand& ExportCommand();
const TCliCommand& ImportCommand();

}  // namespace pb
