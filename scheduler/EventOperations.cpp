/*
 * Carries out the scheduler's event commands: opening, creating, deleting and relabelling events
 * and moving to a date. Each command asks its questions through the owner's message service and
 * runs the editor or the go-to-date dialog through the owner's dialog runner. The editor always
 * works on a separate TSchedulerControlEvent. Writes to storage are grouped under a
 * TStorageUpdateGuard, sometimes with a callback that clears the selection. A changed copy reaches
 * storage either by ApplyEdit on the owner's event list or by Assign onto the stored event.
 */
#include "scheduler/EventOperations.h"

#include <algorithm>
#include <memory>

#include "scheduler/EventEditor.h"
#include "scheduler/GoToDateForm.h"
#include "scheduler/Scheduler.h"
#include "shell/MessageService.h"
#include "storage/EventFields.h"
#include "viewcache/SchedulerCachedEventList.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

bool IsOccurrenceType(std::int32_t type) {
    return type == etOccurrence || type == etChangedOccurrence;
}

// The stored event a shown copy (or a copy of one) stands for.
TSchedulerEvent* StoredEventOf(TSchedulerControlEvent& copy) {
    TSchedulerEvent* source = copy.Source();
    if (source && copy.SourceIsCopy())
        source = static_cast<TSchedulerControlEvent*>(source)->Source();
    return source && source->RecordIndex() >= 0 ? source : nullptr;
}

std::string Quoted(const TSchedulerEvent& event) {
    return "\"" + event.Caption() + "\" is a recurring event.";
}

}  // namespace

bool TSchedulerEventOperations::OpenEvent(TSchedulerControlEvent& item, bool checkReadOnly) {
    TSchedulerCachedEventList& events = owner_.Events();
    bool series = false;
    if (IsOccurrenceType(item.EventType())) {
        // The answer is the button's index: 0 for this occurrence, 1 for the series, 2 for Cancel.
        const int answer = owner_.Messages().Ask(
            "Open Recurring Item",
            Quoted(item) + " Do you want to open only this occurrence or the series?", mkQuestion,
            {"Open this &occurrence", "Open the &series", "Cancel"});
        if (answer == 2)
            return false;
        series = answer == 1;
    }
    TSchedulerEvent* pattern = series ? item.Pattern() : nullptr;
    // Opening the series needs a pattern to copy; without one nothing opens.
    if (series && !pattern)
        return false;
    // The editor works on a copy of its own: the shown copies go with the next refill.
    std::unique_ptr<TSchedulerControlEvent> copy =
        series ? std::make_unique<TSchedulerControlEvent>(*pattern)
               : std::make_unique<TSchedulerControlEvent>(item);
    // Read-only applies only when the caller asks for the check. The dialog still runs, but
    // nothing is written afterwards.
    const bool readOnly = checkReadOnly && owner_.ReadOnly;
    TfmEventEditor editor(*copy, owner_.Format(), owner_.Messages(), readOnly, owner_.DialogRunner,
                          &owner_);
    const int result = RunDialog(owner_.DialogRunner, editor);
    if (readOnly)
        return false;
    TSchedulerStorage& storage = *owner_.Storage();
    if (result == kEditorDeleteResult) {
        // Deleting happens inside an update whose callback clears the list's selection, and either
        // the series or only the shown item is deleted.
        TStorageUpdateGuard update(storage, [&] { events.ClearSelection(); });
        if (series)
            pattern->Delete();
        else
            item.Delete();
        return true;
    }
    if (result != QDialog::Accepted)
        return false;
    if (!series && IsOccurrenceType(item.EventType())) {
        // One occurrence: stored as a changed occurrence (or updating the one it is).
        events.ApplyEdit(*copy);
        return true;
    }
    // Apart from a single occurrence, which ApplyEdit handled above, the edit goes onto the series
    // pattern or the stored event the copy came from. A copy with no stored event changes nothing.
    TSchedulerEvent* stored = series ? pattern : StoredEventOf(*copy);
    if (!stored)
        return false;
    TStorageUpdateGuard update(storage);
    // Exceptions are deleted before Assign, under the same update, when the recurrence was removed
    // or the dialog asked for it.
    if (editor.RecurrenceRemoved() || editor.ExceptionsToDelete())
        stored->DeleteExceptions();
    TEditingGuard editing(*stored);
    stored->Assign(*copy);
    return true;
}

bool TSchedulerEventOperations::NewEvent(TDateTime start, TDateTime finish, bool allDay) {
    TSchedulerStorage& storage = *owner_.Storage();
    TSchedulerControlEvent copy(storage);
    copy.SetStart(start);
    // The finish is held at the start or later. A span from one midnight to a later midnight
    // (start 45000.0, finish 45002.0) becomes an all-day event even when allDay is false.
    copy.SetFinish(std::max(start, finish));
    const bool midnights = finish > start && TimeOf(start) == 0 && TimeOf(finish) == 0;
    if (allDay || midnights)
        copy.SetAllDayEvent(true);
    TfmEventEditor editor(copy, owner_.Format(), owner_.Messages(), false, owner_.DialogRunner,
                          &owner_);
    if (RunDialog(owner_.DialogRunner, editor) != QDialog::Accepted)
        return false;
    // Only an accepted editor stores the copy, through ApplyEdit; a cancel leaves storage
    // untouched.
    owner_.Events().ApplyEdit(copy);
    return true;
}

