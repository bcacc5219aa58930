#pragma once
// TForm1: the setup wizard's window, hosting its four pages one at a time.
#include <QDialog>
#include <array>
#include <memory>

#include "setup/InstallationConfig.h"
#include "setup/qt/SetupBaseFrame.h"

class QFrame;
class QLabel;

namespace pb {

class TfrWelcomeFrame;
class TfrEULAFrame;
class TfrInstallFrame;
class TfrInstallationComplete;

class TForm1 : public QDialog {
public:
    // Reads Setup.dat from the distribution folder and shows the first page. A
    // configuration that cannot be used is reported and leaves the wizard without a
    // current page: Started() is then false and the program ends.
    TForm1(TSetupServices& services, QWidget* parent = nullptr);
    ~TForm1() override;

    bool Started() const { return currentIndex_ >= 0; }
    // The page of an index, nullptr above 3.
    TfrSetupBaseFrame* GetPage(int index) const;
    int CurrentIndex() const { return currentIndex_; }
    void ShowPage(int index);
    void HandleNavigation(TNavigationRequest request);

    // Escape: the current page's cancel button, or straight to closing once the page lets
    // the window see keys first.
    void reject() override;

    QWidget* pnHeader;
    QLabel* lbStepName;
    QFrame* bvSeparator;
    QWidget* pnPages;
    TfrWelcomeFrame* frWelcomeFrame1;
    TfrEULAFrame* frEULAFrame1;
    TfrInstallFrame* frInstallFrame1;
    TfrInstallationComplete* frInstallationComplete1;

private:
    void FormCreate();
    void FormKeyPress();

    TSetupServices& services_;
    std::unique_ptr<TInstallationConfig> config_;
    std::array<TfrSetupBaseFrame*, 4> pages_{};
    int currentIndex_ = -1;
};

}  // namespace pb
