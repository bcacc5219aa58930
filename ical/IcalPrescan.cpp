#include "ical/IcalPrescan.h"

#include <cstring>

#include "ical/IcalError.h"
#include "ical/IcalLimits.h"

namespace pb {

namespace {

std::string At(int line) {
    return "line " + std::to_string(line) + ": ";
}

// Component and property names are ASCII: upper-cased without the locale.
char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (UpperAscii(text[i]) != prefix[i])
            return false;
    return true;
}

// Component names are short tokens; a longer one is kept only for the message.
std::string NameAfterColon(std::string_view line) {
    std::size_t colon = line.find(':');
    std::string_view name = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    std::string out(name.substr(0, 64));
    for (char& c : out)
        c = UpperAscii(c);
    return out;
}

// The checks over the lines of the text, and the lines of the calendars' events when
// `eventLines` is given. Nothing it keeps grows with the text but those lines.
class TScan {
public:
    TScan(std::string_view text, std::vector<int>* eventLines)
        : text_(text), eventLines_(eventLines) {}

    std::size_t Run() {
        if (text_.size() > kIcalMaxFileBytes)
            throw EIcalError("the file has " + std::to_string(text_.size()) +
                             " bytes; more than " + std::to_string(kIcalMaxFileBytes) +
                             " are not imported");
        // The first NUL byte, looked for once; the line holding it is refused when reached,
        // so that an earlier line's fault is still the one reported.
        const char* nul =
            static_cast<const char*>(std::memchr(text_.data(), '\0', text_.size()));
        const char* const end = text_.data() + text_.size();
        int lineNumber = 0;
        for (const char* pos = text_.data(); pos < end;) {
            const char* eol = static_cast<const char*>(std::memchr(pos, '\n', end - pos));
            const char* next = eol ? eol + 1 : end;
            std::string_view line(pos, (eol ? eol : end) - pos);
            if (nul && nul < next)
                throw EIcalError(At(lineNumber + 1) + "a NUL byte; not an iCalendar text");
            pos = next;
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
            if (continuation && logicalLine_ != 0) {
                line.remove_prefix(1);
                Continue(line);
            } else {
                FinishLogical();
                if (line.empty())
                    continue;
                logicalLine_ = lineNumber;
                head_ = line;
                logicalLength_ = 0;
            }
            logicalLength_ += line.size();
            if (logicalLength_ > kIcalMaxLineBytes)
                throw EIcalError(At(logicalLine_) + "a content line longer than " +
                                 std::to_string(kIcalMaxLineBytes) + " bytes");
        }
        FinishLogical();
        if (!sawAny_)
            throw EIcalError("the file is empty; not an iCalendar file");
        if (!open_.empty())
            throw EIcalError("line " + std::to_string(lineNumber) +
                             ": the file ends inside BEGIN:" + open_.back().first +
                             " of line " + std::to_string(open_.back().second) +
                             " (truncated?)");
        return components_;
    }

private:
    // Of a folded line, the first 80 bytes of each part count while fewer than 80 are kept:
    // enough for any BEGIN or END line worth reading.
    static constexpr std::size_t kHeadPart = 80;

    void Continue(std::string_view part) {
        if (head_.size() >= kHeadPart)
            return;
        if (head_.data() != folded_) {
            std::memcpy(folded_, head_.data(), head_.size());
            head_ = std::string_view(folded_, head_.size());
        }
        const std::size_t take = std::min(part.size(), kHeadPart);
        std::memcpy(folded_ + head_.size(), part.data(), take);
        head_ = std::string_view(folded_, head_.size() + take);
    }

    void FinishLogical() {
        if (logicalLine_ == 0)
            return;
        // The first physical line stands for the whole head until a part is added to it.
        std::string_view line = head_.size() > kHeadPart && head_.data() != folded_
                                    ? head_.substr(0, kHeadPart)
                                    : head_;
        const char first = UpperAscii(line.empty() ? '\0' : line[0]);
        if (first == 'B' && StartsWithNoCase(line, "BEGIN:")) {
            Begin(NameAfterColon(line));
        } else if (first == 'E' && StartsWithNoCase(line, "END:")) {
            End(NameAfterColon(line));
        } else if (!sawAny_ && logicalLength_ > 0) {
            throw EIcalError(At(logicalLine_) +
                             "not an iCalendar file (it does not begin with BEGIN:VCALENDAR)");
        }
        if (logicalLength_ > 0)
            sawAny_ = true;
        logicalLength_ = 0;
        logicalLine_ = 0;
        head_ = {};
    }

    void Begin(std::string name) {
        if (!sawAny_ && name != "VCALENDAR")
            throw EIcalError(At(logicalLine_) +
                             "not an iCalendar file (it does not begin "
                             "with BEGIN:VCALENDAR)");
        if (static_cast<int>(open_.size()) >= kIcalMaxNesting)
            throw EIcalError(At(logicalLine_) + "components nested more than " +
                             std::to_string(kIcalMaxNesting) + " deep");
        if (++components_ > kIcalMaxComponents)
            throw EIcalError(At(logicalLine_) + "more than " +
                             std::to_string(kIcalMaxComponents) + " components");
        if (name == "VEVENT") {
            if (++events_ > kIcalMaxEvents)
                throw EIcalError(At(logicalLine_) + "more than " +
                                 std::to_string(kIcalMaxEvents) + " events");
            if (open_.size() == 1 && eventLines_)
                eventLines_->push_back(logicalLine_);
        }
        open_.emplace_back(std::move(name), logicalLine_);
    }

    void End(const std::string& name) {
        if (open_.empty())
            throw EIcalError(At(logicalLine_) + "END:" + name + " closes no component");
        if (open_.back().first != name)
            throw EIcalError(At(logicalLine_) + "END:" + name + " does not close BEGIN:" +
                             open_.back().first + " of line " +
                             std::to_string(open_.back().second));
        open_.pop_back();
    }

    std::string_view text_;
    std::vector<int>* eventLines_;
    std::vector<std::pair<std::string, int>> open_;
    // The logical line being read: its first physical line's number, its head (the first
    // physical line itself, or the parts copied into folded_) and its length so far.
    int logicalLine_ = 0;
    std::string_view head_;
    char folded_[2 * kHeadPart];
    std::size_t logicalLength_ = 0;
    bool sawAny_ = false;
    std::size_t components_ = 0;
    std::size_t events_ = 0;
};

}  // namespace

void CheckIcalText(std::string_view text) {
    TScan(text, nullptr).Run();
}

TIcalPrescan PrescanIcal(std::string_view text) {
    TIcalPrescan result;
    result.Components = TScan(text, &result.EventLines).Run();
    return result;
}

}  // namespace pb
