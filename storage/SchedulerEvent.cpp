#include "storage/SchedulerEvent.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "common/Errors.h"
#include "recurrence/PatternActualRange.h"
#include "storage/ResourceIdPacking.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

std::int32_t IntegerOr(const TValue& value, std::int32_t fallback) {
    return value.IsNull() ? fallback : value.AsInteger();
}

std::string TextOf(const TValue& value) {
    return value.IsNull() ? std::string() : value.AsString();
}

// Date-times that are not finite would poison every later comparison and day number.
TDateTime CheckedTime(TDateTime value) {
    if (!std::isfinite(value))
        throw EConvertError("Invalid date-time value");
    return value;
}

constexpr double kFiveMinutes = 5.0 / kMinutesPerDay;

}  // namespace

TSchedulerEvent::TSchedulerEvent(TSchedulerStorage& storage) : storage_(&storage) {}

TSchedulerEvent::TSchedulerEvent(TSchedulerStorage& storage, int recordIndex)
    : TSchedulerEvent(storage) {
    SetRecordIndex(recordIndex);
}

TSchedulerEvent::~TSchedulerEvent() {
    if (freeingByList_ || isControlEvent_)
        return;
    DetachFromChains();
    storage_->UnlinkEvent(*this);
}

void TSchedulerEvent::DetachFromChains() {
    // A freed exception must not stay in its pattern's chain, and a freed pattern must not
    // stay the pattern of its exceptions: either would dangle until the next rebuild.
    if (patternLink_) {
        for (TSchedulerEvent** link = &patternLink_->chainNext_; *link;
             link = &(*link)->chainNext_) {
            if (*link == this) {
                *link = chainNext_;
                break;
            }
        }
    } else {
        for (TSchedulerEvent* e = chainNext_; e; e = e->chainNext_)
            if (e->patternLink_ == this)
                e->patternLink_ = nullptr;
    }
    patternLink_ = nullptr;
    chainNext_ = nullptr;
}

void TSchedulerEvent::InitDefaults() {
    const TNewEventDefaults& defaults = storage_->NewEventDefaults();
    TEditingGuard editing(*this);
    SetValue(fiCaption, TValue(std::string()));
    SetValue(fiEventType, TValue(std::int32_t{etSingle}));
    SetValue(fiLabelColor, TValue(kDefaultLabelColor));
    SetValue(fiLocation, TValue(std::string()));
    SetValue(fiMessage, TValue(std::string()));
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
    if (field < 0 || field >= storage_->FieldCount())
        throw ERangeError("Field index out of range: " + std::to_string(field));
}

TValue TSchedulerEvent::GetValue(int field) const {
    CheckField(field);
    if (editLevel_ > 0 && static_cast<std::size_t>(field) < editBuffer_.size())
        return editBuffer_[field];
    return storage_->GetValue(recordIndex_, field);
}

void TSchedulerEvent::SetValue(int field, const TValue& value) {
    CheckField(field);
    if (recordIndex_ == kLostRecordIndex)
        return;
    TValue normalized = storage_->Fields(field).ValueTypeClass().Normalize(value);
    TValue current = GetValue(field);
    if (current.Kind() == normalized.Kind() && current == normalized)
        return;
    modified_ = true;
    const TSchedulerStorageDataController& store = storage_->DataController();
    int rowCount = store.RecordCount();
    {
        TEditingGuard editing(*this);
        if (static_cast<std::size_t>(field) >= editBuffer_.size()) {
            // A field added while the bracket was open.
            for (int i = static_cast<int>(editBuffer_.size()); i <= field; ++i)
                editBuffer_.push_back(storage_->GetValue(recordIndex_, i));
        }
        editBuffer_[field] = std::move(normalized);
    }
    if (store.RecordCount() != rowCount)
        CheckRowStillPresent();
}

double TSchedulerEvent::TimeBias() const {
    return storage_->TimeBias();
}

TValue TSchedulerEvent::ID() const {
    if (recordIndex_ >= 0)
        return TValue(storage_->DataController().RecordId(recordIndex_));
    if (recordIndex_ == kLostRecordIndex)
        return cachedID_;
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
    return value.IsNull() ? 0.0 : value.AsDouble() - TimeBias();
}

void TSchedulerEvent::FillCache() const {
    TDateTime start = ReadStoredTime(fiStart);
    TDateTime finish = ReadStoredTime(fiFinish);
    TValue options = GetValue(fiOptions);
    std::int32_t optionBits;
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
    cacheStamp_ = storage_->cacheStamp_;
}

bool TSchedulerEvent::CacheValid() const {
    return cacheValid_ && cacheStamp_ == storage_->cacheStamp_;
}

TDateTime TSchedulerEvent::Duration() const {
    return TruncToMinute(DateTimeSpan(Start(), Finish()));
}

bool TSchedulerEvent::IsRecurring() const {
    std::int32_t type = EventType();
    return type >= etPattern && type <= etChangedOccurrence;
}

bool TSchedulerEvent::IsNewEvent() const {
    return recordIndex_ == -1 && storage_->IsPending(*this);
}

