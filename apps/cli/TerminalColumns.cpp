#include "apps/cli/TerminalColumns.h"

#include <locale.h>
#include <wchar.h>

namespace pb {

namespace {

// The C library knows the Unicode widths, but only under a UTF-8 character type; the
// command line itself runs in whatever locale the user has.
locale_t Utf8CharacterType() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return utf8;
}

// One code point from `text` at `i` (advanced past it); bytes that do not decode count as
// one character each.
char32_t NextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    if ((lead & 0xE0) == 0xC0)
        extra = 1;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3;
    else if (lead >= 0x80)
        extra = -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return U'\uFFFD';
    }
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace

int CharacterColumns(char32_t c) {
    if (c < 0x7F)
        return 1;
    const locale_t utf8 = Utf8CharacterType();
    if (utf8 == static_cast<locale_t>(0))
        return 1;
    const locale_t previous = uselocale(utf8);
    const int columns = wcwidth(static_cast<wchar_t>(c));
    uselocale(previous);
    return columns < 0 ? 1 : columns;
}

std::string FitColumn(const std::string& text, int width) {
    std::string out;
    int used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t begin = i;
        const int columns = CharacterColumns(NextCodePoint(text, i));
        if (used + columns > width)
            break;
        out.append(text, begin, i - begin);
        used += columns;
    }
    if (used < width)
        out.append(static_cast<std::size_t>(width - used), ' ');
    return out;
}

}  // namespace pb
