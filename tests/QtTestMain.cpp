// The runner of the widget tests: GoogleTest inside a QApplication. ctest sets
// QT_QPA_PLATFORM=offscreen; so does the runner when started by hand (and when ctest lists
// the tests), so that no display is needed.
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
