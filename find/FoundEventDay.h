#pragma once
// The day Find shows for a found event.
#include "common/DateTime.h"

namespace pb {

class TSchedulerEvent;

// The event's start day; for a series the day of its first occurrence that is still there:
// a deleted occurrence is passed over, a changed one shows the day it was moved to. A series'
// own start need not be an occurrence (a series on Mondays may start on a Saturday), and its
// first occurrence may be deleted, so the start day can show nothing of it. A series with no
// occurrence left gives its start day.
TDateTime FoundEventDay(const TSchedulerEvent& event);

}  // namespace pb
