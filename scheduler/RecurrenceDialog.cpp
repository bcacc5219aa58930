/*
 * Edits the recurrence of an event copy in a modal Qt dialog. The constructor builds four pattern
 * pages in a stacked widget and a range group, then LoadFrom fills every widget from the event's
 * start and its stored pattern. PatternFromWidgets reads the widgets back into a TRecurrenceData
 * laid over the stored one. EndAfterChosen and EndByChosen use it with a trial copy of the event
 * to convert between an occurrence count and an end date, with lastEndMode_ remembering the
 * previous range choice. accept checks a trial copy first, and writes the pattern into the event
 * only when every question is answered with OK; RemoveRecurrence makes the copy a single event
 * instead.
 */
#include "scheduler/RecurrenceDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/FormatSettings.h"
#include "platform/DialogFrame.h"
#include "platform/QtDateTime.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "scheduler/DialogFormats.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "shell/MessageService.h"
#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

// Upper bound of every interval spin box, and of the clamp LoadFrom applies to a stored interval.
constexpr int kMaxInterval = 999;
// Order matters: the combo index plus one is the stored DayIndex, so "last" is stored as 5.
const char* const kOrdinals[] = {"first", "second", "third", "fourth", "last"};

// The widget gets no parent here; the layout that receives it adopts it.
QSpinBox* SpinBox(int minimum, int maximum) {
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    return box;
}

QDateEdit* DateEdit() {
    auto* edit = new QDateEdit;
    edit->setCalendarPopup(true);
    edit->setDateRange(QDate(1900, 1, 1), QDate(3999, 12, 31));
    UseLocaleFormat(*edit);
    return edit;
}

QComboBox* OrdinalBox() {
    auto* box = new QComboBox;
    for (const char* o : kOrdinals)
        box->addItem(o);
    return box;
}

// The day kinds of "The (ordinal) (day kind)": day, weekday, weekend day, Sunday..Saturday
// (stored as 1..10).
QComboBox* DayKindBox(const TFormatSettings& format) {
    auto* box = new QComboBox;
    // The three fixed kinds come first so that index plus dkDay is the stored kind; the day names
    // follow in LongDayNames order, which LoadFrom indexes as dkSunday - 1 + weekday.
    box->addItems({"day", "weekday", "weekend day"});
    for (const std::string& name : format.LongDayNames)
        box->addItem(QString::fromStdString(name));
    return box;
}

QComboBox* MonthBox(const TFormatSettings& format) {
    auto* box = new QComboBox;
    // Index plus one is the month number that yearly patterns keep in Interval.
    for (const std::string& name : format.LongMonthNames)
        box->addItem(QString::fromStdString(name));
    return box;
}

QWidget* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // The trailing stretch keeps the row's widgets packed to the left.
    layout->addStretch(1);
    return row;
}

QLabel* Text(const char* text) {
    return new QLabel(text);
}

// Puts a stored value into a combo box of values first..first+count-1, or the first entry
// when the value is none of them (a damaged stored pattern).
void SetIndexOf(QComboBox* box, int value, int first) {
    // Example: value 4 with first 1 picks index 3; value 0, or a value past the last entry, falls
    // back to index 0.
    const int index = value - first;
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

}  // namespace

