// Minimising into the tray (with and without a tray on the desktop), the dialogs' Escape,
// the About box, Help Contents, and the clock-change watcher.
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <filesystem>

#include "platform/TimeChangeWatcher.h"
#include "shell/qt/AboutForm.h"
#include "shell/qt/HelpContents.h"
#include "shell/qt/TrayControl.h"
#include "tests/shell/qt/ShellFixture.h"

namespace pb::test {
namespace {

class TrayAndDialogsTest : public ShellFixture {
protected:
    void CreateShown(bool trayAvailable) {
        Create();
        form->TrayControl().SetTrayAvailable([trayAvailable] { return trayAvailable; });
        form->show();
        QApplication::processEvents();
    }
    void Minimise() {
        form->showMinimized();
        QApplication::processEvents();
    }
    QSystemTrayIcon& Icon() { return form->TrayControl().TrayIcon(); }
};

TEST_F(TrayAndDialogsTest, MinimisingWithATrayHidesTheWindowAndALeftClickBringsItBack) {
    CreateShown(true);
    Minimise();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Icon().isVisible());
    EXPECT_EQ(Icon().toolTip(), "Pocketbell");
    EXPECT_FALSE(Icon().icon().isNull());
    // A right click (the context request) does nothing: there is no menu.
    emit Icon().activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Icon().contextMenu(), nullptr);
    emit Icon().activated(QSystemTrayIcon::Trigger);
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(Icon().isVisible());
    // And again: every minimising goes the same way.
    Minimise();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Icon().isVisible());
}

TEST_F(TrayAndDialogsTest, WithoutATrayOrWithPlaceInTrayOffTheWindowStaysOnTheTaskbar) {
    for (bool trayAvailable : {false, true}) {
        CreateShown(trayAvailable);
        if (trayAvailable)
            form->Action("aTray")->trigger();  // Place in Tray off
        else
            ASSERT_TRUE(form->Tray());  // on, but there is no tray
        Minimise();
        EXPECT_TRUE(form->isVisible()) << trayAvailable;
        EXPECT_TRUE(form->isMinimized()) << trayAvailable;
        EXPECT_FALSE(Icon().isVisible()) << trayAvailable;
        form.reset();
    }
}

TEST_F(TrayAndDialogsTest, MinimizeOnStartEndsTheStartInTheTray) {
    PutText(dir / "Options.ini", "[Options]\nMinimizeOnStart=1\n");
    Create();
    form->TrayControl().SetTrayAvailable([] { return true; });
    form->show();
    // The minimising waits for the message loop, as a posted command does.
    EXPECT_TRUE(form->isVisible());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Icon().isVisible());
}

TEST_F(TrayAndDialogsTest, ClosingRemovesTheTrayIcon) {
    CreateShown(true);
    Minimise();
    QSystemTrayIcon* icon = &Icon();
    QObject::connect(icon, &QObject::destroyed, [&] { icon = nullptr; });
    CloseForm();
    EXPECT_EQ(icon, nullptr);
}

TEST_F(TrayAndDialogsTest, EscapeClosesTheAboutBoxFromAnyControl) {
    TfmAbout about;
    about.InitAbout();
    EXPECT_EQ(about.windowTitle(), "About Pocketbell");
    EXPECT_EQ(about.lblProductName->text(), "Pocketbell");
    EXPECT_EQ(about.lblProductVersion->text(), "Version: 1.0");
    EXPECT_FALSE(about.lblMaker->text().isEmpty());
    EXPECT_TRUE(about.HyperLinkEdit1->openExternalLinks());
    EXPECT_TRUE(about.HyperLinkEdit2->openExternalLinks());
    EXPECT_EQ(about.btnOk->text(), "Ok");
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)}) {
        about.show();
        about.btnOk->setFocus();
        QTest::keyClick(about.btnOk, Qt::Key_Escape, modifiers);
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.result(), QDialog::Rejected);
    }
}

