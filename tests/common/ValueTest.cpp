/*
 * Tests TValue, a variant that holds null, empty, integers of several widths, doubles, dates,
 * currency, UTF-8 or UTF-16 text, and lists. The tests cover how values of different kinds compare
 * and sort, and how the As* reads convert or throw EConvertError. A local guard switches the C
 * numeric locale to check that number text ignores it.
 */
#include "common/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>

#include "common/Errors.h"

namespace pb {
namespace {

// Null and Empty are separate states; neither equals zero or an empty string, and Null only equals
// Null.
TEST(Value, NullAndEmptyAreDistinct) {
    EXPECT_TRUE(TValue().IsNull());
    EXPECT_TRUE(TValue::Empty().IsEmpty());
    EXPECT_FALSE(TValue() == TValue::Empty());
    EXPECT_TRUE(TValue() == TValue::Null());
    EXPECT_FALSE(TValue() == TValue(std::int32_t{0}));
    EXPECT_FALSE(TValue::Empty() == TValue(std::string()));
    EXPECT_FALSE(TValue() == TValue(std::string()));
}

// Numbers compare by value across kinds, and currency is scaled by 10000, so Currency(25000)
// equals 2.5. Text compares without regard to UTF-8 or UTF-16 but with regard to case, and lists
// compare element by element, so an extra element breaks equality.
TEST(Value, EqualityComparesNumbersAcrossKinds) {
    EXPECT_TRUE(TValue(std::int8_t{5}) == TValue(std::int32_t{5}));
    EXPECT_TRUE(TValue(std::int32_t{5}) == TValue(5.0));
    EXPECT_TRUE(TValue::Date(45000.5) == TValue(45000.5));
    EXPECT_TRUE(TValue::Currency(25000) == TValue(2.5));
    EXPECT_FALSE(TValue(std::int32_t{5}) == TValue(5.5));
    EXPECT_FALSE(TValue(std::int32_t{5}) == TValue("5"));
    EXPECT_TRUE(TValue("abc") == TValue(std::u16string(u"abc")));
    EXPECT_FALSE(TValue("abc") == TValue("ABC"));
    TValueList a{TValue(std::int32_t{1}), TValue("x")};
    TValueList b{TValue(std::int8_t{1}), TValue("x")};
    EXPECT_TRUE(TValue(a) == TValue(b));
    b.push_back(TValue());
    EXPECT_FALSE(TValue(a) == TValue(b));
}

// The sorted result puts Null first, then Empty, then numbers by value, then text.
TEST(Value, NullSortsBelowEveryOtherValue) {
    std::vector<TValue> values{
        TValue("b"), TValue(std::int32_t{-5}), TValue(), TValue(2.5), TValue::Empty(),
        TValue("a"), TValue(std::int32_t{3})};
    std::sort(values.begin(), values.end(),
              [](const TValue& x, const TValue& y) { return CompareValues(x, y) < 0; });
    EXPECT_TRUE(values[0].IsNull());
    EXPECT_TRUE(values[1].IsEmpty());
    EXPECT_EQ(values[2].AsInteger(), -5);
    EXPECT_DOUBLE_EQ(values[3].AsDouble(), 2.5);
    EXPECT_EQ(values[4].AsInteger(), 3);
    EXPECT_EQ(values[5].AsString(), "a");
    EXPECT_EQ(values[6].AsString(), "b");
    EXPECT_EQ(CompareValues(TValue(std::int32_t{7}), TValue(7.0)), 0);
}

// AsInteger rounds half to even (2.5 gives 2, 3.5 gives 4). An int64 outside the int32 range
// throws rather than being cut short.
TEST(Value, TypedReadsConvertOrThrow) {
    EXPECT_EQ(TValue(std::int16_t{-300}).AsInteger(), -300);
    EXPECT_EQ(TValue("42").AsInteger(), 42);
    EXPECT_EQ(TValue(2.5).AsInteger(), 2);  // banker's rounding
    EXPECT_EQ(TValue(3.5).AsInteger(), 4);
    EXPECT_EQ(TValue(std::int32_t{12}).AsString(), "12");
    EXPECT_EQ(TValue(std::u16string(u"\u00e9t\u00e9")).AsString(), "\xc3\xa9t\xc3\xa9");
    EXPECT_THROW(TValue().AsInteger(), EConvertError);
    EXPECT_THROW(TValue::Empty().AsDouble(), EConvertError);
    EXPECT_THROW(TValue("abc").AsInteger(), EConvertError);
    EXPECT_THROW(TValue(std::int64_t{1} << 40).AsInteger(), EConvertError);
    EXPECT_THROW(TValue(TValueList{}).AsString(), EConvertError);
}

TEST(Value, Utf16RoundTripKeepsEveryCharacter) {
    const std::u16string text = u"Caf\u00e9 \u20ac \U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // An invalid UTF-8 byte becomes a replacement character instead of being dropped.
    EXPECT_EQ(Utf8ToUtf16("a\xff"), std::u16string(u"a\uFFFD"));
}

}  // namespace
}  // namespace pb

namespace pb {
namespace {

// Sets the process's numeric locale for the scope, as a window program does from the
// user's environment at start.
class TNumericLocale {
public:
    // setlocale returns a pointer that a later call may overwrite, so the old name is copied into
    // a string before the locale is changed.
    explicit TNumericLocale(const char* name) {
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // Restores the saved locale even when the test skips or fails, so later tests keep the default
    // numeric format.
    ~TNumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    bool Ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

// The snprintf probe proves the locale really writes "2,5"; without it a passing test would prove
// nothing. Conversions must still write and parse '.', reject ',' and a doubled sign, and throw on
// empty text.
TEST(Value, NumbersAsTextIgnoreACommaDecimalLocale) {
    TNumericLocale locale("de_DE.UTF-8");
    if (!locale.Ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup-env.sh makes it)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    ASSERT_STREQ(probe, "2,5") << "the locale must really use a comma";
    EXPECT_EQ(TValue(2.5).AsString(), "2.5");
    EXPECT_EQ(TValue::Date(46000.75).AsString(), "46000.75");
    EXPECT_EQ(TValue(1e20).AsString(), "1e+20");
    EXPECT_DOUBLE_EQ(TValue("2.5").AsDouble(), 2.5);
    EXPECT_DOUBLE_EQ(TValue("+2.5").AsDouble(), 2.5);
    EXPECT_EQ(TValue("2.5").AsInteger(), 2);  // banker's rounding
    EXPECT_THROW(TValue("2,5").AsDouble(), EConvertError);
    EXPECT_THROW(TValue("+-2").AsDouble(), EConvertError);
    EXPECT_THROW(TValue("").AsDouble(), EConvertError);
}

}  // namespace
}  // namespace pb
