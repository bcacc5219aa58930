#include "platform/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>
#include <system_error>

namespace pb {

namespace {

// The warm-up that runs; read and written on the user-interface thread only.
TFontWarmUp* gRunning = nullptr;

}  // namespace

TFontWarmUp::TFontWarmUp() {
    try {
        thread_ = std::thread([fill = fillDatabase_.get_future()]() mutable {
            // A configuration that fails to load is fontconfig's to report, again, when Qt
            // asks for it.
            FcInit();
            // Qt's font database guards itself with a lock of its own: a widget that
            // measures text meanwhile waits for the database to be filled.
            if (fill.get())
                QFontDatabase::families();
        });
    } catch (const std::system_error&) {
        return;
    }
    gRunning = this;
}

TFontWarmUp::~TFontWarmUp() {
    Join();
}

void TFontWarmUp::ApplicationStarted() {
    Tell(true);
}

void TFontWarmUp::Wait() {
    if (gRunning)
        gRunning->Join();
}

void TFontWarmUp::Tell(bool fillDatabase) {
    if (told_)
        return;
    told_ = true;
    fillDatabase_.set_value(fillDatabase);
}

void TFontWarmUp::Join() {
    Tell(false);
    if (thread_.joinable())
        thread_.join();
    if (gRunning == this)
        gRunning = nullptr;
}

}  // namespace pb
