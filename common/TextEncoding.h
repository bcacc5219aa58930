#pragma once
// Stored text is bytes. The program writes UTF-8; files written on a system with a Western
// code page hold Windows-1252, which is shown (and searched) as such.
#include <string>

namespace pb {

bool IsValidUtf8(const std::string& bytes);
// Decodes Windows-1252 bytes into UTF-8 (the five undefined codes become U+FFFD).
std::string Windows1252ToUtf8(const std::string& bytes);
// The text as the user sees it: UTF-8 as it is, anything else read as Windows-1252.
std::string DisplayText(const std::string& bytes);
// Upper-cases ASCII letters and the accented Latin letters (Latin-1 Supplement and
// Latin Extended-A) of UTF-8 text. Every mapped character keeps its byte length, so byte
// offsets in the result are offsets in the input.
std::string UpperCaseUtf8(const std::string& utf8);

// UTF-8 <-> UTF-16 for wide strings (invalid sequences become U+FFFD).
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace pb
