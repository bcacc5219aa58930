#pragma once
// A storage on virtual time with helpers that store recurring events.
#include <functional>
#include <string>

#include "common/DateTime.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

namespace pb::test {

class PatternFixture {
public:
    TVirtualTime time{EncodeDateTime(2026, 12, 12, 10, 17, 45)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};

    // A stored event from start for duration; a pattern unless single is set, with its
    // pattern fields set by `setup` (the new-event pattern is weekly on the start's weekday,
    // no end).
    TSchedulerEvent* Store(TDateTime start, TDateTime duration,
                           const std::function<void(TRecurrenceData&)>& setup = {},
                           bool single = false) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetStart(start);
        e->SetDuration(duration);
        e->Post();
        e = storage.GetEventByID(e->ID());
        if (!single)
            e->SetEventType(etPattern);
        if (setup) {
            TRecurrenceData data = e->RecurrenceInfo().GetData();
            setup(data);
            e->RecurrenceInfo().SetData(data);
        }
        return e;
    }
};

}  // namespace pb::test
