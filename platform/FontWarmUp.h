#pragma once
// TFontWarmUp: loads fontconfig's configuration and font cache on a thread of its own while
// the program starts its platform plugin and loads its data. The first widget that measures
// text would otherwise wait for that load on the user-interface thread; Qt's font database
// finds the configuration loaded and takes it as it is.
#include <thread>

namespace pb {

class TFontWarmUp {
public:
    // Starts the load; without a thread to run it on, Qt loads the configuration itself later.
    // One at a time, made and destroyed on the user-interface thread.
    TFontWarmUp();
    // Waits for a load still running.
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

    // Waits for the load of the warm-up that runs, if any; returns at once otherwise. Called
    // on the user-interface thread before the first widget or box measures text: Qt would
    // otherwise load a second configuration beside the one on its way instead of waiting.
    static void Wait();

private:
    void Join();

    std::thread thread_;
};

}  // namespace pb