TfmRecurrenceDialog::TfmRecurrenceDialog(TSchedulerControlEvent& event,
                                         const TFormatSettings& format, IMessageService& messages,
                                         QWidget* parent)
    : QDialog(parent), event_(event), messages_(messages) {
    setObjectName("fmRecurrenceDialog");
    UseDialogFrame(this);
    setWindowTitle("Event Recurrence");
    // Kept so that accept can compare the re-encoded pattern with the stored bytes and tell
    // whether anything changed.
    originalBytes_ = event_.RecurrenceInfoBytes();
    // Remove is offered only for an event that recurs already.
    wasRecurring_ = event_.EventType() == etPattern;

    auto* layout = new QVBoxLayout(this);
    BuildPatternPages(format);
    auto* patternBox = new QGroupBox("Recurrence pattern");
    auto* patternLayout = new QHBoxLayout(patternBox);
    auto* kinds = new QVBoxLayout;
    // The group makes the four kind buttons exclusive; every toggle, on or off, recomputes the
    // page, so a switch runs ShowKindPage twice with the same result.
    auto* kindGroup = new QButtonGroup(this);
    for (QRadioButton* rb : {rbDaily, rbWeekly, rbMonthly, rbYearly}) {
        kinds->addWidget(rb);
        kindGroup->addButton(rb);
        connect(rb, &QRadioButton::toggled, this, [this] { ShowKindPage(); });
    }
    kinds->addStretch(1);
    patternLayout->addLayout(kinds);
    patternLayout->addWidget(pages_, 1);
    layout->addWidget(patternBox);
    BuildRange();
    auto* rangeBox = new QGroupBox("Range of recurrence");
    auto* range = new QGridLayout(rangeBox);
    range->addWidget(Text("Start:"), 0, 0);
    range->addWidget(deStart, 0, 1);
    // "No end date" spans both right-hand columns because it has no value widget next to it.
    range->addWidget(rbNoEnd, 0, 2, 1, 2);
    range->addWidget(rbEndAfter, 1, 2);
    range->addWidget(Row({sbOccurrences, Text("occurrences")}), 1, 3);
    range->addWidget(rbEndBy, 2, 2);
    range->addWidget(deEndBy, 2, 3);
    layout->addWidget(rangeBox);

    btnOk = new QPushButton("OK");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel");
    btnRemove = new QPushButton("&Remove recurrence");
    btnRemove->setEnabled(wasRecurring_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnRemove);
    layout->addLayout(buttons);
    // accept is overridden, so OK runs the pattern checks before the dialog closes.
    connect(btnOk, &QPushButton::clicked, this, &TfmRecurrenceDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfmRecurrenceDialog::reject);
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveRecurrence(); });

    // An event that does not recur yet has only the pattern its record was made with (on the
    // day it was made): its kind is offered, its days are the event's own.
    LoadFrom(event_.RecurrenceInfo().GetData(), event_.EventType() == etPattern);
}

