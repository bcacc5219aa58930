#include "scheduler/BoldDayEventList.h"

#include <algorithm>

#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

TBoldDayEventList::TBoldDayEventList(TSchedulerStorage& storage)
    : TSchedulerCachedEventList(storage) {
    // What it copies of an event depends on the days the events before it held.
    ReuseCopies = false;
}

void TBoldDayEventList::Init(TSchedulerStorage& storage, TDateTime start, TDateTime finish) {
    TSchedulerCachedEventList::Init(storage, start, finish);
    // The base may have widened the period (to keep clones); the days are those it keeps.
    firstDay_ = DayNumber(periodStart_);
    const int last = DayNumber(periodFinish_);
    held_.assign(last >= firstDay_ ? static_cast<std::size_t>(last - firstDay_) + 1 : 0, false);
    open_ = static_cast<int>(held_.size());
}

bool TBoldDayEventList::PassOver(TDateTime start, TDateTime finish) const {
    if (!storage_ || storage_->OnFilterEvent())
        return false;
    if (open_ == 0)
        return true;
    // The days an event can fall on lie between the days of its start and its finish.
    const int last = firstDay_ + static_cast<int>(held_.size()) - 1;
    const int from = std::max(firstDay_, DayNumber(start));
    const int to = std::min(last, DayNumber(finish));
    if (from == firstDay_ && to == last)
        return false;  // some day of the period is still open
    for (int day = from; day <= to; ++day)
        if (!held_[static_cast<std::size_t>(day - firstDay_)])
            return false;
    return from <= to;
}

void TBoldDayEventList::ItemAdded(TSchedulerControlEvent* event) {
    TSchedulerCachedEventList::ItemAdded(event);
    const int from = std::max(firstDay_, DayNumber(event->Start()));
    const int to =
        std::min(firstDay_ + static_cast<int>(held_.size()) - 1, DayNumber(event->Finish()));
    for (int day = from; day <= to; ++day) {
        const auto i = static_cast<std::size_t>(day - firstDay_);
        if (!held_[i] && event->IsDayEvent(day)) {
            held_[i] = true;
            --open_;
        }
    }
}

}  // namespace pb
