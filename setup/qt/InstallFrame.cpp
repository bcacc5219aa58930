/*
 * The installation page: a folder box, three icon options, a start-up option and Back, Install and
 * Cancel. SetConfig puts the application's name into the captions and proposes a default folder. A
 * text-change handler keeps Install enabled exactly while the folder box is non-empty.
 * aInstallExecute runs a TInstaller on the folder and ticked options and moves on according to its
 * outcome. The completion page reads GetInstallationDirectory again later.
 */
#include "setup/qt/InstallFrame.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "setup/Installer.h"

namespace pb {

TfrInstallFrame::TfrInstallFrame(TSetupServices& services, QWidget* parent)
    : TfrSetupBaseFrame(services, parent) {
    auto* directoryLabel = new QLabel(QStringLiteral("Directory to install:"), this);
    edInstallationDirectory = new QLineEdit(this);
    edInstallationDirectory->setFrame(false);
    gbIcons = new QGroupBox(QStringLiteral("Icons:"), this);
    // The "xxx" in these captions is replaced by SetConfig through FillIn. By default the program
    // group and start-up boxes are ticked, and the desktop and Start Menu boxes are not.
    cbCreateProgramGroup = new QCheckBox(QStringLiteral("Create xxx program group"), gbIcons);
    cbAddToDesktop = new QCheckBox(QStringLiteral("Add xxx to Desktop"), gbIcons);
    cbAddToStartMenu = new QCheckBox(QStringLiteral("Add xxx to Start Menu"), gbIcons);
    cbLaunchAtStartup = new QCheckBox(QStringLiteral("Launch xxx at system startup"), this);
    cbCreateProgramGroup->setChecked(true);
    cbLaunchAtStartup->setChecked(true);

    aBack = new QAction(QStringLiteral("Back"), this);
    aInstall = new QAction(QStringLiteral("Install"), this);
    aCancel = new QAction(QStringLiteral("Cancel"), this);
    btnBack = MakeButton(aBack);
    btnInstall = MakeButton(aInstall);
    btnCancel = MakeButton(aCancel);
    connect(aBack, &QAction::triggered, this, [this] { Navigate(nrBack); });
    // Install does not navigate straight away; aInstallExecute runs the installer first and picks
    // the request from its result.
    connect(aInstall, &QAction::triggered, this, [this] { aInstallExecute(); });
    connect(aCancel, &QAction::triggered, this, [this] { Navigate(nrCancel); });
    // Install is there exactly while a folder is named.
    connect(edInstallationDirectory, &QLineEdit::textChanged, this,
            [this](const QString& text) { aInstall->setEnabled(!text.isEmpty()); });
    // Starts disabled because the box is empty. SetConfig's setText emits textChanged, which
    // enables the action, and MakeButton's link carries that to the button.
    aInstall->setEnabled(false);

    auto* icons = new QVBoxLayout(gbIcons);
    icons->setContentsMargins(10, 6, 10, 6);
    icons->addWidget(cbCreateProgramGroup);
    icons->addWidget(cbAddToDesktop);
    icons->addWidget(cbAddToStartMenu);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBack);
    buttons->addWidget(btnInstall);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(directoryLabel);
    layout->addWidget(edInstallationDirectory);
    layout->addWidget(gbIcons);
    layout->addWidget(cbLaunchAtStartup);
    layout->addStretch();
    layout->addLayout(buttons);
}

bool TfrInstallFrame::SetConfig(const TInstallationConfig& config) {
    TfrSetupBaseFrame::SetConfig(config);
    // FillIn replaces only the first "xxx" in each caption.
    for (QCheckBox* box :
         {cbCreateProgramGroup, cbAddToDesktop, cbAddToStartMenu, cbLaunchAtStartup})
        box->setText(FillIn(box->text()));
    // If SpecialFolder(sfProgramFiles) returns "/opt" and the name is "App", the proposed folder
    // is "/opt/App".
    edInstallationDirectory->setText(QString::fromStdString(
        services_.platform.shell.SpecialFolder(sfProgramFiles) + "/" + config.GetName()));
    return true;
}

void TfrInstallFrame::Activate() {
    edInstallationDirectory->setFocus();
    btnInstall->setDefault(true);
}

std::string TfrInstallFrame::GetInstallationDirectory() const {
    return edInstallationDirectory->text().toStdString();
}

// Each ticked box adds its bit; no ticked box gives 0.
unsigned TfrInstallFrame::GetOptions() const {
    unsigned options = 0;
    if (cbCreateProgramGroup->isChecked())
        options |= ioCreateProgramGroup;
    if (cbAddToDesktop->isChecked())
        options |= ioAddToDesktop;
    if (cbAddToStartMenu->isChecked())
        options |= ioAddToStartMenu;
    if (cbLaunchAtStartup->isChecked())
        options |= ioLaunchAtStartup;
    return options;
}

void TfrInstallFrame::aInstallExecute() {
    // Nothing is done when no folder is named or no configuration has been set. The installer is
    // built afresh each time from the current configuration.
    if (!aInstall->isEnabled() || !config_)
        return;
    TInstaller installer(*config_, services_.distributionFolder, services_.platform, services_.log);
    // Install runs synchronously in this call, so the wait cursor covers the whole installation.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TInstallOutcome outcome = installer.Install(GetInstallationDirectory(), GetOptions());
    QApplication::restoreOverrideCursor();
    // Completed moves on and Failed goes to the failure step; any other outcome leaves this page
    // current with its folder box editable.
    if (outcome == TInstallOutcome::Completed)
        Navigate(nrNext);
    else if (outcome == TInstallOutcome::Failed)
        Navigate(nrFailed);
}

}  // namespace pb
