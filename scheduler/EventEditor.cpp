/*
 * Builds the event editor over a caller's TSchedulerControlEvent and fills its widgets from it.
 * LoadTimes puts times into the date and time widgets and records allDayShown_, which
 * StartFromWidgets and FinishFromWidgets read back. The all-day box, the recurrence button and OK
 * each work from those two readers. The recurrence dialog and OK write into the event itself, and
 * the recurrence dialog's decisions are kept in flags for the caller. Every message goes through
 * the injected IMessageService, and every nested dialog goes through the injected runner.
 */
#include "scheduler/EventEditor.h"

#include "platform/DialogFrame.h"
#include "series/SchedulerEventRecurrenceInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

#include "common/DateTime.h"
#include "common/FormatSettings.h"
#include "platform/QtDateTime.h"
#include "scheduler/DialogFormats.h"
#include "scheduler/EventPainter.h"
#include "scheduler/RecurrenceDialog.h"
#include "scheduler/ReminderChoices.h"
#include "series/RecurrenceDescription.h"
#include "shell/MessageService.h"
#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEventLabels.h"

namespace pb {

namespace {

// Index order is the state value: the constructor selects State() clamped to 0..3, and accept
// stores currentIndex back as the state.
const char* const kStateCaptions[] = {"Free", "Tentative", "Busy", "Out of office"};

// Draws a 16x16 transparent icon holding a 14x14 black-bordered square; a label whose color gives
// no valid QColor is filled with the palette's base color instead.
QIcon Swatch(std::int32_t color, const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor fill = LabelQColor(color);
    p.setPen(Qt::black);
    p.setBrush(fill.isValid() ? fill : palette.color(QPalette::Base));
    p.drawRect(1, 1, 14, 14);
    return QIcon(pixmap);
}

}  // namespace

TfmEventEditor::TfmEventEditor(TSchedulerControlEvent& event, const TFormatSettings& format,
                               IMessageService& messages, bool readOnly, TDialogRunner runner,
                               QWidget* parent)
    : QDialog(parent),
      event_(event),
      format_(format),
      messages_(messages),
      readOnly_(readOnly),
      runner_(std::move(runner)) {
    setObjectName("fmEventEditor");
    UseDialogFrame(this);
    const QString caption = QString::fromStdString(event.Caption());
    setWindowTitle((caption.isEmpty() ? QString("Untitled") : caption) + " - Event" +
                   (readOnly ? " (Read-Only)" : ""));

    edtSubject = new QLineEdit(caption);
    edtLocation = new QLineEdit(QString::fromStdString(event.Location()));
    cbLabel = new QComboBox;
    const TSchedulerEventLabels& labels = EventLabels();
    for (int i = 0; i < labels.Count(); ++i)
        cbLabel->addItem(Swatch(labels.Items(i).Color(), palette()),
                         QString::fromStdString(labels.Items(i).Caption()));
    // IndexOfColor gives a negative index when no label has the event's color; max then falls back
    // to the first label.
    cbLabel->setCurrentIndex(std::max(0, labels.IndexOfColor(event.LabelColor())));

    deStart = new QDateEdit;
    deFinish = new QDateEdit;
    for (QDateEdit* d : {deStart, deFinish}) {
        d->setCalendarPopup(true);
        // The same range is set on both date fields, so neither can show a date outside 1900 to
        // 3999.
        d->setDateRange(QDate(1900, 1, 1), QDate(3999, 12, 31));
        UseLocaleFormat(*d);
    }
    teStart = new QTimeEdit;
    teFinish = new QTimeEdit;
    UseLocaleFormat(*teStart);
    UseLocaleFormat(*teFinish);
    cbAllDay = new QCheckBox("All day event");
    cbShowTimeAs = new QComboBox;
    for (const char* s : kStateCaptions)
        cbShowTimeAs->addItem(s);
    cbShowTimeAs->setCurrentIndex(std::clamp(event.State(), 0, 3));
    cbReminder = new QCheckBox("Reminder:");
    cbReminder->setChecked(event.Reminder());
    cbReminderTime = new QComboBox;
    cbReminderTime->setEditable(true);
    cbReminderTime->setInsertPolicy(QComboBox::NoInsert);
    // Each item keeps its minutes as item data; accept looks a chosen text up by findText and
    // reads that data.
    for (int m : ReminderChoiceMinutes())
        cbReminderTime->addItem(ReminderChoiceText(m, format), m);
    // A negative lead time is shown as 0 minutes. A lead time that is not among the choices is
    // shown as typed text rather than added as an item.
    const int minutes = std::max(0, event.ReminderMinutesBeforeStart());
    const int index = cbReminderTime->findData(minutes);
    if (index >= 0)
        cbReminderTime->setCurrentIndex(index);
    else
        cbReminderTime->setEditText(ReminderChoiceText(minutes, format));
    // The lead time field follows the reminder box, both now and whenever the box is toggled.
    cbReminderTime->setEnabled(cbReminder->isChecked());
    connect(cbReminder, &QCheckBox::toggled, cbReminderTime, &QWidget::setEnabled);
    meMessage = new QPlainTextEdit(QString::fromStdString(event.Message()));
    lblRecurrence = new QLabel;
    lblRecurrence->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow("Subject:", edtSubject);
    form->addRow("Location:", edtLocation);
    form->addRow("Label:", cbLabel);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(deStart);
    startRow->addWidget(teStart);
    startRow->addWidget(cbAllDay);
    startRow->addStretch(1);
    form->addRow("Start time:", startRow);
    auto* finishRow = new QHBoxLayout;
    finishRow->addWidget(deFinish);
    finishRow->addWidget(teFinish);
    finishRow->addStretch(1);
    form->addRow("End time:", finishRow);
    form->addRow("Show time as:", cbShowTimeAs);
    auto* reminderRow = new QHBoxLayout;
    reminderRow->addWidget(cbReminder);
    reminderRow->addWidget(cbReminderTime, 1);
    form->addRow(reminderRow);
    form->addRow("Recurrence:", lblRecurrence);

    btnOk = new QPushButton("OK");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel");
    btnDelete = new QPushButton("&Delete");
    btnRecurrence = new QPushButton("Rec&urrence...");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRecurrence);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnDelete);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(meMessage, 1);
    layout->addLayout(buttons);
    resize(520, 460);

    connect(btnOk, &QPushButton::clicked, this, &TfmEventEditor::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfmEventEditor::reject);
    connect(btnDelete, &QPushButton::clicked, this, [this] { done(kEditorDeleteResult); });
    connect(btnRecurrence, &QPushButton::clicked, this, [this] { EditRecurrence(); });
    // This is connected before LoadTimes runs, but LoadTimes blocks cbAllDay's signals, so loading
    // the event does not call AllDayToggled.
    connect(cbAllDay, &QCheckBox::toggled, this, [this](bool on) { AllDayToggled(on); });

    LoadTimes(event.Start(), event.Finish(), event.AllDayEvent());
    ShowRecurrence();
    // An occurrence belongs to its series: its recurrence is edited on the series.
    const std::int32_t type = event.EventType();
    btnRecurrence->setEnabled(!readOnly && (type == etSingle || type == etPattern));
    // A new event has nothing to delete yet.
    btnDelete->setEnabled(!readOnly && (event.Source() || event.IsStored()));
    if (readOnly) {
        // OK and Cancel stay enabled, so a read-only editor can still be closed. The message is
        // made read-only rather than disabled, so its text can still be scrolled and selected.
        for (QWidget* w : std::initializer_list<QWidget*>{edtSubject, edtLocation, cbLabel, deStart,
                                                          teStart, deFinish, teFinish, cbAllDay,
                                                          cbShowTimeAs, cbReminder, cbReminderTime})
            w->setEnabled(false);
        meMessage->setReadOnly(true);
    }
}

