/*
 * Converts stored text between encodings. IsValidUtf8 decides whether bytes are UTF-8, and
 * DisplayText decodes anything else as Windows-1252. UpperCaseUtf8 maps only two-byte Latin
 * letters, in place. The UTF-16 conversions pair surrogates and put U+FFFD for broken input.
 * AppendUtf8 is the shared encoder of one code point into one to four bytes.
 */
#include "common/TextEncoding.h"

#include <cstdint>

namespace pb {

namespace {

// The byte count follows the code point's range: U+00E9 (233) is below 0x800, giving 0xC0|3 =
// 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Upper-case partner of a two-byte code point, or the code point itself. Every partner here
// is also a two-byte code point.
char32_t UpperLatin(char32_t c) {
    // Latin-1 small letters U+00E0..U+00FE sit 0x20 above their capitals. U+00F7 is excluded
    // because it has no partner, and U+00DF lies below the range, so it stays.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    // Latin Extended-A pairs: upper case on the even code, lower on the odd, except in the
    // runs 0x139..0x148 and 0x179..0x17E, which start on the odd code.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c - 1 : c;
    // In these runs the odd code is the capital: U+013A (even) maps to U+0139, while U+0139 itself
    // stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    return c;
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
    std::size_t i = 0, n = bytes.size();
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        std::size_t len;
        char32_t c;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            c = b & 0x07;
        } else {
            // Continuation bytes 0x80..0xBF used as a lead, and bytes 0xF8..0xFF, start no
            // sequence.
            return false;
        }
        // A sequence cut off by the end of the text is invalid, for example a lone 0xC3 as the
        // last byte.
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cb = static_cast<unsigned char>(bytes[i + k]);
            if ((cb & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) ||
            (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

std::string Windows1252ToUtf8(const std::string& bytes) {
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes)
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
    return out;
}

std::string DisplayText(const std::string& bytes) {
    // Bytes that form valid UTF-8 are always taken as UTF-8, even if they were written as
    // Windows-1252; empty text is returned as it is.
    return IsValidUtf8(bytes) ? bytes : Windows1252ToUtf8(bytes);
}

std::string UpperCaseUtf8(const std::string& utf8) {
    std::string out = utf8;
    // Bytes of three- and four-byte sequences fail both tests and are copied unchanged, since 0xE0
    // and above and 0x80..0xBF never match 0xC0 under the mask 0xE0.
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(out[i]);
        if (b >= 'a' && b <= 'z') {
            out[i] = static_cast<char>(b - 32);
        } else if ((b & 0xE0) == 0xC0 && i + 1 < out.size() &&
                   (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) {
            // The pair decodes to a code point in 0x80..0x7FF, and UpperLatin returns one in the
            // same range, so re-encoding fills the same two bytes.
            char32_t c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(out[i + 1]) & 0x3F);
            char32_t u = UpperLatin(c);
            out[i] = static_cast<char>(0xC0 | (u >> 6));
            out[i + 1] = static_cast<char>(0x80 | (u & 0x3F));
            ++i;
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0, n = text.size();
    // True only when index k exists and holds a continuation byte, so a truncated sequence is
    // never read past the end.
    auto cont = [&](std::size_t k) {
        return k < n && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
    };
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c;
        std::size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0 && cont(i + 1)) {
            c = ((b & 0x1F) << 6) | (text[i + 1] & 0x3F);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            c = ((b & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
            len = 3;
        } else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            c = ((b & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) |
                (text[i + 3] & 0x3F);
            len = 4;
        } else {
            // A stray or invalid lead byte costs one U+FFFD, and decoding resumes at the very next
            // byte.
            c = 0xFFFD;
            len = 1;
        }
        // Above U+FFFF a surrogate pair is needed: 0x1F600 - 0x10000 = 0xF600, giving D800 + 0x3D
        // = D83D and DC00 + 0x200 = DE00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            // A four-byte form can reach 0x1FFFFF, and anything past U+10FFFF becomes U+FFFD.
            out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
        }
        i += len;
    }
    return out;
}

}  // namespace pb
