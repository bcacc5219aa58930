#pragma once
// The reminder engine of one storage: its settings, and the entry points the storage calls
// after every rebuild of its event list.
#include <cstdint>

namespace pb {

class TSchedulerStorage;

class TSchedulerReminders {
public:
    explicit TSchedulerReminders(TSchedulerStorage& storage) : storage_(storage) {}
    TSchedulerReminders(const TSchedulerReminders&) = delete;
    TSchedulerReminders& operator=(const TSchedulerReminders&) = delete;

    TSchedulerStorage& Storage() const { return storage_; }

    // Master switch; the storage schedules a Check after each rebuild only while it is on.
    bool Active = true;
    // Given to every new event as its Reminder option.
    bool DefaultReminder = false;
    // When off, reminders are made and notified but never open the reminder window.
    bool UseReminderWindow = true;

    // Given to every new event as its ReminderMinutesBeforeStart.
    std::int32_t DefaultMinutesBeforeStart() const { return defaultMinutesBeforeStart_; }
    // A negative value is stored as 0.
    void SetDefaultMinutesBeforeStart(std::int32_t minutes) {
        defaultMinutesBeforeStart_ = minutes < 0 ? 0 : minutes;
    }

    // Copies the settings of another engine (not its state).
    void AssignSettings(const TSchedulerReminders& source);

    // Collects the reminder candidates and runs the due test.
    void Check();
    // Stops the engine's timers while the storage's events are rebuilt.
    void StopTimers();

private:
    TSchedulerStorage& storage_;
    std::int32_t defaultMinutesBeforeStart_ = 15;
};

}  // namespace pb
