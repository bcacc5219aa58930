#pragma once
// Dates and lengths as people type them on the command line, besides the exact ISO forms.
//
// A date is one of
//   YYYY-MM-DD                     an exact day
//   today, tomorrow, yesterday     relative to the day the command runs
//   monday .. sunday (mon .. sun)  the coming day of that name, never today
//   +N or -N with d, w, m or y     days, weeks, months or years from today (+3d, -1w, +1m);
//                                  a month or year step that lands past a month's end takes
//                                  the month's last day
// optionally followed by a time "H:MM" or "HH:MM" (after a blank or "T"); a time alone means
// today at that time.
//
// A duration is minutes as a bare number ("90") or a sum of parts with units w, d, h, m
// ("1h30m", "2d", "1w2d").
#include <string>

#include "apps/cli/CliDates.h"

namespace pb {

// EUsageError naming the option for text that is none of the forms above, a date that does
// not exist, or one outside the years 1..9999. `now` gives the day the relative forms count
// from.
TCliDate ParseUserDate(const std::string& text, const std::string& option, TDateTime now);
// Whole minutes in [0, maxMinutes]; EUsageError naming the option otherwise.
long long ParseDuration(const std::string& text, const std::string& option, long long maxMinutes);

}  // namespace pb
