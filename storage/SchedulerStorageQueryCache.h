#pragma once
// TSchedulerStorageQueryCache: the base of what the period queries keep in a storage between
// calls. The storage owns it without knowing what it holds.

namespace pb {

class TSchedulerStorageQueryCache {
public:
    virtual ~TSchedulerStorageQueryCache() = default;
};

}  // namespace pb
