#pragma once
// For start-up measurements: when the environment variable POCKETBELL_FIRST_PAINT_EXIT is
// set, the program prints "first-paint <resident KiB>" on its standard output once its main
// window has been painted for the first time, and ends. Header only, so that the reference
// program of the benchmark measures itself the same way.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace pb {

class TFirstPaintProbe : public QObject {
public:
    // Watches the window when the variable is set; otherwise does nothing.
    static void WatchIfAsked(QObject& window) {
        if (qEnvironmentVariableIsSet("POCKETBELL_FIRST_PAINT_EXIT"))
            window.installEventFilter(new TFirstPaintProbe(&window));
    }

protected:
    explicit TFirstPaintProbe(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Reported after the whole paint pass, children included.
            QTimer::singleShot(0, [] {
                std::printf("first-paint %ld\n", ResidentKiB());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    static long ResidentKiB() {
        std::FILE* f = std::fopen("/proc/self/status", "r");
        if (!f)
            return -1;
        char line[256];
        long kib = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmRSS:", 6) == 0)
                kib = std::atol(line + 6);
        std::fclose(f);
        return kib;
    }
    bool seen_ = false;
};

}  // namespace pb
