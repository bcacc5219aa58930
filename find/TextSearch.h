#pragma once
// The text test of Find: a literal search text against an event's caption and message.
#include <string>

namespace pb {

// Bits of the search options.
enum TSearchOption : unsigned {
    soCaseSensitive = 1,
    soWholeWords = 2,
};

// The text an event is searched by: caption, ". ", message. A search text may therefore
// match across the end of the caption and the start of the message.
std::string SearchedText(const std::string& caption, const std::string& message);

// True when searchText occurs in searchedText as a contiguous run. Without soCaseSensitive
// both sides are upper-cased first (ASCII and accented Latin letters). With soWholeWords an
// occurrence counts only between delimiters: everything but ASCII digits and letters is a
// delimiter, every byte of a non-ASCII character included. Stored text that is not UTF-8 is
// searched as the Windows-1252 text it is shown as. An empty search text matches nothing.
bool MatchesSearchText(const std::string& searchedText, const std::string& searchText,
                       unsigned options);

}  // namespace pb
