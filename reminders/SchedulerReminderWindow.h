#pragma once
// What the reminder engine needs of its reminder window. The window itself is a user-interface
// class; the engine only creates it (through the factory it is given), shows, flashes, refreshes
// and closes it through this interface.
//
// Life cycle: the engine owns its windows, from the factory on; a window never frees itself. A
// window that closes (by the user or by the engine) hides, calls the engine's
// ReminderWindowClosed and from then on leaves the engine alone. The engine keeps a closed
// window until it makes its next one, and frees it then unless the window is still busy;
// when the engine goes, every window goes with it.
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
    // Asks the window to close (see the life cycle above).
    virtual void Close() = 0;
    // Whether the window is waiting on the user inside one of its own calls (a dialog it
    // runs): a closed window is not freed while it is.
    virtual bool IsBusy() const { return false; }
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
