/*
 * Drives the Qt setup wizard through its four pages as a user would, with keys and button clicks,
 * and checks which page shows, what it holds and what installing leaves behind. Each test builds a
 * fresh form over the fixture's distribution folder, a file registry, an error log reporting into
 * the fixture's messages, and TNotingShell, which records programs instead of starting them. A
 * form counts as started only when Setup.dat and the licence are usable; only then is it shown and
 * activated, so key presses reach it.
 */
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "platform/SetupFixture.h"
#include "setup/qt/EULAFrame.h"
#include "setup/qt/InstallFrame.h"
#include "setup/qt/InstallationCompleteFrame.h"
#include "setup/qt/SetupForm.h"
#include "setup/qt/WelcomeFrame.h"

namespace pb {
namespace {

// The real shell, except that programs are only noted, not started.
class TNotingShell : public TSetupShell {
public:
    // Paths passed to RunProgram, in call order; the launch test clears this before each run.
    std::vector<std::string> started;
    std::string SpecialFolder(TSpecialFolder folder) override { return real.SpecialFolder(folder); }
    std::string ShortcutExtension() override { return real.ShortcutExtension(); }
    void CreateShortcut(const std::string& link, const std::string& target,
                        const std::string& arguments) override {
        real.CreateShortcut(link, target, arguments);
    }
    // Reports success on every call, so a launch never fails and never starts anything.
    bool RunProgram(const std::string& path, const std::string&, bool) override {
        started.push_back(path);
        return true;
    }
    TLinuxSetupShell real;
};

class WizardTest : public SetupFixture {
protected:
    // Builds a registry in its default folder, an error log reporting into messages_, and the
    // services naming the distribution folder. Showing and activating the form only when it
    // started lets Press reach its controls.
    std::unique_ptr<TForm1> Open() {
        registry_ = std::make_unique<TFileSetupRegistry>(TFileSetupRegistry::DefaultFolder());
        log_ = std::make_unique<TErrorLog>(messages_);
        services_ = std::make_unique<TSetupServices>(
            TSetupServices{dist_.string(), {files_, *registry_, shell_, messages_}, *log_});
        auto form = std::make_unique<TForm1>(*services_);
        if (form->Started()) {
            form->show();
            QApplication::setActiveWindow(form.get());
        }
        return form;
    }
    // A key as the user types it: to the focused control, passed on to the window.
    static void Press(TForm1& form, int key) {
        QWidget* target = QApplication::focusWidget();
        // The key goes to the focused widget only when that widget belongs to this form's window;
        // otherwise, for example with nothing focused, the form itself receives it.
        QTest::keyClick(target && target->window() == &form ? target : &form,
                        static_cast<Qt::Key>(key));
    }
    static QString Header(const TForm1& form) {
        // Empty when the header panel is hidden, as the tests expect on the Welcome page.
        return form.pnHeader->isVisibleTo(&form) ? form.lbStepName->text() : QString();
    }

