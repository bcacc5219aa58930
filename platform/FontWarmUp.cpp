#include "platform/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace pb {

namespace {

// The warm-up that runs; read and written on the user-interface thread only.
TFontWarmUp* gRunning = nullptr;

}  // namespace

TFontWarmUp::TFontWarmUp() {
    try {
        // A configuration that fails to load is fontconfig's to report, again, when Qt asks.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        return;
    }
    gRunning = this;
}

TFontWarmUp::~TFontWarmUp() {
    Join();
}

void TFontWarmUp::Wait() {
    if (gRunning)
        gRunning->Join();
}

void TFontWarmUp::Join() {
    if (thread_.joinable())
        thread_.join();
    if (gRunning == this)
        gRunning = nullptr;
}

}  // namespace pb
