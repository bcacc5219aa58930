/*
 * Announces each pending reminder once on the desktop. Listed receives the engine's current list,
 * remembers the engine, drops announced IDs that are no longer listed and notifies for each listed
 * ID not yet announced. A reminder that leaves the list and comes back is therefore announced
 * again. A click on a notification runs BringToFront, which works with the engine from the latest
 * Listed call.
 */
#include "scheduler/ReminderNotices.h"

#include <QWidget>
#include <vector>

#include "common/DateTimeFormat.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminders.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

TReminderNotices::TReminderNotices(std::unique_ptr<IDesktopNotifier> notifier)
    : notifier_(std::move(notifier)) {}

void TReminderNotices::Listed(TSchedulerReminders& engine) {
    engine_ = &engine;
    std::unordered_set<TSchedulerReminderEventID, TSchedulerReminderEventIDHash> listed;
    std::vector<const TSchedulerReminder*> fresh;
    for (int i = 0; i < engine.Count(); ++i) {
        const TSchedulerReminder* reminder = engine.Items(i);
        listed.insert(reminder->EventID());
        // A reminder without an event copy is not announced, yet its ID counts as listed, so an
        // earlier announcement is kept.
        if (reminder->Event() && !announced_.count(reminder->EventID()))
            fresh.push_back(reminder);
    }
    // Forget the ones no longer pending, so that the set stays as short as the window's list.
    std::erase_if(announced_,
                  [&](const TSchedulerReminderEventID& id) { return !listed.count(id); });
    const TFormatSettings* format = engine.Storage().Context().Format;
    for (const TSchedulerReminder* reminder : fresh) {
        // Marked as announced even without a notifier, so one added later does not announce old
        // reminders.
        announced_.insert(reminder->EventID());
        if (!notifier_)
            continue;
        const TSchedulerControlEvent& event = *reminder->Event();
        // Without format settings the start time text is empty.
        std::string start = format ? FormatDateTime("dddddd t", event.Start(), *format) : "";
        notifier_->Notify(QString::fromStdString(event.Caption()),
                          QString("Start time: %1").arg(QString::fromStdString(start)),
                          [this] { BringToFront(); });
    }
}

void TReminderNotices::BringToFront() {
    if (!engine_ || !engine_->HasReminders())
        return;
    // The window is created or shown when it is missing or hidden.
    if (!engine_->ReminderWindow() || !engine_->ReminderWindow()->IsShown())
        engine_->ShowReminderWindow();
    // Only a window that is a QWidget can be restored and raised.
    auto* window = dynamic_cast<QWidget*>(engine_->ReminderWindow());
    if (!window)
        return;
    // Cleared so that activateWindow can give the window focus.
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace pb