    TNotingShell shell_;
    std::unique_ptr<TFileSetupRegistry> registry_;
    std::unique_ptr<TErrorLog> log_;
    std::unique_ptr<TSetupServices> services_;
};

TEST_F(WizardTest, NextAndBackWalkThePagesAndKeepWhatWasEntered) {
    auto form = Open();
    ASSERT_TRUE(form->Started());
    EXPECT_EQ(form->windowTitle(), "Install");
    EXPECT_EQ(form->size(), QSize(473, 316));
    EXPECT_EQ(form->CurrentIndex(), 0);
    EXPECT_EQ(Header(*form), "");
    // Only pages 0 to 3 exist, so index 4 gives no page.
    EXPECT_EQ(form->GetPage(4), nullptr);

    Press(*form, Qt::Key_Return);  // Next is the default button
    EXPECT_EQ(form->CurrentIndex(), 1);
    EXPECT_EQ(Header(*form), "License Agreement");
    EXPECT_EQ(form->pnPages->height(), 275);
    EXPECT_EQ(QApplication::focusWidget(), form->frEULAFrame1->reEULA);
    EXPECT_EQ(form->frEULAFrame1->reEULA->toPlainText(), "Licence\n");

    form->frEULAFrame1->btnBack->click();
    EXPECT_EQ(form->CurrentIndex(), 0);
    form->frWelcomeFrame1->btnNext->click();
    Press(*form, Qt::Key_Return);  // I accept, with the licence text focused
    ASSERT_EQ(form->CurrentIndex(), 2);
    EXPECT_EQ(Header(*form), "Installation");

    auto* page = form->frInstallFrame1;
    EXPECT_EQ(page->cbCreateProgramGroup->text(), "Create Pocketbell program group");
    EXPECT_EQ(page->cbAddToDesktop->text(), "Add Pocketbell to Desktop");
    EXPECT_EQ(page->cbAddToStartMenu->text(), "Add Pocketbell to Start Menu");
    EXPECT_EQ(page->cbLaunchAtStartup->text(), "Launch Pocketbell at system startup");
    EXPECT_EQ(page->gbIcons->title(), "Icons:");
    EXPECT_EQ(page->GetInstallationDirectory(), DefaultDirectory());
    // By default only the program group and the launch at startup are ticked.
    EXPECT_EQ(page->GetOptions(), unsigned{ioCreateProgramGroup | ioLaunchAtStartup});
    EXPECT_EQ(QApplication::focusWidget(), page->edInstallationDirectory);

    page->edInstallationDirectory->setText("/elsewhere/Pocketbell");
    page->cbAddToDesktop->setChecked(true);
    // Going back and then forward again must keep the typed folder and the ticked box.
    page->btnBack->click();
    EXPECT_EQ(form->CurrentIndex(), 1);
    EXPECT_EQ(form->frEULAFrame1->reEULA->toPlainText(), "Licence\n");
    form->frEULAFrame1->btnNext->click();
    EXPECT_EQ(page->GetInstallationDirectory(), "/elsewhere/Pocketbell");
    EXPECT_TRUE(page->cbAddToDesktop->isChecked());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(WizardTest, InstallIsEnabledOnlyWithADirectory) {
    auto form = Open();
    form->ShowPage(2);
    auto* page = form->frInstallFrame1;
    page->edInstallationDirectory->clear();
    // The action and its button follow the folder field: clearing it disables both, and typing one
    // character enables them again.
    EXPECT_FALSE(page->aInstall->isEnabled());
    EXPECT_FALSE(page->btnInstall->isEnabled());
    // With Install disabled, Return stays on the page and creates nothing.
    Press(*form, Qt::Key_Return);
    EXPECT_EQ(form->CurrentIndex(), 2);
    EXPECT_FALSE(std::filesystem::exists(DefaultDirectory()));
    QTest::keyClicks(page->edInstallationDirectory, "x");
    EXPECT_TRUE(page->aInstall->isEnabled());
    EXPECT_TRUE(page->btnInstall->isEnabled());
}

TEST_F(WizardTest, EveryCancelEndsTheWizardWithoutInstalling) {
    struct Case {
        const char* what;
        int page;
        bool escape;  // else the page's cancel button
    };
    const Case cases[] = {
        {"Cancel on Welcome", 0, false},      {"Escape on Welcome", 0, true},
        {"I don't accept", 1, false},         {"Escape on the licence", 1, true},
        {"Cancel on Installation", 2, false}, {"Escape on Installation", 2, true}};
    for (const auto& c : cases) {
        auto form = Open();
        form->ShowPage(c.page);
        // Escape and each page's cancel button must both reject the dialog. After all six cases,
        // the default folder still does not exist and no message was shown.
        if (c.escape)
            Press(*form, Qt::Key_Escape);
        else
            form->GetPage(c.page)->CancelButton()->click();
        EXPECT_FALSE(form->isVisible()) << c.what;
        EXPECT_EQ(form->result(), QDialog::Rejected) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(DefaultDirectory()));
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(WizardTest, InstallShowsTheCompletionPageAndFinishLaunchesWhenTicked) {
    for (bool launch : {true, false}) {
        shell_.started.clear();
        auto form = Open();
        form->ShowPage(2);
        // Installs into the default folder, because the field was left unchanged.
        form->frInstallFrame1->btnInstall->click();
        ASSERT_EQ(form->CurrentIndex(), 3) << launch;
        auto* page = form->frInstallationComplete1;
        EXPECT_EQ(Header(*form), "Installation is complete");
        EXPECT_EQ(page->Label1->text(), "Pocketbell has been successfully installed.");
        EXPECT_EQ(page->cbLaunchApp->text(), "Launch Pocketbell");
        EXPECT_EQ(QApplication::focusWidget(), page->cbLaunchApp);
        page->cbLaunchApp->setChecked(launch);
        Press(*form, Qt::Key_Return);  // Finish
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        // Finish launches the program inside the installation folder only when the box is ticked.
        EXPECT_EQ(shell_.started, launch
                                      ? std::vector<std::string>{DefaultDirectory() + "/Pocketbell"}
                                      : std::vector<std::string>{});
    }
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(WizardTest, EscapeOnTheCompletionPageClosesWithoutLaunching) {
    auto form = Open();
    form->ShowPage(2);
    form->frInstallFrame1->btnInstall->click();
    ASSERT_EQ(form->CurrentIndex(), 3);
    // Launch is ticked by default, so an empty started list proves that Escape does not act as
    // Finish.
    ASSERT_TRUE(form->frInstallationComplete1->cbLaunchApp->isChecked());
    Press(*form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(shell_.started.empty());
}

TEST_F(WizardTest, FailedInstallationReportsItsErrorsThenEnds) {
    Put(root_ / "plain-file", "x");
    // Points the registry folder beneath a plain file, so the folder cannot be created and
    // installing fails at the registry step.
    SetVariable("PB_REGISTRY_DIR", (root_ / "plain-file/registry").string());
    auto form = Open();
    form->ShowPage(2);
    form->frInstallFrame1->btnInstall->click();
    // Three messages arrive in order: the registry error, one naming the failed path, then the
    // closing failure notice. The wizard then ends rejected.
    ASSERT_EQ(messages_.shown.size(), 3u);
    EXPECT_EQ(messages_.shown[0], "Cannot write to registry");
    EXPECT_NE(messages_.shown[1].find("plain-file/registry"), std::string::npos);
    EXPECT_EQ(messages_.shown[2], "Installation failed.");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(WizardTest, FolderThatCannotBeCreatedKeepsThePageForAnotherTry) {
    Put(root_ / "plain-file", "x");
    auto form = Open();
    form->ShowPage(2);
    auto* page = form->frInstallFrame1;
    const std::string bad = (root_ / "plain-file/Pocketbell").string();
    page->edInstallationDirectory->setText(QString::fromStdString(bad));
    page->btnInstall->click();
    // Unlike a registry failure, a folder that cannot be created gives a single message and keeps
    // the Installation page. A corrected folder then succeeds on the same form.
    EXPECT_EQ(messages_.shown, std::vector<std::string>{"Cannot create directory " + bad + "."});
    EXPECT_EQ(form->CurrentIndex(), 2);
    EXPECT_TRUE(form->isVisible());
    page->edInstallationDirectory->setText(QString::fromStdString(DefaultDirectory()));
    page->btnInstall->click();
    EXPECT_EQ(form->CurrentIndex(), 3);
}

TEST_F(WizardTest, PlainLicenceIsShownAsItIsAndRichTextFormatted) {
    Put(dist_ / "License.txt", "Terms with <b>markup</b> as text\n");
    auto plain = Open();
    EXPECT_EQ(plain->frEULAFrame1->reEULA->toPlainText(), "Terms with <b>markup</b> as text\n");

    Put(dist_ / "License.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}Normal \\b Bold\\b0\\par}");
    // Setup.dat is rewritten to name the RTF file, so the second form loads it instead of the
    // plain licence.
    Put(dist_ / "Setup.dat",
        "[Application Info]\nEXEFile=Pocketbell\nName=Pocketbell\nEULAFile=License.rtf\n");
    auto rich = Open();
    QTextEdit* box = rich->frEULAFrame1->reEULA;
    EXPECT_EQ(box->toPlainText().trimmed(), "Normal Bold");
    QTextCursor cursor(box->document());
    // A cursor's character format is that of the character before it, hence the +1 to land inside
    // "Bold"; position 2 lies inside "Normal".
    cursor.setPosition(box->toPlainText().indexOf("Bold") + 1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(2);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(WizardTest, UnusableSetupDatOrLicenceEndsBeforeAnyPage) {
    Put(dist_ / "Setup.dat", "[Application Info]\nEXEFile=Pocketbell\nName=../evil\n");
    auto hostile = Open();
    // A refused Setup.dat ends the wizard before any page, with exactly one message naming the
    // refused key.
    EXPECT_FALSE(hostile->Started());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_NE(messages_.shown[0].find("\"Name\""), std::string::npos);

    messages_.shown.clear();
    Put(dist_ / "Setup.dat",
        "[Application Info]\nEXEFile=Pocketbell\nName=Pocketbell\n"
        "EULAFile=Missing.txt\n");
    auto noLicence = Open();
    EXPECT_FALSE(noLicence->Started());
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(
        messages_.shown[0].rfind("Cannot open file \"" + dist_.string() + "/Missing.txt\".", 0),
        0u);
    // A form that failed to start never fills in the installation folder.
    EXPECT_EQ(noLicence->frInstallFrame1->edInstallationDirectory->text(), "");
}

TEST_F(WizardTest, PicturesHaveTheirSizesAndShowTheName) {
    auto form = Open();
    const QPixmap welcome = form->frWelcomeFrame1->imgWelcome->pixmap();
    EXPECT_EQ(welcome.size(), QSize(453, 264));
    EXPECT_EQ(form->frInstallationComplete1->imgLogo->pixmap().size(), QSize(165, 59));
    // The name is drawn in the ink colour in the title's band right of the bell.
    const QImage image = welcome.toImage();
    int inked = 0;
    // Counts the pixels in the band whose blue is below 120 and red below 90; more than 200 such
    // pixels are required.
    for (int y = 60; y < 106; ++y)
        for (int x = 160; x < 440; ++x)
            inked += image.pixelColor(x, y).blue() < 120 && image.pixelColor(x, y).red() < 90;
    EXPECT_GT(inked, 200);
}

}  // namespace
}  // namespace pb
