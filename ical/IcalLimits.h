#pragma once
// Hard limits of iCalendar input. A file is checked against them before libical sees it, so a
// hostile file costs bounded time and memory: libical keeps every component and property of a
// file in memory at once (several hundred bytes per property), and expands rules step by step.
#include <cstddef>

namespace pb {

// The whole file. The 100,000-event calendar this program handles comfortably is well below.
inline constexpr std::size_t kIcalMaxFileBytes = 64u * 1024 * 1024;
// One content line after unfolding (a long DESCRIPTION included).
inline constexpr std::size_t kIcalMaxLineBytes = 256u * 1024;
// Components of any kind in the file (VEVENT, VALARM, VTIMEZONE and its parts).
inline constexpr std::size_t kIcalMaxComponents = 400000;
// Events imported from one file, expansions of series included.
inline constexpr std::size_t kIcalMaxEvents = 250000;
// Nesting of BEGIN:...END: (VCALENDAR > VEVENT > VALARM needs 3; VTIMEZONE > STANDARD 3).
inline constexpr int kIcalMaxNesting = 8;
// A series that no pattern can hold is imported as single events up to a horizon; this many
// at most for one series (a minutely rule would otherwise make millions).
inline constexpr std::size_t kIcalMaxExpandedOccurrences = 5000;
// Steps of libical's rule iterator for one series expansion: a rule that yields nothing for a
// long time (BYMONTHDAY=31;BYMONTH=2) is given up on instead of iterated for ever.
inline constexpr std::size_t kIcalMaxRuleSteps = 200000;
// EXDATE and RDATE values of one event.
inline constexpr std::size_t kIcalMaxDateValues = 20000;
// The import horizon's default and largest value, in days.
inline constexpr int kIcalDefaultHorizonDays = 730;
inline constexpr int kIcalMaxHorizonDays = 36600;

}  // namespace pb
