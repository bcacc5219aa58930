/*
 * Builds the setup wizard's fixed-size dialog with a white header that names the current step, a
 * one-pixel rule, and a page area in which the four pages share one grid cell and only one is
 * visible at a time. The constructor lays out the widgets and then loads the installation
 * configuration from the distribution folder. That configuration must pass CheckInstallationConfig
 * and every page's SetConfig before page 0 is shown. Each page reports navigation through a
 * callback that ShowPage installs, and HandleNavigation turns Next, Back, Cancel and Failed into a
 * page change or closes the dialog with a result.
 */
#include "setup/qt/SetupForm.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "setup/ConfigCheck.h"
#include "setup/InstallationIniConfig.h"
#include "setup/qt/EULAFrame.h"
#include "setup/qt/InstallFrame.h"
#include "setup/qt/InstallationCompleteFrame.h"
#include "setup/qt/WelcomeFrame.h"

namespace pb {

namespace {

constexpr int kClientWidth = 473;
constexpr int kClientHeight = 316;
constexpr int kHeaderHeight = 40;

}  // namespace

TForm1::TForm1(TSetupServices& services, QWidget* parent) : QDialog(parent), services_(services) {
    setFixedSize(kClientWidth, kClientHeight);

    pnHeader = new QWidget(this);
    pnHeader->setFixedHeight(kHeaderHeight);
    pnHeader->setAutoFillBackground(true);
    QPalette white = pnHeader->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnHeader->setPalette(white);
    lbStepName = new QLabel(pnHeader);
    QFont stepFont = lbStepName->font();
    stepFont.setPointSize(9);
    stepFont.setBold(true);
    lbStepName->setFont(stepFont);
    lbStepName->move(10, 13);

    bvSeparator = new QFrame(this);
    bvSeparator->setFrameShape(QFrame::HLine);
    bvSeparator->setFrameShadow(QFrame::Plain);
    bvSeparator->setFixedHeight(1);

    pnPages = new QWidget(this);
    frWelcomeFrame1 = new TfrWelcomeFrame(services_, pnPages);
    frEULAFrame1 = new TfrEULAFrame(services_, pnPages);
    frInstallFrame1 = new TfrInstallFrame(services_, pnPages);
    // The completion page is given the install page itself, so it must be created after
    // frInstallFrame1.
    frInstallationComplete1 = new TfrInstallationComplete(services_, *frInstallFrame1, pnPages);
    // The order of pages_ is the wizard's order: index 0 is the welcome page, and Next on index 3
    // accepts the dialog.
    pages_ = {frWelcomeFrame1, frEULAFrame1, frInstallFrame1, frInstallationComplete1};
    auto* pageLayout = new QGridLayout(pnPages);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    for (auto* page : pages_) {
        // All pages share cell (0,0), so the area is sized for the largest page and showing one
        // page only means hiding the others.
        pageLayout->addWidget(page, 0, 0);
        page->hide();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnHeader);
    layout->addWidget(bvSeparator);
    layout->addWidget(pnPages, 1);

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    config_ = std::make_unique<TInstallationIniConfig>(services_.distributionFolder + "/" +
                                                       kSetupFileName);
    setWindowTitle(QStringLiteral("Install"));
    // A hostile Setup.dat is refused before any page can act on it.
    if (std::string refusal = CheckInstallationConfig(*config_); !refusal.empty()) {
        services_.platform.messages.ShowError(refusal);
        return;
    }
    // Pages are configured in order, and the first refusal stops the loop, so later pages get no
    // configuration and currentIndex_ stays -1.
    for (auto* page : pages_)
        if (!page->SetConfig(*config_))
            return;  // reported by the page; no page becomes current
    ShowPage(0);
}

TfrSetupBaseFrame* TForm1::GetPage(int index) const {
    // Indices outside 0..3 give nullptr, including -1 before any page is shown and -1 from Back on
    // the first page.
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

void TForm1::ShowPage(int index) {
    TfrSetupBaseFrame* shown = GetPage(index);
    // Back from page 0 asks for index -1, and the null page makes that a no-op that leaves the
    // current page shown.
    if (!shown)
        return;
    for (auto* page : pages_)
        page->setVisible(page == shown);
    currentIndex_ = index;
    shown->SetNavigationCallback([this](TNavigationRequest request) { HandleNavigation(request); });
    shown->Activate();
    const QString stepName = shown->GetStepName();
    lbStepName->setText(stepName);
    lbStepName->adjustSize();
    // A page whose step name is empty hides the header, so that page gets the whole height.
    pnHeader->setVisible(!stepName.isEmpty());
}

void TForm1::HandleNavigation(TNavigationRequest request) {
    switch (request) {
        case nrNext:
            // Next on the last page (index 3 of 4) closes the dialog as accepted instead of asking
            // ShowPage for index 4, which would do nothing.
            if (currentIndex_ == static_cast<int>(pages_.size()) - 1)
                done(QDialog::Accepted);
            else
                ShowPage(currentIndex_ + 1);
            break;
        case nrCancel:
            done(QDialog::Rejected);
            break;
        case nrBack:
            ShowPage(currentIndex_ - 1);
            break;
        case nrFailed:
            services_.platform.messages.ShowError("Installation failed.");
            done(QDialog::Rejected);
            break;
    }
}

void TForm1::reject() {
    TfrSetupBaseFrame* page = GetPage(currentIndex_);
    // If there is no current page (the setup was refused) or the page previews keys, Escape closes
    // the dialog as rejected. Otherwise it acts only through an enabled cancel button, and with a
    // disabled one Escape does nothing.
    if (!page || page->KeyPreview()) {
        FormKeyPress();
        return;
    }
    if (QPushButton* cancel = page->CancelButton(); cancel && cancel->isEnabled())
        cancel->click();
}

void TForm1::FormKeyPress() {
    done(QDialog::Rejected);
}

}  // namespace pb
