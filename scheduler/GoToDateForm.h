#pragma once
// TfmGoToDateForm: a date and the calendar to show it in ("Day Calendar", "Week Calendar",
// "Month Calendar", "Work Week Calendar", numbered 0 to 3), each offered only when the
// scheduler can show it.
#include <QDialog>
#include <vector>

#include "scheduler/SchedulerTypes.h"

class QComboBox;
class QDateEdit;
class QPushButton;

namespace pb {

class TfmGoToDateForm : public QDialog {
    Q_OBJECT
public:
    TfmGoToDateForm(int day, const std::vector<TGoToCalendar>& offered, TGoToCalendar current,
                    QWidget* parent = nullptr);

    int Date() const;
    TGoToCalendar Calendar() const;

    QDateEdit* deDate;
    QComboBox* cbShowIn;
    QPushButton *btnOk, *btnCancel;
};

// The caption of a calendar in the dialog.
const char* GoToCalendarCaption(TGoToCalendar calendar);

}  // namespace pb
