/*
 * Builds the go-to-date dialog from a day number and the offered calendars, then reads the user's
 * choice back. The date editor starts on the given day, and each combo item carries its calendar
 * value as item data, so Calendar() does not depend on item order or captions. OK accepts and
 * Cancel rejects; Date() converts the edited date back to a day number.
 */
#include "scheduler/GoToDateForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/DialogFrame.h"
#include "platform/QtDateTime.h"
#include "scheduler/DialogFormats.h"

namespace pb {

const char* GoToCalendarCaption(TGoToCalendar calendar) {
    switch (calendar) {
        case gcDay:
            return "Day Calendar";
        case gcWeek:
            return "Week Calendar";
        case gcMonth:
            return "Month Calendar";
        case gcWorkWeek:
            return "Work Week Calendar";
    }
    // Reached only for a value outside the four handled enumerators; its item then shows an empty
    // caption.
    return "";
}

TfmGoToDateForm::TfmGoToDateForm(int day, const std::vector<TGoToCalendar>& offered,
                                 TGoToCalendar current, QWidget* parent)
    : QDialog(parent) {
    setObjectName("fmGoToDateForm");
    UseDialogFrame(this);
    setWindowTitle("Go To Date");
    deDate = new QDateEdit(ToQDate(day));
    deDate->setCalendarPopup(true);
    deDate->setDateRange(QDate(1900, 1, 1), QDate(3999, 12, 31));
    UseLocaleFormat(*deDate);
    cbShowIn = new QComboBox;
    for (TGoToCalendar c : offered) {
        cbShowIn->addItem(GoToCalendarCaption(c), static_cast<int>(c));
        // When current is not among offered, the first added item stays selected.
        if (c == current)
            cbShowIn->setCurrentIndex(cbShowIn->count() - 1);
    }
    btnOk = new QPushButton("OK");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel");
    auto* form = new QFormLayout;
    form->addRow("&Date:", deDate);
    form->addRow("&Show in:", cbShowIn);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfmGoToDateForm::Date() const {
    return DayNumberOf(deDate->date());
}

TGoToCalendar TfmGoToDateForm::Calendar() const {
    // With nothing offered, currentData() is invalid and toInt() gives 0, which is then cast to
    // the enum.
    return static_cast<TGoToCalendar>(cbShowIn->currentData().toInt());
}

}  // namespace pb
