/*
 * Maps an event's caption, location, message, state, label colour and reminder to and from the
 * properties of a libical VEVENT. Export goes through FieldsOfEvent and AddEventProperties. Import
 * collects the first property of each kind in one pass with TIcalFieldProperties::Take, turns them
 * into TIcalEventFields in ReadEventProperties, and ApplyEventFields writes those onto an event.
 * State and label are also written as X-POCKETBELL properties, which on import take precedence
 * over TRANSP, STATUS and CATEGORIES, so a round trip keeps values the standard properties cannot
 * carry.
 */
#include "ical/IcalEventProperties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/TextEncoding.h"
#include "ical/IcalTime.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerEventLabels.h"

namespace pb {

namespace {

constexpr const char* kStateProperty = "X-POCKETBELL-STATE";
constexpr const char* kLabelProperty = "X-POCKETBELL-LABEL";

// Builds an X- property: the value is set at creation, the name afterwards, and the component then
// takes the property.
void AddX(icalcomponent* c, const char* name, const std::string& value) {
    icalproperty* p = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

// Byte-wise tolower, used so category names match regardless of ASCII case: "WORK" finds a label
// named Work.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Text and View turn a null from libical into empty text, so comparisons and copies need no null
// check.
std::string Text(const char* value) {
    return value ? std::string(value) : std::string();
}

std::string_view View(const char* value) {
    return value ? std::string_view(value) : std::string_view();
}

// The first property of a kind counts even where libical has no text for its value.
const char* Present(const char* value) {
    return value ? value : "";
}

}  // namespace

// Text fields pass through DisplayText for export; state, colour and reminder are copied as they
// are.
TIcalEventFields FieldsOfEvent(const TSchedulerEvent& event) {
    TIcalEventFields f;
    f.Caption = DisplayText(event.Caption());
    f.Location = DisplayText(event.Location());
    f.Message = DisplayText(event.Message());
    f.State = event.State();
    f.LabelColor = event.LabelColor();
    f.Reminder = event.Reminder();
    f.ReminderMinutes = event.ReminderMinutesBeforeStart();
    return f;
}

void AddEventProperties(icalcomponent* ev, const TIcalEventFields& f) {
    // An empty value is an error to RFC 5545 readers: an empty text is left out.
    if (!f.Caption.empty())
        icalcomponent_add_property(ev, icalproperty_new_summary(f.Caption.c_str()));
    if (!f.Location.empty())
        icalcomponent_add_property(ev, icalproperty_new_location(f.Location.c_str()));
    if (!f.Message.empty())
        icalcomponent_add_property(ev, icalproperty_new_description(f.Message.c_str()));
    // TRANSP is always written: transparent for a free event, opaque for every other state.
    icalcomponent_add_property(
        ev,
        icalproperty_new_transp(f.State == esFree ? ICAL_TRANSP_TRANSPARENT : ICAL_TRANSP_OPAQUE));
    // Tentative and out-of-office also get X-POCKETBELL-STATE; busy and free are carried by TRANSP
    // alone.
    if (f.State == esTentative)
        AddX(ev, kStateProperty, "TENTATIVE");
    else if (f.State == esOutOfOffice)
        AddX(ev, kStateProperty, "OUT-OF-OFFICE");
    // A colour other than 0x20000000 is written as eight upper-case hex digits, so 0x00FF8000
    // becomes 00FF8000. A CATEGORIES name is added only when the colour belongs to a label above
    // index 0.
    if (f.LabelColor != 0x20000000) {
        int index = EventLabels().IndexOfColor(f.LabelColor);
        if (index > 0)
            icalcomponent_add_property(
                ev, icalproperty_new_categories(EventLabels().Items(index).Caption().c_str()));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(f.LabelColor));
        AddX(ev, kLabelProperty, hex);
    }
    if (f.Reminder) {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        // A negative duration puts the alarm before the start: 15 minutes gives -900 seconds.
        trigger.duration = icaldurationtype_from_int(-f.ReminderMinutes * 60);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        // The alarm text falls back to Reminder when the caption is empty.
        icalcomponent_add_property(alarm, icalproperty_new_description(
                                              f.Caption.empty() ? "Reminder" : f.Caption.c_str()));
        icalcomponent_add_component(ev, alarm);
    }
}

// Keeps only the first SUMMARY, LOCATION, DESCRIPTION, TRANSP, STATUS and CATEGORIES property
// seen; later ones are ignored. X properties differ: each recognised value overwrites the previous
// one, so the last valid X-POCKETBELL-STATE or X-POCKETBELL-LABEL wins, and an unknown value
// leaves the earlier one.
void TIcalFieldProperties::Take(icalproperty* p, icalproperty_kind kind) {
    switch (kind) {
        case ICAL_SUMMARY_PROPERTY:
            if (!summary_)
                summary_ = Present(icalproperty_get_summary(p));
            break;
        case ICAL_LOCATION_PROPERTY:
            if (!location_)
                location_ = Present(icalproperty_get_location(p));
            break;
        case ICAL_DESCRIPTION_PROPERTY:
            if (!description_)
                description_ = Present(icalproperty_get_description(p));
            break;
        case ICAL_TRANSP_PROPERTY:
            if (!transp_)
                transp_ = p;
            break;
        case ICAL_STATUS_PROPERTY:
            if (!status_)
                status_ = p;
            break;
        case ICAL_CATEGORIES_PROPERTY:
            if (!firstCategories_)
                firstCategories_ = p;
            break;
        case ICAL_X_PROPERTY: {
            const std::string_view name = View(icalproperty_get_x_name(p));
            if (name == kStateProperty) {
                const std::string_view value = View(icalproperty_get_x(p));
                if (value == "TENTATIVE")
                    xState_ = esTentative;
                else if (value == "OUT-OF-OFFICE")
                    xState_ = esOutOfOffice;
            } else if (name == kLabelProperty) {
                const std::string_view value = View(icalproperty_get_x(p));
                // Only exactly eight hex digits count. Such text fits 32 bits, and the cast keeps
                // the bits, so FFFFFFFF becomes -1.
                if (value.size() == 8 && value.find_first_not_of("0123456789abcdefABCDEF") ==
                                             std::string_view::npos) {
                    xLabel_ =
                        static_cast<std::int32_t>(std::stoul(std::string(value), nullptr, 16));
                    labelFromX_ = true;
                }
            }
            break;
        }
        default:
            break;
    }
}

// Collects the properties in one walk of the component and hands them to the overload below, which
// a caller that already fed Take can use directly.
TIcalEventFields ReadEventProperties(icalcomponent* ev, double durationMinutes, double startLocal) {
    TIcalFieldProperties taken;
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_ANY_PROPERTY))
        taken.Take(p, icalproperty_isa(p));
    return ReadEventProperties(ev, taken, durationMinutes, startLocal);
}

