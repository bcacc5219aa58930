// Carrying out an import plan on a storage: one update, everything or nothing.
#include <cstdio>

#include "common/MemoryStream.h"
#include "ical/IcalImporter.h"
#include "ical/IcalUidTable.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

// The text has the form "YYYY-MM-DD HH:MM" and is used for the result lines.
std::string DateText(TDateTime t) {
    int y, m, d, h, n, s, ms;
    DecodeDate(DayNumber(t), y, m, d);
    DecodeTime(t, h, n, s, ms);
    // Formatted by hand: it runs once per imported group, and snprintf showed in profiles.
    std::string text = "0000-00-00 00:00";
    auto put = [&text](std::size_t at, int value, int digits) {
        // Digits are written from the right. put(11, 9, 2) turns positions 11 and 12 into "09"; a
        // year above 9999 keeps only its last four digits.
        for (std::size_t i = at + digits; i-- > at; value /= 10)
            text[i] = static_cast<char>('0' + value % 10);
    };
    put(0, y, 4);
    put(5, m, 2);
    put(8, d, 2);
    put(11, h, 2);
    put(14, n, 2);
    return text;
}

void SetTimes(TSchedulerEvent& event, TDateTime start, TDateTime finish, bool allDay) {
    // The all-day flag is cleared before the times are set and raised only afterwards, so start
    // and finish are set on a timed event in both cases.
    event.SetAllDayEvent(false);
    event.SetStart(start);
    event.SetFinish(finish);
    if (allDay)
        event.SetAllDayEvent(true);
}

void Fill(TSchedulerEvent& event, const TIcalPlannedEvent& planned) {
    ApplyEventFields(event, planned.Fields);
    SetTimes(event, planned.Start, planned.Finish, planned.AllDay);
    if (planned.IsPattern) {
        event.SetEventType(etPattern);
        // The event's current recurrence data is the base; only the listed members come from the
        // plan.
        TRecurrenceData data = event.RecurrenceInfo().GetData();
        const TRecurrenceData& p = planned.Pattern;
        data.OccurrenceCount = p.OccurrenceCount;
        data.DayIndex = p.DayIndex;
        data.DayKind = p.DayKind;
        // The planned end date is shifted by the event's TimeBias before it is stored.
        data.EndDate = p.EndDate + event.TimeBias();
        data.WeekDays = p.WeekDays;
        data.Interval = p.Interval;
        data.RecurrenceKind = p.RecurrenceKind;
        data.YearInterval = p.YearInterval;
        event.RecurrenceInfo().SetData(data);
    } else {
        event.SetEventType(etSingle);
    }
}

void AddExceptions(TSchedulerStorage& storage, const TValue& patternId,
                   const TIcalPlannedEvent& planned) {
    // Each exception is posted on its own. One that throws before Post is discarded, while those
    // already posted stay until the caller restores the backup.
    for (const TIcalPlannedException& x : planned.Exceptions) {
        TSchedulerEvent* event = storage.CreateEvent();
        try {
            ApplyEventFields(*event, x.Fields);
            SetTimes(*event, x.Start, x.Finish, x.AllDay);
            event->SetEventType(x.Deleted ? etDeletedOccurrence : etChangedOccurrence);
            event->SetParentID(patternId);
            event->SetRecurrenceIndex(x.Index);
            event->Post();
        } catch (...) {
            storage.DiscardNewEvent(*event);
            throw;
        }
    }
}

TValue AddEvent(TSchedulerStorage& storage, const TIcalPlannedEvent& planned) {
    TSchedulerEvent* event = storage.CreateEvent();
    try {
        Fill(*event, planned);
        event->Post();
    } catch (...) {
        storage.DiscardNewEvent(*event);
        throw;
    }
    // The ID is read after Post, and the exceptions are made only then, so their parent ID names a
    // stored event.
    TValue id = event->ID();
    AddExceptions(storage, id, planned);
    return id;
}

// The stored event a group replaces in place: the one event its UID was imported as, when it
// is a single event or series and the group is one event too.
TSchedulerEvent* InPlaceTarget(TSchedulerStorage& storage, const std::vector<std::int32_t>& ids,
                               const TIcalPlannedGroup& group) {
    // In-place replacement needs exactly one stored ID and exactly one planned event.
    if (ids.size() != 1 || group.Events.size() != 1)
        return nullptr;
    TSchedulerEvent* event = storage.GetEventByID(TValue(ids[0]));
    // A missing ID, or one that now names an exception, falls back to delete-and-add.
    if (!event || (event->EventType() != etSingle && event->EventType() != etPattern))
        return nullptr;
    return event;
}

}  // namespace

