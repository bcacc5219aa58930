#pragma once
// TIniFile: settings in a text file of sections and key=value lines, with the
// private-profile behaviour the programs' settings files rely on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pb {

using TIniValues = std::vector<std::pair<std::string, std::string>>;

// A file larger than this is not read as settings (its values read as the defaults) and
// is never rewritten, so an oversized or foreign file costs neither memory nor data.
inline constexpr std::size_t kMaxIniFileSize = 1 << 20;
// Values are read into a buffer of 2048 bytes, so a longer value reads as its first 2047.
inline constexpr std::size_t kMaxIniValueLength = 2047;

// Every read looks at the file as it is now and every write reaches the file at once:
// the file is rewritten atomically (temporary file, flush, rename) with every other line
// kept byte for byte. Section and key names compare without regard to ASCII letter case;
// the first matching section and key count. A missing or unreadable file reads as empty.
// Lines before the first section and lines starting with ";" are not values.
class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    // The value with blanks around it removed and one pair of matching enclosing quotes
    // (single or double) taken off; `defaultValue` when the key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x", "0X" or "$"; text that does not convert to a
    // 32-bit integer gives `defaultValue`.
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue) const;
    // Read as an integer with the default 1 or 0; any non-zero integer is true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // Pairs of hexadecimal digits of either case, up to the first pair that is not one.
    std::vector<std::uint8_t> ReadHexBytes(const std::string& section,
                                           const std::string& key) const;

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // The keys of a section in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;

    // The writes throw EFileError ("Unable to write to <file>") when the file cannot be
    // written and EConvertError for a name or value the file format cannot hold (a line
    // break anywhere, "]" in a section name, "=" in a key, an empty key); the file is
    // then unchanged.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Several values of one section in one rewrite of the file: all of them reach it, or
    // none does.
    void WriteStrings(const std::string& section, const TIniValues& values);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // Two uppercase hexadecimal digits per byte.
    void WriteHexBytes(const std::string& section, const std::string& key,
                       const std::vector<std::uint8_t>& bytes);
    // Both do nothing (and write nothing) when there is nothing to remove.
    void DeleteKey(const std::string& section, const std::string& key);
    void EraseSection(const std::string& section);

private:
    std::string fileName_;
};

// The integer conversion of ReadInteger, for values that come from elsewhere.
bool IniTextToInteger(const std::string& text, std::int32_t& value);

}  // namespace pb
