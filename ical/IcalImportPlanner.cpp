// Planning an import: libical parses, this file maps each VEVENT to events.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

#include <libical/ical.h>

#include "ical/IcalError.h"
#include "ical/IcalImporter.h"
#include "ical/IcalLimits.h"
#include "ical/IcalPrescan.h"
#include "ical/IcalTime.h"
#include "ical/RecurrenceRuleMapping.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"

namespace pb {

// Counts every planned event once plus one for each of its exceptions. For example, a series group
// with three exceptions and a single-event group give 4 + 1 = 5.
std::size_t TIcalImportPlan::EventCount() const {
    std::size_t n = 0;
    for (const TIcalPlannedGroup& g : Groups)
        for (const TIcalPlannedEvent& e : g.Events)
            n += 1 + e.Exceptions.size();
    return n;
}

namespace {

// This is the deleter for root_, so libical's tree is freed with icalcomponent_free whenever the
// planner goes away, including when planning throws.
struct TComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// A null C string becomes an empty string, so the callers never build a std::string from null.
std::string Text(const char* value) {
    return value ? std::string(value) : std::string();
}

// Keeps names in messages at 60 bytes at most. For example, a 100-byte summary becomes its first
// 57 bytes plus "...", which is 60.
std::string Clip(const std::string& text) {
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// A UID kept in the table must fit on one of its lines.
std::string KeptUid(const char* uid) {
    std::string text = Text(uid);
    if (text.size() > 1024)
        return {};
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return {};
    return text;
}

// Hands libical the text line by line, as its own string parser does, without the copy that
// parser needs for a terminating NUL (the checks refused NUL bytes already).
struct TLineSource {
    // The next byte to hand over; it only moves forward.
    const char* pos;
    // One past the last byte of the text; it never changes.
    const char* end;
};

// The line callback of icalparser_parse. Each call copies up to and including the next '\n' (or to
// the end), but at most size - 1 bytes so the NUL fits. A longer line is handed over in pieces on
// the following calls. Returning nullptr tells the parser the text is done.
char* NextLine(char* out, std::size_t size, void* data) {
    auto* source = static_cast<TLineSource*>(data);
    // A size of 0 is refused, because size - 1 would wrap around to a huge length.
    if (source->pos == source->end || size == 0)
        return nullptr;
    const auto* eol = static_cast<const char*>(
        std::memchr(source->pos, '\n', static_cast<std::size_t>(source->end - source->pos)));
    // A last line without '\n' runs to end. For example, "END:VCALENDAR" at the very end gives 13
    // bytes.
    std::size_t length = static_cast<std::size_t>((eol ? eol + 1 : source->end) - source->pos);
    length = std::min(length, size - 1);
    std::memcpy(out, source->pos, length);
    out[length] = '\0';
    source->pos += length;
    return out;
}

// Feeds the whole view through NextLine and returns libical's root, which is null when nothing was
// found. The caller owns what it returns.
icalcomponent* Parse(std::string_view text) {
    TLineSource source{text.data(), text.data() + text.size()};
    icalparser* parser = icalparser_new();
    // A parser that cannot be created is reported as an allocation failure.
    if (!parser)
        throw std::bad_alloc();
    icalparser_set_gen_data(parser, &source);
    // Malformed data is noted in the components (X-LIC-ERROR), not raised.
    const icalerrorstate state = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
    icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    icalcomponent* root = icalparser_parse(parser, NextLine);
    icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, state);
    icalparser_free(parser);
    return root;
}

// One VEVENT read from the file, times in local time.
struct TSourceEvent {
    // Points into root_'s tree and is valid only while root_ lives.
    icalcomponent* Component = nullptr;
    // The VEVENT's line from the prescan, or 0 when none was paired with it.
    int Line = 0;
    std::string Uid;
    TDateTime Start = 0, Finish = 0;
    bool AllDay = false;
    // The zone of DTSTART, for the rule's occurrences.
    icaltimetype StartTime{};
    // Null when DTSTART has no TZID.
    const icaltimezone* StartZone = nullptr;
    bool HasRecurrenceId = false;
    // Local time of the occurrence this VEVENT changes; it is matched against the series'
    // occurrences.
    TDateTime RecurrenceId = 0;
    bool Cancelled = false;
    bool HasRule = false;  // an RRULE or RDATE
    TIcalEventFields Fields;
};

// Holds the text as a view, so the text must outlive the planner. One planner serves one Run.
class TPlanner {
public:
    TPlanner(std::string_view text, const TIcalImportOptions& options)
        : text_(text), options_(options) {}

