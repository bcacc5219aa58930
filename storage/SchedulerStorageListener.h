#pragma once

namespace pb {

class TSchedulerStorage;

// What a storage tells the objects that show its events (the scheduler control).
class ISchedulerStorageListener {
public:
    virtual ~ISchedulerStorageListener() = default;
    // The events or fields changed; re-read what is shown.
    virtual void StorageChanged(TSchedulerStorage& storage) = 0;
    // The storage is being destroyed; drop every reference to it.
    virtual void StorageRemoved(TSchedulerStorage& storage) = 0;
};

}  // namespace pb
