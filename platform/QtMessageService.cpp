/*
 * Shows one modal message box per call, after first echoing the caption and text to standard
 * error.
 */
#include "platform/QtMessageService.h"

#include <QMessageBox>
#include <cstdio>

namespace pb {

void TQtMessageService::ShowMessage(const std::string& caption, const std::string& text,
                                    TMessageKind kind) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Each of the four kinds picks its own icon; any other value leaves the box without one.
    switch (kind) {
        case mkInformation:
            icon = QMessageBox::Information;
            break;
        case mkWarning:
            icon = QMessageBox::Warning;
            break;
        case mkError:
            icon = QMessageBox::Critical;
            break;
        case mkQuestion:
            icon = QMessageBox::Question;
            break;
    }
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, owner_);
    // Blocks in a local event loop until the user presses Ok or closes the box.
    box.exec();
}

}  // namespace pb
