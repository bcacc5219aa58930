#pragma once
// TfrInstallationComplete: the last page, with "Launch xxx" and Finish.
#include "setup/qt/SetupBaseFrame.h"

class QCheckBox;
class QLabel;

namespace pb {

class TfrInstallFrame;

class TfrInstallationComplete : public TfrSetupBaseFrame {
public:
    // The installation folder is read from `installFrame` when Finish is pressed.
    TfrInstallationComplete(TSetupServices& services, const TfrInstallFrame& installFrame,
                            QWidget* parent);

    QString GetStepName() const override { return QStringLiteral("Installation is complete"); }
    bool SetConfig(const TInstallationConfig& config) override;
    // Focuses the check box and lets the host see keys first, so Escape ends the
    // installer without Finish.
    void Activate() override;
    bool KeyPreview() const override { return keyPreview_; }

    void aFinishExecute();

    QLabel* Label1;
    QCheckBox* cbLaunchApp;
    QLabel* imgLogo;
    QAction* aFinish;
    QPushButton* Button1;

private:
    const TfrInstallFrame& installFrame_;
    bool keyPreview_ = false;
};

}  // namespace pb
