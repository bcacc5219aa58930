#include "ical/IcalPrescan.h"

#include <algorithm>
#include <cctype>

#include "ical/IcalError.h"
#include "ical/IcalLimits.h"

namespace pb {

namespace {

std::string At(int line) {
    return "line " + std::to_string(line) + ": ";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Component names are short tokens; a longer one is kept only for the message.
std::string NameAfterColon(std::string_view line) {
    std::size_t colon = line.find(':');
    std::string_view name = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    return Upper(name.substr(0, 64));
}

}  // namespace

TIcalPrescan PrescanIcal(std::string_view text) {
    if (text.size() > kIcalMaxFileBytes)
        throw EIcalError("the file has " + std::to_string(text.size()) + " bytes; more than " +
                         std::to_string(kIcalMaxFileBytes) + " are not imported");
    TIcalPrescan result;
    std::vector<std::pair<std::string, int>> open;
    // A logical line: its first physical line's number, and its bytes so far. Only BEGIN and
    // END lines are kept whole; of the others the length is counted.
    std::string logical;
    std::size_t logicalLength = 0;
    int logicalLine = 0;
    bool sawAny = false;
    std::size_t events = 0;

    auto finishLogical = [&]() {
        if (logicalLine == 0)
            return;
        std::string_view line = logical;
        if (StartsWithNoCase(line, "BEGIN:")) {
            std::string name = NameAfterColon(line);
            if (!sawAny && name != "VCALENDAR")
                throw EIcalError(At(logicalLine) +
                                 "not an iCalendar file (it does not begin "
                                 "with BEGIN:VCALENDAR)");
            if (static_cast<int>(open.size()) >= kIcalMaxNesting)
                throw EIcalError(At(logicalLine) + "components nested more than " +
                                 std::to_string(kIcalMaxNesting) + " deep");
            if (++result.Components > kIcalMaxComponents)
                throw EIcalError(At(logicalLine) + "more than " +
                                 std::to_string(kIcalMaxComponents) + " components");
            if (name == "VEVENT") {
                if (++events > kIcalMaxEvents)
                    throw EIcalError(At(logicalLine) + "more than " +
                                     std::to_string(kIcalMaxEvents) + " events");
                if (open.size() == 1)
                    result.EventLines.push_back(logicalLine);
            }
            open.emplace_back(name, logicalLine);
        } else if (StartsWithNoCase(line, "END:")) {
            std::string name = NameAfterColon(line);
            if (open.empty())
                throw EIcalError(At(logicalLine) + "END:" + name + " closes no component");
            if (open.back().first != name)
                throw EIcalError(At(logicalLine) + "END:" + name +
                                 " does not close BEGIN:" + open.back().first + " of line " +
                                 std::to_string(open.back().second));
            open.pop_back();
        } else if (!sawAny && logicalLength > 0) {
            throw EIcalError(At(logicalLine) +
                             "not an iCalendar file (it does not begin with BEGIN:VCALENDAR)");
        }
        if (logicalLength > 0)
            sawAny = true;
        logical.clear();
        logicalLength = 0;
        logicalLine = 0;
    };

    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line =
            text.substr(pos, (end == std::string_view::npos ? text.size() : end) - pos);
        pos = next;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos)
            throw EIcalError(At(lineNumber) + "a NUL byte; not an iCalendar text");
        bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (continuation && logicalLine != 0) {
            line.remove_prefix(1);
        } else {
            finishLogical();
            if (line.empty())
                continue;
            logicalLine = lineNumber;
        }
        logicalLength += line.size();
        if (logicalLength > kIcalMaxLineBytes)
            throw EIcalError(At(logicalLine) + "a content line longer than " +
                             std::to_string(kIcalMaxLineBytes) + " bytes");
        if (logical.size() < 80)
            logical.append(line.substr(0, 80));
    }
    finishLogical();
    if (!sawAny)
        throw EIcalError("the file is empty; not an iCalendar file");
    if (!open.empty())
        throw EIcalError("line " + std::to_string(lineNumber) +
                         ": the file ends inside BEGIN:" + open.back().first + " of line " +
                         std::to_string(open.back().second) + " (truncated?)");
    return result;
}

}  // namespace pb
