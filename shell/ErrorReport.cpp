/*
 * Formats the shell's error messages and shows them through the message service.
 */
#include "shell/ErrorReport.h"

#include "shell/MessageService.h"

namespace pb {

std::string ErrorReportText(const std::string& message) {
    // The last byte is compared as unsigned: "Disk full" gains a full stop, while "Done." and
    // "Failed!" are left as they are, because '!' sorts below '.'.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void ShowErrorReport(IMessageService& messages, const std::string& message) {
    messages.ShowMessage("Pocketbell", ErrorReportText(message), mkError);
}

}  // namespace pb
