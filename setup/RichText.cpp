/*
 * Converts RTF to a small HTML page in one pass. Braces push and pop the character format; control
 * words change it or emit breaks, tabs and escaped characters; plain bytes are read as
 * Windows-1252. THtmlWriter wraps each run of text that shares a format in one styled span and
 * escapes HTML characters. Hidden destinations, and any marked with \*, set skip in their group's
 * format, so their text is dropped until that group closes.
 */
#include "setup/RichText.h"

#include <cctype>
#include <set>
#include <vector>

#include "common/TextEncoding.h"

namespace pb {

namespace {

struct TRtfFormat {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 24;
    bool skip = false;  // inside a destination that is not shown
    int unicodeSkip = 1;
    // Only the visible properties count, so changes to skip and unicodeSkip never open a new span.
    bool operator==(const TRtfFormat& other) const {
        return bold == other.bold && italic == other.italic && underline == other.underline &&
               halfPoints == other.halfPoints;
    }
};

// Groups whose text is never shown; a control word naming one hides the rest of its group.
const std::set<std::string> kHiddenDestinations = {"fonttbl",
                                                   "colortbl",
                                                   "stylesheet",
                                                   "info",
                                                   "pict",
                                                   "object",
                                                   "header",
                                                   "headerl",
                                                   "headerr",
                                                   "headerf",
                                                   "footer",
                                                   "footerl",
                                                   "footerr",
                                                   "footerf",
                                                   "fldinst",
                                                   "themedata",
                                                   "colorschememapping",
                                                   "latentstyles",
                                                   "datastore",
                                                   "xmlnstbl",
                                                   "listtable",
                                                   "listoverridetable",
                                                   "rsidtbl",
                                                   "generator",
                                                   "filetbl",
                                                   "revtbl",
                                                   "pgdsctbl",
                                                   "bkmkstart",
                                                   "bkmkend",
                                                   "footnote",
                                                   "annotation",
                                                   "xe",
                                                   "tc"};

class THtmlWriter {
public:
    void Text(const std::string& utf8, const TRtfFormat& format) {
        // A new span is opened only when the format differs from the open one.
        if (!open_ || !(format == current_)) {
            Close();
            // Half-points give the size: 21 writes "10.5pt" and 24 writes "12pt".
            html_ += "<span style=\"font-size:" + std::to_string(format.halfPoints / 2) +
                     (format.halfPoints % 2 ? ".5" : "") + "pt";
            if (format.bold)
                html_ += ";font-weight:bold";
            if (format.italic)
                html_ += ";font-style:italic";
            if (format.underline)
                html_ += ";text-decoration:underline";
            html_ += "\">";
            current_ = format;
            open_ = true;
        }
        // &, < and > are replaced so that text cannot form markup.
        for (char c : utf8) {
            if (c == '&')
                html_ += "&amp;";
            else if (c == '<')
                html_ += "&lt;";
            else if (c == '>')
                html_ += "&gt;";
            else
                html_ += c;
        }
    }
    void Markup(const std::string& markup) {
        // The open span is closed first so that tags never nest inside it.
        Close();
        html_ += markup;
    }
    std::string Finish() {
        Close();
        return "<html><body>" + html_ + "</body></html>";
    }

private:
    void Close() {
        if (open_)
            html_ += "</span>";
        open_ = false;
    }
    std::string html_;
    TRtfFormat current_;
    bool open_ = false;
};

std::string CodePointToUtf8(long code) {
    if (code < 0)
        code += 65536;
    // Out-of-range values and lone surrogate values become U+FFFD.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    std::u16string wide;
    // Code points above 0xFFFF are split into a surrogate pair for Utf16ToUtf8.
    if (code >= 0x10000) {
        code -= 0x10000;
        wide += static_cast<char16_t>(0xD800 + (code >> 10));
        wide += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        wide += static_cast<char16_t>(code);
    }
    return Utf16ToUtf8(wide);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Returns -1 for a non-hex digit so the caller can leave a bad \' escape unread.
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

bool IsRtfText(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return text.compare(i, 5, "{\\rtf") == 0;
}

std::string RtfToHtml(const std::string& rtf) {
    THtmlWriter out;
    std::vector<TRtfFormat> stack;
    TRtfFormat format;
    std::size_t depth = 0;  // groups opened, including those beyond the stack's limit
    int pendingSkip = 0;    // fallback characters still to drop after a \uN
    // Set by \*: the next control word opens a hidden destination.
    bool ignorableNext = false;
    const std::size_t n = rtf.size();
    std::size_t i = 0;
    auto emit = [&](const std::string& utf8) {
        // Dropped fallback characters are counted whether or not the text is hidden.
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!format.skip)
            out.Text(utf8, format);
    };
    while (i < n) {
        char c = rtf[i];
        if (c == '{') {
            ++depth;
            // Beyond kMaxRtfGroupDepth only depth grows, which bounds the stack.
            if (stack.size() < kMaxRtfGroupDepth)
                stack.push_back(format);
            ++i;
            // A group boundary ends any pending fallback.
            pendingSkip = 0;
            continue;
        }
        if (c == '}') {
            // Only groups that pushed a format pop one. With a limit of 2 and three open groups,
            // the first '}' just lowers depth from 3 to 2 and keeps the current format.
            if (depth > 0 && depth-- <= stack.size() && !stack.empty()) {
                format = stack.back();
                stack.pop_back();
            }
            ++i;
            pendingSkip = 0;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            // Each byte is converted on its own as Windows-1252.
            emit(Windows1252ToUtf8(std::string(1, c)));
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        char s = rtf[i];
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            ++i;
            if (s == '\'') {
                int high = i < n ? HexValue(rtf[i]) : -1;
                int low = i + 1 < n ? HexValue(rtf[i + 1]) : -1;
                // \'hh gives high*16+low, e.g. '4','1' is 65; an invalid pair emits nothing and
                // its characters are read as text.
                if (high >= 0 && low >= 0) {
                    emit(Windows1252ToUtf8(std::string(1, static_cast<char>(high * 16 + low))));
                    i += 2;
                }
            } else if (s == '*') {
                ignorableNext = true;
            } else if (s == '~') {
                emit("\xC2\xA0");
            } else if (s == '_') {
                emit("-");
            } else if (s == '\\' || s == '{' || s == '}') {
                emit(std::string(1, s));
            } else if (s == '\r' || s == '\n') {
                // A backslash before a line break is a paragraph break.
                if (!format.skip)
                    out.Markup("<br>\n");
            }
            continue;
        }
        std::string word;
        // A word stops at 32 letters; any further letters are read as text.
        while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i])) && word.size() < 32)
            word += rtf[i++];
        bool hasParameter = false;
        long parameter = 0;
        bool negative = i < n && rtf[i] == '-';
        if (negative)
            ++i;
        int digits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i]))) {
            // Digits past the ninth are consumed but ignored, keeping the value within long:
            // \fs1234567890 reads 123456789.
            if (digits++ < 9)
                parameter = parameter * 10 + (rtf[i] - '0');
            hasParameter = true;
            ++i;
        }
        if (negative)
            parameter = -parameter;
        // One space after a control word is its delimiter, not text.
        if (i < n && rtf[i] == ' ')
            ++i;

        // skip is set on the group's own format, so the closing '}' restores the outer one.
        if (ignorableNext || kHiddenDestinations.count(word))
            format.skip = true;
        // \* applies only to the control word right after it.
        ignorableNext = false;
        if (word == "par" || word == "line") {
            if (!format.skip)
                out.Markup("<br>\n");
        } else if (word == "tab") {
            emit("\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0");
        } else if (word == "b") {
            // No parameter or a nonzero one turns the style on; \b0 turns it off.
            format.bold = !hasParameter || parameter != 0;
        } else if (word == "i") {
            format.italic = !hasParameter || parameter != 0;
        } else if (word == "ul") {
            format.underline = !hasParameter || parameter != 0;
        } else if (word == "ulnone") {
            format.underline = false;
        } else if (word == "plain") {
            // \plain resets the style to 12pt but keeps skip and unicodeSkip.
            format.bold = format.italic = format.underline = false;
            format.halfPoints = 24;
        } else if (word == "fs" && hasParameter && parameter > 0 && parameter <= 400) {
            format.halfPoints = static_cast<int>(parameter);
        } else if (word == "uc" && hasParameter && parameter >= 0 && parameter <= 8) {
            format.unicodeSkip = static_cast<int>(parameter);
        } else if (word == "u" && hasParameter) {
            emit(CodePointToUtf8(parameter));
            // The next unicodeSkip emitted characters are the fallback and are dropped.
            pendingSkip = format.unicodeSkip;
        }
    }
    return out.Finish();
}

}  // namespace pb
