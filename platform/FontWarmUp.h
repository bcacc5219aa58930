#pragma once
// TFontWarmUp: loads fontconfig's configuration and font cache, then fills Qt's font
// database, on a thread of its own while the program starts its platform plugin and loads its
// data. The first widget that measures text would otherwise wait for both on the
// user-interface thread; Qt finds them done and takes them as they are.
#include <future>
#include <thread>

namespace pb {

class TFontWarmUp {
public:
    // Starts fontconfig's load; without a thread to run it on, Qt does it all itself later.
    // One at a time, made and destroyed on the user-interface thread.
    TFontWarmUp();
    // Waits for a warm-up still running.
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

    // Once the application object exists: the thread goes on to fill Qt's font database
    // (which needs the platform plugin). Without this call it ends after fontconfig's load.
    void ApplicationStarted();

    // Waits for the warm-up that runs, if any; returns at once otherwise. Called on the
    // user-interface thread before the first widget or box measures text: Qt would otherwise
    // load a second configuration beside the one on its way instead of waiting for it.
    static void Wait();

private:
    void Tell(bool fillDatabase);
    void Join();

    std::promise<bool> fillDatabase_;
    bool told_ = false;
    std::thread thread_;
};

}  // namespace pb