void TfmRecurrenceDialog::BuildPatternPages(const TFormatSettings& format) {
    rbDaily = new QRadioButton("&Daily");
    rbWeekly = new QRadioButton("&Weekly");
    rbMonthly = new QRadioButton("&Monthly");
    rbYearly = new QRadioButton("&Yearly");
    // Pages are added in the order daily, weekly, monthly, yearly, matching indices 0 to 3 in
    // ShowKindPage.
    pages_ = new QStackedWidget;

    auto* daily = new QWidget;
    auto* dailyLayout = new QVBoxLayout(daily);
    rbDailyEvery = new QRadioButton("Every");
    rbDailyWeekday = new QRadioButton("Every weekday");
    sbDailyInterval = SpinBox(1, kMaxInterval);
    // A separate group parented to the page makes the two daily choices exclusive without touching
    // the kind buttons.
    auto* dailyGroup = new QButtonGroup(daily);
    dailyGroup->addButton(rbDailyEvery);
    dailyGroup->addButton(rbDailyWeekday);
    dailyLayout->addWidget(Row({rbDailyEvery, sbDailyInterval, Text("day(s)")}));
    dailyLayout->addWidget(rbDailyWeekday);
    dailyLayout->addStretch(1);
    pages_->addWidget(daily);

    auto* weekly = new QWidget;
    auto* weeklyLayout = new QVBoxLayout(weekly);
    sbWeeklyInterval = SpinBox(1, kMaxInterval);
    weeklyLayout->addWidget(Row({Text("Recur every"), sbWeeklyInterval, Text("week(s) on:")}));
    auto* days = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        // In the locale's order of the week.
        const int day = (format.StartOfWeek + i) % 7;
        // The box is stored by day so that cbWeekDays[day] matches bit day of WeekDays; with
        // StartOfWeek 1, i = 0 puts day 1 at grid cell (0,0) and i = 6 puts day 0 at (1,2).
        cbWeekDays[day] = new QCheckBox(QString::fromStdString(format.LongDayNames[day]));
        days->addWidget(cbWeekDays[day], i / 4, i % 4);
    }
    weeklyLayout->addLayout(days);
    weeklyLayout->addStretch(1);
    pages_->addWidget(weekly);

    auto* monthly = new QWidget;
    auto* monthlyLayout = new QVBoxLayout(monthly);
    rbMonthlyDay = new QRadioButton("Day");
    rbMonthlyThe = new QRadioButton("The");
    auto* monthlyGroup = new QButtonGroup(monthly);
    monthlyGroup->addButton(rbMonthlyDay);
    monthlyGroup->addButton(rbMonthlyThe);
    // Days up to 31 are allowed; a pattern on a day some months lack triggers the short-month
    // question in accept.
    sbMonthlyDay = SpinBox(1, 31);
    sbMonthlyDayInterval = SpinBox(1, kMaxInterval);
    sbMonthlyTheInterval = SpinBox(1, kMaxInterval);
    cbMonthlyOrdinal = OrdinalBox();
    cbMonthlyDayKind = DayKindBox(format);
    monthlyLayout->addWidget(Row(
        {rbMonthlyDay, sbMonthlyDay, Text("of every"), sbMonthlyDayInterval, Text("month(s)")}));
    monthlyLayout->addWidget(Row({rbMonthlyThe, cbMonthlyOrdinal, cbMonthlyDayKind,
                                  Text("of every"), sbMonthlyTheInterval, Text("month(s)")}));
    monthlyLayout->addStretch(1);
    pages_->addWidget(monthly);

    auto* yearly = new QWidget;
    auto* yearlyLayout = new QVBoxLayout(yearly);
    rbYearlyEvery = new QRadioButton("Every");
    rbYearlyThe = new QRadioButton("The");
    auto* yearlyGroup = new QButtonGroup(yearly);
    yearlyGroup->addButton(rbYearlyEvery);
    yearlyGroup->addButton(rbYearlyThe);
    cbYearlyMonth = MonthBox(format);
    sbYearlyDay = SpinBox(1, 31);
    cbYearlyOrdinal = OrdinalBox();
    cbYearlyDayKind = DayKindBox(format);
    // The "The" form has its own month box, so each yearly choice keeps its own month.
    cbYearlyTheMonth = MonthBox(format);
    yearlyLayout->addWidget(Row({rbYearlyEvery, cbYearlyMonth, sbYearlyDay}));
    yearlyLayout->addWidget(
        Row({rbYearlyThe, cbYearlyOrdinal, cbYearlyDayKind, Text("of"), cbYearlyTheMonth}));
    yearlyLayout->addStretch(1);
    pages_->addWidget(yearly);
}

void TfmRecurrenceDialog::BuildRange() {
    deStart = DateEdit();
    rbNoEnd = new QRadioButton("No end date");
    rbEndAfter = new QRadioButton("End after:");
    rbEndBy = new QRadioButton("End by:");
    auto* group = new QButtonGroup(this);
    group->addButton(rbNoEnd);
    group->addButton(rbEndAfter);
    group->addButton(rbEndBy);
    // Out-of-range counts are refused with a message on OK rather than silently clamped.
    sbOccurrences = SpinBox(0, 9999999);
    deEndBy = DateEdit();
    // Conversions run only when a choice becomes checked, not when the other choice is unchecked.
    connect(rbEndAfter, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            EndAfterChosen();
    });
    connect(rbEndBy, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            EndByChosen();
    });
    connect(rbNoEnd, &QRadioButton::toggled, this, [this](bool on) {
        // lastEndMode_ is 0 for no end, 1 for end after and 2 for end by; after "no end" the next
        // choice converts nothing.
        if (on)
            lastEndMode_ = 0;
    });
}

