#pragma once
// A storage on virtual time with helpers that store single events, series and exceptions.
#include <functional>
#include <string>

#include "common/DateTime.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

namespace pb::test {

class QueryFixture {
public:
    // Saturday 12 December 2026, 10:17:45; the week starts on Monday 7 December.
    TVirtualTime time{EncodeDateTime(2026, 12, 12, 10, 17, 45)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};

    static TDateTime At(int day, int hour = 0, int minute = 0) {
        return EncodeDateTime(2026, 12, day, hour, minute);
    }

    TSchedulerEvent* Single(const std::string& caption, TDateTime start, TDateTime finish) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        e->SetStart(start);
        e->SetFinish(finish);
        e->Post();
        return storage.GetEventByID(e->ID());
    }

    // A series from start for duration: daily with no end unless `setup` changes it.
    TSchedulerEvent* Series(const std::string& caption, TDateTime start, TDateTime duration,
                            const std::function<void(TRecurrenceData&)>& setup = {}) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        e->SetStart(start);
        e->SetDuration(duration);
        e->SetEventType(etPattern);
        TRecurrenceData data = e->RecurrenceInfo().GetData();
        data.RecurrenceKind = rkDaily;
        data.DayKind = dkDay;
        data.Interval = 1;
        data.OccurrenceCount = -1;
        if (setup)
            setup(data);
        e->RecurrenceInfo().SetData(data);
        e->Post();
        return storage.GetEventByID(e->ID());
    }

    // An exception record of occurrence k of the pattern with the given ID.
    TSchedulerEvent* Exception(const TValue& patternId, int k, std::int32_t type,
                               TDateTime start = 0, TDateTime finish = 0,
                               const std::string& caption = "changed") {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        if (start != 0) {
            e->SetStart(start);
            e->SetFinish(finish);
        }
        e->SetEventType(type);
        e->SetParentID(patternId);
        e->SetRecurrenceIndex(k);
        e->Post();
        return storage.GetEventByID(e->ID());
    }
};

}  // namespace pb::test
