// pocketbell-cli: Pocketbell's data files from a terminal.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/SystemClock.h"
#include "common/Errors.h"

using namespace pb;

namespace {

// Goes to stderr after a command-line mistake and to stdout when help is asked for.
void PrintOverview(std::ostream& out) {
    out << "Usage: pocketbell-cli COMMAND FILE [ARGUMENTS] [OPTIONS]\n\n"
           "Reads and changes Pocketbell's data files. Dates are local time, written\n"
           "YYYY-MM-DD or \"YYYY-MM-DD HH:MM\", or today, tomorrow, yesterday, a weekday,\n"
           "+3d, -1w, each with an optional time such as 9:00.\n\nCommands:\n";
    for (const TCliCommand& command : CliCommands()) {
        out << OverviewLine(command.Name, command.Summary) << '\n';
    }
    out << "\nRun 'pocketbell-cli COMMAND --help' for the arguments of one command,\n"
           "'pocketbell-cli --version' for the version.\n"
           "Exit codes: 0 done, 1 failed, 2 wrong command line, 3 Pocketbell runs and\n"
           "the change was refused, 4 the file looks damaged (check; a change refused),\n"
           "5 another change of the file kept it locked too long.\n";
}

void PrintCommandHelp(std::ostream& out, const TCliCommand& command) {
    out << "Usage: pocketbell-cli " << command.Synopsis << "\n\n" << command.Help;
}

const TCliCommand* LookUpCommand(const std::string& name) {
    for (const TCliCommand& command : CliCommands())
        if (name == command.Name)
            return &command;
    return nullptr;
}

// "--" ends the scan, so a later "--help" is an argument: ["x", "--", "--help"] gives false.
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--")
            return false;
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

int Run(int argc, char** argv) {
    // argv[0], the program's own name, is dropped, so args[0] is the command name.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintOverview(std::cerr);
        return kExitUsage;
    }
    // Global flags are recognised only in the first position; anywhere else they belong to the
    // command.
    if (args[0] == "--version") {
        std::cout << "pocketbell-cli " << PB_VERSION << '\n';
        return kExitOk;
    }
    // "help NAME" with a known NAME prints that command's help. With an unknown or missing NAME it
    // prints the overview, and still exits 0.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        if (args.size() > 1) {
            if (const TCliCommand* command = LookUpCommand(args[1])) {
                PrintCommandHelp(std::cout, *command);
                return kExitOk;
            }
        }
        PrintOverview(std::cout);
        return kExitOk;
    }
    const TCliCommand* command = LookUpCommand(args[0]);
    if (!command) {
        std::cerr << "pocketbell-cli: unknown command \"" << args[0] << "\"\n\n";
        PrintOverview(std::cerr);
        return kExitUsage;
    }
    // Leaves only the command's own arguments, as AsksForHelp and TCommandLine expect them.
    args.erase(args.begin());
    // Checked before parsing, so --help works even when the other arguments are missing or
    // invalid.
    if (AsksForHelp(args)) {
        PrintCommandHelp(std::cout, *command);
        return kExitOk;
    }

    TSystemClock clock;
    TCliEnvironment env{std::cout, std::cerr, clock};
    try {
        TCommandLine line(args, command->Options);
        // The count must match exactly; too few and too many are both usage errors.
        if (line.Positionals().size() != command->Positionals)
            throw EUsageError(line.Positionals().size() < command->Positionals
                                  ? "missing arguments"
                                  : "too many arguments");
        int code = command->Run(line, env);
        // A failed write only shows as the stream's state, so after a run that returned success
        // the exit code becomes kExitError.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "pocketbell-cli " << command->Name << ": cannot write the output\n";
            return kExitError;
        }
        return code;
    } catch (const EUsageError& e) {
        // Each handler flushes stdout first, so output already produced comes before the error on
        // stderr; the streams are not synchronised with stdio.
        std::cout.flush();
        std::cerr << "pocketbell-cli " << command->Name << ": " << e.what() << "\n"
                  << "Usage: pocketbell-cli " << command->Synopsis << "\n";
        return kExitUsage;
    } catch (const ECommandError& e) {
        std::cout.flush();
        std::cerr << "pocketbell-cli " << command->Name << ": " << e.what() << "\n";
        // The error carries its own exit code, such as the refused or damaged-file codes listed in
        // the overview.
        return e.ExitCode();
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "pocketbell-cli " << command->Name << ": out of memory\n";
        return kExitError;
    } catch (const std::exception& e) {
        // The engine's own message: "Invalid stream format", "Stream read error", ...
        std::cout.flush();
        std::cerr << "pocketbell-cli " << command->Name << ": " << e.what() << "\n";
        return kExitError;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Unsynchronised streams buffer independently of C stdio, which is why Run flushes stdout
    // explicitly before reporting.
    std::ios::sync_with_stdio(false);
    return Run(argc, argv);
}