// Any state without daily, weekly or monthly checked shows the yearly page, the same fallback as
// LoadFrom and PatternFromWidgets.
void TfmRecurrenceDialog::ShowKindPage() {
    if (rbDaily->isChecked())
        pages_->setCurrentIndex(0);
    else if (rbWeekly->isChecked())
        pages_->setCurrentIndex(1);
    else if (rbMonthly->isChecked())
        pages_->setCurrentIndex(2);
    else
        pages_->setCurrentIndex(3);
}

void TfmRecurrenceDialog::LoadFrom(const TRecurrenceData& data, bool ownValues) {
    // Every page starts from the event's start, then the stored pattern's page gets its
    // values.
    const TDateTime start = event_.Start();
    int y = 0, m = 0, d = 0;
    DecodeDate(DayNumber(start), y, m, d);
    const int weekday = DayOfWeek(DayNumber(start));
    // Week of the month of the start day: day 15 gives (14 / 7) + 1 = 3, "third"; day 28 gives 4;
    // days 29 to 31 give 5, "last", through the min.
    const int ordinal = std::min(5, (d - 1) / 7 + 1);
    rbDailyEvery->setChecked(true);
    sbDailyInterval->setValue(1);
    sbWeeklyInterval->setValue(1);
    for (int i = 0; i < 7; ++i)
        cbWeekDays[i]->setChecked(i == weekday);
    rbMonthlyDay->setChecked(true);
    sbMonthlyDay->setValue(d);
    sbMonthlyDayInterval->setValue(1);
    sbMonthlyTheInterval->setValue(1);
    cbMonthlyOrdinal->setCurrentIndex(ordinal - 1);
    cbMonthlyDayKind->setCurrentIndex(dkSunday - 1 + weekday);
    rbYearlyEvery->setChecked(true);
    cbYearlyMonth->setCurrentIndex(m - 1);
    sbYearlyDay->setValue(d);
    cbYearlyOrdinal->setCurrentIndex(ordinal - 1);
    cbYearlyDayKind->setCurrentIndex(dkSunday - 1 + weekday);
    cbYearlyTheMonth->setCurrentIndex(m - 1);

    // A damaged interval is kept inside the spin box range; yearly patterns read data.Interval
    // directly as the month instead.
    const int interval = std::clamp(data.Interval, 1, kMaxInterval);
    if (!ownValues) {
        QRadioButton* kinds[] = {rbDaily, rbWeekly, rbMonthly, rbYearly};
        // Without own values only the kind is shown; kinds past rkYearly select the yearly button.
        kinds[std::min<int>(data.RecurrenceKind, rkYearly)]->setChecked(true);
    } else {
        switch (data.RecurrenceKind) {
            case rkDaily:
                rbDaily->setChecked(true);
                // Any daily day kind other than dkWeekday loads as "every N days".
                if (data.DayKind == dkWeekday) {
                    rbDailyWeekday->setChecked(true);
                } else {
                    sbDailyInterval->setValue(interval);
                }
                break;
            case rkWeekly:
                rbWeekly->setChecked(true);
                sbWeeklyInterval->setValue(interval);
                for (int i = 0; i < 7; ++i)
                    cbWeekDays[i]->setChecked((data.WeekDays >> i) & 1);
                break;
            case rkMonthly:
                rbMonthly->setChecked(true);
                // dkDayOfMonth is the "Day N" form; every other kind is the "The (ordinal) (day
                // kind)" form.
                if (data.DayKind == dkDayOfMonth) {
                    sbMonthlyDay->setValue(std::clamp(data.DayIndex, 1, 31));
                    sbMonthlyDayInterval->setValue(interval);
                } else {
                    rbMonthlyThe->setChecked(true);
                    SetIndexOf(cbMonthlyOrdinal, data.DayIndex, 1);
                    SetIndexOf(cbMonthlyDayKind, data.DayKind, dkDay);
                    sbMonthlyTheInterval->setValue(interval);
                }
                break;
            default:
                // Kinds above yearly expand as yearly.
                rbYearly->setChecked(true);
                if (data.DayKind == dkDayOfMonth) {
                    // Yearly patterns keep the month 1 to 12 in Interval, so the raw value is
                    // used, not the clamped interval.
                    SetIndexOf(cbYearlyMonth, data.Interval, 1);
                    sbYearlyDay->setValue(std::clamp(data.DayIndex, 1, 31));
                } else {
                    rbYearlyThe->setChecked(true);
                    SetIndexOf(cbYearlyOrdinal, data.DayIndex, 1);
                    SetIndexOf(cbYearlyDayKind, data.DayKind, dkDay);
                    SetIndexOf(cbYearlyTheMonth, data.Interval, 1);
                }
                break;
        }
    }
    // Called directly because setChecked on a button that is already checked emits no toggled
    // signal.
    ShowKindPage();

    deStart->setDate(ToQDate(DayNumber(start)));
    // Ten is shown as the count whenever the stored pattern does not end after a number of
    // occurrences.
    sbOccurrences->setValue(10);
    deEndBy->setDate(ToQDate(DayNumber(start)));
    {
        // Blocking the two conversion buttons keeps loading from running EndAfterChosen or
        // EndByChosen; lastEndMode_ is set by hand in each branch instead.
        const QSignalBlocker blockAfter(rbEndAfter), blockBy(rbEndBy);
        // OccurrenceCount encodes the range: negative for no end, positive for a count, zero for
        // an end date.
        if (data.OccurrenceCount < 0) {
            rbNoEnd->setChecked(true);
            lastEndMode_ = 0;
        } else if (data.OccurrenceCount > 0) {
            rbEndAfter->setChecked(true);
            sbOccurrences->setValue(data.OccurrenceCount);
            lastEndMode_ = 1;
        } else {
            rbEndBy->setChecked(true);
            // The stored end includes the storage's TimeBias; PatternFromWidgets adds it back.
            const double end = data.EndDate - event_.Storage().TimeBias();
            // A non-finite or out-of-range end leaves the event's start date in the end edit.
            if (std::isfinite(end) && end > kMinDayNumber && end < kMaxDayNumber)
                deEndBy->setDate(ToQDate(DayNumber(end)));
            lastEndMode_ = 2;
        }
    }
}

