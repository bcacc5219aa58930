#pragma once
// The shell's message boxes go through this service, so that a test can read a box's text
// instead of a modal box blocking it.
#include <string>
#include <vector>

namespace pb {

// mkPlain: no icon.
enum TMessageKind { mkInformation, mkWarning, mkError, mkQuestion, mkPlain };

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // Shows a box with an OK button and waits until it is closed. With no owner window the
    // box stands alone (the program may have no window yet).
    virtual void ShowMessage(const std::string& caption, const std::string& text,
                             TMessageKind kind) = 0;
    // Shows a box with the given buttons (the first is the default; "&" marks an access key)
    // and returns the index of the one chosen. Closing the box counts as the last button,
    // which is therefore the one that changes nothing (Cancel).
    virtual int Ask(const std::string& caption, const std::string& text, TMessageKind kind,
                    const std::vector<std::string>& buttons) = 0;
};

}  // namespace pb
