#pragma once
// TfrEULAFrame: the licence text with "I accept" and "I don't accept".
#include "setup/qt/SetupBaseFrame.h"

class QTextEdit;

namespace pb {

class TfrEULAFrame : public TfrSetupBaseFrame {
public:
    TfrEULAFrame(TSetupServices& services, QWidget* parent);

    QString GetStepName() const override { return QStringLiteral("License Agreement"); }
    // Loads the licence text; a file that cannot be read is reported and refuses the
    // configuration.
    bool SetConfig(const TInstallationConfig& config) override;
    void Activate() override;
    QPushButton* CancelButton() const override { return btnCancel; }

    QTextEdit* reEULA;
    QAction* aBack;
    QAction* aAccept;
    QAction* aDontAccept;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;
};

}  // namespace pb
