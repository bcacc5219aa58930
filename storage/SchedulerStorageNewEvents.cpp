// The defaults of new events, made once per clock minute and setting instead of per event.
#include <cmath>

#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

bool SameDefaults(const TNewEventDefaults& a, const TNewEventDefaults& b) {
    return a.Reminder == b.Reminder && a.MinutesBeforeStart == b.MinutesBeforeStart;
}

}  // namespace

bool TSchedulerStorage::CopyNewEventDefaults(TSchedulerEvent& event) const {
    const TNewEventTemplate& t = newEventTemplate_;
    if (!t.valid || event.editLevel_ != 1 || !event.editBuffer_ ||
        event.editBuffer_->size() != t.values.size())
        return false;
    const TDateTime now = context_.Clock->Now();
    // A time that is not finite takes InitDefaults' own way, which refuses it.
    if (!std::isfinite(now) || TruncToMinute(now) != t.minute || timeBias_ != t.timeBias ||
        !SameDefaults(newEventDefaults_, t.defaults) || t.types.size() != fieldList_.size())
        return false;
    for (std::size_t i = 0; i < fieldList_.size(); ++i)
        if (&fieldList_[i]->ValueTypeClass() != t.types[i])
            return false;
    *event.editBuffer_ = t.values;
    event.modified_ = t.modified;
    event.cachedOptions_ = t.options;
    event.cachedStartDay_ = t.startDay;
    event.cachedStart_ = t.start;
    event.cachedFinish_ = t.finish;
    event.cacheValid_ = true;
    event.cacheStamp_ = cacheStamp_;
    return true;
}

void TSchedulerStorage::KeepNewEventDefaults(const TSchedulerEvent& event) {
    TNewEventTemplate& t = newEventTemplate_;
    t.valid = false;
    // Only a fresh event at editing level 1 whose cache InitDefaults left filled.
    if (event.editLevel_ != 1 || !event.editBuffer_ || !event.CacheValid() || event.patternLink_)
        return;
    t.minute = event.cachedStart_;
    t.timeBias = timeBias_;
    t.defaults = newEventDefaults_;
    t.types.clear();
    for (const TSchedulerStorageField* field : fieldList_)
        t.types.push_back(&field->ValueTypeClass());
    t.values = *event.editBuffer_;
    t.modified = event.modified_;
    t.options = event.cachedOptions_;
    t.startDay = event.cachedStartDay_;
    t.start = event.cachedStart_;
    t.finish = event.cachedFinish_;
    t.valid = t.minute == TruncToMinute(context_.Clock->Now());
}

}  // namespace pb
