#pragma once
// The first day of the week for commands that expand series.
//
// Without --first-day-of-week the user's locale decides, read the way the reminder program's
// locale service reads it: the territory of the locale named by LC_ALL, else LC_TIME, else
// LANG (the first that is set and not empty), looked up in the common table of territories
// that start their week on Sunday or Saturday; every other territory starts on Monday, and so
// do the "C" and "POSIX" locales and an unset locale. Reading the names rather than asking
// the C library keeps the answer the same whether or not the locale is installed.
#include <optional>
#include <string>

#include "common/Days.h"

namespace pb {

// "sunday" or "monday" (any case); EUsageError otherwise.
TDay ParseWeekStart(const std::string& text);
// The week start of a locale name such as "en_US.UTF-8" or "de_DE@euro".
TDay WeekStartOfLocale(const std::string& localeName);
// The option's value when given, else the week start of the process's locale variables.
TDay ChooseWeekStart(const std::optional<std::string>& option);

}  // namespace pb