// Sets allDayShown_ first: the readers use it to decide whether the hidden time fields count. In
// all-day mode the time fields are hidden and the finish date shows the last day rather than the
// finish midnight.
void TfmEventEditor::LoadTimes(double start, double finish, bool allDay) {
    allDayShown_ = allDay;
    const QSignalBlocker block(cbAllDay);
    cbAllDay->setChecked(allDay);
    const QDateTime s = ToQDateTime(start);
    deStart->setDate(s.date());
    teStart->setTime(s.time());
    if (allDay) {
        // The finish of an all-day event is the midnight after its last day.
        const int last = std::max(DayNumber(start), static_cast<int>(std::ceil(finish)) - 1);
        deFinish->setDate(ToQDate(last));
        teFinish->setTime(QTime(0, 0));
    } else {
        const QDateTime f = ToQDateTime(finish);
        deFinish->setDate(f.date());
        teFinish->setTime(f.time());
    }
    teStart->setVisible(!allDay);
    teFinish->setVisible(!allDay);
}

double TfmEventEditor::StartFromWidgets() const {
    // In all-day mode the hidden start time is ignored, and the start is the midnight of the start
    // date.
    double start = DayNumberOf(deStart->date());
    if (!allDayShown_)
        start += EncodeTime(teStart->time().hour(), teStart->time().minute());
    return start;
}

// The inverse of the all-day step in LoadTimes: a last day of 45001 gives a finish of 45002.0, the
// midnight after it.
double TfmEventEditor::FinishFromWidgets() const {
    if (allDayShown_)
        return DayNumberOf(deFinish->date()) + 1.0;
    return DayNumberOf(deFinish->date()) +
           EncodeTime(teFinish->time().hour(), teFinish->time().minute());
}

