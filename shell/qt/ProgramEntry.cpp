/*
 * Starts Pocketbell once per user. When another process holds the lock, it waits for the font
 * warm-up, shows the error box and ends.
 */
#include "shell/qt/ProgramEntry.h"

#include <QApplication>

#include "platform/FontWarmUp.h"
#include "shell/AppPath.h"
#include "shell/InstanceLock.h"
#include "shell/MessageService.h"
#include "shell/qt/MainForm.h"

namespace pb {

int RunPocketbell(const TProgramStart& start) {
    TInstanceLock lock(start.lockPath);
    if (!lock.TryAcquire()) {
        TFontWarmUp::Wait();
        start.messages->ShowMessage("Activation canceled", "Pocketbell already running", mkError);
        return 0;
    }
    QApplication::setApplicationName("Pocketbell");
    const std::string appPath = ChooseAppPath(start.programDir);
    int result = 0;
    {
        // The window lives in its own scope so that it is destroyed before the lock is released.
        TfmMain form(appPath, *start.messages, start.context, start.prefetch);
        result = start.run ? start.run(form) : 0;
    }
    lock.Release();
    return result;
}

}  // namespace pb
