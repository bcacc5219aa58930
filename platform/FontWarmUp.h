#pragma once
// TFontWarmUp: loads fontconfig's configuration and font cache on a thread of its own while
// the program starts its platform plugin and builds its window. The first widget that
// measures text would otherwise wait for that load on the user-interface thread; Qt's font
// database finds the configuration loaded and takes it as it is.
#include <thread>

namespace pb {

class TFontWarmUp {
public:
    // Starts the load; without a thread to run it on, Qt loads the configuration itself later.
    TFontWarmUp();
    // Joins a load still running.
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

    // Waits for the load to end. Called before the first widget uses a font: a second load
    // started meanwhile by Qt would run beside this one instead of waiting for it.
    void Join();

private:
    std::thread thread_;
};

}  // namespace pb
