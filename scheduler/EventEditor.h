#pragma once
// TfmEventEditor: the event editor. Subject, location, label, start and finish, all-day,
// show time as, the reminder and its lead time, the message, and the recurrence of the event
// with its description. It edits a run-time copy: OK checks the input and writes it into the
// copy, which its caller then stores; Delete closes with kEditorDeleteResult; Recurrence opens
// the recurrence dialog on the same copy. Read-only, nothing can be changed and OK only
// closes.
#include <QDialog>

#include "scheduler/DialogRunner.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace pb {

class IMessageService;
class TSchedulerControlEvent;
struct TFormatSettings;

// The editor's result when the user chose Delete.
inline constexpr int kEditorDeleteResult = 2;

class TfmEventEditor : public QDialog {
    Q_OBJECT
public:
    // runner runs the recurrence dialog (modally when empty).
    TfmEventEditor(TSchedulerControlEvent& event, const TFormatSettings& format,
                   IMessageService& messages, bool readOnly, TDialogRunner runner = {},
                   QWidget* parent = nullptr);

    bool ReadOnly() const { return readOnly_; }
    // What the recurrence dialog decided; the caller applies it to the stored series.
    bool RecurrenceRemoved() const { return recurrenceRemoved_; }
    bool ExceptionsToDelete() const { return exceptionsToDelete_; }

    QLineEdit *edtSubject, *edtLocation;
    QComboBox* cbLabel;
    QDateEdit *deStart, *deFinish;
    QTimeEdit *teStart, *teFinish;
    QCheckBox* cbAllDay;
    QComboBox* cbShowTimeAs;
    QCheckBox* cbReminder;
    QComboBox* cbReminderTime;
    QPlainTextEdit* meMessage;
    QLabel* lblRecurrence;
    QPushButton *btnOk, *btnCancel, *btnDelete, *btnRecurrence;

    void accept() override;
    // Runs the recurrence dialog on the edited copy.
    void EditRecurrence();

private:
    void LoadTimes(double start, double finish, bool allDay);
    // The start and finish the widgets show (an all-day finish is the day after the last).
    double StartFromWidgets() const;
    double FinishFromWidgets() const;
    void AllDayToggled(bool on);
    void ShowRecurrence();

    TSchedulerControlEvent& event_;
    const TFormatSettings& format_;
    IMessageService& messages_;
    bool readOnly_;
    TDialogRunner runner_;
    bool allDayShown_ = false;
    bool recurrenceRemoved_ = false;
    bool exceptionsToDelete_ = false;
};

}  // namespace pb