bool TSchedulerEvent::IsDayEvent(int day) const {
    if (!CacheValid())
        FillCache();
    double d = day;
    return (cachedStartDay_ <= day && d < cachedFinish_) ||
           (day == cachedStartDay_ && d == cachedFinish_);
}

bool TSchedulerEvent::IntersectsDays(int from, int to) const {
    return !(to < ActualStart() || ActualFinish() < from);
}

// --- Typed writes --------------------------------------------------------------------------

void TSchedulerEvent::SetResourceID(const TValue& id) {
    SetValue(fiResourceID, PackResourceID(id));
}

void TSchedulerEvent::SetStart(TDateTime value) {
    TDateTime start = TruncToMinute(CheckedTime(value));
    if (!CacheValid())
        FillCache();
    cachedStart_ = start;
    cachedStartDay_ = DayNumber(start);
    SetValue(fiStart, TValue::Date(TimeBias() + start));
    SetReminderDate(IncDateTime(start, -ReminderMinutesBeforeStart() / kMinutesPerDay));
}

void TSchedulerEvent::SetFinish(TDateTime value) {
    TDateTime finish = TruncToMinute(CheckedTime(value));
    if (!CacheValid())
        FillCache();
    cachedFinish_ = finish;
    SetValue(fiFinish, TValue::Date(TimeBias() + finish));
}

void TSchedulerEvent::SetDuration(TDateTime duration) {
    SetFinish(IncDateTime(Start(), duration));
}

void TSchedulerEvent::MoveTo(TDateTime start) {
    TEditingGuard editing(*this);
    TDateTime duration = Duration();
    SetStart(start);
    SetDuration(duration);
}

void TSchedulerEvent::SetReminderDate(TDateTime value) {
    SetValue(fiReminderDate, TValue::Date(TimeBias() + CheckedTime(value)));
}

void TSchedulerEvent::SetReminderMinutesBeforeStart(std::int32_t minutes) {
    if (minutes != ReminderMinutesBeforeStart())
        SetReminderDate(IncDateTime(Start(), -minutes / kMinutesPerDay));
    SetValue(fiReminderMinutesBeforeStart, TValue(minutes));
}

bool TSchedulerEvent::SetOptionBit(std::int32_t bit, bool on) {
    std::int32_t options = Options();
    bool changed = ((options & bit) != 0) != on;
    options = on ? (options | bit) : (options & ~bit);
    cachedOptions_ = options;
    SetValue(fiOptions, TValue(options));
    return changed;
}

void TSchedulerEvent::SetAllDayEvent(bool on) {
    if (!SetOptionBit(eoAllDay, on))
        return;
    if (on) {
        SetStart(DateOf(Start()));
        if (Start() >= DateOf(Finish()))
            SetFinish(IncDateTime(Start(), 1));
        else
            SetFinish(DateOf(Finish()));
    } else {
        SetStart(IncDateTime(DateOf(Start()), 1.0 / 3));
        SetFinish(IncDateTime(DateOf(Finish()), 1.0 / 3 + 1.0 / 48));
    }
}

void TSchedulerEvent::SetEventType(std::int32_t type) {
    std::int32_t previous = EventType();
    SetValue(fiEventType, TValue(type));
    if (type == etSingle && previous != etSingle)
        ResetRecurrencePattern();
}

void TSchedulerEvent::SetRecurrenceInfoBytes(const std::string& bytes) {
    SetValue(fiRecurrenceInfo, TValue(bytes));
}

void TSchedulerEvent::ResetRecurrencePattern() {
    TRecurrenceData data = TRecurrenceData::Decode(RecurrenceInfoBytes());
    data.ResetToWeekly(DayNumber(Start()), TimeBias());
    SetRecurrenceInfoBytes(data.Encode());
}

TOccurrencePattern TSchedulerEvent::SeriesPattern() const {
    // The fields come from the event's own pattern bytes; the series start and duration from
    // the pattern an occurrence or exception belongs to.
    const TSchedulerEvent* source = this;
    if (EventType() != etPattern && Pattern() != nullptr)
        source = Pattern();
    const TFormatSettings* format = storage_->Context().Format;
    return TOccurrencePattern::FromData(TRecurrenceData::Decode(RecurrenceInfoBytes()),
                                        source->Start(), source->Duration(), TimeBias(),
                                        format ? format->StartOfWeek : dSunday);
}

// --- Editing and life cycle ----------------------------------------------------------------

void TSchedulerEvent::BeginEditing() {
    if (editLevel_ == 0) {
        int count = storage_->FieldCount();
        editBuffer_.clear();
        editBuffer_.reserve(count);
        for (int i = 0; i < count; ++i)
            editBuffer_.push_back(storage_->GetValue(recordIndex_, i));
    }
    ++editLevel_;
}

void TSchedulerEvent::EndEditing() {
    if (editLevel_ <= 0)
        return;
    struct TCloser {
        TSchedulerEvent& e;
        ~TCloser() {
            if (--e.editLevel_ == 0)
                std::vector<TValue>().swap(e.editBuffer_);
        }
    } closer{*this};
    // A new event is committed only by Post; an event vetoed on insertion has no row.
    if (editLevel_ == 1 && modified_ && recordIndex_ != -1)
        PostEditing();
}

