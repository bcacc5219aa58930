// The reference of the start-up benchmark: a Qt program that shows an empty main window.
#include <QApplication>
#include <QMainWindow>

#include "platform/FirstPaintProbe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(700, 580);
    pb::TFirstPaintProbe::WatchIfAsked(window);
    window.show();
    return app.exec();
}
