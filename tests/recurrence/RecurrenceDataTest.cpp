/*
 * Checks the fixed 40-byte stored form of recurrence data. It covers the exact bytes of the absent
 * pattern, shows that input of any other length decodes as absent, and shows that a round trip
 * keeps every field, including reserved bytes and out-of-range values.
 */
#include "recurrence/RecurrenceData.h"

#include <gtest/gtest.h>

#include "HexText.h"

namespace pb {
namespace {

using test::Hex;

TEST(RecurrenceData, AbsentPatternEncodesToItsKnownBytes) {
    EXPECT_EQ(Hex(TRecurrenceData::Absent().Encode()),
              "0A 00 00 00 01 00 00 00 00 00 00 00 00 00 00 F0 BF 00 01 00 00 00 00 00 00 "
              "00 00 00 00 00 00 01 00 00 00 00 00 00 00 00");
}

TEST(RecurrenceData, AnyLengthOtherThanFortyReadsAsTheAbsentPattern) {
    for (std::size_t n : {0u, 1u, 39u, 41u, 80u})
        EXPECT_EQ(TRecurrenceData::Decode(std::string(n, '\x7f')), TRecurrenceData::Absent());
}

TEST(RecurrenceData, RoundTripKeepsEveryFieldAndTheReservedBytes) {
    TRecurrenceData d;
    d.OccurrenceCount = -1;
    d.DayIndex = 5;
    d.DayKind = 200;  // out of range values survive too
    d.EndDate = 45351.75;
    d.WeekDays = 0xA5;
    d.Interval = -3;
    d.RecurrenceKind = 7;
    d.Reserved1 = {1, 2, 3, 4, 5, 6, 7, 8};
    d.YearInterval = 2;
    d.Reserved2 = 0xEE;
    d.RemindAfter = 46000;
    std::string bytes = d.Encode();
    ASSERT_EQ(bytes.size(), kRecurrenceDataSize);
    EXPECT_EQ(TRecurrenceData::Decode(bytes), d);
    // Reserved1's first byte sits at offset 23 and Reserved2 at offset 35.
    EXPECT_EQ(static_cast<unsigned char>(bytes[23]), 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[35]), 0xEE);
}

}  // namespace
}  // namespace pb
