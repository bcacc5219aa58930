/*
 * Tests how durations and date-times become text under TFormatSettings. MinutesToText is expected
 * to pick the largest unit whose quotient has at most two decimals, written with the locale's
 * decimal separator. FormatDateTime expands pattern letters, quoted literals and the locale's
 * named patterns, and it gives empty text for values outside the calendar.
 */
#include "common/DateTimeFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pb {
namespace {

TEST(MinutesToText, UnitsByWhatDividesEvenly) {
    struct Case {
        std::int64_t minutes;
        const char* expected;
    };
    // 1452 minutes is 24.2 hours but about 1.0083 days, so hours win. 1445 fits no unit with two
    // decimals, so it stays in minutes.
    const Case cases[] = {
        {0, "0 minutes"},       {1, "1 minute"},    {45, "45 minutes"},   {59, "59 minutes"},
        {60, "1 hour"},         {61, "61 minutes"}, {66, "1.1 hours"},    {90, "1.5 hours"},
        {1452, "24.2 hours"},   {1440, "1 day"},    {2160, "1.5 days"},   {1512, "1.05 days"},
        {10080, "1 week"},      {20160, "2 weeks"}, {10152, "7.05 days"}, {-5, "-5 minutes"},
        {1445, "1445 minutes"},
    };
    TFormatSettings fs;
    for (const Case& c : cases)
        EXPECT_EQ(MinutesToText(c.minutes, fs), c.expected) << c.minutes;
}

TEST(MinutesToText, UsesTheLocalesDecimalSeparator) {
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    EXPECT_EQ(MinutesToText(90, fs), "1,5 hours");
    EXPECT_EQ(MinutesToText(2160, fs), "1,5 days");
}

TEST(FormatDateTime, Patterns) {
    TFormatSettings fs;
    const TDateTime value = EncodeDateTime(2024, 1, 3, 13, 5, 9, 7);
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"dd.mm.yyyy", "03.01.2024"},
        {"d/m/yy", "3.1.24"},
        {"hh:nn", "13:05"},
        {"h:mm AM/PM", "1:05 PM"},
        {"hh:nn:ss.zzz", "13:05:09.007"},
        {"dddd, d mmmm yyyy", "Wednesday, 3 January 2024"},
        {"ddd d mmm", "Wed 3 Jan"},
        {"'at' hh \"h\"", "at 13 h"},
        {"a/p h", "p 1"},
        // The locale's own patterns, by name.
        {"dddddd t", "Wednesday, 3 January 2024 13:05"},
        {"ddddd tt", "03.01.2024 13:05:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, value, fs), c.expected) << c.format;
    EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeDateTime(2024, 1, 3, 0, 30), fs), "12:30 am");
    // A locale pattern holding those letters does not expand them again.
    fs.ShortTimeFormat = "h:nn t";
    fs.LongDateFormat = "dddddd d";
    EXPECT_EQ(FormatDateTime("dddddd t", value, fs), "Wednesday 3 13:05 t");
}

TEST(FormatDateTime, DatesOutsideTheYearsGiveNoText) {
    TFormatSettings fs;
    // 3e6 days lies far past the year 9999, and NaN is no date at all; both give empty text.
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", 3e6, fs), "");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", std::nan(""), fs), "");
}

}  // namespace
}  // namespace pb