// Works on a scratch copy, so the edited event is untouched until OK. The scratch copy gets the
// shown all-day state and the shown times, then SetAllDayEvent(on) applies the event's own
// conversion rules. LoadTimes shows the result and records the new state in allDayShown_.
void TfmEventEditor::AllDayToggled(bool on) {
    // The event record's all-day rules, applied to the times shown.
    TSchedulerControlEvent scratch(event_);
    const double start = StartFromWidgets(), finish = FinishFromWidgets();
    // Options are set before the scratch copy reads (and caches) them.
    std::int32_t options = event_.Options();
    options = allDayShown_ ? (options | eoAllDay) : (options & ~eoAllDay);
    scratch.SetValue(fiOptions, TValue(options));
    scratch.SetStart(start);
    scratch.SetFinish(finish);
    scratch.SetAllDayEvent(on);
    LoadTimes(scratch.Start(), scratch.Finish(), on);
}

void TfmEventEditor::ShowRecurrence() {
    std::string text;
    // With no description procedure installed, or for an event that does not recur, the label
    // shows "None".
    if (event_.IsRecurring() && GetRecurrenceDescriptionProc) {
        TSchedulerEventRecurrenceInfo info = event_.RecurrenceInfo();
        GetRecurrenceDescriptionProc(&info, true, text);
    }
    lblRecurrence->setText(text.empty() ? QString("None") : QString::fromStdString(text));
}

void TfmEventEditor::EditRecurrence() {
    // The dialog works on the times the editor shows.
    const double start = StartFromWidgets(), finish = FinishFromWidgets();
    // Times are written only when the finish is not before the start; otherwise the recurrence
    // dialog works on the event's own times.
    if (finish >= start) {
        event_.SetStart(start);
        event_.SetFinish(finish);
    }
    TfmRecurrenceDialog dialog(event_, format_, messages_, this);
    if (RunDialog(runner_, dialog) != QDialog::Accepted)
        return;
    // Each accepted run replaces the removed flag, but the exceptions flag stays set once any run
    // asks for it. Cancelled runs change neither flag.
    recurrenceRemoved_ = dialog.RecurrenceRemoved();
    exceptionsToDelete_ = exceptionsToDelete_ || dialog.ExceptionsToDelete();
    // The recurrence dialog may have moved the event's start and finish, so they are loaded back
    // into the widgets; the all-day mode on screen is kept.
    LoadTimes(event_.Start(), event_.Finish(), allDayShown_);
    ShowRecurrence();
}

void TfmEventEditor::accept() {
    // Read-only: closes as Accepted without writing anything, and the caller tests ReadOnly to
    // tell this from a real OK.
    if (readOnly_) {
        QDialog::accept();
        return;
    }
    // Every check runs before any write, so a warning leaves the event as it was and the dialog
    // stays open.
    const double start = StartFromWidgets(), finish = FinishFromWidgets();
    if (finish < start) {
        messages_.ShowMessage("Pocketbell",
                              "The end date you entered occurs before the start date.", mkWarning);
        return;
    }
    // Starts from the stored lead time, so an unchecked reminder keeps it, and the write further
    // down is skipped.
    long long minutes = event_.ReminderMinutesBeforeStart();
    if (cbReminder->isChecked()) {
        // Text matching a choice's caption uses that choice's minutes; any other text is parsed,
        // and a negative result means the text could not be read as a time.
        const int index = cbReminderTime->findText(cbReminderTime->currentText());
        minutes = index >= 0 ? cbReminderTime->itemData(index).toInt()
                             : ParseReminderMinutes(cbReminderTime->currentText(), format_);
        if (minutes < 0) {
            messages_.ShowMessage("Pocketbell",
                                  "The reminder time is not valid. Enter minutes, hours, days or "
                                  "weeks, for example \"15 minutes\".",
                                  mkWarning);
            return;
        }
        if (minutes > kMaxReminderMinutes) {
            messages_.ShowMessage("Pocketbell", "Enter a reminder time from 0 minutes to 52 weeks.",
                                  mkWarning);
            return;
        }
    }
    event_.SetCaption(edtSubject->text().toStdString());
    event_.SetLocation(edtLocation->text().toStdString());
    event_.SetMessage(meMessage->toPlainText().toStdString());
    // A negative current index (no label selected) falls back to the first label's color.
    const int label = std::max(0, cbLabel->currentIndex());
    event_.SetLabelColor(EventLabels().Items(label).Color());
    event_.SetState(cbShowTimeAs->currentIndex());
    // Only the all-day and reminder bits are changed; every other option bit is kept, and the
    // field is written only when the value differs.
    std::int32_t options = event_.Options();
    options = allDayShown_ ? (options | eoAllDay) : (options & ~eoAllDay);
    options = cbReminder->isChecked() ? (options | eoReminder) : (options & ~eoReminder);
    if (options != event_.Options())
        event_.SetValue(fiOptions, TValue(options));
    // Writing an unchanged start would move a snoozed reminder back to its lead time.
    if (start != event_.Start())
        event_.SetStart(start);
    if (finish != event_.Finish())
        event_.SetFinish(finish);
    // The lead time is written only with the reminder on and only when it changed, so an unchanged
    // lead time causes no write.
    if (cbReminder->isChecked() && minutes != event_.ReminderMinutesBeforeStart())
        event_.SetReminderMinutesBeforeStart(static_cast<std::int32_t>(minutes));
    QDialog::accept();
}

}  // namespace pb
