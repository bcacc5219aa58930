/*
 * Keeps non-owning event pointers in a vector; IndexOf scans it linearly, and Assign tests
 * membership through it, so combining costs time in proportion to both lists' lengths multiplied.
 * Appending goes through the virtual Add, while removals erase from the vector directly.
 */
#include "queries/SchedulerEventList.h"

#include <algorithm>
#include <string>

#include "common/Errors.h"
#include "storage/SchedulerEvent.h"

namespace pb {

int TSchedulerEventList::Add(TSchedulerEvent* event) {
    items_.push_back(event);
    return Count() - 1;
}

void TSchedulerEventList::Assign(const TSchedulerEventList& source, TListAssignOp op) {
    // Without this return, laCopy would clear items_ and then read the emptied vector as its
    // source.
    if (&source == this) {
        // Combining a list with itself: only the operations that empty it change anything.
        if (op == laXor || op == laSrcUnique || op == laDestUnique)
            items_.clear();
        return;
    }
    auto inSource = [&](const TSchedulerEvent* e) { return source.IndexOf(e) != -1; };
    auto inThis = [&](const TSchedulerEvent* e) { return IndexOf(e) != -1; };
    switch (op) {
        case laCopy:
            items_.clear();
            for (TSchedulerEvent* e : source.items_)
                Add(e);
            break;
        case laAnd:
            std::erase_if(items_, [&](TSchedulerEvent* e) { return !inSource(e); });
            break;
        case laOr:
            // With this class's Add, a duplicate in the source is appended once, since inThis
            // already sees the earlier append.
            for (TSchedulerEvent* e : source.items_)
                if (!inThis(e))
                    Add(e);
            break;
        case laXor: {
            // Gathered before erasing, so membership is tested against the list as it was: [A, B]
            // with source [B, C] gives added [C], then [A], then [A, C].
            std::vector<TSchedulerEvent*> added;
            for (TSchedulerEvent* e : source.items_)
                if (!inThis(e))
                    added.push_back(e);
            std::erase_if(items_, inSource);
            for (TSchedulerEvent* e : added)
                Add(e);
            break;
        }
        case laSrcUnique:
            std::erase_if(items_, inSource);
            break;
        case laDestUnique: {
            std::vector<TSchedulerEvent*> kept;
            // This list [A, B] with source [B, C, D] keeps D, then C, giving [D, C].
            for (auto it = source.items_.rbegin(); it != source.items_.rend(); ++it)
                if (!inThis(*it))
                    kept.push_back(*it);
            items_.clear();
            for (TSchedulerEvent* e : kept)
                Add(e);
            break;
        }
    }
}

void TSchedulerEventList::Sort(TSchedulerEventCompare compare) {
    // std::sort takes compare(a, b) < 0 as less-than; pairs that compare equal may end in either
    // order.
    std::sort(items_.begin(), items_.end(),
              [compare](const TSchedulerEvent* a, const TSchedulerEvent* b) {
                  return compare(a, b) < 0;
              });
}

int TSchedulerEventList::IndexOf(const TSchedulerEvent* event) const {
    auto it = std::find(items_.begin(), items_.end(), event);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TSchedulerEventList::Remove(const TSchedulerEvent* event) {
    int index = IndexOf(event);
    // Only the first entry of the event goes; any later duplicate stays.
    if (index >= 0)
        items_.erase(items_.begin() + index);
    return index;
}

void TSchedulerEventList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
    items_.erase(items_.begin() + index);
}

}  // namespace pb
