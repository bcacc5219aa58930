#pragma once
// TStreamedEventList: a period's events handed to a sink as the storage lists them, each
// freed once handed on, so a listing of any period holds a copy or two at a time instead of
// every occurrence of the period. Same order as the filled list. For period queries only:
// reminder mode takes back earlier copies, which a sink has already seen.
#include <functional>

#include "queries/SchedulerFilteredEventList.h"

namespace pb {

class TStreamedEventList final : public TSchedulerFilteredEventList {
public:
    using TSink = std::function<void(TSchedulerControlEvent&)>;
    explicit TStreamedEventList(TSink sink) : sink_(std::move(sink)) {}

    // Hands on the copies still held; the storage calls it at the end of each fill.
    void AfterFill() override;
    // Copies handed on so far.
    long long Handed() const { return handed_; }

protected:
    void ItemAdded(TSchedulerControlEvent* event) override;

private:
    TSink sink_;
    long long handed_ = 0;

    // The newest copy is kept back: the list may still take it back (a filter that rejects
    // it); every older one is final.
    void HandOnAllBut(int keep);
};

}  // namespace pb
