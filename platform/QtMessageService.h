#pragma once
// TQtMessageService: the shell's message boxes as QMessageBoxes. Every box's caption and
// text is also written to the error output, so that a box seen by nobody (no display, a
// script) still leaves its message behind.
#include "shell/MessageService.h"

class QWidget;

namespace pb {

class TQtMessageService : public IMessageService {
public:
    // owner: the window the boxes belong to, or nullptr for boxes that stand alone.
    explicit TQtMessageService(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }
    void ShowMessage(const std::string& caption, const std::string& text,
                     TMessageKind kind) override;

private:
    QWidget* owner_;
};

}  // namespace pb
