#pragma once
// The reminder engine of a storage on virtual time, with a stand-in reminder window that
// records what the engine asks of it.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "queries/SchedulerFilteredEventList.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminderWindow.h"
#include "reminders/SchedulerReminders.h"
#include "reminders/StorageWithReminders.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

namespace pb::test {

inline constexpr TDateTime kMinute = 1.0 / 1440;
inline constexpr TDateTime kSecond = 1.0 / 86400;

// What happened to the windows of one engine; outlives them.
struct TWindowLog {
    std::vector<std::string> calls;
    int created = 0;
    int shows = 0;
    bool applicationActive = true;
    // The rows of the last fill: "<caption>|<due-in text>".
    std::vector<std::string> rows;
};

// Behaves as the reminder window does towards the engine: fills its rows from the pending
// reminders when shown or rebuilt, raises the show and hide notifications, and tells the
// engine when it closes.
class TFakeReminderWindow : public ISchedulerReminderWindow {
public:
    TFakeReminderWindow(TSchedulerReminders& engine, TWindowLog& log) : engine_(engine), log_(log) {
        ++log_.created;
    }

    bool IsShown() const override { return visible_; }
    bool IsApplicationActive() const override { return log_.applicationActive; }
    void ShowWithoutActivation() override { Show("show-quiet"); }
    void ShowNormal() override { Show("show"); }
    void Flash() override { log_.calls.push_back("flash"); }
    // The user (or the engine) closes the window: it hides and tells the engine.
    void Close() override {
        log_.calls.push_back("close");
        visible_ = false;
        engine_.DoHideReminderWindow();
        engine_.ReminderWindowClosed(this);
    }
    void SaveSelection() override { log_.calls.push_back("save"); }
    void RebuildList() override {
        log_.calls.push_back("rebuild");
        Fill();
    }
    void ApplyLookAndFeel(const std::any& lookAndFeel) override { this->lookAndFeel = lookAndFeel; }

    std::any lookAndFeel;

private:
    void Show(const char* how) {
        log_.calls.push_back(how);
        Fill();
        visible_ = true;
        ++log_.shows;
        engine_.DoShowReminderWindow();
    }
    void Fill() {
        log_.rows.clear();
        TDateTime now = engine_.Now();
        for (int i = 0; i < engine_.Count(); ++i) {
            TSchedulerReminder* r = engine_.Items(i);
            log_.rows.push_back(r->Event()->Caption() + "|" + engine_.GetDueTimeText(*r, now));
        }
    }

    TSchedulerReminders& engine_;
    TWindowLog& log_;
    bool visible_ = false;
};

class ReminderTest : public ::testing::Test {
public:
    TWindowLog windows;
    // Friday 11 December 2026, 8:00.
    TVirtualTime time{EncodeDateTime(2026, 12, 11, 8, 0, 0)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TStorageWithReminders storage{context, [this](TSchedulerReminders& e) {
                                      return std::make_unique<TFakeReminderWindow>(e, windows);
                                  }};
    TSchedulerReminders& engine = storage.Reminders();

    void SetUp() override {
        engine.DefaultReminder = true;  // as the program sets it
    }

    static TDateTime At(int day, int hour, int minute = 0, int second = 0) {
        return EncodeDateTime(2026, 12, day, hour, minute, second);
    }

    // A stored one-off event with the program's defaults, lead time `minutes`.
    TSchedulerEvent* AddEvent(const std::string& caption, TDateTime start, int minutes = 15) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        e->SetStart(start);
        e->SetDuration(30 * kMinute);
        e->SetReminderMinutesBeforeStart(minutes);
        e->Post();
        return storage.GetEventByID(e->ID());
    }

    // A stored daily series without end, from `start`, lead time `minutes`.
    TSchedulerEvent* AddDaily(const std::string& caption, TDateTime start, int minutes = 15) {
        TSchedulerEvent* e = AddEvent(caption, start, minutes);
        storage.BeginUpdate();
        e->SetEventType(etPattern);
        TRecurrenceData data = e->RecurrenceInfo().GetData();
        data.RecurrenceKind = rkDaily;
        data.DayKind = dkDay;
        data.Interval = 1;
        data.OccurrenceCount = -1;
        e->RecurrenceInfo().SetData(data);
        storage.EndUpdate();
        return e;
    }

    // Lets the storage's start timer run its check.
    void Settle() { time.Advance(100); }

    TFakeReminderWindow* Window() const {
        return dynamic_cast<TFakeReminderWindow*>(engine.ReminderWindow());
    }
    bool WindowShown() const {
        return engine.ReminderWindow() && engine.ReminderWindow()->IsShown();
    }

    // Captions of the pending reminders in list order.
    std::vector<std::string> Pending() const {
        std::vector<std::string> captions;
        for (int i = 0; i < engine.Count(); ++i)
            captions.push_back(engine.Items(i)->Event()->Caption());
        return captions;
    }

    int Calls(const std::string& name) const {
        int n = 0;
        for (const auto& c : windows.calls)
            n += c == name;
        return n;
    }
};

}  // namespace pb::test
