/*
 * Maps each internal field index of an event record to its column name and value type through one
 * table indexed by field. It also sorts fields into those shared with a recurrence pattern and
 * those kept per occurrence, and turns a stored state into display text. Both table lookups
 * validate the index first, so custom field indices are refused here.
 */
#include "storage/EventFields.h"

#include <string>

#include "common/Errors.h"
#include "storage/ValueTypes.h"

namespace pb {

namespace {

struct TFieldInfo {
    const char* name;
    TValueTypeKind kind;
};

// Indexed directly by TEventField, so entry i must describe field i: moving or inserting a row
// here shifts every later name and type. The array bound allows at most kInternalFieldCount
// entries.
constexpr TFieldInfo kFields[kInternalFieldCount] = {
    {"Caption", TValueTypeKind::String},
    {"EventType", TValueTypeKind::Integer},
    {"Finish", TValueTypeKind::DateTime},
    {"LabelColor", TValueTypeKind::Integer},
    {"Location", TValueTypeKind::String},
    {"Message", TValueTypeKind::String},
    {"Options", TValueTypeKind::Integer},
    {"ParentID", TValueTypeKind::Integer},
    {"RecurrenceIndex", TValueTypeKind::Integer},
    {"RecurrenceInfo", TValueTypeKind::Variant},
    {"ReminderDate", TValueTypeKind::DateTime},
    {"ReminderMinutesBeforeStart", TValueTypeKind::Integer},
    {"ResourceID", TValueTypeKind::Variant},
    {"Start", TValueTypeKind::DateTime},
    {"State", TValueTypeKind::Integer},
    {"ActualFinish", TValueTypeKind::Integer},
    {"ActualStart", TValueTypeKind::Integer}};

void CheckInternal(int field) {
    // Custom fields start at kInternalFieldCount, so they throw here just as negative indices do.
    if (field < 0 || field >= kInternalFieldCount)
        throw ERangeError("Field index out of range: " + std::to_string(field));
}

}  // namespace

const char* EventFieldName(int field) {
    CheckInternal(field);
    return kFields[field].name;
}

const TValueType& EventFieldValueType(int field) {
    CheckInternal(field);
    switch (kFields[field].kind) {
        case TValueTypeKind::String:
            return TStringValueType::Instance();
        case TValueTypeKind::Integer:
            return TIntegerValueType::Instance();
        case TValueTypeKind::DateTime:
            return TDateTimeValueType::Instance();
        // Falls through to the Variant instance below, the same result any unlisted kind gets.
        case TValueTypeKind::Variant:
            break;
    }
    return TVariantValueType::Instance();
}

bool IsPatternSharedField(int field) {
    switch (field) {
        case fiCaption:
        case fiLabelColor:
        case fiLocation:
        case fiMessage:
        case fiOptions:
        case fiReminderDate:
        case fiReminderMinutesBeforeStart:
        case fiState:
            return true;
        // Reached for EventType, Finish, ParentID, RecurrenceIndex, RecurrenceInfo, ResourceID and
        // Start, which stay per occurrence (false), and for every index past State, which is
        // shared; a negative index is not shared.
        default:
            return field > fiState;
    }
}

const char* EventStateCaption(std::int32_t state) {
    switch (state) {
        case esFree:
            return "Free";
        case esTentative:
            return "Tentative";
        case esBusy:
            return "Busy";
        case esOutOfOffice:
            return "Out of office";
        default:
            return "";
    }
}

}  // namespace pb
