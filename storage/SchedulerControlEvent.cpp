#include "storage/SchedulerControlEvent.h"

#include "common/Errors.h"
#include "storage/SchedulerStorage.h"

namespace pb {

TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerStorage& storage)
    : TSchedulerEvent(storage), timeBias_(storage.TimeBias()) {
    isControlEvent_ = true;
    values_.resize(storage.FieldCount());
    InitDefaults();
}

TSchedulerControlEvent::TSchedulerControlEvent(TSchedulerEvent& source)
    : TSchedulerEvent(source.Storage()), timeBias_(source.TimeBias()) {
    isControlEvent_ = true;
    values_.resize(storage_->FieldCount());
    // Every value comes from the source, so the defaults a new event starts with would all
    // be overwritten: they are not computed (the lists make thousands of such copies).
    for (int i = 0; i < static_cast<int>(values_.size()); ++i)
        values_[i] = source.GetValue(i);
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
    if (static_cast<std::size_t>(field) < values_.size() && !values_[field].IsNull())
        return values_[field];
    if (patternLink_ && IsPatternSharedField(field))
        return patternLink_->GetValue(field);
    return TValue();
}

void TSchedulerControlEvent::SetValue(int field, const TValue& value) {
    CheckField(field);
    modified_ = true;
    if (static_cast<std::size_t>(field) >= values_.size())
        values_.resize(field + 1);
    values_[field] = value;
}

TValue TSchedulerControlEvent::ID() const {
    if (recordIndex_ == -1 && cachedID_.IsNull())
        throw EInvalidDataControllerOperation(kRecordIndexOutOfRange);
    return cachedID_;
}

void TSchedulerControlEvent::Delete() {
    if (EventType() == etOccurrence)
        TSchedulerEvent::Delete();
    else if (source_)
        source_->Delete();
}

}  // namespace pb
