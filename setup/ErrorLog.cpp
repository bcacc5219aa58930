/*
 * Keeps logged messages in report order, each flagged with whether a box already showed it, so
 * ShowUntold can show the rest together once.
 */
#include "setup/ErrorLog.h"

#include "setup/SetupPlatform.h"

namespace pb {

void TErrorLog::ReportError(const std::string& message, int mode) {
    if (mode == 0)
        mode = emLog;
    if (mode & emShowBox)
        messages_.ShowError(message);
    if (mode & emLog)
        entries_.push_back({message, (mode & emShowBox) != 0});
}

std::vector<std::string> TErrorLog::Errors() const {
    std::vector<std::string> texts;
    for (const auto& entry : entries_)
        texts.push_back(entry.text);
    return texts;
}

void TErrorLog::ShowUntold() {
    std::string text;
    for (auto& entry : entries_) {
        if (entry.shown)
            continue;
        // Messages are joined by newlines and marked shown, so a second call shows nothing new.
        text += (text.empty() ? "" : "\n") + entry.text;
        entry.shown = true;
    }
    if (!text.empty())
        messages_.ShowError(text);
}

}  // namespace pb
