/*
 * Builds a test bed for iCalendar imports: a scheduler storage that reads its clock and formats
 * from a virtual time and a format settings object, plus the UID table that imports fill. Import
 * plans the text with the storage's week start and the virtual "now", then applies the plan to
 * that storage. AddEvent posts a plain event, and MakeSeries can then turn that returned event
 * into a series from a TPatternSpec. Shown reads back what the storage reports for a range as
 * sorted tuples, so tests can compare it with expected lists.
 */
#pragma once
// Storages on virtual time for the iCalendar tests, events made as the program makes them,
// and the occurrences a storage shows.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/DateTime.h"
#include "support/VirtualTime.h"
#include "ical/IcalImporter.h"
#include "ical/IcalUidTable.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerStorage.h"

namespace pb::test {

struct TIcalStorage {
    // The week start lives only in format, which both the engine context and Import read, so the
    // storage and the import always agree on it.
    explicit TIcalStorage(TDay weekStart = dMonday) { format.StartOfWeek = weekStart; }
    // Monday 5 January 2026, 08:00.
    TVirtualTime time{EncodeDateTime(2026, 1, 5, 8, 0)};
    TFormatSettings format;
    // The context holds pointers to time and format, and storage is built from the context. The
    // members are initialized in declaration order, so these fields must stay below time and
    // format.
    TEngineContext context{&time, nullptr, &format};
    TSchedulerStorage storage{context};
    TIcalUidTable uids;

    // Each call plans from text alone and then applies the plan to this storage and uid table. A
    // second import therefore sees the UIDs the first one recorded.
    TIcalImportResult Import(const std::string& text, int horizonDays = 730) {
        TIcalImportOptions options;
        options.WeekStart = format.StartOfWeek;
        options.Now = time.Now();
        options.HorizonDays = horizonDays;
        return ApplyIcalImport(storage, uids, PlanIcalImport(text, options), false);
    }
};

// One shown occurrence or event: caption, start, finish, kind.
using TShown = std::tuple<std::string, TDateTime, TDateTime, int>;

inline std::vector<TShown> Shown(TSchedulerStorage& storage, TDateTime from, TDateTime to) {
    TSchedulerFilteredEventList list;
    storage.GetEvents(list, from, to);
    std::vector<TShown> out;
    for (int i = 0; i < list.Count(); ++i) {
        TSchedulerEvent* e = list.Items(i);
        // Kind is 0 for etSingle and 1 for every other event type, so occurrences of a series all
        // compare as 1.
        out.emplace_back(e->Caption(), e->Start(), e->Finish(), e->EventType() == etSingle ? 0 : 1);
    }
    // Sorting makes the result independent of the order GetEvents lists items in. Tuples compare
    // by caption first, then start, finish and kind.
    std::sort(out.begin(), out.end());
    return out;
}

// A pattern field by field; the fields the kind does not use keep the reset values.
struct TPatternSpec {
    // With the defaults, the pattern is weekly with an interval of 1.
    std::uint8_t Kind = rkWeekly;
    std::int32_t Interval = 1;
    std::uint8_t DayKind = dkDayOfMonth;
    std::int32_t DayIndex = 1;
    std::uint8_t WeekDays = 0;
    std::int32_t YearInterval = 1;
    std::int32_t Count = -1;  // -1 no end, 0 until EndDate
    TDateTime EndDate = -1;
};

inline TSchedulerEvent* AddEvent(TSchedulerStorage& storage, const std::string& caption,
                                 TDateTime start, TDateTime finish) {
    TSchedulerEvent* e = storage.CreateEvent();
    e->SetCaption(caption);
    e->SetStart(start);
    e->SetFinish(finish);
    e->Post();
    return e;
}

inline void MakeSeries(TSchedulerEvent& e, const TPatternSpec& p) {
    // The type is set before the data is read, so GetData works on the event's recurrence info
    // once it is a pattern.
    e.SetEventType(etPattern);
    TRecurrenceData d = e.RecurrenceInfo().GetData();
    d.RecurrenceKind = p.Kind;
    d.Interval = p.Interval;
    d.DayKind = p.DayKind;
    d.DayIndex = p.DayIndex;
    // A zero WeekDays leaves the stored weekdays as they were, so weekly specs can omit them.
    if (p.WeekDays)
        d.WeekDays = p.WeekDays;
    d.YearInterval = p.YearInterval;
    d.OccurrenceCount = p.Count;
    d.EndDate = p.EndDate;
    // The fields are changed on a copy and written back in one SetData call.
    e.RecurrenceInfo().SetData(d);
}

}  // namespace pb::test
