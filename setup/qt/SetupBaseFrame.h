#pragma once
// TfrSetupBaseFrame: the base of the setup wizard's pages.
#include <QFrame>
#include <QString>
#include <functional>
#include <string>

#include "setup/ErrorLog.h"
#include "setup/InstallationConfig.h"
#include "setup/SetupPlatform.h"

class QAction;
class QPushButton;

namespace pb {

enum TNavigationRequest { nrNext = 0, nrCancel = 1, nrBack = 2, nrFailed = 3 };

// What the pages work with besides their configuration.
struct TSetupServices {
    std::string distributionFolder;  // holds Setup.dat and every file to install
    TSetupPlatform platform;
    TErrorLog& log;
};

// A page on white. The host calls SetConfig once at start-up, then Activate each time the
// page becomes current (after its navigation callback is set) and GetStepName right after.
class TfrSetupBaseFrame : public QFrame {
public:
    using TNavigationCallback = std::function<void(TNavigationRequest)>;

    TfrSetupBaseFrame(TSetupServices& services, QWidget* parent);

    virtual QString GetStepName() const { return QString(); }
    // Stores the configuration (not owned). False when the page cannot work with it; the
    // page has then reported why.
    virtual bool SetConfig(const TInstallationConfig& config);
    virtual void Activate() {}

    void SetNavigationCallback(TNavigationCallback callback) { callback_ = std::move(callback); }
    void Navigate(TNavigationRequest request);

    // The button Escape presses; nullptr when the host sees keys first instead.
    virtual QPushButton* CancelButton() const { return nullptr; }
    // True once the page wants the host to see keys before its controls.
    virtual bool KeyPreview() const { return false; }

protected:
    // A button that triggers its action and follows the action's enabled state.
    QPushButton* MakeButton(QAction* action);
    // `caption` with its first "xxx" replaced by the application's name.
    QString FillIn(const QString& caption) const;

    const TInstallationConfig* config_ = nullptr;
    TSetupServices& services_;

private:
    TNavigationCallback callback_;
};

}  // namespace pb
