/*
 * Builds an iCalendar text from a storage: TExporter walks the stored single events and series,
 * optionally keeping only those with an occurrence in the export range, and hands each to
 * TVEventWriter. The writer starts a VEVENT with UID, DTSTAMP and times, serialises it with
 * libical, appends it to a shared body string and frees it. A series becomes a master VEVENT with
 * an RRULE, EXDATEs and overriding VEVENTs, or a run of single events when no rule fits. Run wraps
 * the body in the VCALENDAR header and footer only after every event is written. UIDs already
 * handed out are remembered so none names two events.
 */
#include "ical/IcalExporter.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include <libical/ical.h>

#include "ical/IcalEventProperties.h"
#include "ical/IcalLimits.h"
#include "ical/IcalTime.h"
#include "ical/IcalUidTable.h"
#include "ical/RecurrenceRuleMapping.h"
#include "recurrence/RecurrenceData.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "storage/EventFields.h"
#include "storage/PatternExceptions.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

constexpr const char* kDayKindProperty = "X-POCKETBELL-DAYKIND";

class TVEventWriter {
public:
    explicit TVEventWriter(std::string& out) : out_(out) {
        // One DTSTAMP, taken in UTC when the writer is made, is shared by every VEVENT of the
        // export.
        stamp_ =
            icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
    }

    // A VEVENT with UID, DTSTAMP and times; the caller adds the rest and calls Write.
    icalcomponent* Begin(const std::string& uid, TDateTime start, TDateTime finish,
                         bool allDay) const {
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(ev, icalproperty_new_uid(uid.c_str()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp_));
        if (allDay) {
            // DTEND of an all-day event is the day after the last one: a finish at midnight on day
            // 10 gives day 10, while a finish at 14:00 on day 10 gives day 11.
            TDateTime end = TimeOf(finish) == 0 ? DateOf(finish) : DateOf(finish) + 1;
            // A zero-length or reversed all-day span still gets one whole day.
            if (DayNumber(end) <= DayNumber(start))
                end = DateOf(start) + 1;
            icalcomponent_add_property(ev, icalproperty_new_dtstart(IcalDate(start)));
            icalcomponent_add_property(ev, icalproperty_new_dtend(IcalDate(end)));
        } else {
            icalcomponent_add_property(ev, icalproperty_new_dtstart(IcalFloating(start)));
            icalcomponent_add_property(ev, icalproperty_new_dtend(IcalFloating(finish)));
        }
        return ev;
    }

    void Write(icalcomponent* ev) {
        // libical allocates the text, so it is freed with its own buffer call. The component is
        // also freed here, so it must not be used after Write.
        char* text = icalcomponent_as_ical_string_r(ev);
        out_ += text;
        icalmemory_free_buffer(text);
        icalcomponent_free(ev);
        ++count_;
    }
    int Count() const { return count_; }

private:
    std::string& out_;
    icaltimetype stamp_;
    int count_ = 0;
};

// RECURRENCE-ID and EXDATE use the same value type as DTSTART: a date for all-day series, a
// floating time otherwise.
icaltimetype OccurrenceTime(TDateTime start, bool allDay) {
    return allDay ? IcalDate(start) : IcalFloating(start);
}

std::string DefaultUid(const TSchedulerEvent& event) {
    int y, m, d, h, n, s, ms;
    // The UID carries the ID and the start to the minute. ID 42 starting at 09:30 gives
    // "pocketbell-42-YYYYMMDDT0930@pocketbell".
    DecodeDate(DayNumber(event.Start()), y, m, d);
    DecodeTime(event.Start(), h, n, s, ms);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d", y, m, d, h, n);
    return "pocketbell-" + event.ID().AsString() + "-" + text + "@pocketbell";
}

std::string Describe(const TSchedulerEvent& event) {
    return "ID " + event.ID().AsString() + " \"" + event.Caption() + "\"";
}

class TExporter {
public:
    TExporter(TSchedulerStorage& storage, const TIcalExportOptions& options,
              TIcalExportResult& result)
        : storage_(storage), options_(options), result_(result), writer_(body_) {
        const TFormatSettings* format = storage.Context().Format;
        // This week start goes to RruleFromPattern; it is Sunday when the storage has no format
        // settings.
        weekStart_ = format ? format->StartOfWeek : dSunday;
    }

