/*
 * Reads and writes INI-style key=value files in sections, with section and key names matched
 * case-insensitively in ASCII. Every call reloads the file from disk, splits it into TIniLine
 * records and searches them, so no state is kept between calls. Changes keep each untouched line's
 * text and line ending as found, rebuild only the changed lines, and save the whole text through
 * SaveFileAtomically. When a section or key occurs twice, the first one is used. Integers accept
 * decimal, "$" or "0x" hexadecimal.
 */
#include "common/IniFile.h"

#include <cstdio>
#include <optional>

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "platform/os/FileCalls.h"

namespace pb {

namespace {

enum class TLineKind { lkOther, lkSection, lkValue };

struct TIniLine {
    // Together with ending, lets an unchanged line be written back byte for byte.
    std::string text;    // without its line break
    std::string ending;  // "\n", "\r\n" or "" for a last line without one
    // Lines that are blank, comments or lack an '=' stay lkOther and are only carried along.
    TLineKind kind = TLineKind::lkOther;
    std::string name;  // section or key name, trimmed
    std::string value;
};

// Only spaces and tabs count as blank; a stray '\r' inside a line is kept.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares case-insensitively for ASCII letters only; other bytes must match exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

// The file's bytes; nullopt when it is missing, unreadable or larger than the limit.
std::optional<std::string> ReadFileText(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return std::nullopt;
    filecalls::TFileInfo info;
    std::optional<std::string> result;
    // The read size comes from the stat taken before reading, and anything over kMaxIniFileSize is
    // treated as unreadable.
    if (filecalls::HandleStat(::fileno(file), info) && info.regular && info.size >= 0 &&
        static_cast<std::uint64_t>(info.size) <= kMaxIniFileSize) {
        std::string text(static_cast<std::size_t>(info.size), '\0');
        std::size_t got = std::fread(text.data(), 1, text.size(), file);
        // A file that grew while being read is read up to the size it had.
        if (got == text.size() || !std::ferror(file)) {
            text.resize(got);
            result = std::move(text);
        }
    }
    std::fclose(file);
    return result;
}

std::vector<TIniLine> ParseLines(const std::string& text) {
    std::vector<TIniLine> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        TIniLine line;
        if (end == std::string::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            line.text = text.substr(pos, end - pos);
            line.ending = "\n";
            pos = end + 1;
        }
        // A CRLF line keeps "\r\n" as its ending, so rewriting reproduces it.
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.ending.insert(0, "\r");
        }
        std::string trimmed = Trim(line.text);
        // A header without ']' takes the rest of the line as its name; text after ']' is dropped,
        // so "[ Main ] x" names "Main".
        if (!trimmed.empty() && trimmed.front() == '[') {
            std::size_t close = trimmed.find(']');
            line.kind = TLineKind::lkSection;
            line.name =
                Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (!trimmed.empty() && trimmed.front() != ';') {
            std::size_t equals = trimmed.find('=');
            if (equals != std::string::npos) {
                line.kind = TLineKind::lkValue;
                line.name = Trim(trimmed.substr(0, equals));
                line.value = Trim(trimmed.substr(equals + 1));
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Index range [begin, end) of the lines of the first section of that name; begin is the
// header's index. nullopt when there is no such section.
struct TSectionRange {
    // end is the index of the next section header, or lines.size() when none follows.
    std::size_t header, end;
};

std::optional<TSectionRange> FindSection(const std::vector<TIniLine>& lines,
                                         const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != TLineKind::lkSection || !SameName(lines[i].name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != TLineKind::lkSection)
            ++end;
        return TSectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<TIniLine>& lines, const TSectionRange& range,
                                   const std::string& key) {
    // Searches only the lines between this header and the next one, so a key of the same name in
    // another section is never found.
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (lines[i].kind == TLineKind::lkValue && SameName(lines[i].name, key))
            return i;
    return std::nullopt;
}

std::vector<TIniLine> LoadLines(const std::string& fileName) {
    auto text = ReadFileText(fileName);
    return text ? ParseLines(*text) : std::vector<TIniLine>{};
}

std::optional<std::string> FindValue(const std::string& fileName, const std::string& section,
                                     const std::string& key) {
    // A missing or unreadable file yields no lines and so reads as having no section.
    auto lines = LoadLines(fileName);
    auto range = FindSection(lines, section);
    if (!range)
        return std::nullopt;
    auto index = FindKey(lines, *range, key);
    if (!index)
        return std::nullopt;
    return lines[*index].value;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

void CheckSectionName(const std::string& section) {
    // A ']' would end the written header early, and a line break would split it into two lines.
    if (HasLineBreak(section) || section.find(']') != std::string::npos)
        throw EConvertError("Invalid section name \"" + section + "\"");
}

void CheckKeyName(const std::string& key) {
    std::string trimmed = Trim(key);
    // A key starting with '[' would read back as a section and one starting with ';' as a comment;
    // an '=' would split the key from its value at the wrong place.
    if (trimmed.empty() || HasLineBreak(key) || key.find('=') != std::string::npos ||
        trimmed.front() == '[' || trimmed.front() == ';')
        throw EConvertError("Invalid key name \"" + key + "\"");
}

// Loads the file for a change. A file that exists but cannot be read whole must not be
// replaced by a rewrite of what little was read.
std::vector<TIniLine> LoadLinesForChange(const std::string& fileName) {
    auto text = ReadFileText(fileName);
    if (!text) {
        filecalls::TFileInfo info;
        // A file that is missing may be created; one that exists but was refused by ReadFileText
        // (unreadable, not regular or too large) throws rather than be overwritten.
        if (filecalls::Stat(fileName, info))
            throw EFileError("Unable to write to " + fileName);
        return {};
    }
    return ParseLines(*text);
}

void SaveLines(const std::string& fileName, const std::vector<TIniLine>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line.text + line.ending;
    try {
        SaveFileAtomically(fileName,
                           [&](TStream& stream) { stream.WriteBuffer(text.data(), text.size()); });
    } catch (const EPocketbellError&) {
        throw EFileError("Unable to write to " + fileName);
    }
}

// The line break the file already uses, so that added lines match it.
std::string LineBreakOf(const std::vector<TIniLine>& lines) {
    // The first ending found decides; a file with no line breaks at all, or an empty one, gets
    // "\n".
    for (const auto& line : lines)
        if (!line.ending.empty())
            return line.ending;
    return "\n";
}

TIniLine MakeLine(TLineKind kind, const std::string& name, const std::string& value,
                  const std::string& ending) {
    TIniLine line;
    line.kind = kind;
    line.name = name;
    line.value = value;
    // A rebuilt value line loses any spacing the file had around '='.
    line.text = kind == TLineKind::lkSection ? "[" + name + "]" : name + "=" + value;
    line.ending = ending;
    return line;
}

// Sets one value in the lines: in place, after the section's last value, or in a new
// section at the end.
void SetValue(std::vector<TIniLine>& lines, const std::string& section, const std::string& key,
              const std::string& value) {
    const std::string lineBreak = LineBreakOf(lines);
    auto range = FindSection(lines, section);
    if (!range) {
        // A last line without a break gets one so the new header starts on a line of its own.
        if (!lines.empty() && lines.back().ending.empty())
            lines.back().ending = lineBreak;
        lines.push_back(MakeLine(TLineKind::lkSection, Trim(section), "", lineBreak));
        lines.push_back(MakeLine(TLineKind::lkValue, Trim(key), value, lineBreak));
    } else if (auto index = FindKey(lines, *range, key)) {
        auto& line = lines[*index];
        // A last line without a break keeps none, so a changed last line adds nothing to the
        // file's end.
        std::string ending =
            line.ending.empty() && *index + 1 < lines.size() ? lineBreak : line.ending;
        // Keeps the name as spelled in the file, not as passed in.
        line = MakeLine(TLineKind::lkValue, line.name, value, ending);
    } else {
        // After the section's last non-blank line, so blank lines between sections stay.
        std::size_t insertAt = range->end;
        // Stops at the header at the latest, so lines[insertAt - 1] always exists. Worked: for
        // header, "a=1", "", "" and the next header at 4, insertAt moves from 4 to 2 and the key
        // goes right after "a=1".
        while (insertAt > range->header + 1 && Trim(lines[insertAt - 1].text).empty())
            --insertAt;
        if (lines[insertAt - 1].ending.empty())
            lines[insertAt - 1].ending = lineBreak;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     MakeLine(TLineKind::lkValue, Trim(key), value, lineBreak));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = UpperAscii(c);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IniTextToInteger(const std::string& text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    // A sign is allowed before the "$" or "0x" prefix, so "-$1" is accepted.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && UpperAscii(text[i + 1]) == 'X') {
        hex = true;
        i += 2;
    }
    // Text with no digits after the sign and prefix, including empty text, fails.
    if (i == text.size())
        return false;
    std::uint64_t magnitude = 0;
    // Decimal allows 2147483647, or 2147483648 with a minus sign, which becomes INT_MIN;
    // hexadecimal allows any 32-bit pattern.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < text.size(); ++i) {
        int digit =
            hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so magnitude stays far below the 64-bit limit; a trailing
        // blank or any other non-digit also fails.
        if (magnitude > limit)
            return false;
    }
    // Hexadecimal values fill all 32 bits, so "$FFFFFFFF" is -1.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    auto found = FindValue(fileName_, section, key);
    if (!found)
        return defaultValue;
    std::string value = *found;
    // Only a pair of matching quotes is stripped, so "'abc'" gives abc while a lone '"' stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // Truncation to kMaxIniValueLength happens after the quotes are removed.
    if (value.size() > kMaxIniValueLength)
        value.resize(kMaxIniValueLength);
    return value;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) const {
    std::int32_t value = 0;
    // A missing key reads as "", which fails to parse and gives the default, as any non-numeric
    // text does.
    return IniTextToInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
    // Any nonzero integer is true, so "2" and "$FF" read as true; text that is not an integer
    // gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::uint8_t> TIniFile::ReadHexBytes(const std::string& section,
                                                 const std::string& key) const {
    std::string text = ReadString(section, key, "");
    std::vector<std::uint8_t> bytes;
    // Reads two digits per byte and stops at the first pair holding a non-hex digit; an odd last
    // digit is ignored. "0AFFzz" gives {0x0A, 0xFF}.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

bool TIniFile::SectionExists(const std::string& section) const {
    return FindSection(LoadLines(fileName_), section).has_value();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return FindValue(fileName_, section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    auto lines = LoadLines(fileName_);
    std::vector<std::string> keys;
    // Keys come in file order, with duplicates kept, and names trimmed as parsed.
    if (auto range = FindSection(lines, section))
        for (std::size_t i = range->header + 1; i < range->end; ++i)
            if (lines[i].kind == TLineKind::lkValue)
                keys.push_back(lines[i].name);
    return keys;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    WriteStrings(section, {{key, value}});
}

void TIniFile::WriteStrings(const std::string& section, const TIniValues& values) {
    // Every name and value is checked before the file is loaded, so an invalid one leaves the file
    // untouched.
    CheckSectionName(section);
    for (const auto& [key, value] : values) {
        CheckKeyName(key);
        if (HasLineBreak(value))
            throw EConvertError("Invalid value for \"" + key + "\": it holds a line break");
    }
    // One load and one save for the whole batch; a later key in the same batch can overwrite an
    // earlier one.
    auto lines = LoadLinesForChange(fileName_);
    for (const auto& [key, value] : values)
        SetValue(lines, section, key, value);
    SaveLines(fileName_, lines);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteHexBytes(const std::string& section, const std::string& key,
                             const std::vector<std::uint8_t>& bytes) {
    // Uppercase, two digits per byte, so {10, 255} gives "0AFF", which ReadHexBytes reads back.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    WriteString(section, key, text);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    auto lines = LoadLinesForChange(fileName_);
    auto range = FindSection(lines, section);
    // Nothing to remove means no save, so the file is not rewritten.
    if (!range)
        return;
    auto index = FindKey(lines, *range, key);
    if (!index)
        return;
    // Only the first matching key in the section is removed.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*index));
    SaveLines(fileName_, lines);
}

void TIniFile::EraseSection(const std::string& section) {
    auto lines = LoadLinesForChange(fileName_);
    auto range = FindSection(lines, section);
    if (!range)
        return;
    // Removes the header and every line up to the next header, including blank lines and comments
    // just before it.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    SaveLines(fileName_, lines);
}

}  // namespace pb
