#include "viewcache/EditedCopyWriter.h"

#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

TSchedulerEvent* StoredSource(const TSchedulerControlEvent& copy) {
    TSchedulerEvent* source = copy.Source();
    if (source && copy.SourceIsCopy())
        source = static_cast<TSchedulerControlEvent*>(source)->Source();
    return source;
}

}  // namespace

TSchedulerEvent* WriteCopy(TSchedulerControlEvent& copy, std::int32_t type, bool newRecord,
                           double displayShift) {
    TSchedulerStorage& storage = copy.Storage();
    TSchedulerEvent* target = nullptr;
    if (!newRecord) {
        target = StoredSource(copy);
        // A copy that stands for no stored row (made in a view, or whose row is gone) has
        // nothing to update.
        if (!target || target->RecordIndex() < 0)
            return nullptr;
    }
    copy.SetEventType(type);
    if (newRecord)
        target = storage.CreateEvent();
    try {
        {
            TEditingGuard editing(*target);
            target->Assign(copy);
            target->MoveTo(copy.Start() + displayShift - storage.TimeBias());
            if (type != etSingle && copy.Pattern())
                target->SetParentID(copy.Pattern()->ID());
        }
        if (newRecord)
            target->Post();
    } catch (...) {
        // A new event that could not be written must not be posted half-filled when the
        // next update ends.
        if (newRecord)
            storage.DiscardNewEvent(*target);
        throw;
    }
    return target;
}

TSchedulerEvent* ApplyEditedCopy(TSchedulerControlEvent& copy, double displayShift) {
    switch (copy.EventType()) {
        case etOccurrence:
            return WriteCopy(copy, etChangedOccurrence, true, displayShift);
        case etChangedOccurrence:
            return WriteCopy(copy, etChangedOccurrence, false, displayShift);
        case etSingle:
            return WriteCopy(copy, etSingle, false, displayShift);
        default:
            return nullptr;
    }
}

TSchedulerEvent* ApplyCopyAsDuplicate(TSchedulerControlEvent& copy, double displayShift) {
    return WriteCopy(copy, etSingle, true, displayShift);
}

}  // namespace pb
