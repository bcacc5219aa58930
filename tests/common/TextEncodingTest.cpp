/*
 * Tests the text helpers: a UTF-8 check that rejects bad structure and out-of-range code points,
 * display text that converts non-UTF-8 bytes as Windows-1252 and passes valid UTF-8 unchanged, and
 * upper-casing that must keep the byte length.
 */
#include "common/TextEncoding.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

TEST(TextEncoding, Utf8ValidityChecksStructureAndRange) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("Caf\xe9"));           // Windows-1252 e acute
    EXPECT_FALSE(IsValidUtf8("\xc3"));              // cut short
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // past U+10FFFF
}

TEST(TextEncoding, LegacyTextIsShownAsWindows1252) {
    // Valid UTF-8 input is returned as is; only input that fails the check is converted.
    EXPECT_EQ(DisplayText("Caf\xe9 \x80"), "Caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(DisplayText("Caf\xc3\xa9"), "Caf\xc3\xa9");
}

// Only mappings whose upper form has the same UTF-8 length are applied, so byte offsets found in
// the lower text stay valid in the upper text.
TEST(TextEncoding, UpperCaseKeepsByteOffsets) {
    const std::string lower = "a\xc3\xa9\xc3\xbf\xc5\x93z\xe2\x82\xac";
    const std::string upper = UpperCaseUtf8(lower);
    EXPECT_EQ(upper, "A\xc3\x89\xc5\xb8\xc5\x92Z\xe2\x82\xac");
    EXPECT_EQ(upper.size(), lower.size());
    EXPECT_EQ(UpperCaseUtf8("\xc3\xb7"), "\xc3\xb7");  // division sign has no case
}

}  // namespace
}  // namespace pb
