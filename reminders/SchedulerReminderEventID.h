#pragma once
// The identity of a pending reminder: the event key (ID, ParentID, RecurrenceIndex) and the
// reminder time the event had when the reminder was made. A reminder belongs to a candidate
// only while both still agree, so a snooze or a new start time lets go of the old reminder.
#include <cstddef>

#include "common/DateTime.h"
#include "storage/SchedulerControlEventID.h"

namespace pb {

struct TSchedulerReminderEventID : TSchedulerControlEventID {
    TDateTime ReminderDate = 0;

    TSchedulerReminderEventID() = default;
    explicit TSchedulerReminderEventID(const TSchedulerEvent& event);

    // The key parts and the reminder time are all equal (the time exactly). The window's
    // looser test, without the time, is TSchedulerControlEventID::Matches.
    bool Matches(const TSchedulerEvent& event) const;
    bool operator==(const TSchedulerReminderEventID& other) const {
        return TSchedulerControlEventID::operator==(other) && ReminderDate == other.ReminderDate;
    }
};

// Hashes identities consistently with their equality (numbers by value whatever their kind,
// text by its UTF-8 bytes), so that reminders and candidates match without comparing every
// pair.
struct TSchedulerReminderEventIDHash {
    std::size_t operator()(const TSchedulerReminderEventID& id) const;
};

}  // namespace pb
