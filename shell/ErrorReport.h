#pragma once
// The shell's standard error report: a box captioned "Pocketbell" with an error icon.
#include <string>

namespace pb {

class IMessageService;

// The error's message with a full stop appended when its last character sorts after ".".
std::string ErrorReportText(const std::string& message);
void ShowErrorReport(IMessageService& messages, const std::string& message);

}  // namespace pb
