/*
 * Builds the custom snooze dialog, with a minutes choice on a spin box and an until choice on a
 * date-time edit, and enables only the field of the checked choice. SnoozeTime turns the answer
 * into a snooze time.
 */
#include "scheduler/CustomSnoozeForm.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/DialogFrame.h"
#include "platform/QtDateTime.h"
#include "reminders/ReminderSnoozeChoices.h"

namespace pb {

namespace {

// One minute as a fraction of a day, the unit TDateTime counts in: 1 / 1440.
constexpr TDateTime kMinute = 1.0 / 1440;

// The first whole minute after `now`, and the hour after it.
TDateTime NextMinute(TDateTime now, int minutesLater = 0) {
    // Truncates to the minute, then adds 1 + minutesLater minutes in milliseconds: at 10:15:30,
    // NextMinute(now) gives 10:16 and NextMinute(now, 59) gives 11:15.
    return MillisecondsToDateTime(DateTimeToMilliseconds(TruncToMinute(now)) +
                                  (1 + minutesLater) * std::int64_t{60000});
}

}  // namespace

TfmCustomSnooze::TfmCustomSnooze(TDateTime now, QWidget* parent) : QDialog(parent) {
    setObjectName("fmCustomSnooze");
    UseDialogFrame(this);
    setWindowTitle("Custom Snooze");
    rbMinutes = new QRadioButton("Snooze for &minutes:");
    rbMinutes->setChecked(true);
    seMinutes = new QSpinBox;
    seMinutes->setRange(kCustomSnoozeMinMinutes, kCustomSnoozeMaxMinutes);
    seMinutes->setValue(20);
    rbUntil = new QRadioButton("Snooze &until:");
    deUntil = new QDateTimeEdit;
    deUntil->setCalendarPopup(true);
    deUntil->setDisplayFormat("dd.MM.yyyy HH:mm");
    deUntil->setMinimumDateTime(ToQDateTime(NextMinute(now)));
    deUntil->setDateTime(ToQDateTime(NextMinute(now, 59)));
    deUntil->setEnabled(false);
    // Only rbUntil is connected: the two radio buttons are exclusive, so checking either one
    // toggles it, and this one handler keeps both fields in step.
    connect(rbUntil, &QRadioButton::toggled, this, [this](bool until) {
        deUntil->setEnabled(until);
        seMinutes->setEnabled(!until);
    });

    btnOk = new QPushButton("OK");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel");
    auto* grid = new QGridLayout;
    grid->addWidget(rbMinutes, 0, 0);
    grid->addWidget(seMinutes, 0, 1);
    grid->addWidget(rbUntil, 1, 0);
    grid->addWidget(deUntil, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDateTime TfmCustomSnooze::SnoozeTime(TDateTime now) const {
    if (rbUntil->isChecked())
        return CustomSnoozeUntil(FromQDateTime(deUntil->dateTime()), now);
    // The minutes choice is a length, not a moment: 20 minutes gives 20 / 1440 of a day.
    return seMinutes->value() * kMinute;
}

}  // namespace pb
