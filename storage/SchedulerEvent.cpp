/*
 * Implements the row-backed event: construction and defaults, field reads and writes, and the
 * cached times and options. GetValue prefers the edit buffer inside an open bracket and otherwise
 * asks the storage for the row's value, and the typed getters turn Null into field defaults.
 * SetValue converts a value to the column type, then either updates the buffer of an open bracket
 * or opens a bracket of its own so that closing it posts the change, and afterwards checks whether
 * the row vanished. Start, Finish, the start day and Options come from a cache stamped with the
 * storage's stamp, so when the storage moves its stamp every event's cache goes stale at once.
 */
#include "storage/SchedulerEvent.h"

#include <cmath>
#include <string>

#include "common/Errors.h"
#include "storage/ResourceIdPacking.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

// Null yields the caller's default; any other value is converted by AsInteger.
std::int32_t IntegerOr(const TValue& value, std::int32_t fallback) {
    return value.IsNull() ? fallback : value.AsInteger();
}

std::string TextOf(const TValue& value) {
    return value.IsNull() ? std::string() : value.AsString();
}

// Five minutes in days, the unit of these date-times: 5/1440 of a day.
constexpr double kFiveMinutes = 5.0 / kMinutesPerDay;

}  // namespace

TSchedulerEvent::TSchedulerEvent(TSchedulerStorage& storage) : storage_(&storage) {}

TSchedulerEvent::TSchedulerEvent(TSchedulerStorage& storage, int recordIndex)
    : TSchedulerEvent(storage) {
    SetRecordIndex(recordIndex);
}

// An event freed inside a bracket still counts in the storage's editing count, so the count is
// lowered here or it would stay raised.
TSchedulerEvent::~TSchedulerEvent() {
    if (editLevel_ > 0)
        --storage_->editingEvents_;
}

void TSchedulerEvent::DetachFromChains() {
    // A freed exception must not stay in its pattern's chain, and a freed pattern must not
    // stay the pattern of its exceptions: either would dangle until the next rebuild.
    if (patternLink_) {
        // An exception walks its pattern's chain through a pointer to each next-link, so unlinking
        // the first exception and an inner one splice the same way.
        for (TSchedulerEvent** link = &patternLink_->chainNext_; *link;
             link = &(*link)->chainNext_) {
            if (*link == this) {
                *link = chainNext_;
                break;
            }
        }
    } else {
        // A pattern walks its own chain and clears the back link of each exception that still
        // points to it.
        for (TSchedulerEvent* e = chainNext_; e; e = e->chainNext_)
            if (e->patternLink_ == this)
                e->patternLink_ = nullptr;
    }
    // With both links cleared, a second call finds nothing to do.
    patternLink_ = nullptr;
    chainNext_ = nullptr;
}

void TSchedulerEvent::InitDefaults() {
    const TNewEventDefaults& defaults = storage_->NewEventDefaults();
    // Keeps one bracket open over all the writes below, so each enters the edit buffer instead of
    // posting on its own.
    TEditingGuard editing(*this);
    SetValue(fiCaption, TValue(std::string()));
    SetValue(fiEventType, TValue(std::int32_t{etSingle}));
    SetValue(fiLabelColor, TValue(kDefaultLabelColor));
    SetValue(fiLocation, TValue(std::string()));
    SetValue(fiMessage, TValue(std::string()));
    // eoReserved2 is always set; eoReminder only when the storage's defaults ask for a reminder.
    std::int32_t options = eoReserved2 | (defaults.Reminder ? eoReminder : 0);
    SetValue(fiOptions, TValue(options));
    cachedOptions_ = options;
    SetValue(fiRecurrenceIndex, TValue(std::int32_t{-1}));
    SetValue(fiReminderMinutesBeforeStart, TValue(defaults.MinutesBeforeStart));
    SetStart(storage_->Context().Clock->Now());
    SetDuration(kFiveMinutes);
    SetState(esBusy);
    // After Start: the reset pattern repeats on the start's weekday.
    ResetRecurrencePattern();
}

// --- Values -------------------------------------------------------------------------------

void TSchedulerEvent::CheckField(int field) const {
    // Valid fields are 0 to FieldCount - 1: with 20 fields, index 20 or -1 raises ERangeError.
    if (field < 0 || field >= storage_->FieldCount())
        throw ERangeError("Field index out of range: " + std::to_string(field));
}

