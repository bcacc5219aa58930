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
    LinkSource(source);
    if (sourceIsCopy_)
        patternLink_ = static_cast<TSchedulerControlEvent&>(source).Pattern();
    else if (source.EventType() == etPattern)
        patternLink_ = &source;
    modified_ = false;
    InvalidateCache();
}

// The pattern link is known, so the pattern's type is not read: that saves a read of its row
// for every occurrence listed.
TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerEvent& pattern, TSharedEventValues values,
                                               const TOccurrenceValues& occurrence,
                                               double timeBias)
    : TSchedulerEvent(pattern.Storage()),
      timeBias_(timeBias),
      read_(values ? std::move(values) : ReadValues(pattern)) {
    LinkSource(pattern);
    patternLink_ = &pattern;
    SetOccurrence(occurrence);
}

void TSchedulerControlEvent::LinkSource(TSchedulerEvent& source) {
    recordIndex_ = source.RecordIndex();
    chainNext_ = source.NextException();
    auto* sourceCopy = dynamic_cast<TSchedulerControlEvent*>(&source);
    sourceIsCopy_ = sourceCopy != nullptr;
    if (sourceCopy)
        cachedID_ = sourceCopy->cachedID_;
    else if (recordIndex_ != -1)
        cachedID_ = source.ID();
    source_ = &source;
}

TValue TSchedulerControlEvent::GetValue(int field) const {
    CheckField(field);
    auto set = std::lower_bound(set_.begin(), set_.end(), field,
                                [](const auto& entry, int f) { return entry.first < f; });
    if (set != set_.end() && set->first == field) {
        if (!set->second.IsNull())
            return set->second;
    } else {
        if (isOccurrence_) {
            TValue value = OccurrenceValue(field);
            if (!value.IsNull())
                return value;
        }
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
    ++revision_;
    auto set = std::lower_bound(set_.begin(), set_.end(), field,
                                [](const auto& entry, int f) { return entry.first < f; });
    if (set != set_.end() && set->first == field)
        set->second = value;
    else
        set_.emplace(set, field, value);
}

void TSchedulerControlEvent::SetOccurrence(const TOccurrenceValues& values) {
    // The highest of the occurrence's fields: the others are there when it is.
    static_assert(fiStart > fiEventType && fiStart > fiFinish && fiStart > fiParentID &&
                  fiStart > fiRecurrenceIndex && fiStart > fiReminderDate);
    CheckField(fiStart);
    occurrence_ = values;
    isOccurrence_ = true;
    // Set after the values set one by one, they take their place.
    if (!set_.empty())
        std::erase_if(set_,
                      [&](const auto& entry) { return !OccurrenceValue(entry.first).IsNull(); });
    modified_ = true;
    ++revision_;
    InvalidateCache();
}

TValue TSchedulerControlEvent::OccurrenceValue(int field) const {
    switch (field) {
        case fiEventType:
            return TValue(static_cast<std::int32_t>(etOccurrence));
        case fiStart:
            return TValue::Date(occurrence_.start);
        case fiFinish:
            return TValue::Date(occurrence_.finish);
        case fiReminderDate:
            return TValue::Date(occurrence_.reminderDate);
        case fiRecurrenceIndex:
            return TValue(occurrence_.recurrenceIndex);
        case fiParentID:
            return occurrence_.hasParentID ? TValue(occurrence_.parentID) : TValue();
        default:
            return TValue();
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
