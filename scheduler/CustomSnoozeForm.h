#pragma once
// TfmCustomSnooze: asks how long to snooze, as a number of minutes (one minute to two weeks)
// or as the date and time the reminder comes back.
#include <QDialog>

#include "common/DateTime.h"

class QDateTimeEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace pb {

class TfmCustomSnooze : public QDialog {
    Q_OBJECT
public:
    // now: the engine's current time, which the date and time starts one hour after and may
    // not be earlier than (to the next minute).
    explicit TfmCustomSnooze(TDateTime now, QWidget* parent = nullptr);

    // The snooze time the answer stands for, as seen at `now`.
    TDateTime SnoozeTime(TDateTime now) const;

    QRadioButton* rbMinutes;
    QSpinBox* seMinutes;
    QRadioButton* rbUntil;
    QDateTimeEdit* deUntil;
    QPushButton *btnOk, *btnCancel;
};

}  // namespace pb
