/*
 * Checks MatchesSearchText against a table of rows. Each row gives an event's caption and message,
 * a search string, option flags and whether a match is expected. The one test builds a
 * SearchedText from each row's caption and message and tags any failure with the row's name
 * through SCOPED_TRACE. Rows cover case folding on and off, a search that crosses from caption
 * into message, empty and over-long searches, whole-word boundaries, and folding of letters
 * outside ASCII, including legacy single-byte text.
 */
#include "find/TextSearch.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

struct SearchCase {
    const char* name;
    const char* caption;
    const char* message;
    const char* search;
    // Bit set of search flags; 0 leaves case folded and lets a match fall inside a longer word.
    unsigned options;
    bool matches;
};

const SearchCase kCases[] = {
    {"plain substring", "Dentist", "", "ntis", 0, true},
    {"case folded by default", "Dentist", "", "DENTIST", 0, true},
    {"case sensitive refuses other case", "Dentist", "", "dentist", soCaseSensitive, false},
    {"case sensitive exact", "Dentist", "", "Dent", soCaseSensitive, true},
    {"spans caption and message", "Lunch", "with Anna", "lunch. with", 0, true},
    {"location is not searched", "Lunch", "", "Cafe", 0, false},
    {"longer than the text", "ab", "", "ab. cdef", 0, false},
    {"empty search matches nothing", "Lunch", "", "", 0, false},
    {"whole word at start", "Team meeting", "", "team", soWholeWords, true},
    {"whole word inside longer word", "Teammeeting", "", "team", soWholeWords, false},
    {"whole word before the full stop", "Call Bob", "", "bob", soWholeWords, true},
    {"digits are not delimiters", "Room 101", "", "10", soWholeWords, false},
    {"whole word next to an accented letter", "caf\xc3\xa9team", "", "team", soWholeWords, true},
    {"second occurrence is the whole word", "teams team", "", "team", soWholeWords, true},
    {"accented letters fold", "R\xc3\xa9union", "", "R\xc3\x89UNION", 0, true},
    {"extended latin folds",
     "\xc5\x82\xc3\xb3"
     "d\xc5\xba",
     "",
     "\xc5\x81\xc3\x93"
     "D\xc5\xb9",
     0, true},
    {"legacy Western text found by its UTF-8 spelling", "Caf\xe9", "", "CAF\xc3\x89", 0, true},
};

TEST(TextSearch, TableOfCases) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MatchesSearchText(SearchedText(c.caption, c.message), c.search, c.options),
                  c.matches);
    }
}

}  // namespace
}  // namespace pb
