/*
 * These tests cover the 40-byte recurrence value held in an event's fiRecurrenceInfo field and
 * read and written through TSchedulerEventRecurrenceInfo. They check the reset pattern a new event
 * starts with, and that values of any other length or type read as a fixed absent pattern without
 * error. They also check that setters leave the bytes they do not own untouched, that the
 * storage's time bias is added to EndDate on write and removed on read, and that Assign copies
 * either the bytes or an empty value. The Stored helper posts an empty event and then writes a raw
 * value into the field, so each test can start from any byte string.
 */
#include <gtest/gtest.h>

#include "HexText.h"

#include <string>

#include "common/DateTime.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

using namespace pb;

namespace {

struct RecurrenceInfoTest : ::testing::Test {
    // Thursday 10 December 2026.
    TVirtualTime time{EncodeDateTime(2026, 12, 10, 9, 30)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};

    // Posts an empty event, fetches the event whose ID equals the current event count, and
    // overwrites its stored recurrence value with the given string.
    TSchedulerEvent& Stored(const std::string& recurrenceInfo) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->Post();
        e = storage.GetEventByID(TValue(1 + storage.EventCount() - 1));
        e->SetValue(fiRecurrenceInfo, TValue(recurrenceInfo));
        return *e;
    }
};

using test::Hex;

TEST_F(RecurrenceInfoTest, NewEventHoldsTheResetPattern) {
    TSchedulerEvent* e = storage.CreateEvent();
    TSchedulerEventRecurrenceInfo info = e->RecurrenceInfo();
    EXPECT_EQ(e->RecurrenceInfoBytes().size(), 40u);
    EXPECT_EQ(info.RecurrenceKind(), rkWeekly);
    EXPECT_EQ(info.Interval(), 1);
    // Thursday, the weekday of the virtual now.
    EXPECT_EQ(info.WeekDays(), (TDays{dThursday}));
    EXPECT_EQ(info.OccurrenceCount(), -1);
    EXPECT_EQ(info.DayIndex(), 1);
    EXPECT_EQ(info.DayKind(), dkDayOfMonth);
    EXPECT_EQ(info.EndDate(), -1.0);
    EXPECT_EQ(info.YearInterval(), 1);
    EXPECT_EQ(info.RemindAfter(), 0.0);
    EXPECT_EQ(info.Start(), EncodeDate(2026, 12, 10));
    // The event is discarded rather than posted, so it never enters the storage.
    storage.DiscardNewEvent(*e);
}

TEST_F(RecurrenceInfoTest, ValuesOfAnyOtherLengthReadAsTheAbsentPattern) {
    // Empty, 39-byte and 41-byte values all read the same as an absent pattern: daily, interval 1,
    // ten occurrences, no end date and no weekdays.
    for (std::string stored : {std::string(), std::string(39, '\x01'), std::string(41, '\x01')}) {
        TSchedulerEvent& e = Stored(stored);
        TSchedulerEventRecurrenceInfo info = e.RecurrenceInfo();
        EXPECT_EQ(info.RecurrenceKind(), rkDaily) << stored.size();
        EXPECT_EQ(info.Interval(), 1);
        EXPECT_EQ(info.OccurrenceCount(), 10);
        EXPECT_EQ(info.EndDate(), -1.0);
        EXPECT_TRUE(info.WeekDays().Empty());
    }
    TSchedulerEvent& wrongKind = Stored("");
    // A stored integer instead of a string also reads as the absent pattern, without raising an
    // error.
    wrongKind.SetValue(fiRecurrenceInfo, TValue(12345));
    EXPECT_EQ(wrongKind.RecurrenceInfo().OccurrenceCount(), 10) << "never an error";
}

TEST_F(RecurrenceInfoTest, FirstWriteToAnAbsentValueBuildsFromTheAbsentPattern) {
    TSchedulerEvent& e = Stored("");
    // The first setter on an absent value writes a full 40-byte value built from the absent
    // pattern, with only the interval changed.
    e.RecurrenceInfo().SetInterval(3);
    EXPECT_EQ(Hex(e.RecurrenceInfoBytes()),
              "0A 00 00 00 01 00 00 00 00 00 00 00 00 00 00 F0 BF 00 03 00 00 00 00 00 00 00 00 "
              "00 00 00 00 01 00 00 00 00 00 00 00 00");
}