TRecurrenceData TfmRecurrenceDialog::PatternFromWidgets(const TRecurrenceData& base) const {
    // Starting from the stored pattern keeps fields the chosen form does not set, such as WeekDays
    // after a switch to monthly.
    TRecurrenceData data = base;
    if (rbDaily->isChecked()) {
        data.RecurrenceKind = rkDaily;
        if (rbDailyWeekday->isChecked()) {
            data.DayKind = dkWeekday;
            // The weekday form always stores interval 1; the spin box value is ignored.
            data.Interval = 1;
        } else {
            data.DayKind = dkDay;
            data.Interval = sbDailyInterval->value();
        }
    } else if (rbWeekly->isChecked()) {
        data.RecurrenceKind = rkWeekly;
        data.Interval = sbWeeklyInterval->value();
        std::uint8_t days = 0;
        for (int i = 0; i < 7; ++i)
            if (cbWeekDays[i]->isChecked())
                days |= static_cast<std::uint8_t>(1 << i);
        data.WeekDays = days;
    } else if (rbMonthly->isChecked()) {
        data.RecurrenceKind = rkMonthly;
        if (rbMonthlyDay->isChecked()) {
            data.DayKind = dkDayOfMonth;
            data.DayIndex = sbMonthlyDay->value();
            data.Interval = sbMonthlyDayInterval->value();
        } else {
            // The inverse of SetIndexOf(box, DayKind, dkDay) in LoadFrom: index 3 gives dkDay + 3.
            data.DayKind = static_cast<std::uint8_t>(dkDay + cbMonthlyDayKind->currentIndex());
            data.DayIndex = cbMonthlyOrdinal->currentIndex() + 1;
            data.Interval = sbMonthlyTheInterval->value();
        }
    } else {
        data.RecurrenceKind = rkYearly;
        if (rbYearlyEvery->isChecked()) {
            data.DayKind = dkDayOfMonth;
            data.DayIndex = sbYearlyDay->value();
            // The yearly form stores the month 1 to 12 in Interval.
            data.Interval = cbYearlyMonth->currentIndex() + 1;
        } else {
            data.DayKind = static_cast<std::uint8_t>(dkDay + cbYearlyDayKind->currentIndex());
            data.DayIndex = cbYearlyOrdinal->currentIndex() + 1;
            data.Interval = cbYearlyTheMonth->currentIndex() + 1;
        }
    }
    if (rbNoEnd->isChecked()) {
        data.OccurrenceCount = -1;
    } else if (rbEndAfter->isChecked()) {
        data.OccurrenceCount = sbOccurrences->value();
    } else {
        // Only this branch writes EndDate; the other two keep the base pattern's value.
        data.OccurrenceCount = 0;
        // The inverse of the TimeBias subtraction in LoadFrom.
        data.EndDate = DayNumberOf(deEndBy->date()) + event_.Storage().TimeBias();
    }
    return data;
}