TValue TSchedulerEvent::GetValue(int field) const {
    CheckField(field);
    // Inside a bracket a buffered field wins; a field beyond the buffer falls through to the row.
    if (editLevel_ > 0)
        if (const TValue* edited = EditedValue(field))
            return *edited;
    return storage_->GetValue(recordIndex_, field);
}

void TSchedulerEvent::SetValue(int field, const TValue& value) {
    CheckField(field);
    // A lost event drops every write silently, before the conversion below could raise.
    if (recordIndex_ == kLostRecordIndex)
        return;
    TValue normalized = storage_->Fields(field).ValueTypeClass().Normalize(value);
    if (TValue* edited = editLevel_ > 0 ? EditedValue(field) : nullptr) {
        // Inside an open bracket a write only enters the buffer: nothing posts before the
        // bracket closes, so the nested bracket below would change nothing. A new event's
        // values all take this way.
        TValue& slot = *edited;
        // Kind and value must both match: an equal value of another kind still counts as a change.
        if (slot.Kind() == normalized.Kind() && slot == normalized)
            return;
        modified_ = true;
        slot = std::move(normalized);
        return;
    }
    // Outside a bracket the new value is compared with what GetValue reads now.
    TValue current = GetValue(field);
    if (current.Kind() == normalized.Kind() && current == normalized)
        return;
    modified_ = true;
    const TSchedulerStorageDataController& store = storage_->DataController();
    // The row count is taken before the guard closes and may post the change, so a row lost by
    // posting can be noticed afterwards.
    int rowCount = store.RecordCount();
    {
        TEditingGuard editing(*this);
        std::vector<TValue>& buffer = *editBuffer_;
        // Grows the buffer up to the field, filling new slots from the row: a buffer of 10 and
        // field 12 reads fields 10, 11 and 12, then 12 is overwritten.
        if (static_cast<std::size_t>(field) >= buffer.size()) {
            // A field added while the bracket was open.
            for (int i = static_cast<int>(buffer.size()); i <= field; ++i)
                buffer.push_back(storage_->GetValue(recordIndex_, i));
        }
        buffer[static_cast<std::size_t>(field)] = std::move(normalized);
    }
    // Only a changed row count triggers the check, which makes the event lost unless its row still
    // holds its ID.
    if (store.RecordCount() != rowCount)
        CheckRowStillPresent();
}

double TSchedulerEvent::TimeBias() const {
    return storage_->TimeBias();
}

TValue TSchedulerEvent::ID() const {
    if (recordIndex_ >= 0)
        return TValue(storage_->DataController().RecordId(recordIndex_));
    // A lost event answers with the ID cached while it still had a row; an event with record index
    // -1 has no ID and throws.
    if (recordIndex_ == kLostRecordIndex)
        return cachedID_.Value();
    throw EInvalidDataControllerOperation(kRecordIndexOutOfRange);
}

std::string TSchedulerEvent::Caption() const {
    return TextOf(GetValue(fiCaption));
}
std::string TSchedulerEvent::Location() const {
    return TextOf(GetValue(fiLocation));
}
std::string TSchedulerEvent::Message() const {
    return TextOf(GetValue(fiMessage));
}

std::int32_t TSchedulerEvent::EventType() const {
    return IntegerOr(GetValue(fiEventType), etSingle);
}

std::int32_t TSchedulerEvent::LabelColor() const {
    return IntegerOr(GetValue(fiLabelColor), kDefaultLabelColor);
}

std::int32_t TSchedulerEvent::Options() const {
    if (!CacheValid())
        FillCache();
    return cachedOptions_;
}

TValue TSchedulerEvent::ParentID() const {
    TValue value = GetValue(fiParentID);
    return value.IsNull() ? TValue(kNullParentID) : value;
}

std::int32_t TSchedulerEvent::RecurrenceIndex() const {
    return IntegerOr(GetValue(fiRecurrenceIndex), 0);
}

std::int32_t TSchedulerEvent::ReminderMinutesBeforeStart() const {
    return IntegerOr(GetValue(fiReminderMinutesBeforeStart), kNullReminderMinutes);
}

std::int32_t TSchedulerEvent::State() const {
    return IntegerOr(GetValue(fiState), esFree);
}

