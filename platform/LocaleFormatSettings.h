#pragma once
// The user's locale (QLocale::system() in the program) as the engine's format settings.
#include <QLocale>
#include <QString>

#include "common/FormatSettings.h"

namespace pb {

TFormatSettings FormatSettingsOf(const QLocale& locale);

// A Qt date or time format ("dd/MM/yyyy", "h:mm AP") in the engine's d/m/y/h/n/s notation
// ("dd/mm/yyyy", "h:nn AM/PM"); time-zone fields are dropped.
std::string ToEngineFormat(const QString& qtFormat);

}  // namespace pb