    // CheckIcalText runs before libical sees the text, so the limits refuse a hostile file before
    // it is parsed.
    TIcalImportPlan Run() {
        CheckIcalText(text_);
        root_.reset(Parse(text_));
        // The prescan lists VEVENTs that lie directly inside a top-level component, in file order;
        // they are paired with libical's VEVENTs by position below.
        eventLines_ = PrescanIcal(text_).EventLines;
        if (!root_)
            throw EIcalError("not an iCalendar file: libical found no component in it");
        std::vector<icalcomponent*> calendars;
        // The root can itself be the VCALENDAR; otherwise its VCALENDAR children are taken.
        if (icalcomponent_isa(root_.get()) == ICAL_VCALENDAR_COMPONENT) {
            calendars.push_back(root_.get());
        } else {
            for (icalcomponent* c =
                     icalcomponent_get_first_component(root_.get(), ICAL_VCALENDAR_COMPONENT);
                 c; c = icalcomponent_get_next_component(root_.get(), ICAL_VCALENDAR_COMPONENT))
                calendars.push_back(c);
        }
        if (calendars.empty())
            throw EIcalError("not an iCalendar file: it holds no VCALENDAR");
        // Only Expand uses this. With the default 730 days, expanded series stop two years after
        // Now.
        horizon_ = IncDateTime(options_.Now, options_.HorizonDays);

        std::vector<TSourceEvent> events;
        events.reserve(eventLines_.size());
        plan_.Groups.reserve(eventLines_.size());
        // index runs across all calendars, because eventLines_ numbers the VEVENTs of the whole
        // file in one sequence.
        std::size_t index = 0;
        for (icalcomponent* calendar : calendars) {
            calendar_ = calendar;
            for (icalcomponent* c =
                     icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
                 c; c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
                // When libical yields more VEVENTs than the prescan counted, the line is 0 and
                // Where leaves "line" out.
                int line = index < eventLines_.size() ? eventLines_[index] : 0;
                ++index;
                events.push_back(Read(c, line));
            }
        }
        // Masters, and the overrides of each UID; the keys are the events' own UIDs.
        std::unordered_map<std::string_view, std::vector<const TSourceEvent*>> overrides;
        std::unordered_map<std::string_view, const TSourceEvent*> masters;
        masters.reserve(events.size());
        for (const TSourceEvent& e : events) {
            if (e.HasRecurrenceId) {
                // An override with an empty UID lands under "", which is never a master, so it is
                // planned as a standalone event below.
                overrides[e.Uid].push_back(&e);
            } else if (!e.Uid.empty()) {
                auto [it, fresh] = masters.emplace(e.Uid, &e);
                // A second master with the same UID is refused, and the message names the first
                // one's line.
                if (!fresh)
                    throw EIcalError(Where(e) + ": the UID \"" + Clip(e.Uid) +
                                     "\" was already used by the event of line " +
                                     std::to_string(it->second->Line));
            }
        }
        // The second pass plans in file order, and the groups follow that order.
        for (const TSourceEvent& e : events) {
            if (e.HasRecurrenceId) {
                // An override whose UID has no master becomes its own event with an empty UID, so
                // it is not stored under a series it does not belong to.
                if (!masters.count(e.Uid)) {
                    // An occurrence whose series is not in the file stands alone.
                    plan_.Notes.push_back(Where(e) +
                                          ": a changed occurrence whose series is "
                                          "not in the file; imported as a single event");
                    PlanSingle(e, "");
                }
                continue;
            }
            auto found = overrides.find(e.Uid);
            static const std::vector<const TSourceEvent*> none;
            // A master without a UID gets no overrides, even though UID-less overrides were
            // collected under "".
            const auto& own = e.Uid.empty() || found == overrides.end() ? none : found->second;
            if (e.HasRule)
                PlanSeries(e, own);
            else
                PlanSingle(e, e.Uid);
            // Counts only the groups added since the last check. These include the single events
            // PlanSeries makes of overrides that match no occurrence.
            for (std::size_t g = counted_; g < plan_.Groups.size(); ++g)
                for (const TIcalPlannedEvent& planned : plan_.Groups[g].Events)
                    eventCount_ += 1 + planned.Exceptions.size();
            counted_ = plan_.Groups.size();
            // The check runs after each master, so planning stops soon after the total passes
            // kIcalMaxEvents rather than at the end.
            if (eventCount_ > kIcalMaxEvents)
                throw EIcalError(Where(e) + ": the file makes more than " +
                                 std::to_string(kIcalMaxEvents) + " events");
        }
        return std::move(plan_);
    }

private:
    std::string Where(const TSourceEvent& e) const { return Where(e.Component, e.Line); }
    std::string Where(icalcomponent* c, int line) const {
        std::string where = line > 0 ? "line " + std::to_string(line) + " (VEVENT" : "(VEVENT";
        const char* summary = icalcomponent_get_summary(c);
        if (summary && *summary)
            where += " \"" + Clip(summary) + "\"";
        return where + ")";
    }