TIcalEventFields ReadEventProperties(icalcomponent* ev, const TIcalFieldProperties& taken,
                                     double durationMinutes, double startLocal) {
    TIcalEventFields f;
    const char* summary = taken.summary_;
    const char* location = taken.location_;
    const char* description = taken.description_;
    icalproperty* transp = taken.transp_;
    icalproperty* status = taken.status_;
    icalproperty* firstCategories = taken.firstCategories_;
    const std::int32_t xState = taken.xState_;
    const bool labelFromX = taken.labelFromX_;
    if (labelFromX)
        f.LabelColor = taken.xLabel_;
    if (summary)
        f.Caption = summary;
    if (location)
        f.Location = location;
    if (description)
        f.Message = description;
    // State starts as busy. TRANSP transparent makes it free, STATUS tentative overrides that, and
    // a valid X state overrides both. For example, TRANSP:TRANSPARENT with STATUS:TENTATIVE reads
    // as tentative.
    f.State = esBusy;
    if (transp && icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT)
        f.State = esFree;
    if (status && icalproperty_get_status(status) == ICAL_STATUS_TENTATIVE)
        f.State = esTentative;
    if (xState >= 0)
        f.State = xState;
    // Categories are matched only when no X label was read.
    if (!labelFromX && firstCategories) {
        const TSchedulerEventLabels& labels = EventLabels();
        // The walk restarts at the first CATEGORIES property, so every CATEGORIES property is
        // searched in order, not only the one Take kept. It stops as soon as the colour differs
        // from 0x20000000.
        firstCategories = icalcomponent_get_first_property(ev, ICAL_CATEGORIES_PROPERTY);
        for (icalproperty* p = firstCategories; p && f.LabelColor == 0x20000000;
             p = icalcomponent_get_next_property(ev, ICAL_CATEGORIES_PROPERTY)) {
            // CATEGORIES may list several names, separated by commas.
            std::string list = Lower(Text(icalproperty_get_categories(p)));
            // Labels from index 1 are tried in order, and the first whose lower-cased caption is a
            // whole comma-separated item wins: "home,work" matches a label named Work, "homework"
            // does not. Items are not trimmed, so "home, work" does not match it either.
            for (int i = 1; i < labels.Count(); ++i) {
                std::string name = Lower(labels.Items(i).Caption());
                std::size_t at = 0;
                bool found = false;
                while (!found && (at = list.find(name, at)) != std::string::npos) {
                    std::size_t end = at + name.size();
                    found = (at == 0 || list[at - 1] == ',') &&
                            (end == list.size() || list[end] == ',');
                    // The search continues after a partial hit, so "workshop,work" still finds the
                    // second item.
                    at = end;
                }
                if (found) {
                    f.LabelColor = labels.Items(i).Color();
                    break;
                }
            }
        }
    }
    // Only the first VALARM and its first TRIGGER are read.
    icalcomponent* alarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT);
    if (alarm) {
        icalproperty* tp = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (tp) {
            icaltriggertype trigger = icalproperty_get_trigger(tp);
            double minutes;
            // An absolute trigger gives the minutes between it and the start, converted from days
            // by kMinutesPerDay. If its time cannot be converted, the start itself is used, which
            // gives 0 minutes.
            if (!icaltime_is_null_time(trigger.time)) {
                TDateTime at;
                if (!LocalFromIcal(trigger.time, nullptr, at))
                    at = startLocal;
                minutes = DateTimeSpan(at, startLocal) * kMinutesPerDay;
            } else {
                // A relative trigger is negated into minutes before the start, so -PT15M gives 15.
                // When it is related to the end, the duration is subtracted, so -PT15M on a
                // 60-minute event gives -45.
                minutes = -icaldurationtype_as_int(trigger.duration) / 60.0;
                icalparameter* related =
                    icalproperty_get_first_parameter(tp, ICAL_RELATED_PARAMETER);
                if (related && icalparameter_get_related(related) == ICAL_RELATED_END)
                    minutes -= durationMinutes;
            }
            // Rounded to whole minutes. A value outside the int32 range sets no reminder, and f
            // keeps its reminder fields as they were.
            minutes = std::round(minutes);
            if (minutes > -2147483647.0 && minutes < 2147483647.0) {
                f.Reminder = true;
                f.ReminderMinutes = static_cast<std::int32_t>(minutes);
            }
        }
    }
    return f;
}

void ApplyEventFields(TSchedulerEvent& event, const TIcalEventFields& f) {
    event.SetCaption(f.Caption);
    event.SetLocation(f.Location);
    event.SetMessage(f.Message);
    event.SetState(f.State);
    event.SetLabelColor(f.LabelColor);
    event.SetReminder(f.Reminder);
    // The minutes are set only when there is a reminder; otherwise the event's minutes are not
    // touched.
    if (f.Reminder)
        event.SetReminderMinutesBeforeStart(f.ReminderMinutes);
}

}  // namespace pb
