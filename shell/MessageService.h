#pragma once
// The shell's message boxes go through this service, so that a test can read a box's text
// instead of a modal box blocking it.
#include <string>

namespace pb {

enum TMessageKind { mkInformation, mkWarning, mkError, mkQuestion };

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // Shows a box with an OK button and waits until it is closed. With no owner window the
    // box stands alone (the program may have no window yet).
    virtual void ShowMessage(const std::string& caption, const std::string& text,
                             TMessageKind kind) = 0;
};

}  // namespace pb
