// copy FILE DEST: a copy of a data file that is known to load.
#include <filesystem>
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "common/MemoryStream.h"

namespace pb {

namespace {

std::vector<std::uint8_t> StoredBytes(TSchedulerStorage& storage) {
    TMemoryStream stream;
    storage.SaveToStream(stream);
    return stream.TakeBytes();
}

int RunCopy(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& source = args.Positionals()[0];
    const std::string& dest = args.Positionals()[1];
    TCliSession session(env.Clock, nullptr, dMonday);
    session.Load(source);

    std::error_code error;
    auto type = std::filesystem::status(dest, error).type();
    if (type == std::filesystem::file_type::directory)
        throw ECommandError(
            dest + " is a folder; give the name of the copy, e.g. " +
            (std::filesystem::path(dest) / std::filesystem::path(source).filename()).string());
    bool exists = std::filesystem::symlink_status(dest, error).type() !=
                  std::filesystem::file_type::not_found;
    if (exists && !error && !args.Has("force"))
        throw ECommandError(dest + " exists; give --force to replace it");
    // Only a regular file is replaced, also with --force (a device or a FIFO stays).
    TSaveResult saved = session.Storage().SaveToFile(dest);
    if (!saved.Warning.empty())
        Warn(env.Err, saved.Warning);

    // Read the copy back: what reached the disk must load to the same events.
    TCliSession check(env.Clock, nullptr, dMonday);
    check.Load(dest);
    if (StoredBytes(check.Storage()) != StoredBytes(session.Storage()))
        throw ECommandError(dest + " does not read back as it was written");
    env.Out << "copied " << session.Storage().EventCount() << " events to " << dest << '\n';
    return 0;
}

}  // namespace

const TCliCommand& CopyCommand() {
    static const TCliCommand command{
        "copy",
        "copy FILE DEST [--force]",
        "copy a data file through the storage (a file that does not load is not copied)",
        "Loads FILE and saves its events to DEST, atomically, then reads DEST back to\n"
        "verify it. A FILE that does not load is not copied, and DEST stays as it was.\n\n"
        "  --force   replace DEST when it is an existing file (refused otherwise; a\n"
        "            folder, a device or a FIFO is never replaced)\n",
        {{"force", false}},
        2,
        RunCopy};
    return command;
}

}  // namespace pb
