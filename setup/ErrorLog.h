#pragma once
// TErrorLog: the installer's one ordered list of error messages.
#include <string>
#include <vector>

namespace pb {

class TSetupMessages;

// ReportError mode bits; mode 0 means emLog.
enum TErrorMode : int { emShowBox = 1, emLog = 2 };

class TErrorLog {
public:
    explicit TErrorLog(TSetupMessages& messages) : messages_(messages) {}

    // Shows a box with the text (emShowBox) and/or appends it to the log (emLog).
    void ReportError(const std::string& message, int mode = 0);
    void ClearErrors() { entries_.clear(); }
    bool HasErrors() const { return !entries_.empty(); }
    std::vector<std::string> Errors() const;
    // Shows, in one box, every logged message that no box has shown yet; nothing when
    // there is none. A failed installation must not end with its causes untold.
    void ShowUntold();

private:
    struct TEntry {
        std::string text;
        bool shown;
    };
    TSetupMessages& messages_;
    std::vector<TEntry> entries_;
};

}  // namespace pb
