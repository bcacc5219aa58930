#pragma once
// The scheduler fixture with the editing side: questions answered from a script, dialogs
// filled in by steps queued by the test (each step gets the dialog, sets its widgets and
// returns its result), and helpers for the stored rows and for mouse gestures on the day view.
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <functional>
#include <vector>

#include "SchedulerFixture.h"
#include "ScriptedMessages.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "reminders/SchedulerReminders.h"
#include "scheduler/EventEditor.h"
#include "scheduler/EventOperations.h"
#include "scheduler/RecurrenceDialog.h"
#include "scheduler/SchedulerDayView.h"
#include "viewcache/SchedulerCachedEventList.h"
#include "storage/SchedulerControlEvent.h"

namespace pb::test {

class EditingTest : public SchedulerTest {
protected:
    TScriptedMessages messages;
    std::deque<std::function<int(QDialog&)>> dialogSteps;
    int dialogsRun = 0;

    void SetUp() override {
        storage.NewEventDefaults().Reminder = true;
        SchedulerTest::SetUp();
        scheduler->SetMessages(&messages);
        scheduler->DialogRunner = [this](QDialog& dialog) {
            ++dialogsRun;
            if (dialogSteps.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                return static_cast<int>(QDialog::Rejected);
            }
            auto step = dialogSteps.front();
            dialogSteps.pop_front();
            return step(dialog);
        };
    }
    void TearDown() override {
        EXPECT_TRUE(dialogSteps.empty()) << "dialog steps left";
        EXPECT_TRUE(messages.answers.empty()) << "answers left";
        SchedulerTest::TearDown();
    }

    // A step for the event editor: changes its widgets, then presses OK (the editor's own
    // checks run) and returns the result the dialog ended with.
    void OnEditor(std::function<void(TfmEventEditor&)> fill, bool ok = true) {
        dialogSteps.push_back([fill, ok](QDialog& d) {
            auto& editor = dynamic_cast<TfmEventEditor&>(d);
            fill(editor);
            return PressAndResult(editor, ok ? editor.btnOk : editor.btnCancel);
        });
    }
    void OnRecurrence(std::function<void(TfmRecurrenceDialog&)> fill, bool ok = true) {
        dialogSteps.push_back([fill, ok](QDialog& d) {
            auto& dialog = dynamic_cast<TfmRecurrenceDialog&>(d);
            fill(dialog);
            return PressAndResult(dialog, ok ? dialog.btnOk : dialog.btnCancel);
        });
    }
    // Clicks a button of a dialog that is not running modally; -1 when it stayed open.
    static int PressAndResult(QDialog& dialog, QAbstractButton* button) {
        dialog.setResult(-1);
        button->click();
        return dialog.result();
    }

    std::vector<TSchedulerEvent*> StoredOfType(std::int32_t type) const {
        std::vector<TSchedulerEvent*> out;
        for (int i = 0; i < storage.EventCount(); ++i)
            if (storage.Events(i).EventType() == type)
                out.push_back(&storage.Events(i));
        return out;
    }
    // A weekly series on Mondays 9:00-10:00 from this Monday, `count` occurrences.
    TSchedulerEvent* AddWeeklySeries(const std::string& caption, int count = 4) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        e->SetStart(At(monday, 9));
        e->SetFinish(At(monday, 10));
        e->SetEventType(etPattern);
        e->RecurrenceInfo().SetOccurrenceCount(count);
        e->Post();
        return e;
    }
    // The shown copy with this caption starting at this time.
    TSchedulerControlEvent* Shown(const std::string& caption, TDateTime start) const {
        TSchedulerCachedEventList& events = scheduler->Events();
        for (int i = 0; i < events.Count(); ++i)
            if (events.Items(i)->Caption() == caption &&
                std::abs(events.Items(i)->Start() - start) < 1e-6)
                return events.Items(i);
        return nullptr;
    }
    void ShowWeek() {
        scheduler->GoToDate(monday, gcWeek);
        scheduler->DayView().ScrollToMinute(8 * 60);
    }
    TSchedulerDayView& Day() const { return scheduler->DayView(); }
    QPoint SlotPoint(int day, int minute, int dx = 0) const {
        const QRect column = Day().DayColumnRect(day);
        return QPoint(column.left() + column.width() / 3 + dx, Day().YOfMinute(minute) + 2);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers dropModifiers = Qt::NoModifier) {
        QTest::mousePress(&Day(), Qt::LeftButton, Qt::NoModifier, from);
        QPoint mid = (from + to) / 2;
        QMouseEvent move1(QEvent::MouseMove, mid, Day().mapToGlobal(mid), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Day(), &move1);
        QMouseEvent move2(QEvent::MouseMove, to, Day().mapToGlobal(to), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Day(), &move2);
        QTest::mouseRelease(&Day(), Qt::LeftButton, dropModifiers, to);
    }
};

}  // namespace pb::test
