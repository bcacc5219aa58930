#pragma once
// TfrInstallFrame: the installation folder, the four options and Install.
#include "setup/qt/SetupBaseFrame.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace pb {

class TfrInstallFrame : public TfrSetupBaseFrame {
public:
    TfrInstallFrame(TSetupServices& services, QWidget* parent);

    QString GetStepName() const override { return QStringLiteral("Installation"); }
    // Fills in the captions and proposes the program-files folder + "/" + the name.
    bool SetConfig(const TInstallationConfig& config) override;
    void Activate() override;
    QPushButton* CancelButton() const override { return btnCancel; }

    // The edit box's text, read afresh each time.
    std::string GetInstallationDirectory() const;
    // The TInstallOption bits of the ticked boxes.
    unsigned GetOptions() const;

    void aInstallExecute();

    QLineEdit* edInstallationDirectory;
    QGroupBox* gbIcons;
    QCheckBox* cbCreateProgramGroup;
    QCheckBox* cbAddToDesktop;
    QCheckBox* cbAddToStartMenu;
    QCheckBox* cbLaunchAtStartup;
    QAction* aBack;
    QAction* aInstall;
    QAction* aCancel;
    QPushButton* btnBack;
    QPushButton* btnInstall;
    QPushButton* btnCancel;
};

}  // namespace pb
