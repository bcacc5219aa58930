#pragma once
// TBoldDayEventList: the date navigator's event cache. The navigator only needs to know which
// of its days hold an event, so the list copies an occurrence of a series only while it falls
// on a day not held yet, and once every day of the period is held it takes no further event
// at all. What GetDaysWithEvents reports is the same as for a cache of every event of the
// period; a fill no longer costs a copy per occurrence of four months.
//
// While the storage has a filter handler, every event is copied: a copy the handler turns
// away must not hold a day.
#include <vector>

#include "viewcache/SchedulerCachedEventList.h"

namespace pb {

class TBoldDayEventList : public TSchedulerCachedEventList {
public:
    explicit TBoldDayEventList(TSchedulerStorage& storage);

    void Init(TSchedulerStorage& storage, TDateTime start, TDateTime finish) override;
    bool PassOver(TDateTime start, TDateTime finish) const override;

protected:
    void ItemAdded(TSchedulerControlEvent* event) override;

private:
    int firstDay_ = 0;
    std::vector<bool> held_;
    int open_ = 0;
};

}  // namespace pb