    void Run() {
        std::set<std::int32_t> wanted;
        // With a range, the IDs with an occurrence in it are gathered first. A changed occurrence
        // stands for its parent, so the whole series is written.
        if (options_.HasRange) {
            TSchedulerFilteredEventList list;
            storage_.GetEvents(list, options_.From, options_.To);
            for (int i = 0; i < list.Count(); ++i) {
                TSchedulerEvent* e = list.Items(i);
                if (e->EventType() == etChangedOccurrence)
                    wanted.insert(e->ParentID().AsInteger());
                else
                    wanted.insert(e->ID().AsInteger());
            }
        }
        for (int i = 0; i < storage_.EventCount(); ++i) {
            TSchedulerEvent& event = storage_.Events(i);
            const std::int32_t type = event.EventType();
            if (type != etSingle && type != etPattern)
                continue;  // exceptions go with their series; unlinked ones are never shown
            if (options_.HasRange && !wanted.count(event.ID().AsInteger()))
                continue;
            if (type == etSingle)
                WriteSingle(event);
            else
                WriteSeries(event);
        }
        // This counts every VEVENT the writer wrote, including overrides and expanded occurrences,
        // not stored events.
        result_.Events = writer_.Count();
        result_.Text =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pocketbell//Pocketbell//EN\r\n"
            "CALSCALE:GREGORIAN\r\n";
        result_.Text += body_;
        result_.Text += "END:VCALENDAR\r\n";
    }

private:
    // The stored UID, once: the single events a series was imported as share theirs, and a
    // UID names one event (or one series) in a file, so the others get their ID appended.
    std::string UidOf(const TSchedulerEvent& event) {
        if (options_.Uids) {
            std::string uid = options_.Uids->UidOf(event.ID().AsInteger());
            // The first event asking for a stored UID gets it as is. Later ones get "-ID"
            // appended, so a UID shared by several imported events stays unique in the file.
            if (!uid.empty())
                return written_.insert(uid).second ? uid : uid + "-" + event.ID().AsString();
        }
        // An event without a stored UID, or with an empty one, gets the generated form.
        return DefaultUid(event);
    }

    void WriteSingle(TSchedulerEvent& event) {
        icalcomponent* ev =
            writer_.Begin(UidOf(event), event.Start(), event.Finish(), event.AllDayEvent());
        AddEventProperties(ev, FieldsOfEvent(event));
        writer_.Write(ev);
    }

