#pragma once

namespace pb {

// Result of the pattern check the recurrence dialog runs before it stores a pattern.
enum TRecurrencePatternStatus : int {
    psValid = 0,
    // Valid, but a day of the month above 28 falls on the last day in shorter months.
    psShortMonths = 1,
    psInvalid = 2,
    // Occurrences would overlap: the event lasts as long as the step between them or longer.
    psDurationTooLong = 3
};

}  // namespace pb
