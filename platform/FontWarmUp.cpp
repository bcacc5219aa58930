#include "platform/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace pb {

TFontWarmUp::TFontWarmUp() {
    try {
        // A configuration that fails to load is fontconfig's to report, again, when Qt asks.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

TFontWarmUp::~TFontWarmUp() {
    Join();
}

void TFontWarmUp::Join() {
    if (thread_.joinable())
        thread_.join();
}

}  // namespace pb
