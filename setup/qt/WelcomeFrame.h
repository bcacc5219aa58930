#pragma once
// TfrWelcomeFrame: the first page, the welcome picture with Next and Cancel.
#include "setup/qt/SetupBaseFrame.h"

class QLabel;

namespace pb {

class TfrWelcomeFrame : public TfrSetupBaseFrame {
public:
    TfrWelcomeFrame(TSetupServices& services, QWidget* parent);

    bool SetConfig(const TInstallationConfig& config) override;
    void Activate() override;
    QPushButton* CancelButton() const override { return btnCancel; }

    QLabel* imgWelcome;
    QAction* aNext;
    QAction* aCancel;
    QPushButton* btnNext;
    QPushButton* btnCancel;
};

}  // namespace pb
