#pragma once
// The human-readable text of a recurrence pattern that the event editor shows, for example
// "Occurs every 2 weeks on Monday and Friday effective 03.01.2024 from 10:00 to 11:00."
#include <functional>
#include <string>

namespace pb {

class TSchedulerEventRecurrenceInfo;

using TRecurrenceDescriptionFunc =
    std::function<void(const TSchedulerEventRecurrenceInfo* info, bool full, std::string& text)>;

// Builds the text into `text`: empty when info is null or its event is not recurring;
// otherwise the pattern and time text, and with full set the sentence with "Occurs", the
// start date and, for a series with an end, " until " and its last date. Day and month names
// and the date and time formats are the storage's format settings.
void GetRecurrenceDescription(const TSchedulerEventRecurrenceInfo* info, bool full,
                              std::string& text);

// What the event editor calls; initially GetRecurrenceDescription. A program may put its own
// builder in place.
extern TRecurrenceDescriptionFunc GetRecurrenceDescriptionProc;

}  // namespace pb
