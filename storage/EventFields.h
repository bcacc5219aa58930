#pragma once
// The fields of an event record, in storage order (the order of the data file's columns),
// and the enumerations stored in them.
#include <cstdint>

namespace pb {

class TValueType;

enum TEventField : int {
    fiCaption = 0,
    fiEventType = 1,
    fiFinish = 2,
    fiLabelColor = 3,
    fiLocation = 4,
    fiMessage = 5,
    fiOptions = 6,
    fiParentID = 7,
    fiRecurrenceIndex = 8,
    fiRecurrenceInfo = 9,
    fiReminderDate = 10,
    fiReminderMinutesBeforeStart = 11,
    fiResourceID = 12,
    fiStart = 13,
    fiState = 14,
    fiActualFinish = 15,
    fiActualStart = 16
};

// Custom fields, if any, follow from this index.
inline constexpr int kInternalFieldCount = 17;

// Name and column value type of an internal field.
const char* EventFieldName(int field);
const TValueType& EventFieldValueType(int field);

// Fields whose value a changed occurrence or a run-time copy inherits from its pattern
// while its own value is Null: the texts, label, options, reminder and state, and every
// field after State (the actual day range and custom fields).
bool IsPatternSharedField(int field);

enum TEventType : std::int32_t {
    etSingle = 0,
    etPattern = 1,
    etOccurrence = 2,  // exists only as a run-time copy, never as a stored record
    etDeletedOccurrence = 3,
    etChangedOccurrence = 4
};

enum TEventState : std::int32_t { esFree = 0, esTentative = 1, esBusy = 2, esOutOfOffice = 3 };

// "Free", "Tentative", "Busy", "Out of office"; an empty text for other values.
const char* EventStateCaption(std::int32_t state);

enum TEventOption : std::int32_t { eoAllDay = 1, eoReserved2 = 2, eoReminder = 4 };

// LabelColor value meaning "no label colour".
inline constexpr std::int32_t kDefaultLabelColor = 0x20000000;

// Read defaults of fields whose stored value is Null.
inline constexpr std::int32_t kNullParentID = -2;
inline constexpr std::int32_t kNullReminderMinutes = -2;

}  // namespace pb