namespace {

// A trial series of the edited event with the given pattern and series start, for the
// checks and conversions, leaving the edited copy as it is.
struct TTrialSeries {
    // A copy of the edited event; changing it leaves the dialog's event as it is.
    TSchedulerControlEvent event;
    TTrialSeries(TSchedulerControlEvent& edited, const TRecurrenceData& data, int startDay)
        : event(edited) {
        event.SetEventType(etPattern);
        event.RecurrenceInfo().SetData(data);
        // The copy keeps the edited event's time of day on the chosen start day.
        event.MoveTo(startDay + TimeOf(edited.Start()));
    }
};

}  // namespace

void TfmRecurrenceDialog::EndAfterChosen() {
    // From an end date to the number of occurrences up to it.
    if (lastEndMode_ == 2) {
        // The widgets already read "end after", so the range is overwritten with the end date
        // still shown, to count up to it.
        TRecurrenceData data = PatternFromWidgets(event_.RecurrenceInfo().GetData());
        data.OccurrenceCount = 0;
        data.EndDate = DayNumberOf(deEndBy->date()) + event_.Storage().TimeBias();
        TTrialSeries trial(event_, data, DayNumberOf(deStart->date()));
        TSchedulerOccurrenceCalculator calculator(trial.event.SeriesPattern(), trial.event.Start(),
                                                  kFarFutureDay);
        const int count = calculator.CountOccurrencesUntil(DayNumberOf(deEndBy->date()));
        // Clamped so the spin box holds a count accepted by OK; an end before the first
        // occurrence, counting 0, shows 1.
        sbOccurrences->setValue(std::clamp(count, 1, kMaxOccurrenceCountInDialog));
    }
    // Recorded even when nothing was converted, so the next switch to "end by" converts from this
    // count.
    lastEndMode_ = 1;
}

void TfmRecurrenceDialog::EndByChosen() {
    // From a number of occurrences to the date of the last one.
    if (lastEndMode_ == 1) {
        const int count = sbOccurrences->value();
        // Counts outside 1 to kMaxOccurrenceCountInDialog are not converted and the end date stays
        // as it was.
        if (count >= 1 && count <= kMaxOccurrenceCountInDialog) {
            TRecurrenceData data = PatternFromWidgets(event_.RecurrenceInfo().GetData());
            // The widgets already read "end by", so the count is set explicitly to find the date
            // of the last occurrence.
            data.OccurrenceCount = count;
            TTrialSeries trial(event_, data, DayNumberOf(deStart->date()));
            // Only an invalid pattern skips the conversion; short-month and duration results still
            // give an end date.
            if (trial.event.RecurrenceInfo().CheckPattern() != psInvalid) {
                const TDateTime last = trial.event.RecurrenceInfo().DisplayFinish();
                if (last > kMinDayNumber && last < kMaxDayNumber)
                    deEndBy->setDate(ToQDate(DayNumber(last)));
            }
        }
    }
    lastEndMode_ = 2;
}

