#pragma once
// A storage on virtual time with recorders for its notifications and listeners.
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/SchedulerStorageListener.h"
#include "support/VirtualTime.h"

namespace pb::test {

struct TRecordingListener : ISchedulerStorageListener {
    std::string name;
    std::vector<std::string>* log;
    int changed = 0;
    int removed = 0;
    TRecordingListener(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void StorageChanged(TSchedulerStorage&) override {
        ++changed;
        if (log)
            log->push_back("changed:" + name);
    }
    void StorageRemoved(TSchedulerStorage&) override {
        ++removed;
        if (log)
            log->push_back("removed:" + name);
    }
};

// Records the three notifications of a storage as "inserted:<caption>" etc.
inline void RecordNotifications(TSchedulerStorage& storage, std::vector<std::string>& log) {
    storage.OnEventInserted = [&log](TSchedulerStorage&, TSchedulerEvent& e, bool&) {
        log.push_back("inserted:" + e.Caption());
    };
    storage.OnEventModified = [&log](TSchedulerStorage&, TSchedulerEvent& e, bool&) {
        log.push_back("modified:" + e.Caption());
    };
    storage.OnEventDeleted = [&log](TSchedulerStorage&, TSchedulerEvent& e, bool&) {
        log.push_back("deleted:" + e.Caption());
    };
}

class StorageTestBase {
public:
    std::vector<std::string> log;
    // Declared before the storage so that they outlive it (it tells them StorageRemoved).
    TRecordingListener listener{"l", &log};
    TRecordingListener second{"second", &log};
    // Saturday 12 December 2026, 10:17:45.
    TVirtualTime time{EncodeDateTime(2026, 12, 12, 10, 17, 45)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};

    // Records the three notifications as "inserted:<caption>" etc.
    void RecordNotifications() { test::RecordNotifications(storage, log); }

    TSchedulerEvent* Add(const std::string& caption, TDateTime start = 0, TDateTime duration = 0) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        if (start != 0) {
            e->SetStart(start);
            e->SetDuration(duration);
        }
        e->Post();
        return storage.GetEventByID(e->ID());
    }

    // A weekly pattern with the given exceptions (changed occurrences when changed is set).
    TSchedulerEvent* AddPattern(const std::string& caption, int exceptions, bool changed = false) {
        TSchedulerEvent* pattern = Add(caption, EncodeDateTime(2026, 12, 1, 9), 1.0 / 24);
        pattern->SetEventType(etPattern);
        TValue id = pattern->ID();
        for (int k = 0; k < exceptions; ++k) {
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption(caption + "#" + std::to_string(k));
            e->SetEventType(changed ? etChangedOccurrence : etDeletedOccurrence);
            e->SetParentID(id);
            e->SetRecurrenceIndex(k);
            e->Post();
        }
        return storage.GetEventByID(id);
    }
};

}  // namespace pb::test
