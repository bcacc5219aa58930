/*
 * Supplies the editor's fixed list of reminder lead times in minutes, their labels through
 * MinutesToText, and a parser that turns typed text into whole minutes or -1.
 */
#include "scheduler/ReminderChoices.h"

#include <QRegularExpression>
#include <cmath>

#include "common/DateTimeFormat.h"
#include "common/FormatSettings.h"

namespace pb {

const std::vector<int>& ReminderChoiceMinutes() {
    // Ascending, from at-start through hours (60 each) and days (1440) to weeks (10080, 20160).
    static const std::vector<int> minutes = {0,   5,    10,   15,   30,   60,   120,   180,
                                             240, 300,  360,  420,  480,  540,  600,   660,
                                             720, 1080, 1440, 2880, 4320, 5760, 10080, 20160};
    return minutes;
}

QString ReminderChoiceText(int minutes, const TFormatSettings& format) {
    return QString::fromStdString(MinutesToText(minutes, format));
}

long long ParseReminderMinutes(const QString& text, const TFormatSettings& format) {
    QString t = text.trimmed().toLower();
    // Under a comma locale "1,5 days" becomes "1.5 days" before matching.
    if (format.DecimalSeparator != '.')
        t.replace(QChar(format.DecimalSeparator), QChar('.'));
    static const QRegularExpression pattern(
        R"(^(\d{1,12}(?:\.\d{1,6})?)\s*(minutes?|min|hours?|days?|weeks?)?$)");
    const QRegularExpressionMatch match = pattern.match(t);
    if (!match.hasMatch())
        return -1;
    const double number = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    double factor = 1;
    if (unit.startsWith("hour"))
        factor = 60;
    else if (unit.startsWith("day"))
        factor = 1440;
    else if (unit.startsWith("week"))
        factor = 10080;
    // Example: "1.5 days" gives 1.5 × 1440 = 2160 minutes.
    const double minutes = number * factor;
    // The upper bound keeps the later cast to long long in range.
    if (!std::isfinite(minutes) || minutes < 0 || minutes > 1e15)
        return -1;
    const double whole = std::round(minutes);
    // "0.25 hours" gives exactly 15 and is accepted; "0.3" minutes is not whole and gives -1.
    if (std::fabs(whole - minutes) > 1e-6)
        return -1;
    return static_cast<long long>(whole);
}

}  // namespace pb
