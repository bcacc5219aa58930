// The reminder engine's due test and refresh pass (TSchedulerReminders, SchedulerReminders.h).
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/ScopeExit.h"
#include "queries/SchedulerFilteredEventList.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminderWindow.h"
#include "reminders/SchedulerReminders.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

using TReminderIndex =
    std::unordered_map<TSchedulerReminderEventID, std::vector<TSchedulerReminder*>,
                       TSchedulerReminderEventIDHash>;

// The first reminder under the key whose identity equals it exactly.
TSchedulerReminder* FirstMatch(const TReminderIndex& index, const TSchedulerReminderEventID& key) {
    auto it = index.find(key);
    if (it == index.end())
        return nullptr;
    for (TSchedulerReminder* reminder : it->second)
        if (reminder->EventID() == key)
            return reminder;
    return nullptr;
}

void Forget(TReminderIndex& index, const TSchedulerReminder* reminder) {
    auto it = index.find(reminder->EventID());
    if (it == index.end())
        return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), reminder), list.end());
    if (list.empty())
        index.erase(it);
}

}  // namespace

// --- Due test and refresh pass ----------------------------------------------------------

std::unique_ptr<TSchedulerReminder> TSchedulerReminders::CreateReminder(
    TSchedulerControlEvent& event) {
    return std::make_unique<TSchedulerReminder>(*this, event);
}

TDateTime TSchedulerReminders::DueTimeOf(const TSchedulerControlEvent& event, TDateTime now) {
    TDateTime due = event.ReminderDate();
    if (event.EventType() != etOccurrence)
        return due;
    // Today's occurrence waits for its own lead time, however long ago the pattern's
    // reminder time passed.
    const TDateTime start = event.Start();
    if (DateOf(start) == DateOf(now))
        due = std::max(due, start - event.ReminderMinutesBeforeStart() / kMinutesPerDay);
    return due;
}

bool TSchedulerReminders::IsReminderNeeded(TSchedulerControlEvent& event) {
    TDateTime now = Now();
    if (IsReminderTimeLater(DueTimeOf(event, now), now))
        return false;
    if (event.EventType() != etOccurrence)
        return true;
    // One reminder per series and pass: the last due occurrence in list order.
    if (event.Pattern() == claimedPattern_)
        return false;
    claimedPattern_ = event.Pattern();
    return true;
}

// The refresh pass settles the pending reminders against the candidates:
//  1. notes whether reminders are pending;
//  2. drops every reminder that no candidate matches (same key and reminder time);
//  3. visits the candidates from the last to the first: a due candidate without a reminder
//     gets one (unless OnAlertReminder discards it), a reminder whose candidate is no longer
//     due goes, one whose candidate is still due is pointed at it;
//  4. closes the window when the pass removed the last reminder, otherwise rebuilds its list
//     (keeping the selection) and flashes it, or opens it when a reminder was added.
void TSchedulerReminders::Refresh() {
    if (IsLocked() || refreshing_)
        return;
    refreshing_ = true;
    TScopeExit inProgress([this] { refreshing_ = false; });
    reminderAdded_ = false;
    bool hadReminders = HasReminders();

    const int count = candidates_->Count();
    // Candidate identities, made only when some reminder could match them: while nothing is
    // pending the pass is just the due test of each candidate.
    std::vector<std::optional<TSchedulerReminderEventID>> keys;
    auto keyOf = [&](int i) -> const TSchedulerReminderEventID& {
        if (keys.empty())
            keys.resize(static_cast<std::size_t>(count));
        auto& key = keys[static_cast<std::size_t>(i)];
        if (!key)
            key.emplace(*candidates_->Items(i));
        return *key;
    };

    TReminderIndex index;
    if (hadReminders) {
        index.reserve(static_cast<std::size_t>(Count()));
        for (int i = 0; i < Count(); ++i)
            index[Items(i)->EventID()].push_back(Items(i));
        std::unordered_set<const TSchedulerReminder*> matched;
        for (int i = 0; i < count; ++i) {
            auto it = index.find(keyOf(i));
            if (it == index.end())
                continue;
            for (TSchedulerReminder* reminder : it->second)
                if (reminder->EventID() == keyOf(i))
                    matched.insert(reminder);
        }
        for (int i = Count() - 1; i >= 0; --i) {
            TSchedulerReminder* reminder = Items(i);
            if (matched.count(reminder) == 0) {
                Forget(index, reminder);
                RemoveReminder(reminder);
            }
        }
    }

    claimedPattern_ = nullptr;
    for (int i = count - 1; i >= 0; --i) {
        TSchedulerControlEvent& candidate = *candidates_->Items(i);
        TSchedulerReminder* reminder = index.empty() ? nullptr : FirstMatch(index, keyOf(i));
        if (!reminder) {
            if (!IsReminderNeeded(candidate))
                continue;
            std::unique_ptr<TSchedulerReminder> made = CreateReminder(candidate);
            if (DoAlertReminder(*made))
                continue;
            TSchedulerReminder* added = reminders_.Add(std::move(made));
            index[added->EventID()].push_back(added);
            reminderAdded_ = UseReminderWindow;
        } else if (IsReminderNeeded(candidate)) {
            reminder->SetEvent(&candidate);
        } else {
            Forget(index, reminder);
            RemoveReminder(reminder);
        }
    }
    emptied_ = hadReminders && !HasReminders();

    bool selectionSaved = selectionSaved_;
    selectionSaved_ = false;
    if (reminderWindow_ && reminderWindow_->IsShown()) {
        if (emptied_) {
            reminderWindow_->Close();
            return;
        }
        if (reminderAdded_ && !selectionSaved) {
            reminderWindow_->SaveSelection();
            selectionSaved = true;
        }
        if (selectionSaved && reminderWindow_)
            reminderWindow_->RebuildList();
        if (reminderAdded_ && reminderWindow_)
            reminderWindow_->Flash();
    } else if (reminderAdded_) {
        ShowReminderWindow();
    }
}

}  // namespace pb
