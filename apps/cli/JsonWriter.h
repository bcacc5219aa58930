#pragma once
// TJsonWriter: writes JSON text to a stream, two spaces of indent per level. Strings are
// expected as UTF-8 (the callers pass display text); quotes, backslashes and control
// characters are escaped, so no stored text can break the document.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace pb {

class TJsonWriter {
public:
    explicit TJsonWriter(std::ostream& out) : out_(out) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value inside an object.
    void Key(const std::string& key);

    void String(const std::string& utf8);
    // The shortest text that reads back as the same double; null when not finite (JSON has
    // no NaN or infinity).
    void Number(double value);
    void Integer(std::int64_t value);
    void Boolean(bool value);
    void Null();

    // The quoted, escaped form of a string.
    static std::string Quote(const std::string& utf8);

private:
    void BeforeValue();
    void NewLine();

    std::ostream& out_;
    // One entry per open container: whether it already holds a value.
    std::vector<bool> hasItems_;
    bool afterKey_ = false;
};

}  // namespace pb
