/*
 * Tests detecting RTF and turning it into HTML. Formatting becomes styled spans, the font table
 * and generator text are left out, and special characters are escaped. Deeply nested or cut-off
 * input must not throw.
 */
#include "setup/RichText.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

TEST(RichTextTest, RecognisesRtfByItsOpening) {
    EXPECT_TRUE(IsRtfText("{\\rtf1\\ansi x}"));
    // Whitespace may come before the opening, but the opening must come first, and a cut-off
    // "{\rt" is not enough.
    EXPECT_TRUE(IsRtfText("\n  {\\rtf1 x}"));
    EXPECT_FALSE(IsRtfText("Plain {\\rtf1} later"));
    EXPECT_FALSE(IsRtfText("{\\rt"));
}

TEST(RichTextTest, FormattingBecomesSpansAndTablesAreLeftOut) {
    const std::string html = RtfToHtml(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
        "{\\*\\generator Writer;}\\pard\\fs28 Title\\par\\fs24 Plain \\b bold\\b0  and "
        "{\\i italic} \\ul under\\ulnone\\line a < b & c\\tab end\\par}");
    EXPECT_EQ(html.find("Arial"), std::string::npos);
    EXPECT_EQ(html.find("Writer"), std::string::npos);
    // \fs counts half-points, so \fs28 becomes 14pt, and \par becomes a line break after the span
    // closes.
    EXPECT_NE(html.find("font-size:14pt\">Title</span><br>"), std::string::npos) << html;
    EXPECT_NE(html.find("font-weight:bold\">bold</span>"), std::string::npos) << html;
    EXPECT_NE(html.find("font-style:italic\">italic</span>"), std::string::npos) << html;
    EXPECT_NE(html.find("text-decoration:underline\">under</span>"), std::string::npos) << html;
    EXPECT_NE(html.find("a &lt; b &amp; c"), std::string::npos) << html;
}

TEST(RichTextTest, CharactersFromCodePageAndUnicodeEscapes) {
    // \'e9 is é in Windows-1252; \u8364 is € with one fallback character to drop.
    const std::string html = RtfToHtml("{\\rtf1 caf\\'e9 \\u8364?5 \\{x\\}\\\\}");
    EXPECT_NE(html.find("caf\xC3\xA9 \xE2\x82\xAC"
                        "5 {x}\\"),
              std::string::npos)
        << html;
}

TEST(RichTextTest, HostileNestingAndTruncationEndCleanly) {
    // A hundred thousand nested groups must still yield the bold x and the text after the groups
    // close.
    std::string deep =
        "{\\rtf1 " + std::string(100000, '{') + "\\b x" + std::string(100000, '}') + " after}";
    const std::string html = RtfToHtml(deep);
    EXPECT_NE(html.find("x</span>"), std::string::npos);
    EXPECT_NE(html.find(" after"), std::string::npos);
    // Each input ends inside a control word, a hex escape or a Unicode escape, or closes groups it
    // never opened.
    for (const char* cut : {"{\\rtf1 \\", "{\\rtf1 \\'", "{\\rtf1 \\'4", "{\\rtf1 \\u", "}}}}"})
        EXPECT_NO_THROW(RtfToHtml(cut)) << cut;
}

}  // namespace
}  // namespace pb
