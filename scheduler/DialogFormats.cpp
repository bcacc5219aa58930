#include "scheduler/DialogFormats.h"

#include <QDateEdit>
#include <QRegularExpression>
#include <QTimeEdit>

namespace pb {

QString DialogDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Any run of y that is not four long becomes yyyy (quoted text holds no y in practice).
    static const QRegularExpression years("y+");
    format.replace(years, "yyyy");
    if (!format.contains("yyyy"))
        format += " yyyy";
    return format;
}

QString DialogTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Some locales add seconds or a zone even to the short form: the fields hold minutes.
    static const QRegularExpression extra("[:.]?s+|\\s*t+");
    format.remove(extra);
    return format.trimmed();
}

void UseLocaleFormat(QDateEdit& edit) {
    edit.setDisplayFormat(DialogDateFormat(edit.locale()));
}

void UseLocaleFormat(QTimeEdit& edit) {
    edit.setDisplayFormat(DialogTimeFormat(edit.locale()));
}

}  // namespace pb