// Coming back to the program while a modal dialog is open (its main window activated, from
// the taskbar or the tray) brings the dialog to the front with the focus; a window the
// dialog does not block keeps the focus it is given.
TEST_F(TrayAndDialogsTest, ComingBackToTheProgramBringsItsModalDialogToTheFront) {
    CreateShown(false);
    QWidget elsewhere;  // a window of its own, as the reminder window is
    elsewhere.show();
    for (Qt::WindowModality modality : {Qt::ApplicationModal, Qt::WindowModal}) {
        SCOPED_TRACE(modality);
        // The About box as the program opens it (exec: application-modal), and a dialog that
        // blocks only the main window it belongs to.
        std::unique_ptr<QDialog> dialog;
        if (modality == Qt::ApplicationModal) {
            auto about = std::make_unique<TfmAbout>(form.get());
            about->InitAbout();
            dialog = std::move(about);
        } else {
            dialog = std::make_unique<QDialog>(form.get());
        }
        // As exec shows it, without a nested loop.
        dialog->setWindowModality(modality);
        dialog->show();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeModalWidget(), dialog.get());
        form->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), dialog.get());
        elsewhere.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(),
                  modality == Qt::WindowModal ? &elsewhere : static_cast<QWidget*>(dialog.get()));
        form->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), dialog.get());
        dialog->close();
        QApplication::processEvents();
        // With the dialog gone, the main window is activated as any other.
        form->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), form.get());
    }
}

TEST_F(TrayAndDialogsTest, TheAboutBoxLinksLeadToTheGuideAndToAMail) {
    std::filesystem::create_directories(dir / "help");
    PutText(dir / "help" / "index.html", "<html></html>");
    TfmAbout about(nullptr, QString::fromStdString(AppPath()));
    about.InitAbout();
    std::vector<QUrl> links;
    for (QLabel* label : {about.HyperLinkEdit1, about.HyperLinkEdit2}) {
        const QString html = label->text();
        const int start = html.indexOf("href=\"") + 6;
        links.push_back(QUrl(html.mid(start, html.indexOf('"', start) - start)));
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(links[0], QUrl::fromLocalFile(QString::fromStdString(AppPath()) + "help/index.html"));
    EXPECT_TRUE(std::filesystem::exists(links[0].toLocalFile().toStdString()));
    EXPECT_EQ(links[1].scheme(), "mailto");
    EXPECT_EQ(QUrlQuery(links[1]).queryItemValue("subject"), "Pocketbell 1.0");
}

TEST_F(TrayAndDialogsTest, TheAboutBoxOpensCentredOnTheMainWindow) {
    CreateShown(false);
    TfmAbout about(form.get());
    about.InitAbout();
    about.show();
    const QPoint mine = about.frameGeometry().center();
    const QPoint main = form->frameGeometry().center();
    EXPECT_LE(std::abs(mine.x() - main.x()), 1);
    EXPECT_LE(std::abs(mine.y() - main.y()), 1);
    about.close();
}

class HelpContentsTest : public ShellFixture {
protected:
    std::vector<QUrl> opened;
    std::unique_ptr<THelpContents> Help(bool chmViewer) {
        return std::make_unique<THelpContents>(
            AppPath(), messages,
            [this](const QUrl& url) {
                opened.push_back(url);
                return true;
            },
            [chmViewer] { return chmViewer; });
    }
};

TEST_F(HelpContentsTest, AMissingHelpFileNamesItsFullPath) {
    Help(true)->Execute();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].caption, "Pocketbell");
    EXPECT_EQ(messages.boxes[0].text, "Cannot find help file: " + AppPath() + "Pocketbell.chm");
    EXPECT_EQ(messages.boxes[0].kind, mkPlain);
    EXPECT_TRUE(opened.empty());
}

TEST_F(HelpContentsTest, TheHelpFileOpensInTheCHMViewerOrElseAsHTML) {
    PutText(dir / "Pocketbell.chm", "ITSF");
    std::filesystem::create_directories(dir / "help");
    PutText(dir / "help" / "index.html", "<html></html>");
    Help(true)->Execute();
    Help(false)->Execute();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), AppPath() + "Pocketbell.chm");
    EXPECT_EQ(opened[1].toLocalFile().toStdString(), AppPath() + "help/index.html");
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(HelpContentsTest, HelpContentsOfTheMainWindowUsesItsHelp) {
    Create();
    form->SetHelpContents(Help(false));
    form->Action("aContents")->trigger();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text.rfind("Cannot find help file: ", 0), 0u);
}

TEST(TimeChangeWatcherTest, ANotificationReachesTheHandlerOncePerChange) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int changes = 0;
    {
        TTimeChangeWatcher watcher(fds[0], [&] { ++changes; });
        ASSERT_TRUE(watcher.Watching());
        QApplication::processEvents();
        EXPECT_EQ(changes, 0);
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        // The notifier is read on the next pass of the loop.
        for (int i = 0; i < 5 && changes == 0; ++i)
            QApplication::processEvents();
        EXPECT_EQ(changes, 1);
        QApplication::processEvents();
        EXPECT_EQ(changes, 1);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(TimeChangeWatcherTest, WatchesTheSystemClock) {
    TTimeChangeWatcher watcher([] {});
    EXPECT_TRUE(watcher.Watching());
}

}  // namespace
}  // namespace pb::test
