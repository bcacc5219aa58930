#pragma once
// Date and time fields of the dialogs in the user's locale: the locale's short date format
// with the year in four digits (a two-digit year could not reach the dates a calendar holds),
// and the locale's short time format (hours and minutes, 24-hour or with AM/PM as the locale
// writes them).
#include <QLocale>
#include <QString>

class QDateEdit;
class QTimeEdit;

namespace pb {

QString DialogDateFormat(const QLocale& locale);
QString DialogTimeFormat(const QLocale& locale);

// Applies them with the widget's own locale (the program's default locale unless set).
void UseLocaleFormat(QDateEdit& edit);
void UseLocaleFormat(QTimeEdit& edit);

}  // namespace pb
