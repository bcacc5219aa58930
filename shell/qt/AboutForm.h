#pragma once
// TfmAbout: the About box (product picture, name, version, the maker's line, the web and
// mail links, an "Ok" button).
#include "shell/qt/BaseModalForm.h"

#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;

namespace pb {

inline constexpr const char* kMakerLine = "\xC2\xA9 2026 The Pocketbell developers";
// The makers publish Pocketbell with its user guide, which lies beside the program as HTML
// pages ("help/index.html"): that guide is the web page the box links to, and it works
// without a network.
inline constexpr const char* kMakerPageText = "Pocketbell user guide";
// The mail link writes to the makers: a new mail about "Pocketbell 1.0" in the desktop's mail
// program. A build for a distribution names its support address with -DPB_SUPPORT_MAIL=...;
// without one the user fills in the address rather than writing to one that reaches nobody.
inline constexpr const char* kMailText = "Write to the makers";

class TfmAbout : public TfmBaseModalForm {
    Q_OBJECT
public:
    // programFolder: where the user guide lies (ends with '/'); empty: the program's folder.
    explicit TfmAbout(QWidget* mainWindow = nullptr, const QString& programFolder = {});
    void InitAbout();

    QLabel* lblProductName = nullptr;
    QLabel* lblProductVersion = nullptr;
    QLabel* lblMaker = nullptr;
    QLabel* HyperLinkEdit1 = nullptr;
    QLabel* HyperLinkEdit2 = nullptr;
    QPushButton* btnOk = nullptr;
};

// The two links' targets: the guide beside the program as a file URL, and the mail's.
QUrl MakerPageUrl(const QString& programFolder);
QUrl SupportMailUrl();

// Creates the box, runs InitAbout, shows it modally and frees it.
void ShowAbout(QWidget* mainWindow);

}  // namespace pb
