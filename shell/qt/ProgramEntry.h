#pragma once
// The start of Pocketbell: the per-user lock that keeps it single, the program's folder, the
// main window and the message loop.
#include <functional>
#include <string>

#include "common/EngineContext.h"

namespace pb {

class IMessageService;
class TDataFilePrefetch;
class TfmMain;

struct TProgramStart {
    // The lock file that tells whether Pocketbell runs (TInstanceLock::DefaultPath()).
    std::string lockPath;
    // The folder of the running program file.
    std::string programDir;
    IMessageService* messages = nullptr;
    TEngineContext context;
    // The data file read ahead while the program started; may be null.
    TDataFilePrefetch* prefetch = nullptr;
    // Runs the message loop until the main window closes; tests put their own steps here.
    std::function<int(TfmMain&)> run;
};

// With the lock held by another process: the "Pocketbell already running" box and an end
// without any window (returns 0). Otherwise the main window on the program's folder, the
// loop, and the lock released at the end. Returns the loop's result.
int RunPocketbell(const TProgramStart& start);

}  // namespace pb
