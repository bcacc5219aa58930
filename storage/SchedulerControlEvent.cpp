#include "storage/SchedulerControlEvent.h"

#include <algorithm>

#include "common/Errors.h"
#include "storage/SchedulerStorage.h"

namespace pb {

TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerStorage& storage)
    : TSchedulerEvent(storage), timeBias_(storage.TimeBias()) {
    InitDefaults();
}

TSharedEventValues TSchedulerControlEvent::ReadValues(const TSchedulerEvent& source) {
    // Null fields at the end (the actual day range, mostly) take no room: they read Null.
    std::vector<TValue> read;
    const int count = source.Storage().FieldCount();
    read.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        read.push_back(source.GetValue(i));
    std::size_t used = read.size();
    while (used > 0 && read[used - 1].IsNull())
        --used;
    read.resize(used);
    return std::make_shared<const TPackedEventValues>(read);
}

// Every value comes from the source, so the defaults a new event starts with would all be
// overwritten: they are not computed (the lists make thousands of such copies).
TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerEvent& source)
    : TSchedulerControlEvent(source, ReadValues(source)) {}

TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerEvent& source, TSharedEventValues values)
    : TSchedulerEvent(source.Storage()), timeBias_(source.TimeBias()), read_(std::move(values)) {
    recordIndex_ = source.RecordIndex();
    chainNext_ = source.NextException();
    auto* sourceCopy = dynamic_cast<TSchedulerControlEvent*>(&source);
    sourceIsCopy_ = sourceCopy != nullptr;
    if (sourceCopy)
        cachedID_ = sourceCopy->cachedID_;
    else if (recordIndex_ != -1)
        cachedID_ = source.ID();
    if (sourceCopy)
        patternLink_ = sourceCopy->Pattern();
    else if (source.EventType() == etPattern)
        patternLink_ = &source;
    source_ = &source;
    modified_ = false;
    InvalidateCache();
}

TValue TSchedulerControlEvent::GetValue(int field) const {
    CheckField(field);
    auto set = std::lower_bound(set_.begin(), set_.end(), field,
                                [](const auto& entry, int f) { return entry.first < f; });
    if (set != set_.end() && set->first == field) {
        if (!set->second.IsNull())
            return set->second;
    } else {
        TValue value;
        if (isOccurrence_ && OccurrenceValue(field, value))
            return value;
        if (read_ && !read_->IsNull(static_cast<std::size_t>(field)))
            return read_->Get(static_cast<std::size_t>(field));
    }
    if (patternLink_ && IsPatternSharedField(field))
        return patternLink_->GetValue(field);
    return TValue();
}

void TSchedulerControlEvent::SetValue(int field, const TValue& value) {
    CheckField(field);
    modified_ = true;
    auto set = std::lower_bound(set_.begin(), set_.end(), field,
                                [](const auto& entry, int f) { return entry.first < f; });
    if (set != set_.end() && set->first == field)
        set->second = value;
    else
        set_.emplace(set, field, value);
}

void TSchedulerControlEvent::SetOccurrence(const TOccurrenceValues& values) {
    for (int field : {fiEventType, fiFinish, fiParentID, fiRecurrenceIndex, fiReminderDate, fiStart})
        CheckField(field);
    occurrence_ = values;
    isOccurrence_ = true;
    // Set after the values set one by one, they take their place.
    std::erase_if(set_, [&](const auto& entry) {
        TValue unused;
        return OccurrenceValue(entry.first, unused);
    });
    modified_ = true;
    InvalidateCache();
}

bool TSchedulerControlEvent::OccurrenceValue(int field, TValue& value) const {
    switch (field) {
        case fiEventType:
            value = TValue(static_cast<std::int32_t>(etOccurrence));
            return true;
        case fiStart:
            value = TValue::Date(occurrence_.start);
            return true;
        case fiFinish:
            value = TValue::Date(occurrence_.finish);
            return true;
        case fiReminderDate:
            value = TValue::Date(occurrence_.reminderDate);
            return true;
        case fiRecurrenceIndex:
            value = TValue(occurrence_.recurrenceIndex);
            return true;
        case fiParentID:
            if (!occurrence_.hasParentID)
                return false;
            value = TValue(occurrence_.parentID);
            return true;
        default:
            return false;
    }
}

TValue TSchedulerControlEvent::ID() const {
    if (recordIndex_ == -1 && cachedID_.IsNull())
        throw EInvalidDataControllerOperation(kRecordIndexOutOfRange);
    return cachedID_.Value();
}

void TSchedulerControlEvent::Delete() {
    if (EventType() == etOccurrence)
        TSchedulerEvent::Delete();
    else if (source_)
        source_->Delete();
}

}  // namespace pb
