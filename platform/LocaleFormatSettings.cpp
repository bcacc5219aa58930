#include "platform/LocaleFormatSettings.h"

namespace pb {

namespace {

// The first character of the format that is neither a letter, a blank nor quoted: the
// separator the locale puts between the fields.
char SeparatorOf(const std::string& format, char fallback) {
    bool quoted = false;
    for (char c : format) {
        if (c == '\'' || c == '"')
            quoted = !quoted;
        else if (!quoted && c != ' ' && !std::isalpha(static_cast<unsigned char>(c)))
            return c;
    }
    return fallback;
}

// The time without its seconds: reminders, views and dialogs show hours and minutes, and
// some locales (the C locale among them) put seconds into their short time. The seconds
// field goes with the separator before it.
QString WithoutSeconds(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u's') {
            out += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == u's')
            ++i;
        while (!out.isEmpty() && !out.back().isLetter() && out.back() != u'\'')
            out.chop(1);
    }
    return out;
}

}  // namespace

std::string ToEngineFormat(const QString& qtFormat) {
    const std::string in = qtFormat.toStdString();
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\'') {
            // Quoted literal text; '' inside stands for one quote.
            std::size_t end = in.find('\'', i + 1);
            if (end == std::string::npos)
                end = in.size();
            if (end == i + 1) {
                out += "'''";
            } else {
                out += '"';
                out += in.substr(i + 1, end - i - 1);
                out += '"';
            }
            i = end;
            continue;
        }
        switch (c) {
            case 'M':
                out += 'm';
                break;
            case 'm':
                out += 'n';
                break;
            case 'H':
                out += 'h';
                break;
            case 'A':
            case 'a': {
                const bool upper = c == 'A';
                if (i + 1 < in.size() && (in[i + 1] == 'P' || in[i + 1] == 'p'))
                    ++i;
                out += upper ? "AM/PM" : "am/pm";
                break;
            }
            case 't':
                // Time-zone names are not part of the engine's formats; drop the blank before.
                while (!out.empty() && out.back() == ' ')
                    out.pop_back();
                break;
            default:
                out += c;
        }
    }
    return out;
}

TFormatSettings FormatSettingsOf(const QLocale& locale) {
    TFormatSettings s;
    s.StartOfWeek = static_cast<TDay>(static_cast<int>(locale.firstDayOfWeek()) % 7);
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;
        s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat).toStdString();
        s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat).toStdString();
    }
    for (int m = 0; m < 12; ++m) {
        s.LongMonthNames[m] = locale.monthName(m + 1, QLocale::LongFormat).toStdString();
        s.ShortMonthNames[m] = locale.monthName(m + 1, QLocale::ShortFormat).toStdString();
    }
    s.ShortDateFormat = ToEngineFormat(locale.dateFormat(QLocale::ShortFormat));
    s.LongDateFormat = ToEngineFormat(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = ToEngineFormat(WithoutSeconds(locale.timeFormat(QLocale::ShortFormat)));
    s.LongTimeFormat = ToEngineFormat(locale.timeFormat(QLocale::LongFormat));
    s.DateSeparator = SeparatorOf(s.ShortDateFormat, '/');
    s.TimeSeparator = SeparatorOf(s.ShortTimeFormat, ':');
    const QString decimal = locale.decimalPoint();
    s.DecimalSeparator = decimal.size() == 1 && decimal[0].unicode() < 128
                             ? static_cast<char>(decimal[0].unicode())
                             : '.';
    return s;
}

}  // namespace pb
