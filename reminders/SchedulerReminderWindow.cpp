/*
 * Keeps one process-wide window factory in a function-local static: RegisterReminderWindowClass
 * replaces it and RegisteredReminderWindowClass reads it back.
 */
#include "reminders/SchedulerReminderWindow.h"

namespace pb {

namespace {

TSchedulerReminderWindowFactory& Registered() {
    static TSchedulerReminderWindowFactory factory;
    return factory;
}

}  // namespace

void RegisterReminderWindowClass(TSchedulerReminderWindowFactory factory) {
    Registered() = std::move(factory);
}

const TSchedulerReminderWindowFactory& RegisteredReminderWindowClass() {
    return Registered();
}

}  // namespace pb