TValue TSchedulerEvent::ResourceID() const {
    TValue stored = GetValue(fiResourceID);
    if (!IsPackedResourceID(stored))
        return stored;
    // Decodes again only when the stored string differs from the one last decoded, so repeated
    // reads of an unchanged value reuse the decoded one.
    if (!packedResource_ || packedResource_->stored != stored.StringRef()) {
        TValue decoded = UnpackResourceID(stored);
        packedResource_ = std::make_unique<TPackedResource>(
            TPackedResource{stored.StringRef(), std::move(decoded)});
    }
    return packedResource_->decoded;
}

TDateTime TSchedulerEvent::Start() const {
    if (!CacheValid())
        FillCache();
    return cachedStart_;
}

TDateTime TSchedulerEvent::Finish() const {
    if (!CacheValid())
        FillCache();
    return cachedFinish_;
}

TDateTime TSchedulerEvent::ReminderDate() const {
    TValue value = GetValue(fiReminderDate);
    // A Null reminder date reads as Start; otherwise the stored value less the time bias, like the
    // stored times.
    return value.IsNull() ? Start() : value.AsDouble() - TimeBias();
}

std::int32_t TSchedulerEvent::ActualStart() const {
    return IntegerOr(GetValue(fiActualStart), 0);
}

std::int32_t TSchedulerEvent::ActualFinish() const {
    return IntegerOr(GetValue(fiActualFinish), 0);
}

std::string TSchedulerEvent::RecurrenceInfoBytes() const {
    TValue value = GetValue(fiRecurrenceInfo);
    // Anything but text reads as "no pattern stored" (the absent pattern), never an error.
    if (value.Kind() == vkString)
        return value.StringRef();
    if (value.Kind() == vkWideString)
        return value.AsString();
    return std::string();
}

TDateTime TSchedulerEvent::ReadStoredTime(int field) const {
    TValue value = GetValue(field);
    // Null reads as 0; stored date-times carry the time bias, which is subtracted: stored 45000.5
    // with bias 0.25 reads 45000.25.
    return value.IsNull() ? 0.0 : value.AsDouble() - TimeBias();
}

void TSchedulerEvent::FillCache() const {
    FillCache(ReadStoredTime(fiStart), ReadStoredTime(fiFinish));
}

void TSchedulerEvent::FillCache(TDateTime start, TDateTime finish) const {
    TValue options = GetValue(fiOptions);
    std::int32_t optionBits;
    // Own options first; a Null value falls back to the pattern's only for an event with a pattern
    // link that is not itself a pattern, otherwise 0.
    if (!options.IsNull())
        optionBits = options.AsInteger();
    else if (patternLink_ && EventType() != etPattern)
        optionBits = patternLink_->Options();
    else
        optionBits = 0;
    cachedStart_ = start;
    cachedFinish_ = finish;
    cachedStartDay_ = DayNumber(start);
    cachedOptions_ = optionBits;
    cacheValid_ = true;
    // The stamp ties the cache to the storage's current stamp, so CacheValid fails once the
    // storage moves it.
    cacheStamp_ = storage_->cacheStamp_;
}

bool TSchedulerEvent::CacheValid() const {
    return cacheValid_ && cacheStamp_ == storage_->cacheStamp_;
}

TDateTime TSchedulerEvent::Duration() const {
    // The span between the cached times, then truncated to whole minutes.
    return TruncToMinute(DateTimeSpan(Start(), Finish()));
}

bool TSchedulerEvent::IsRecurring() const {
    std::int32_t type = EventType();
    // The recurring types form one range, from etPattern to etChangedOccurrence inclusive.
    return type >= etPattern && type <= etChangedOccurrence;
}

bool TSchedulerEvent::IsNewEvent() const {
    // No row yet and still pending in the storage: created but not posted.
    return recordIndex_ == -1 && storage_->IsPending(*this);
}

bool TSchedulerEvent::IsDayEvent(int day) const {
    if (!CacheValid())
        FillCache();
    // Start day 10 and finish 12.0: days 10 and 11 match, 12 does not; a zero-length event at 10.0
    // matches day 10 only through the second clause.
    double d = day;
    return (cachedStartDay_ <= day && d < cachedFinish_) ||
           (day == cachedStartDay_ && d == cachedFinish_);
}

bool TSchedulerEvent::IntersectsDays(int from, int to) const {
    // Both ranges are inclusive: days 5 to 7 against an actual range of 7 to 9 intersect, since
    // neither 7 < 7 nor 9 < 5.
    return !(to < ActualStart() || ActualFinish() < from);
}

}  // namespace pb
