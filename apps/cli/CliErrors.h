#pragma once
// Failures of the command line itself, next to the engine's own errors.
#include <stdexcept>
#include <string>

namespace pb {

// Exit codes scripts can tell apart.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;        // the engine or the file system failed
inline constexpr int kExitUsage = 2;        // the command line was wrong
inline constexpr int kExitProgramRuns = 3;  // Pocketbell runs; nothing was changed
inline constexpr int kExitSuspect = 4;      // the file loads but looks damaged
inline constexpr int kExitBusy = 5;         // another change kept the file's lock too long

// A command line that cannot be carried out as written.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure of the command (a missing event, a refused change) with its own exit code.
class ECommandError : public std::runtime_error {
public:
    explicit ECommandError(const std::string& message, int exitCode = kExitError)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int ExitCode() const { return exitCode_; }

private:
    int exitCode_;
};

}  // namespace pb