bool TSchedulerEventOperations::NewEventAtSelection(bool allDay) {
    return NewEvent(owner_.SelStart(), owner_.SelFinish(), allDay);
}

bool TSchedulerEventOperations::DeleteSelection() {
    TSchedulerCachedEventList& events = owner_.Events();
    std::vector<TSchedulerControlEvent*> items;
    // The selected items are gathered before anything is deleted.
    for (int i = 0; i < owner_.SelectedEventCount(); ++i)
        items.push_back(owner_.SelectedEvents(i));
    if (items.empty())
        return false;
    // Every question first: a cancel leaves everything as it was.
    std::vector<TSchedulerEvent*> patterns;
    std::vector<TSchedulerControlEvent*> occurrencesAndEvents;
    for (TSchedulerControlEvent* item : items) {
        if (!IsOccurrenceType(item->EventType())) {
            occurrencesAndEvents.push_back(item);
            continue;
        }
        const int answer = owner_.Messages().Ask(
            "Confirm Delete",
            Quoted(*item) + " Do you want to delete only this occurrence or the series?",
            mkQuestion, {"Delete this &occurrence", "Delete the &series", "Cancel"});
        if (answer == 2)
            return false;
        // Choosing the series for an occurrence that has no pattern deletes only that occurrence.
        if (answer == 1 && item->Pattern())
            patterns.push_back(item->Pattern());
        else
            occurrencesAndEvents.push_back(item);
    }
    TStorageUpdateGuard update(*owner_.Storage(), [&] { events.ClearSelection(); });
    for (TSchedulerControlEvent* item : occurrencesAndEvents) {
        // An occurrence of a series that goes as a whole needs no exception of its own.
        if (item->Pattern() &&
            std::find(patterns.begin(), patterns.end(), item->Pattern()) != patterns.end())
            continue;
        // The shown copy of a pattern that is itself in the list goes with that pattern's
        // deletion, so it is not deleted on its own.
        if (item->EventType() == etPattern &&
            std::find(patterns.begin(), patterns.end(), item->Source()) != patterns.end())
            continue;
        item->Delete();
    }
    // Several occurrences of one series may each have chosen the series; after sorting and unique,
    // each pattern is deleted once.
    std::sort(patterns.begin(), patterns.end());
    patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
    for (TSchedulerEvent* pattern : patterns)
        pattern->Delete();
    return true;
}

void TSchedulerEventOperations::EditSelection(
    const std::function<void(TSchedulerControlEvent&)>& change) {
    TSchedulerCachedEventList& events = owner_.Events();
    // All copies are taken before the update starts, so each change starts from the events as they
    // were shown.
    std::vector<std::unique_ptr<TSchedulerControlEvent>> copies;
    for (int i = 0; i < owner_.SelectedEventCount(); ++i)
        copies.push_back(std::make_unique<TSchedulerControlEvent>(*owner_.SelectedEvents(i)));
    // One update: the refill that frees the shown copies comes after the last write.
    TStorageUpdateGuard update(*owner_.Storage());
    for (auto& copy : copies) {
        change(*copy);
        events.ApplyEdit(*copy);
    }
}

void TSchedulerEventOperations::SetLabel(std::int32_t color) {
    EditSelection([color](TSchedulerControlEvent& e) { e.SetLabelColor(color); });
}

void TSchedulerEventOperations::SetState(std::int32_t state) {
    EditSelection([state](TSchedulerControlEvent& e) { e.SetState(state); });
}

bool TSchedulerEventOperations::GoToDateDialog() {
    const TSchedulerDateList& days = owner_.SelectedDays();
    // Starts from the first selected day, or from today when no day is selected.
    const int day = days.Count() > 0 ? DayNumber(days.Items(0)) : owner_.Today();
    std::vector<TGoToCalendar> offered;
    for (TGoToCalendar c : {gcDay, gcWeek, gcMonth, gcWorkWeek})
        if (owner_.CanShow(c))
            offered.push_back(c);
    TGoToCalendar current = gcDay;
    // Week and month views map to their own calendars. In any other view, five selected days count
    // as a work week and any other count as a day.
    switch (owner_.ActiveView()) {
        case svWeek:
            current = gcWeek;
            break;
        case svMonth:
            current = gcMonth;
            break;
        default:
            current = days.Count() == 5 ? gcWorkWeek : gcDay;
            break;
    }
    TfmGoToDateForm form(day, offered, current, &owner_);
    // When no calendar can be shown, nothing moves, even if the form was accepted.
    if (RunDialog(owner_.DialogRunner, form) != QDialog::Accepted || offered.empty())
        return false;
    owner_.GoToDate(form.Date(), form.Calendar());
    return true;
}

}  // namespace pb