    void WriteSeries(TSchedulerEvent& pattern) {
        const TRecurrenceData data = TRecurrenceData::Decode(pattern.RecurrenceInfoBytes());
        const bool allDay = pattern.AllDayEvent();
        // The first occurrence from the pattern, not the stored start, becomes the master's
        // DTSTART and DTEND.
        TSchedulerOccurrenceCalculator calc(pattern.SeriesPattern(), pattern.Start(), kFarFutureDay);
        if (!calc.GetNextOccurrence()) {
            result_.Notes.push_back(Describe(pattern) + ": a series without occurrences; left out");
            return;
        }
        const TDateTime firstStart = calc.OccurrenceStart();
        const TDateTime firstFinish = calc.OccurrenceFinish();
        std::string rrule;
        bool dayKindIsDay = false;
        // RruleFromPattern fills the rule text and the day-kind flag. It returns false when no
        // RRULE can express the pattern.
        bool expressible = RruleFromPattern(data, weekStart_, allDay, rrule, dayKindIsDay);
        if (expressible && data.RecurrenceKind == rkDaily && data.DayKind != dkDay &&
            data.DayKind != dkWeekday && data.DayKind != dkWeekendDay) {
            // Such a series starts on its start's day and goes on by work days: a rule only
            // when that day is a work day.
            const int wd = DayOfWeek(DayNumber(firstStart));
            // Only a start whose DayOfWeek is 1 to 5 keeps the rule; other starts fall through to
            // expansion.
            expressible = wd >= 1 && wd <= 5;
        }
        if (!expressible) {
            WriteExpanded(pattern);
            return;
        }
        const std::string uid = UidOf(pattern);
        icalcomponent* master = writer_.Begin(uid, firstStart, firstFinish, allDay);
        AddEventProperties(master, FieldsOfEvent(pattern));
        icalcomponent_add_property(
            master, icalproperty_new_rrule(icalrecurrencetype_from_string(rrule.c_str())));
        // The X-POCKETBELL-DAYKIND:DAY marker is added only when RruleFromPattern asks for it.
        if (dayKindIsDay) {
            icalproperty* p = icalproperty_new_x("DAY");
            icalproperty_set_x_name(p, kDayKindProperty);
            icalcomponent_add_property(master, p);
        }
        // The exception that decides each index: the one stored last.
        std::map<std::int32_t, TSchedulerEvent*> exceptions;
        // Collecting indices first collapses duplicates, and the map keeps the overrides in index
        // order.
        for (TSchedulerEvent* e = pattern.NextException(); e; e = e->NextException())
            exceptions.emplace(e->RecurrenceIndex(), nullptr);
        std::vector<icalcomponent*> overrides;
        for (auto& [k, exception] : exceptions) {
            exception = FindException(pattern, k);
            // A fresh calculator for each index finds where that occurrence originally fell.
            TSchedulerOccurrenceCalculator at(pattern.SeriesPattern(), pattern.Start(), kFarFutureDay);
            // Indices that are negative, cannot be reached, or have no exception found are
            // skipped.
            if (!exception || k < 0 || !at.SeekToIndex(k))
                continue;
            if (data.OccurrenceCount > 0 && k >= data.OccurrenceCount)
                continue;  // past the series' end: never shown
            // Without a count, an occurrence whose day is after the series' EndDate is skipped.
            if (data.OccurrenceCount == 0 && DateOf(at.OccurrenceStart()) > data.EndDate)
                continue;
            // EXDATE and RECURRENCE-ID name the occurrence's original time, not the time the
            // exception moved it to.
            const icaltimetype original = OccurrenceTime(at.OccurrenceStart(), allDay);
            if (exception->EventType() == etDeletedOccurrence) {
                icalcomponent_add_property(master, icalproperty_new_exdate(original));
            } else if (exception->EventType() == etChangedOccurrence) {
                // An override shares the master's UID and carries the exception's own times and
                // fields.
                icalcomponent* ev = writer_.Begin(uid, exception->Start(), exception->Finish(),
                                                  exception->AllDayEvent());
                icalcomponent_add_property(ev, icalproperty_new_recurrenceid(original));
                AddEventProperties(ev, FieldsOfEvent(*exception));
                // Overrides are held back because the master must collect every EXDATE before it
                // is serialised. The master is written first, then each override.
                overrides.push_back(ev);
            }
        }
        writer_.Write(master);
        for (icalcomponent* ev : overrides)
            writer_.Write(ev);
    }

    // A series no RRULE describes: its occurrences, exceptions applied, as events of their own.
    void WriteExpanded(TSchedulerEvent& pattern) {
        // Expansion stops at the range's end when one is given, otherwise at ExpandUntil.
        const TDateTime until = options_.HasRange ? options_.To : options_.ExpandUntil;
        TSchedulerOccurrenceCalculator calc(pattern.SeriesPattern(), pattern.Start(), until);
        const std::string uid = UidOf(pattern);
        std::size_t written = 0;
        // At most kIcalMaxExpandedOccurrences are written. Deleted occurrences are skipped without
        // counting toward that cap.
        while (written < kIcalMaxExpandedOccurrences && calc.GetNextOccurrence()) {
            const int k = calc.OccurrenceIndex();
            TSchedulerEvent* exception = FindException(pattern, k);
            if (exception && exception->EventType() == etDeletedOccurrence)
                continue;
            const TSchedulerEvent& source = exception ? *exception : pattern;
            const TDateTime start = exception ? exception->Start() : calc.OccurrenceStart();
            const TDateTime finish = exception ? exception->Finish() : calc.OccurrenceFinish();
            icalcomponent* ev =
                writer_.Begin(uid + "-" + std::to_string(k), start, finish, source.AllDayEvent());
            AddEventProperties(ev, FieldsOfEvent(source));
            writer_.Write(ev);
            ++written;
        }
        // The note is added even when no occurrence was written.
        result_.Notes.push_back(Describe(pattern) +
                                ": no RRULE describes this series; written as " +
                                std::to_string(written) + " single events");
    }

    TSchedulerStorage& storage_;
    const TIcalExportOptions& options_;
    TIcalExportResult& result_;
    std::string body_;
    TVEventWriter writer_;
    TDay weekStart_ = dSunday;
    // UIDs already returned by UidOf during this export.
    std::set<std::string> written_;
};

}  // namespace

// A new exporter per call, so the UID set and the counts start empty each time.
TIcalExportResult ExportIcal(TSchedulerStorage& storage, const TIcalExportOptions& options) {
    TIcalExportResult result;
    TExporter(storage, options, result).Run();
    return result;
}

}  // namespace pb
