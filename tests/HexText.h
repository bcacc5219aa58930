#pragma once
// Bytes as spaced upper-case hex ("0A 00 F0"), for comparing stored encodings in tests.
#include <string>

namespace pb::test {

inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace pb::test
