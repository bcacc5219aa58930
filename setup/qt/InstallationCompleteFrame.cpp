/*
 * The last page: a success label and a "Launch" check box that carry the application's name, a
 * logo drawn from that name, and Finish. Finish can start the installed program from the folder
 * now in the installation page's box, and then requests the next step whatever the launch did.
 */
#include "setup/qt/InstallationCompleteFrame.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "setup/Installer.h"
#include "setup/qt/InstallFrame.h"
#include "setup/qt/SetupPictures.h"

namespace pb {

TfrInstallationComplete::TfrInstallationComplete(TSetupServices& services,
                                                 const TfrInstallFrame& installFrame,
                                                 QWidget* parent)
    : TfrSetupBaseFrame(services, parent), installFrame_(installFrame) {
    Label1 = new QLabel(QStringLiteral("xxx has been successfully installed."), this);
    cbLaunchApp = new QCheckBox(QStringLiteral("Launch xxx"), this);
    cbLaunchApp->setChecked(true);
    imgLogo = new QLabel(this);
    // The fixed size keeps room for the logo before SetConfig gives it a picture.
    imgLogo->setFixedSize(kLogoPictureSize);
    aFinish = new QAction(QStringLiteral("Finish"), this);
    Button1 = MakeButton(aFinish);
    connect(aFinish, &QAction::triggered, this, [this] { aFinishExecute(); });

    auto* logoRow = new QHBoxLayout;
    logoRow->addStretch();
    logoRow->addWidget(imgLogo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 14, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(Label1);
    layout->addWidget(cbLaunchApp);
    layout->addStretch();
    layout->addLayout(logoRow);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
}

bool TfrInstallationComplete::SetConfig(const TInstallationConfig& config) {
    TfrSetupBaseFrame::SetConfig(config);
    Label1->setText(FillIn(Label1->text()));
    cbLaunchApp->setText(FillIn(cbLaunchApp->text()));
    imgLogo->setPixmap(DrawLogoPicture(QString::fromStdString(config.GetName())));
    return true;
}

void TfrInstallationComplete::Activate() {
    cbLaunchApp->setFocus();
    Button1->setDefault(true);
    // Set on activation and never cleared, so KeyPreview stays true from then on.
    keyPreview_ = true;
}

void TfrInstallationComplete::aFinishExecute() {
    // Launching needs both the ticked box and a stored configuration; Launch's result is ignored
    // and Navigate runs either way.
    if (cbLaunchApp->isChecked() && config_) {
        TInstaller installer(*config_, services_.distributionFolder, services_.platform,
                             services_.log);
        // The folder is read now from the installation page's box, not remembered from when
        // Install ran.
        installer.Launch(installFrame_.GetInstallationDirectory());
    }
    Navigate(nrNext);
}

}  // namespace pb