TIcalImportResult ApplyIcalImport(TSchedulerStorage& storage, TIcalUidTable& uids,
                                  const TIcalImportPlan& plan, bool dryRun) {
    TIcalImportResult result;
    // Prune runs before the lookups below, so they see the table after pruning.
    uids.Prune(storage);
    TMemoryStream backup;
    // The snapshot taken before any change is what the outer catch reloads. A dry run changes
    // nothing and takes no snapshot.
    if (!dryRun)
        storage.SaveToStream(backup);
    // New UIDs are entered only once everything is stored: the group and the IDs made.
    std::vector<std::pair<const TIcalPlannedGroup*, std::vector<std::int32_t>>> learned;
    learned.reserve(plan.Groups.size());
    result.Lines.reserve(plan.Groups.size());
    try {
        if (!dryRun)
            storage.BeginUpdate();
        try {
            for (const TIcalPlannedGroup& group : plan.Groups) {
                // A group with no UID, or an empty table, is always added as new.
                const std::vector<std::int32_t> ids =
                    group.Uid.empty() || uids.Size() == 0 ? std::vector<std::int32_t>{}
                                                          : uids.EventsOf(group.Uid);
                // An empty group reports an empty caption and the start of a default-constructed
                // planned event.
                static const TIcalPlannedEvent none;
                const TIcalPlannedEvent& first = group.Events.empty() ? none : group.Events[0];
                TSchedulerEvent* target = InPlaceTarget(storage, ids, group);
                std::string line;
                // An update counts once per group; an addition counts each planned event.
                if (!ids.empty()) {
                    ++result.Updated;
                    line = "update ID ";
                    for (std::size_t i = 0; i < ids.size(); ++i)
                        line.append(i ? "," : "").append(std::to_string(ids[i]));
                    line += ": ";
                } else {
                    result.Added += static_cast<int>(group.Events.size());
                    line = "add ";
                }
                line.append("\"").append(first.Fields.Caption).append("\" ");
                line += DateText(first.Start);
                if (group.Expanded)
                    line.append(" (")
                        .append(std::to_string(group.Events.size()))
                        .append(" single events)");
                else if (first.IsPattern)
                    line.append(" (series, ")
                        .append(std::to_string(first.Exceptions.size()))
                        .append(" exceptions)");
                result.Lines.push_back(std::move(line));
                // A dry run produces the lines and counts only.
                if (dryRun)
                    continue;
                std::vector<std::int32_t> made;
                if (target) {
                    // Same event, same ID: reminders dismissed or snoozed stay its own.
                    target->DeleteExceptions();
                    target->BeginEditing();
                    Fill(*target, group.Events[0]);
                    target->EndEditing();
                    AddExceptions(storage, target->ID(), group.Events[0]);
                    made.push_back(ids[0]);
                } else {
                    // The UID's old events are deleted, skipping IDs that are already gone, and
                    // each planned event is added anew.
                    for (std::int32_t id : ids)
                        if (TSchedulerEvent* old = storage.GetEventByID(TValue(id)))
                            old->Delete();
                    for (const TIcalPlannedEvent& planned : group.Events)
                        made.push_back(AddEvent(storage, planned).AsInteger());
                }
                if (!group.Uid.empty())
                    learned.emplace_back(&group, std::move(made));
            }
        } catch (...) {
            // EndUpdate balances BeginUpdate before the error reaches the restore below.
            if (!dryRun)
                storage.EndUpdate();
            throw;
        }
        if (!dryRun)
            storage.EndUpdate();
    } catch (...) {
        // Any failure reloads the snapshot, so the storage is left as it was before the import.
        backup.SetPosition(0);
        storage.LoadFromStream(backup);
        throw;
    }
    std::size_t entries = uids.Size();
    for (const auto& learnedGroup : learned)
        entries += learnedGroup.second.size();
    // The reserve covers the current entries plus every new ID.
    uids.Reserve(entries);
    for (const auto& [group, made] : learned) {
        // Each learned UID loses its old mapping and gets one entry per ID made. made[i] was made
        // from Events[i], which is why its caption is stored with it.
        uids.Remove(group->Uid);
        for (std::size_t i = 0; i < made.size(); ++i)
            uids.Add(group->Uid, made[i], group->Events[i].Fields.Caption);
    }
    return result;
}

}  // namespace pb