TEST_F(RecurrenceInfoTest, SettersPreserveTheReservedBytes) {
    std::string stored(40, '\0');
    // Bytes 23 to 30 and byte 35 get marker values. No setter below writes them, so all of them
    // must survive.
    for (int i = 23; i < 31; ++i)
        stored[i] = static_cast<char>(0xA0 + i);
    stored[35] = '\x5A';
    TSchedulerEvent& e = Stored(stored);
    TSchedulerEventRecurrenceInfo info = e.RecurrenceInfo();
    info.SetOccurrenceCount(7);
    info.SetDayIndex(5);
    info.SetDayKind(dkFriday);
    info.SetEndDate(EncodeDateTime(2027, 1, 31, 10, 15, 42));
    info.SetWeekDays(TDays{dMonday, dFriday});
    info.SetInterval(2);
    info.SetRecurrenceKind(rkMonthly);
    info.SetYearInterval(4);
    info.SetRemindAfter(EncodeDate(2027, 1, 3) + 0.75);
    std::string bytes = e.RecurrenceInfoBytes();
    ASSERT_EQ(bytes.size(), 40u);
    for (int i = 23; i < 31; ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[i]), 0xA0 + i) << i;
    EXPECT_EQ(bytes[35], '\x5A');
    EXPECT_EQ(info.OccurrenceCount(), 7);
    EXPECT_EQ(info.DayIndex(), 5);
    EXPECT_EQ(info.DayKind(), dkFriday);
    // The end date drops its seconds, so 10:15:42 reads back as 10:15.
    EXPECT_EQ(info.EndDate(), EncodeDateTime(2027, 1, 31, 10, 15)) << "truncated to the minute";
    EXPECT_EQ(info.WeekDays(), (TDays{dMonday, dFriday}));
    EXPECT_EQ(info.Interval(), 2);
    EXPECT_EQ(info.RecurrenceKind(), rkMonthly);
    EXPECT_EQ(info.YearInterval(), 4);
    // RemindAfter keeps only the date, dropping the 0.75 day.
    EXPECT_EQ(info.RemindAfter(), EncodeDate(2027, 1, 3));
    // ResetPattern keeps the reserved bytes and RemindAfter too.
    info.ResetPattern();
    bytes = e.RecurrenceInfoBytes();
    EXPECT_EQ(bytes[35], '\x5A');
    EXPECT_EQ(static_cast<unsigned char>(bytes[23]), 0xA0 + 23);
    EXPECT_EQ(info.RemindAfter(), EncodeDate(2027, 1, 3));
    EXPECT_EQ(info.RecurrenceKind(), rkWeekly);
    EXPECT_EQ(info.OccurrenceCount(), -1);
}

TEST_F(RecurrenceInfoTest, EndDateCarriesTheTimeBias) {
    // A bias of a quarter day is added to the EndDate held in the bytes and taken off again when
    // EndDate is read.
    storage.SetStoreUsingGlobalTime(true, 0.25);
    TSchedulerEvent& e = Stored("");
    e.RecurrenceInfo().SetEndDate(EncodeDate(2027, 2, 1));
    EXPECT_EQ(TRecurrenceData::Decode(e.RecurrenceInfoBytes()).EndDate,
              EncodeDate(2027, 2, 1) + 0.25);
    EXPECT_EQ(e.RecurrenceInfo().EndDate(), EncodeDate(2027, 2, 1));
}

TEST_F(RecurrenceInfoTest, AssignCopiesTheBytesOrTheirAbsence) {
    TSchedulerEvent& source = Stored("");
    source.RecurrenceInfo().SetInterval(9);
    TSchedulerEvent& target = Stored("");
    target.RecurrenceInfo().Assign(source.RecurrenceInfo());
    EXPECT_EQ(target.RecurrenceInfoBytes(), source.RecurrenceInfoBytes());
    source.SetValue(fiRecurrenceInfo, TValue("short"));
    // A source value of the wrong length is not copied as the absent pattern's bytes. The target
    // ends up holding an empty string.
    target.RecurrenceInfo().Assign(source.RecurrenceInfo());
    EXPECT_EQ(target.GetValue(fiRecurrenceInfo), TValue(""));
}

TEST_F(RecurrenceInfoTest, ResetWithAStartFarOutsideTheCalendar) {
    TSchedulerEvent& e = Stored("");
    // Starts far outside the calendar are clamped to the int day range before the weekday is
    // taken.
    e.SetStart(-1e12);
    e.RecurrenceInfo().ResetPattern();
    EXPECT_EQ(e.RecurrenceInfo().WeekDays().bits, 1 << 4) << "day -2147483648 is a Thursday";
    e.SetStart(1e12);
    e.RecurrenceInfo().ResetPattern();
    EXPECT_EQ(e.RecurrenceInfo().WeekDays().bits, 1 << 0) << "day 2147483647 is a Sunday";
}

TEST_F(RecurrenceInfoTest, EachSetterIsOneOrdinaryFieldChange) {
    TSchedulerEvent& e = Stored("");
    int modified = 0;
    // Each change that posts is counted through OnEventModified.
    storage.OnEventModified = [&](TSchedulerStorage&, TSchedulerEvent&, bool&) { ++modified; };
    e.RecurrenceInfo().SetWeekDays(TDays{dSunday});
    EXPECT_EQ(modified, 1);
    e.RecurrenceInfo().SetWeekDays(TDays{dSunday});
    // Writing the same bytes again raises no second notification.
    EXPECT_EQ(modified, 1) << "the same bytes change nothing";
}

}  // namespace
