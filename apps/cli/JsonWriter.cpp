/*
 * Writes JSON text bit by bit to one stream. Every value call first goes through BeforeValue,
 * which writes the comma and the indented new line that a container's next entry needs. It tracks
 * this with a stack holding one flag per open container. Key sets afterKey_, so the value that
 * follows goes on the same line after ": ". Begin and End calls must pair up: End pops the stack,
 * and closing the outermost container also ends the line. Strings go through Quote, which escapes
 * them byte by byte.
 */
#include "apps/cli/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace pb {

std::string TJsonWriter::Quote(const std::string& utf8) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

void TJsonWriter::NewLine() {
    out_ << '\n';
    // The indent is two spaces per open container, so the depth is simply the size of the stack.
    for (std::size_t i = 0; i < hasItems_.size(); ++i)
        out_ << "  ";
}

void TJsonWriter::BeforeValue() {
    // A value that follows a key takes no comma and no line break, so it sits right after the ":
    // ".
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // At the top level the stack is empty, so nothing is written before the value.
    if (!hasItems_.empty()) {
        if (hasItems_.back())
            out_ << ',';
        hasItems_.back() = true;
        NewLine();
    }
}

void TJsonWriter::BeginObject() {
    BeforeValue();
    out_ << '{';
    hasItems_.push_back(false);
}

void TJsonWriter::EndObject() {
    bool had = hasItems_.back();
    hasItems_.pop_back();
    // An empty container closes as {} or [] on the same line. A container with items closes on a
    // new line at the outer indent, because the pop comes before NewLine.
    if (had)
        NewLine();
    out_ << '}';
    if (hasItems_.empty())
        out_ << '\n';
}

void TJsonWriter::BeginArray() {
    BeforeValue();
    out_ << '[';
    hasItems_.push_back(false);
}

void TJsonWriter::EndArray() {
    bool had = hasItems_.back();
    hasItems_.pop_back();
    if (had)
        NewLine();
    out_ << ']';
    if (hasItems_.empty())
        out_ << '\n';
}

void TJsonWriter::Key(const std::string& key) {
    BeforeValue();
    out_ << Quote(key) << ": ";
    afterKey_ = true;
}

void TJsonWriter::String(const std::string& utf8) {
    BeforeValue();
    out_ << Quote(utf8);
}

void TJsonWriter::Number(double value) {
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    BeforeValue();
    char buffer[32];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // double; for example, 0.5 is written as 0.5.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.write(buffer, result.ptr - buffer);
}

void TJsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    out_ << value;
}

void TJsonWriter::Boolean(bool value) {
    BeforeValue();
    out_ << (value ? "true" : "false");
}

void TJsonWriter::Null() {
    BeforeValue();
    out_ << "null";
}

}  // namespace pb
