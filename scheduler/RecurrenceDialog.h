#pragma once
// TfmRecurrenceDialog: the recurrence pattern of an event being edited. Daily, weekly,
// monthly and yearly patterns with exactly the choices the 40-byte pattern is written with,
// and the range: the start of the series, no end, an end after a number of occurrences or an
// end by a date (switching between the last two converts through the occurrence calculator).
//
// OK checks the pattern (CheckPattern) and refuses it, or asks about short months, with the
// pattern check's messages; for a series with exceptions whose pattern changed it asks
// whether they may be lost. Only then is the pattern written into the edited copy, which
// moves to its first occurrence. "&Remove recurrence" makes the copy an ordinary event.
// Nothing reaches the storage here: the event editor stores the copy when it is saved.
#include <QDialog>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace pb {

class IMessageService;
class TSchedulerControlEvent;
struct TFormatSettings;
struct TRecurrenceData;

// The largest number of occurrences the dialog accepts.
inline constexpr int kMaxOccurrenceCountInDialog = 999;

class TfmRecurrenceDialog : public QDialog {
    Q_OBJECT
public:
    // event: the editor's copy, changed only by OK and "&Remove recurrence".
    TfmRecurrenceDialog(TSchedulerControlEvent& event, const TFormatSettings& format,
                        IMessageService& messages, QWidget* parent = nullptr);

    // The user chose "&Remove recurrence".
    bool RecurrenceRemoved() const { return removed_; }
    // OK changed the pattern of a series that had exceptions, and the user agreed to lose them.
    bool ExceptionsToDelete() const { return deleteExceptions_; }

    // The widgets, named as in the form (tests drive them).
    QRadioButton *rbDaily, *rbWeekly, *rbMonthly, *rbYearly;
    QRadioButton *rbDailyEvery, *rbDailyWeekday;
    QSpinBox* sbDailyInterval;
    QSpinBox* sbWeeklyInterval;
    QCheckBox* cbWeekDays[7];  // by TDay: [0] Sunday .. [6] Saturday
    QRadioButton *rbMonthlyDay, *rbMonthlyThe;
    QSpinBox *sbMonthlyDay, *sbMonthlyDayInterval, *sbMonthlyTheInterval;
    QComboBox *cbMonthlyOrdinal, *cbMonthlyDayKind;
    QRadioButton *rbYearlyEvery, *rbYearlyThe;
    QComboBox *cbYearlyMonth, *cbYearlyTheMonth, *cbYearlyOrdinal, *cbYearlyDayKind;
    QSpinBox* sbYearlyDay;
    QDateEdit* deStart;
    QRadioButton *rbNoEnd, *rbEndAfter, *rbEndBy;
    QSpinBox* sbOccurrences;
    QDateEdit* deEndBy;
    QPushButton *btnOk, *btnCancel, *btnRemove;

    void accept() override;

private:
    void BuildPatternPages(const TFormatSettings& format);
    void BuildRange();
    // ownValues off: only the kind is taken; every value comes from the event's start.
    void LoadFrom(const TRecurrenceData& data, bool ownValues);
    // The pattern the widgets describe, over the given stored one ("unchanged" fields kept).
    TRecurrenceData PatternFromWidgets(const TRecurrenceData& base) const;
    void ShowKindPage();
    // Converting between an end after N occurrences and an end by date.
    void EndAfterChosen();
    void EndByChosen();
    void RemoveRecurrence();

    TSchedulerControlEvent& event_;
    IMessageService& messages_;
    QStackedWidget* pages_ = nullptr;
    std::string originalBytes_;
    bool wasRecurring_ = false;
    bool removed_ = false;
    bool deleteExceptions_ = false;
    int lastEndMode_ = 0;
};

}  // namespace pb
