/*
 * The Find text test. Both sides are turned into display text and upper-cased unless case counts.
 * The pattern is then looked for at each occurrence; with whole words, it must sit between
 * delimiters or at the text's ends.
 */
#include "find/TextSearch.h"

#include "common/TextEncoding.h"

namespace pb {

namespace {

bool IsDelimiter(unsigned char c) {
    // Every byte at or above 0x80 is a delimiter, so "caf" counts as a whole word in "café".
    return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

}  // namespace

std::string SearchedText(const std::string& caption, const std::string& message) {
    std::string text;
    text.reserve(caption.size() + 2 + message.size());
    text += caption;
    text += ". ";
    text += message;
    return text;
}

bool MatchesSearchText(const std::string& searchedText, const std::string& searchText,
                       unsigned options) {
    if (searchText.empty())
        return false;
    std::string text = DisplayText(searchedText);
    std::string pattern = DisplayText(searchText);
    if (!(options & soCaseSensitive)) {
        text = UpperCaseUtf8(text);
        pattern = UpperCaseUtf8(pattern);
    }
    // A pattern longer than the text cannot occur; the lengths compared are the ones after
    // conversion.
    if (pattern.size() > text.size())
        return false;
    const bool wholeWords = options & soWholeWords;
    // Each search resumes one byte after the last hit, so overlapping occurrences are tried: "aa"
    // in "aaa" is checked at 0 and at 1.
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + 1)) {
        if (!wholeWords)
            return true;
        std::size_t end = at + pattern.size();
        bool startOk = at == 0 || IsDelimiter(static_cast<unsigned char>(text[at - 1]));
        bool endOk = end == text.size() || IsDelimiter(static_cast<unsigned char>(text[end]));
        if (startOk && endOk)
            return true;
    }
    return false;
}

}  // namespace pb