void TfmRecurrenceDialog::accept() {
    // The count is checked before anything is built; the dialog stays open after the message.
    if (rbEndAfter->isChecked() &&
        (sbOccurrences->value() < 1 || sbOccurrences->value() > kMaxOccurrenceCountInDialog)) {
        messages_.ShowMessage("Pocketbell",
                              "Enter a number of occurrences from 1 to " +
                                  std::to_string(kMaxOccurrenceCountInDialog) + ".",
                              mkWarning);
        return;
    }
    const TRecurrenceData data = PatternFromWidgets(event_.RecurrenceInfo().GetData());
    const int startDay = DayNumberOf(deStart->date());
    // The checks run on a trial copy, so a refused pattern leaves the edited event untouched.
    TTrialSeries trial(event_, data, startDay);
    switch (trial.event.RecurrenceInfo().CheckPattern()) {
        case psValid:
            break;
        case psShortMonths: {
            const std::string text = "Some months have fewer than " +
                                     std::to_string(data.DayIndex) +
                                     " days. For these months, the occurrence will fall on the "
                                     "last day of the month.";
            // Any answer other than the first button, OK, keeps the dialog open.
            if (messages_.Ask("Pocketbell", text, mkWarning, {"OK", "Cancel"}) != 0)
                return;
            break;
        }
        case psInvalid:
            messages_.ShowMessage("Pocketbell", "The recurrence pattern is not valid.", mkWarning);
            return;
        case psDurationTooLong:
            messages_.ShowMessage(
                "Pocketbell",
                "The duration of the event must be shorter than how frequently it occurs. Shorten "
                "the duration, or change the recurrence pattern in the Recurrence dialog box.",
                mkWarning);
            return;
    }
    // Changed when the event did not recur before, the encoded pattern differs from the stored
    // bytes, or the series start moved to another day.
    const bool changed =
        !wasRecurring_ || data.Encode() != originalBytes_ || startDay != DayNumber(event_.Start());
    // A series without exceptions, or an unchanged one, is written without asking.
    if (changed && event_.HasExceptions()) {
        if (messages_.Ask("Pocketbell",
                          "Any exceptions associated with this recurring event will be lost. Is "
                          "this OK?",
                          mkWarning, {"OK", "Cancel"}) != 0)
            return;
        deleteExceptions_ = true;
        // Both flags are set before the pattern is written, so they stay set if
        // MoveToFirstOccurrence then throws.
        event_.EditedSeries = true;
    }
    event_.SetEventType(etPattern);
    event_.RecurrenceInfo().SetData(data);
    // The event keeps its own time of day on the chosen start day.
    event_.MoveTo(startDay + TimeOf(event_.Start()));
    try {
        // If this throws, the message is shown and the dialog stays open, with the pattern already
        // in the copy.
        event_.RecurrenceInfo().MoveToFirstOccurrence();
    } catch (const EScheduler& e) {
        messages_.ShowMessage("Pocketbell", e.what(), mkWarning);
        return;
    }
    // OK clears the removal flag set by RemoveRecurrence.
    removed_ = false;
    QDialog::accept();
}

void TfmRecurrenceDialog::RemoveRecurrence() {
    // The exceptions go when the editor stores the event; cancelling the editor keeps them.
    event_.SetEventType(etSingle);
    removed_ = true;
    // ExceptionsToDelete reports false after a removal, even if an earlier OK attempt had set it.
    deleteExceptions_ = false;
    QDialog::accept();
}

}  // namespace pb
