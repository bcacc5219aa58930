#pragma once
// TfmAbout: the About box (product picture, name, version, the maker's line, the web and
// mail links, an "Ok" button).
#include "shell/qt/BaseModalForm.h"

class QLabel;
class QPushButton;

namespace pb {

inline constexpr const char* kMakerLine = "\xC2\xA9 2026 The Pocketbell developers";
inline constexpr const char* kMakerWebSite = "https://pocketbell.example.org/";
inline constexpr const char* kSupportMail = "support@pocketbell.example.org";

class TfmAbout : public TfmBaseModalForm {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* mainWindow = nullptr);
    void InitAbout();

    QLabel* lblProductName = nullptr;
    QLabel* lblProductVersion = nullptr;
    QLabel* lblMaker = nullptr;
    QLabel* HyperLinkEdit1 = nullptr;
    QLabel* HyperLinkEdit2 = nullptr;
    QPushButton* btnOk = nullptr;
};

// Creates the box, runs InitAbout, shows it modally and frees it.
void ShowAbout(QWidget* mainWindow);

}  // namespace pb
