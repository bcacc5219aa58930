#pragma once
// TQtSetupMessages: the installer's error boxes as Qt message boxes.
#include "setup/SetupPlatform.h"

class QWidget;

namespace pb {

class TQtSetupMessages : public TSetupMessages {
public:
    // Boxes are centred on `parent` once it is set.
    void SetParent(QWidget* parent) { parent_ = parent; }
    void ShowError(const std::string& text) override;

private:
    QWidget* parent_ = nullptr;
};

}  // namespace pb
