/*
 * Shows each installer error as a modal critical box captioned "Error", over the parent set
 * beforehand.
 */
#include "setup/qt/QtSetupMessages.h"

#include <QMessageBox>

namespace pb {

void TQtSetupMessages::ShowError(const std::string& text) {
    QMessageBox::critical(parent_, QStringLiteral("Error"), QString::fromStdString(text));
}

}  // namespace pb