    // The zone a TZID parameter names: the file's VTIMEZONE, else the system's zone database.
    const icaltimezone* ZoneOf(icalproperty* p, icalcomponent* c, int line) const {
        icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        if (!tzid)
            return nullptr;
        const char* name = icalparameter_get_tzid(tzid);
        if (!name)
            return nullptr;
        if (icaltimezone* zone = icalcomponent_get_timezone(calendar_, name))
            return zone;
        if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name))
            return zone;
        if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(name))
            return zone;
        throw EIcalError(Where(c, line) + ": " + Text(icalproperty_get_property_name(p)) +
                         " has the unknown time zone \"" + Clip(name) + "\"");
    }

    // Refuses null or invalid times, and any that LocalFromIcal cannot convert; each is reported
    // under the given property name.
    TDateTime Local(const icaltimetype& t, const icaltimezone* zone, icalcomponent* c, int line,
                    const char* what) const {
        TDateTime value;
        if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t) ||
            !LocalFromIcal(t, zone, value))
            throw EIcalError(Where(c, line) + ": " + what +
                             " is not a date of the years 1 to 9999");
        return value;
    }

    void CheckLibicalError(icalproperty* p, icalcomponent* c, int line) const {
        const char* message = icalproperty_get_xlicerror(p);
        // rfind(prefix, 0) is a prefix test: only a "No value for " message passes. A null message
        // also throws, with empty text.
        if (!message || std::string_view(message).rfind("No value for ", 0) != 0)
            throw EIcalError(Where(c, line) + ": " + Clip(Text(message)));
    }

    TSourceEvent Read(icalcomponent* c, int line) {
        TSourceEvent e;
        e.Component = c;
        e.Line = line;
        // libical notes what it could not read as X-LIC-ERROR properties. A property without
        // a value ("SUMMARY:") is dropped and read as absent, as many writers produce it;
        // anything else is refused, so no value is guessed at. The VEVENT's own properties
        // are read in one walk, those of its fields too; of each kind the first counts.
        TIcalFieldProperties taken;
        icalproperty* uid = nullptr;
        icalproperty* dtstart = nullptr;
        icalproperty* dtend = nullptr;
        icalproperty* duration = nullptr;
        icalproperty* recurrenceId = nullptr;
        icalproperty* status = nullptr;
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
            // The slot for this property kind. It is set only while still empty, so the first
            // property of each kind counts.
            icalproperty** first = nullptr;
            const icalproperty_kind kind = icalproperty_isa(p);
            taken.Take(p, kind);
            switch (kind) {
                case ICAL_XLICERROR_PROPERTY:
                    CheckLibicalError(p, c, line);
                    break;
                case ICAL_UID_PROPERTY:
                    first = &uid;
                    break;
                case ICAL_DTSTART_PROPERTY:
                    first = &dtstart;
                    break;
                case ICAL_DTEND_PROPERTY:
                    first = &dtend;
                    break;
                case ICAL_DURATION_PROPERTY:
                    first = &duration;
                    break;
                case ICAL_RECURRENCEID_PROPERTY:
                    first = &recurrenceId;
                    break;
                case ICAL_STATUS_PROPERTY:
                    first = &status;
                    break;
                case ICAL_RRULE_PROPERTY:
                case ICAL_RDATE_PROPERTY:
                    e.HasRule = true;
                    break;
                default:
                    break;
            }
            if (first && !*first)
                *first = p;
        }
        // The loop covers only the VEVENT's direct sub-components, such as a VALARM. Their errors
        // are reported with the VEVENT's location.
        for (icalcomponent* part = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); part;
             part = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            for (icalproperty* p = icalcomponent_get_first_property(part, ICAL_XLICERROR_PROPERTY);
                 p; p = icalcomponent_get_next_property(part, ICAL_XLICERROR_PROPERTY))
                CheckLibicalError(p, c, line);
        // A missing UID reads as null and so becomes empty.
        e.Uid = KeptUid(uid ? icalproperty_get_uid(uid) : nullptr);
        if (!dtstart)
            throw EIcalError(Where(c, line) + ": no DTSTART");
        e.StartTime = icalproperty_get_dtstart(dtstart);
        e.StartZone = ZoneOf(dtstart, c, line);
        // A DATE value (no time) makes the event all-day.
        e.AllDay = e.StartTime.is_date;
        e.Start = Local(e.StartTime, e.StartZone, c, line, "DTSTART");
        if (dtend) {
            icaltimetype end = icalproperty_get_dtend(dtend);
            // DTEND may name its own zone, so it is converted with that zone and not with
            // DTSTART's.
            e.Finish = Local(end, ZoneOf(dtend, c, line), c, line, "DTEND");
            // Checked after the conversion, so a DTEND out of range is reported first.
            if (end.is_date != e.StartTime.is_date)
                throw EIcalError(Where(c, line) +
                                 ": DTSTART and DTEND are not both dates or "
                                 "both date-times");
        } else if (duration) {
            icaldurationtype d = icalproperty_get_duration(duration);
            if (d.is_neg)
                throw EIcalError(Where(c, line) + ": a negative DURATION");
            // Seconds become days. For example, PT90M is 5400 s, which is 0.0625 days.
            const double days = icaldurationtype_as_int(d) / 86400.0;
            if (!(days < 36600))
                throw EIcalError(Where(c, line) + ": a DURATION of more than 100 years");
            e.Finish = IncDateTime(e.Start, days);
        } else {
            // With neither DTEND nor DURATION, an all-day event lasts one day and a timed event
            // has no length.
            e.Finish = e.AllDay ? IncDateTime(e.Start, 1) : e.Start;
        }
        if (TimeLine(e.Finish) < TimeLine(e.Start))
            throw EIcalError(Where(c, line) + ": DTEND lies before DTSTART");
        // A long DURATION can push Finish past year 9999 even when DTSTART is valid, so Finish is
        // checked on its own.
        if (!IsCalendarDateTime(e.Finish))
            throw EIcalError(Where(c, line) + ": DTEND is not a date of the years 1 to 9999");
        if (recurrenceId) {
            e.HasRecurrenceId = true;
            e.RecurrenceId = Local(icalproperty_get_recurrenceid(recurrenceId),
                                   ZoneOf(recurrenceId, c, line), c, line, "RECURRENCE-ID");
        }
        e.Cancelled = status && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED;
        // Read now, while the event's part of libical's tree is still in the cache: the
        // planning comes back to the events only once all are read.
        e.Fields = ReadEventProperties(c, taken, DateTimeSpan(e.Start, e.Finish) * kMinutesPerDay,
                                       e.Start);
        return e;
    }

    const TIcalEventFields& Fields(const TSourceEvent& e) const { return e.Fields; }

    // A plain copy of the event's fields and times. It is not a pattern and has no exceptions;
    // PlanSeries adds those.
    TIcalPlannedEvent Planned(const TSourceEvent& e) const {
        TIcalPlannedEvent p;
        p.Fields = Fields(e);
        p.Start = e.Start;
        p.Finish = e.Finish;
        p.AllDay = e.AllDay;
        return p;
    }

    // The UID is passed in, so orphaned overrides are stored with an empty one. A cancelled
    // override yields no event at all.
    void PlanSingle(const TSourceEvent& e, const std::string& uid) {
        if (e.Cancelled && e.HasRecurrenceId)
            return;
        TIcalPlannedGroup g;
        g.Uid = uid;
        g.Line = e.Line;
        g.Events.push_back(Planned(e));
        plan_.Groups.push_back(std::move(g));
    }

    // The local times of a date list property (EXDATE, RDATE); counted against the limit.
    template <typename Get>
    void DateValues(const TSourceEvent& e, icalproperty_kind kind, Get get,
                    std::vector<TDateTime>& out) {
        // The limit is checked before each value is added: the 20001st value of one kind throws.
        for (icalproperty* p = icalcomponent_get_first_property(e.Component, kind); p;
             p = icalcomponent_get_next_property(e.Component, kind)) {
            if (out.size() >= kIcalMaxDateValues)
                throw EIcalError(Where(e) + ": more than " + std::to_string(kIcalMaxDateValues) +
                                 " " + Text(icalproperty_get_property_name(p)) + " values");
            out.push_back(Local(get(p), ZoneOf(p, e.Component, e.Line), e.Component, e.Line,
                                icalproperty_get_property_name(p)));
        }
    }

    // Tries, in order: several RRULEs, then any RDATE or no RRULE, then an RRULE no pattern can
    // hold. Each of these falls back to Expand; only a rule PatternFromRrule accepts becomes a
    // pattern.
    void PlanSeries(const TSourceEvent& e, const std::vector<const TSourceEvent*>& overrides) {
        std::vector<TDateTime> exdates, rdates;
        DateValues(
            e, ICAL_EXDATE_PROPERTY, [](icalproperty* p) { return icalproperty_get_exdate(p); },
            exdates);
        DateValues(
            e, ICAL_RDATE_PROPERTY,
            [](icalproperty* p) {
                icaldatetimeperiodtype d = icalproperty_get_rdate(p);
                // An RDATE given as a period counts by its start.
                return icaltime_is_null_time(d.time) ? d.period.start : d.time;
            },
            rdates);
        icalproperty* rruleProperty =
            icalcomponent_get_first_property(e.Component, ICAL_RRULE_PROPERTY);
        if (rruleProperty && icalcomponent_get_next_property(e.Component, ICAL_RRULE_PROPERTY)) {
            Expand(e, overrides, exdates, rdates, "several RRULEs");
            return;
        }
        // HasRule is also set by RDATE alone, so a VEVENT can arrive here with no RRULE.
        if (!rdates.empty() || !rruleProperty) {
            Expand(e, overrides, exdates, rdates, "RDATE");
            return;
        }
        const icalrecurrencetype rule = icalproperty_get_rrule(rruleProperty);
        if (rule.freq == ICAL_NO_RECURRENCE)
            throw EIcalError(Where(e) + ": an RRULE that cannot be read");
        TDateTime until = 0;
        // A UTC UNTIL is converted without a zone, a local one in DTSTART's zone; 0 stands for no
        // UNTIL.
        if (!icaltime_is_null_time(rule.until))
            until = Local(rule.until, icaltime_is_utc(rule.until) ? nullptr : e.StartZone,
                          e.Component, e.Line, "UNTIL");
        // Set when any X-POCKETBELL-DAYKIND property has the value DAY, and passed on to
        // PatternFromRrule.
        bool dayKindIsDay = false;
        for (icalproperty* p = icalcomponent_get_first_property(e.Component, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(e.Component, ICAL_X_PROPERTY))
            if (Text(icalproperty_get_x_name(p)) == "X-POCKETBELL-DAYKIND" &&
                Text(icalproperty_get_x(p)) == "DAY")
                dayKindIsDay = true;
        TRecurrenceData data;
        // When no pattern fits, the note quotes the rule as libical prints it.
        if (!PatternFromRrule(rule, e.Start, until, options_.WeekStart, dayKindIsDay, data)) {
            Expand(e, overrides, exdates, rdates,
                   "RRULE:" +
                       Text(icalrecurrencetype_as_string(const_cast<icalrecurrencetype*>(&rule))));
            return;
        }
        TIcalPlannedEvent pattern = Planned(e);
        pattern.IsPattern = true;
        pattern.Pattern = data;
        TOccurrencePattern op = TOccurrencePattern::FromData(
            data, e.Start, DateTimeSpan(e.Start, e.Finish), 0, options_.WeekStart);

        // The occurrence k that starts at `at` (the whole day for a date), or -1.
        auto indexOf = [&](TDateTime at) -> std::int32_t {
            // Each call builds a fresh calculator, so every EXDATE and every override pays for its
            // own seek.
            TSchedulerOccurrenceCalculator calc(op, e.Start, kFarFutureDay);
            calc.SeekTo(DateOf(at));
            // The occurrence must fall on at's day. For example, a daily 09:00 series matches at =
            // day D 09:00 as D's occurrence.
            if (!calc.GetNextOccurrence() || DayNumber(calc.OccurrenceStart()) != DayNumber(at))
                return -1;
            // A time of 0 (a date, or midnight) accepts any occurrence that day. Otherwise the
            // times must agree: D 10:00 gives -1 for the 09:00 series.
            if (TimeOf(at) != 0 && TimeOf(at) != TimeOf(calc.OccurrenceStart()))
                return -1;
            return calc.OccurrenceIndex();
        };
        // The planned times of occurrence k, used for deleted occurrences.
        auto occurrenceTimes = [&](std::int32_t k, TDateTime& start, TDateTime& finish) {
            TSchedulerOccurrenceCalculator calc(op, e.Start, kFarFutureDay);
            calc.SeekToIndex(k);
            start = calc.OccurrenceStart();
            finish = calc.OccurrenceFinish();
        };
        // Occurrences that already have an exception. EXDATEs are taken first, so an override of
        // an excluded occurrence is dropped.
        std::set<std::int32_t> taken;
        for (TDateTime at : exdates) {
            const std::int32_t k = indexOf(at);
            if (k < 0 || !taken.insert(k).second)
                continue;  // excludes no occurrence: nothing to keep
            TIcalPlannedException x;
            x.Index = k;
            x.Deleted = true;
            // A deleted occurrence carries the series' fields and its own computed times.
            x.Fields = pattern.Fields;
            x.AllDay = e.AllDay;
            occurrenceTimes(k, x.Start, x.Finish);
            pattern.Exceptions.push_back(x);
        }
        for (const TSourceEvent* o : overrides) {
            const std::int32_t k = indexOf(o->RecurrenceId);
            // An override that hits no occurrence becomes its own event with an empty UID and a
            // note.
            if (k < 0) {
                plan_.Notes.push_back(Where(*o) +
                                      ": its RECURRENCE-ID is no occurrence of the "
                                      "series; imported as a single event");
                PlanSingle(*o, "");
                continue;
            }
            // A second override of the same occurrence is ignored; the first in file order wins.
            if (!taken.insert(k).second)
                continue;
            TIcalPlannedException x;
            x.Index = k;
            x.Deleted = o->Cancelled;
            x.Fields = Fields(*o);
            x.Start = o->Start;
            x.Finish = o->Finish;
            x.AllDay = o->AllDay;
            // A cancelled override keeps the occurrence's computed times instead of its own.
            if (x.Deleted)
                occurrenceTimes(k, x.Start, x.Finish);
            pattern.Exceptions.push_back(x);
        }
        TIcalPlannedGroup g;
        g.Uid = e.Uid;
        g.Line = e.Line;
        g.Events.push_back(std::move(pattern));
        plan_.Groups.push_back(std::move(g));
    }

    // The series' occurrences by libical's own expansion, as single events up to the horizon.
    void Expand(const TSourceEvent& e, const std::vector<const TSourceEvent*>& overrides,
                const std::vector<TDateTime>& exdates, const std::vector<TDateTime>& rdates,
                const std::string& why) {
        // A set, so repeated starts collapse and the starts stay in ascending order. DTSTART and
        // the RDATEs are included whatever the horizon.
        std::set<std::int64_t> starts;  // local minutes on the time line
        // One day is 1440 of these keys.
        auto key = [](TDateTime t) { return DateTimeToMilliseconds(t) / 60000; };
        starts.insert(key(e.Start));
        for (TDateTime t : rdates)
            starts.insert(key(t));
        const std::int64_t horizonKey = key(horizon_);
        bool cut = false;
        if (icalproperty* p = icalcomponent_get_first_property(e.Component, ICAL_RRULE_PROPERTY)) {
            for (; p; p = icalcomponent_get_next_property(e.Component, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype rule = icalproperty_get_rrule(p);
                // Each rule is expanded from DTSTART in its own time, then converted with
                // DTSTART's zone.
                icalrecur_iterator* it = icalrecur_iterator_new(rule, e.StartTime);
                if (!it)
                    throw EIcalError(Where(e) + ": an RRULE that cannot be expanded");
                std::vector<std::int64_t> found;
                std::size_t steps = 0;
                for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                     t = icalrecur_iterator_next(it)) {
                    TDateTime local;
                    // Stops after kIcalMaxRuleSteps values, or at a time that cannot be converted.
                    if (++steps > kIcalMaxRuleSteps || !LocalFromIcal(t, e.StartZone, local))
                        break;
                    const std::int64_t k = key(local);
                    // Passing the horizon or the per-series cap sets cut, which adds "up to" and
                    // the date to the note.
                    if (k > horizonKey || found.size() >= kIcalMaxExpandedOccurrences) {
                        cut = true;
                        break;
                    }
                    found.push_back(k);
                }
                icalrecur_iterator_free(it);
                // DTSTART always counts as the first occurrence, also where it does not fall
                // on the rule; libical then leaves it out and gives COUNT others.
                if (rule.count > 0 && !found.empty() && found.front() != key(e.Start) &&
                    found.size() >= static_cast<std::size_t>(rule.count))
                    found.resize(static_cast<std::size_t>(rule.count) - 1);
                starts.insert(found.begin(), found.end());
            }
        }
        // Across all rules, RDATEs and DTSTART, only the earliest kIcalMaxExpandedOccurrences
        // starts stay; the latest are dropped.
        while (starts.size() > kIcalMaxExpandedOccurrences) {
            starts.erase(std::prev(starts.end()));
            cut = true;
        }
        for (TDateTime t : exdates) {
            starts.erase(key(t));
            // A date EXDATE removes every start in [key, key + 1440): for day D, the occurrences
            // at D 09:00 and D 18:00 both go.
            if (TimeOf(t) == 0)  // a date excludes that day's occurrence
                for (auto it = starts.lower_bound(key(t));
                     it != starts.end() && *it < key(t) + 1440;)
                    it = starts.erase(it);
        }
        const TDateTime duration = DateTimeSpan(e.Start, e.Finish);
        TIcalPlannedGroup g;
        g.Uid = e.Uid;
        g.Line = e.Line;
        g.Expanded = true;
        const TIcalEventFields fields = Fields(e);
        // An ordered map, so overrides left over after the loop are added in RECURRENCE-ID order.
        std::map<std::int64_t, const TSourceEvent*> byId;
        for (const TSourceEvent* o : overrides)
            byId[key(o->RecurrenceId)] = o;
        for (std::int64_t k : starts) {
            auto o = byId.find(k);
            if (o != byId.end()) {
                // An override replaces its occurrence with its own times and fields; a cancelled
                // one removes it.
                if (!o->second->Cancelled)
                    g.Events.push_back(Planned(*o->second));
                byId.erase(o);
                continue;
            }
            TIcalPlannedEvent p;
            p.Fields = fields;
            // Keys are whole minutes, so the start is rebuilt from minutes and the length is added
            // back.
            p.Start = MillisecondsToDateTime(k * 60000);
            p.Finish = IncDateTime(p.Start, duration);
            p.AllDay = e.AllDay;
            g.Events.push_back(std::move(p));
        }
        // Overrides whose RECURRENCE-ID matched no start (beyond the horizon, say) are still
        // imported, unless cancelled.
        for (auto& [k, o] : byId)
            if (!o->Cancelled)
                g.Events.push_back(Planned(*o));
        // The horizon's date is printed as YYYY-MM-DD for the note; 16 bytes hold any four-digit
        // year.
        int y, m, d;
        DecodeDate(DayNumber(horizon_), y, m, d);
        char until[16];
        std::snprintf(until, sizeof until, "%04d-%02d-%02d", y, m, d);
        // The count includes overrides, so the note states the events the group actually holds.
        plan_.Notes.push_back(Where(e) + ": " + Clip(why) +
                              " cannot be kept as a recurrence "
                              "pattern; imported as " +
                              std::to_string(g.Events.size()) + " single events" +
                              (cut ? std::string(" up to ") + until : ""));
        plan_.Groups.push_back(std::move(g));
    }

    // A view of the caller's text, which must outlive Run.
    std::string_view text_;
    TIcalImportOptions options_;
    // VEVENT start lines from the prescan, paired with libical's VEVENTs by order.
    std::vector<int> eventLines_;
    // Owns libical's tree; every TSourceEvent::Component points into it.
    std::unique_ptr<icalcomponent, TComponentFree> root_;
    // The calendar whose VEVENTs are being read. ZoneOf looks up VTIMEZONEs in it, so it is set
    // before that calendar's events are read.
    icalcomponent* calendar_ = nullptr;
    TDateTime horizon_ = 0;
    // Filled by the Plan methods and moved out at the end of Run.
    TIcalImportPlan plan_;
    // Events of the groups planned so far, counted once per group.
    std::size_t counted_ = 0;
    // Running total compared with kIcalMaxEvents after each master is planned.
    std::size_t eventCount_ = 0;
};

}  // namespace

// A fresh planner for each call, so no state carries over between imports.
TIcalImportPlan PlanIcalImport(std::string_view text, const TIcalImportOptions& options) {
    return TPlanner(text, options).Run();
}

}  // namespace pb
