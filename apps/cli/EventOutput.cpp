/*
 * Turns events into output. EventLine builds one text line for people, and WriteEventJson writes
 * every field of an event as a JSON object for scripts. Stored text goes through DisplayText, and
 * for text lines also through OneLine, which turns control characters into blanks. JSON values go
 * through WriteValueJson, which recurses into lists. Date-times and day numbers are written twice,
 * as ISO text (or null) and as the raw day count, so a value outside the calendar still comes
 * through exactly. A field whose stored value cannot be converted is written as its raw stored
 * value instead.
 */
#include "apps/cli/EventOutput.h"

#include <cstdio>

#include "apps/cli/AgendaText.h"
#include "apps/cli/CliDates.h"
#include "common/Errors.h"
#include "common/TextEncoding.h"
#include "series/RecurrenceDescription.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerEventLabels.h"

namespace pb {

std::string OneLine(const std::string& stored) {
    std::string text = DisplayText(stored);
    std::string out;
    out.reserve(text.size());
    // Works on UTF-8 bytes. A C0 control or DEL becomes one blank. A two-byte C1 control, lead
    // byte 0xC2 followed by 0x80..0x9F, becomes one blank for both bytes. All other bytes, other
    // multibyte sequences included, are copied unchanged.
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F: the C1 controls, which some terminals obey as escapes.
            out += ' ';
            // Skips the pair's second byte, which the single blank already stands for.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string EventTypeName(int type) {
    static const char* const kNames[] = {"etSingle", "etPattern", "etOccurrence",
                                         "etDeletedOccurrence", "etChangedOccurrence"};
    // Only 0 to 4 index the table. Any other value, negative ones included, comes back as its
    // decimal text, so 7 gives "7".
    if (type >= 0 && type <= 4)
        return kNames[type];
    return std::to_string(type);
}

std::string LabelName(int color) {
    int index = EventLabels().IndexOfColor(color);
    // A colour that no label has gives an empty string, not an error.
    return index < 0 ? std::string() : EventLabels().Items(index).Caption();
}

namespace {

std::string DateText(TDateTime value) {
    auto date = IsoDate(value);
    // Placeholder for a value IsoDate cannot render as a date.
    return date ? *date : "(no date)";
}

std::string TimeText(const TSchedulerEvent& event) {
    TDateTime start = event.Start();
    TDateTime finish = event.Finish();
    if (event.AllDayEvent()) {
        // The finish lies at the midnight after the last day, so a span of at most 1.0 is one day.
        // For example, start day 10 and finish day 13 prints "all day, until" the date of day 12.
        if (finish - start <= 1.0)
            return "all day";
        return "all day, until " + DateText(finish - 1.0);
    }
    std::string text = IsoTime(start) + "-";
    // The finish's date appears only when it falls on another day than the start, as in
    // "22:00-YYYY-MM-DD 01:00".
    if (DayNumber(finish) != DayNumber(start))
        text += DateText(finish) + " ";
    return text + IsoTime(finish);
}

void WriteText(TJsonWriter& json, const std::string& name, const std::string& stored) {
    json.Key(name);
    json.String(DisplayText(stored));
}

void WriteInteger(TJsonWriter& json, const std::string& name, std::int64_t value) {
    json.Key(name);
    json.Integer(value);
}

void WriteValue(TJsonWriter& json, const std::string& name, const TValue& value) {
    json.Key(name);
    WriteValueJson(json, value);
}

void WriteDateTime(TJsonWriter& json, const std::string& name, TDateTime value) {
    json.Key(name);
    if (auto iso = IsoDateTime(value))
        json.String(*iso);
    else
        json.Null();
    // The raw day count follows under "<name>Days", so a value written as null above is still
    // exact.
    json.Key(name + "Days");
    json.Number(value);
}

void WriteDayNumber(TJsonWriter& json, const std::string& name, int day) {
    json.Key(name);
    if (auto iso = IsoDate(day))
        json.String(*iso);
    else
        json.Null();
    json.Key(name + "Days");
    json.Integer(day);
}

// Each byte becomes two lowercase hex digits, high nibble first, so byte 0x3A becomes "3a".
std::string Hex(const std::string& bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// The series an event belongs to, for its description.
const TSchedulerEvent* SeriesOf(const TSchedulerEvent& event) {
    if (event.EventType() == etPattern)
        return &event;
    // For any other type this is the event's pattern. A null result makes WriteEventJson leave out
    // the Recurrence key.
    return event.Pattern();
}

}  // namespace

std::string EventLine(const TSchedulerEvent& event) {
    std::string line =
        DateText(event.Start()) + "  " + TimeText(event) + "  " + OneLine(event.Caption());
    std::string location = OneLine(event.Location());
    if (!location.empty())
        line += " @ " + location;
    line += EventMarkers(event);
    // Only stored events get the ID suffix.
    if (event.IsStored())
        line += "  (ID " + event.ID().AsString() + ")";
    return line;
}

void WriteValueJson(TJsonWriter& json, const TValue& value) {
    // Null and empty both map to JSON null. Every integer kind goes through AsInt64, and any kind
    // not listed falls to AsDouble.
    switch (value.Kind()) {
        case vkNull:
        case vkEmpty:
            json.Null();
            return;
        case vkBoolean:
            json.Boolean(value.AsBoolean());
            return;
        case vkString:
            // Narrow strings go through DisplayText; wide strings are written through AsString
            // without it.
            json.String(DisplayText(value.StringRef()));
            return;
        case vkWideString:
            json.String(value.AsString());
            return;
        case vkList:
            json.BeginArray();
            for (const TValue& item : value.ListRef())
                WriteValueJson(json, item);
            json.EndArray();
            return;
        case vkShortInt:
        case vkSmallInt:
        case vkInteger:
        case vkByte:
        case vkWord:
        case vkLongWord:
        case vkInt64:
            json.Integer(value.AsInt64());
            return;
        default:
            json.Number(value.AsDouble());
            return;
    }
}

void WriteEventJson(TJsonWriter& json, const TSchedulerEvent& event,
                    const std::function<void(TJsonWriter&)>& more) {
    json.BeginObject();
    json.Key("ID");
    // "ID" is always the first key: the stored ID value, or null for an event that is not stored.
    if (event.IsStored())
        WriteValueJson(json, event.ID());
    else
        json.Null();
    // Fields are written in field-number order, each under its name from EventFieldName. A field
    // number without a case in the switch writes nothing.
    for (int field = 0; field < kInternalFieldCount; ++field) {
        const std::string name = EventFieldName(field);
        try {
            // Every value is read before its key is written, so a value that cannot be
            // read leaves nothing half-written.
            switch (field) {
                case fiCaption:
                    WriteText(json, name, event.Caption());
                    break;
                case fiLocation:
                    WriteText(json, name, event.Location());
                    break;
                case fiMessage:
                    WriteText(json, name, event.Message());
                    break;
                // Event type, label colour and state each get a readable companion key right after
                // the number.
                case fiEventType: {
                    int type = event.EventType();
                    WriteInteger(json, name, type);
                    json.Key("EventTypeName");
                    json.String(EventTypeName(type));
                    break;
                }
                case fiLabelColor: {
                    int color = event.LabelColor();
                    WriteInteger(json, name, color);
                    json.Key("LabelName");
                    json.String(LabelName(color));
                    break;
                }
                case fiOptions:
                    WriteInteger(json, name, event.Options());
                    break;
                case fiState: {
                    int state = event.State();
                    WriteInteger(json, name, state);
                    json.Key("StateName");
                    json.String(EventStateCaption(state));
                    break;
                }
                case fiRecurrenceIndex:
                    WriteInteger(json, name, event.RecurrenceIndex());
                    break;
                case fiReminderMinutesBeforeStart:
                    WriteInteger(json, name, event.ReminderMinutesBeforeStart());
                    break;
                case fiParentID:
                    WriteValue(json, name, event.ParentID());
                    break;
                case fiResourceID:
                    WriteValue(json, name, event.ResourceID());
                    break;
                case fiRecurrenceInfo:
                    // The 40 pattern bytes are binary: hexadecimal keeps them exact.
                    WriteText(json, name, Hex(event.RecurrenceInfoBytes()));
                    break;
                case fiStart:
                    WriteDateTime(json, name, event.Start());
                    break;
                case fiFinish:
                    WriteDateTime(json, name, event.Finish());
                    break;
                case fiReminderDate:
                    WriteDateTime(json, name, event.ReminderDate());
                    break;
                case fiActualStart:
                    WriteDayNumber(json, name, event.ActualStart());
                    break;
                case fiActualFinish:
                    WriteDayNumber(json, name, event.ActualFinish());
                    break;
            }
        } catch (const EConvertError&) {
            // A stored value of a kind the field cannot hold is shown as it is stored.
            json.Key(name);
            // GetValue skips the typed getter, so the raw value is written whatever its kind.
            WriteValueJson(json, event.GetValue(field));
        }
    }
    // The description comes from the series, so an occurrence shows its series' pattern.
    if (const TSchedulerEvent* series = SeriesOf(event)) {
        std::string text;
        TSchedulerEventRecurrenceInfo info = series->RecurrenceInfo();
        GetRecurrenceDescription(&info, true, text);
        json.Key("Recurrence");
        json.String(text);
    }
    // The caller's extra keys go last, inside the same object; an empty function adds none.
    if (more)
        more(json);
    json.EndObject();
}

}  // namespace pb
