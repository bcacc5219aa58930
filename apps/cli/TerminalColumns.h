#pragma once
// How many terminal columns a character takes: most take one, East Asian wide characters and
// most emoji two, combining marks none. A column layout that counted characters would push
// every cell after a wide character out of line.
#include <string>

namespace pb {

// The columns of one code point; control characters count one (the texts shown have none).
int CharacterColumns(char32_t c);

// The UTF-8 text cut or padded to exactly `width` columns. A wide character that would
// straddle the edge is left out and its column padded; marks stay with their character.
std::string FitColumn(const std::string& text, int width);

}  // namespace pb
