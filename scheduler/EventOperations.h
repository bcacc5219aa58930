#pragma once
// TSchedulerEventOperations: what the scheduler control does to events for the user's
// gestures and commands: opening an event in the event editor (an occurrence asks whether
// to open the occurrence or the series), creating one from the selected time, deleting the
// selection (an occurrence asks whether to delete the occurrence or the series), and
// showing the go-to-date dialog. Every change goes through the storage in one update, so its
// notifications fire as for any change.
#include <cstdint>
#include <functional>
#include <vector>

#include "common/DateTime.h"

namespace pb {

class TScheduler;
class TSchedulerControlEvent;

class TSchedulerEventOperations {
public:
    explicit TSchedulerEventOperations(TScheduler& owner) : owner_(owner) {}

    // Opens the editor on a shown event; with checkReadOnly the editor is read-only while
    // the control is. True when something was stored or deleted.
    bool OpenEvent(TSchedulerControlEvent& item, bool checkReadOnly = false);
    // A new event over [start, finish) in the editor; all-day when asked or when the range
    // runs from a midnight to a later midnight. True when it was stored.
    bool NewEvent(TDateTime start, TDateTime finish, bool allDay = false);
    // A new event over the control's selected time.
    bool NewEventAtSelection(bool allDay = false);
    // Deletes the selected events; false when the user cancelled or nothing was selected.
    bool DeleteSelection();
    // Gives every selected event (an occurrence: as a changed occurrence) a label colour or
    // a busy state, in one storage update.
    void SetLabel(std::int32_t color);
    void SetState(std::int32_t state);
    // The go-to-date dialog on the first selected day (today when none); true when the user
    // went to a date.
    bool GoToDateDialog();

private:
    void EditSelection(const std::function<void(TSchedulerControlEvent&)>& change);
    TScheduler& owner_;
};

}  // namespace pb
