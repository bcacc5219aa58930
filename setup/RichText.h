#pragma once
// Rich-text (RTF) licence texts turned into the HTML subset a text box shows.
#include <cstddef>
#include <string>

namespace pb {

// Groups nested deeper than this keep the formatting of the last level, so a hostile file
// cannot make the converter's stack grow with it.
inline constexpr std::size_t kMaxRtfGroupDepth = 256;

// True when the text starts (after blanks) with "{\rtf".
bool IsRtfText(const std::string& text);

// Paragraphs, line breaks, tabs, bold, italic, underline and font sizes; "\'hh" bytes are
// Windows-1252 and "\uN" characters Unicode. Font, colour and style tables, pictures,
// fields' instructions and other destinations are left out. The result is UTF-8 HTML.
std::string RtfToHtml(const std::string& rtf);

}  // namespace pb
