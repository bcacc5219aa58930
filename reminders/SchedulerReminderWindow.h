#pragma once
// What the reminder engine needs of its reminder window. The window itself is a user-interface
// class; the engine only creates it (through the factory it is given), shows, flashes, refreshes
// and closes it through this interface.
//
// Life cycle: a window frees itself when it closes and then calls the engine's
// ReminderWindowDestroyed, so the engine never holds a window that is gone. The engine frees
// a window that still exists when the engine itself is destroyed.
#include <any>
#include <functional>
#include <memory>

namespace pb {

class TSchedulerReminders;

class ISchedulerReminderWindow {
public:
    virtual ~ISchedulerReminderWindow() = default;

    // Exists, is not being destroyed, and is visible.
    virtual bool IsShown() const = 0;
    // Whether the program is the active application, so that a window that opens does not
    // take the focus from what the user is typing.
    virtual bool IsApplicationActive() const = 0;
    // Shows the window without taking the focus (and marks it visible).
    virtual void ShowWithoutActivation() = 0;
    // Shows the window normally.
    virtual void ShowNormal() = 0;
    // Flashes the caption and the task-bar button once.
    virtual void Flash() = 0;
    // Asks the window to close; it frees itself.
    virtual void Close() = 0;
    // Remembers the identities of the selected reminders before the list is rebuilt.
    virtual void SaveSelection() = 0;
    // Refills the list from the engine's pending reminders and restores the saved selection.
    virtual void RebuildList() = 0;
    // The engine's look-and-feel setting (opaque to the engine).
    virtual void ApplyLookAndFeel(const std::any& lookAndFeel) = 0;
};

// Makes the window of an engine; the result may be null (no window can be shown).
using TSchedulerReminderWindowFactory =
    std::function<std::unique_ptr<ISchedulerReminderWindow>(TSchedulerReminders&)>;

}  // namespace pb
