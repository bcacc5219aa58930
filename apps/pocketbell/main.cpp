// Pocketbell, the reminder program.
#include <QApplication>
#include <QLocale>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/ScopeExit.h"
#include "platform/ExtensionIconStyle.h"
#include "platform/FirstPaintProbe.h"
#include "platform/FontWarmUp.h"
#include "platform/LocaleFormatSettings.h"
#include "platform/QtClock.h"
#include "platform/QtMessageService.h"
#include "platform/QtTimerService.h"
#include "platform/os/MemoryAdvice.h"
#include "shell/InstanceLock.h"
#include "shell/ShellSettings.h"
#include "shell/qt/MainForm.h"
#include "shell/qt/ProgramEntry.h"
#include "storage/DataFilePrefetch.h"
#include "storage/SchedulerStorage.h"

namespace {

// The folder of the running program file, known before Qt runs; empty when unknown.
std::string ProgramDir() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    // The memory the font warm-up frees goes back to the window's own allocations.
    pb::memoryadvice::ShareOneArena();
    pb::memoryadvice::ReuseFreedMemory();
    // Overlaps the platform plugin's start; the main window waits for it before its first
    // widget that measures text.
    pb::TFontWarmUp fonts;
    // The data file is read and parsed while Qt starts; the main window takes the result
    // when the file is still the one read.
    const std::string programDir = ProgramDir();
    pb::TDataFilePrefetch data(pb::DataFileAtStart(programDir),
                               pb::TSchedulerStorage::StandardColumnTypes());
    QApplication app(argc, argv);
    // Whatever way main ends, the thread is out of Qt before the application object goes.
    const pb::TScopeExit fontsDone([] { pb::TFontWarmUp::Wait(); });
    fonts.ApplicationStarted();
    QApplication::setStyle(new pb::TExtensionIconStyle);
    pb::TQtClock clock;
    pb::TQtTimerService timers;
    const pb::TFormatSettings format = pb::FormatSettingsOf(QLocale::system());
    pb::TQtMessageService messages;

    pb::TProgramStart start;
    start.lockPath = pb::TInstanceLock::DefaultPath("Pocketbell");
    // The folder the data file was read ahead from, so that the window asks for the same file.
    start.programDir = !programDir.empty() ? programDir
                                           : QCoreApplication::applicationDirPath().toStdString();
    start.messages = &messages;
    start.context = pb::TEngineContext{&clock, &timers, &format};
    start.prefetch = &data;
    start.run = [&](pb::TfmMain& form) {
        pb::TFirstPaintProbe::WatchIfAsked(form);
        form.show();
        return app.exec();
    };
    return pb::RunPocketbell(start);
}
