// The program's pictures, and the start of its window without Qt's image plugins: they are
// read and loaded only when a picture of unknown kind is opened, not to show the window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <fstream>
#include <string>

#include "platform/ExtensionIconStyle.h"
#include "shell/qt/ProgramIcon.h"

namespace pb {
namespace {

bool ImagePluginLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/imageformats/") != std::string::npos)
            return true;
    return false;
}

TEST(ProgramIconTest, TheWindowsPicturesAndMenuBarNeedNoImagePlugin) {
    if (ImagePluginLoaded())
        GTEST_SKIP() << "an earlier test in this process loaded the image plugins";
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new TExtensionIconStyle);
    {
        QMainWindow window;
        window.menuBar()->addMenu("&File");
        const QIcon icon = ProgramIcon();
        window.setWindowIcon(icon);
        EXPECT_EQ(icon.pixmap(64, 64).size(), QSize(64, 64));
        const QImage bell = icon.pixmap(64, 64).toImage();
        EXPECT_NE(bell.pixel(32, 32), bell.pixel(0, 0)) << "the bell is drawn, not blank";
        EXPECT_EQ(ProgramPicture().size(), QSize(100, 100));

        const QStyle* style = QApplication::style();
        for (const auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                QStyle::SP_ToolBarVerticalExtensionButton}) {
            const QPixmap own = style->standardIcon(icon).pixmap(16, 16);
            ASSERT_FALSE(own.isNull());
            EXPECT_EQ(own.toImage(), style->standardPixmap(icon).scaled(own.size()).toImage());
        }
        EXPECT_FALSE(ImagePluginLoaded());
    }
    QApplication::setStyle(previous);
}

}  // namespace
}  // namespace pb