void TSchedulerEvent::PostEditing() {
    TSchedulerStorageDataController& store = storage_->DataController();
    int rowCount = store.RecordCount();
    storage_->SetLastEditedEvent(this);
    // While this runs, a rebuild or a handler's deletion must not free the event.
    storage_->busy_.push_back(this);
    struct TBusy {
        TSchedulerStorage& s;
        TSchedulerEvent* e;
        ~TBusy() {
            auto it = std::find(s.busy_.rbegin(), s.busy_.rend(), e);
            if (it != s.busy_.rend())
                s.busy_.erase(std::next(it).base());
        }
    } busy{*storage_, this};
    TStorageUpdateGuard update(*storage_, [&] {
        if (store.RecordCount() < rowCount)
            CheckRowStillPresent();
    });
    UpdateActualRange();
    if (recordIndex_ != kLostRecordIndex)
        storage_->PostEditing(*this);
}

void TSchedulerEvent::CheckRowStillPresent() {
    if (recordIndex_ < 0)
        return;
    const TSchedulerStorageDataController& store = storage_->DataController();
    // Rows may have gone under other events only; this event is lost only when its own row
    // no longer holds its ID.
    if (recordIndex_ >= store.RecordCount() || !(TValue(store.RecordId(recordIndex_)) == cachedID_))
        recordIndex_ = kLostRecordIndex;
}

void TSchedulerEvent::UpdateActualRange() {
    if (!storage_->UseActualTimeRange)
        return;
    TDateTime start = Start();
    TDateTime finish = Finish();
    if (EventType() == etPattern)
        PatternActualRange(SeriesPattern(), start, finish);
    double bias = TimeBias();
    SetValue(fiActualStart, TValue(DayNumber(bias + start)));
    SetValue(fiActualFinish, TValue(DayNumber(bias + finish)));
}

void TSchedulerEvent::Post() {
    if (editLevel_ == 1 && IsNewEvent())
        storage_->PostEvent(*this);
}

void TSchedulerEvent::Cancel() {
    modified_ = false;
    if (editLevel_ != 1)
        return;
    editLevel_ = 0;
    std::vector<TValue>().swap(editBuffer_);
    storage_->EventCancelled(*this);
}

void TSchedulerEvent::Assign(const TSchedulerEvent& source) {
    if (&source == this)
        return;
    struct TAssigning {
        TSchedulerEvent& e;
        explicit TAssigning(TSchedulerEvent& event) : e(event) { e.assigning_ = true; }
        ~TAssigning() {
            e.assigning_ = false;
            e.cacheValid_ = false;
        }
    } assigning(*this);
    TEditingGuard editing(*this);
    int count = std::min(storage_->FieldCount(), source.storage_->FieldCount());
    for (int i = 0; i < count; ++i)
        SetValue(i, source.GetValue(i));
    SetStart(source.Start());
    SetFinish(source.Finish());
}

void TSchedulerEvent::AssignAttributes(const TSchedulerEvent& source, bool withTimes) {
    TEditingGuard editing(*this);
    if (withTimes) {
        SetStart(source.Start());
        SetFinish(source.Finish());
    }
    SetCaption(source.Caption());
    SetMessage(source.Message());
    SetState(source.State());
    SetLabelColor(source.LabelColor());
    SetResourceID(source.ResourceID());
    SetReminder(source.Reminder());
    SetReminderMinutesBeforeStart(source.ReminderMinutesBeforeStart());
}

void TSchedulerEvent::Delete() {
    switch (EventType()) {
        case etOccurrence: {
            TStorageUpdateGuard update(*storage_);
            TSchedulerEvent* exception = storage_->CreateEvent();
            exception->Assign(*this);
            exception->SetParentID(ID());
            exception->SetEventType(etDeletedOccurrence);
            break;  // posted when the update ends
        }
        case etChangedOccurrence:
            SetEventType(etDeletedOccurrence);
            break;
        default:
            storage_->DeleteEvent(listIndex_);
            break;
    }
}

void TSchedulerEvent::RemoveRecurrence() {
    if (EventType() != etPattern)
        return;
    DeleteExceptions();
    SetEventType(etSingle);
}

void TSchedulerEvent::DeleteExceptions() {
    if (EventType() != etPattern || !chainNext_)
        return;
    TStorageUpdateGuard update(*storage_);
    for (TSchedulerEvent* exception = chainNext_; exception;) {
        // The deletion frees the exception: take the next link first.
        TSchedulerEvent* next = exception->chainNext_;
        storage_->DeleteEvent(exception->listIndex_);
        exception = next;
    }
}

void TSchedulerEvent::SetRecordIndex(int recordIndex) {
    recordIndex_ = recordIndex;
    cachedID_ =
        recordIndex >= 0 ? TValue(storage_->DataController().RecordId(recordIndex)) : TValue();
    cacheValid_ = false;
    chainNext_ = nullptr;
}

}  // namespace pb
