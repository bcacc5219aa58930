#pragma once
// TIcalUidTable: which stored events came from which iCalendar UID, so that importing the
// same calendar again updates those events instead of adding them twice.
//
// The data file has no field for a UID (ResourceID would do, but a value there makes the
// views treat the event as belonging to a resource, and events of different resources never
// conflict), so the table lives beside the data file, in "NAME.ical-uids" (the data file's
// extension replaced). One line per event: the record ID, a hash of the event's caption when
// it was imported, and the UID. Record IDs can come back after the highest ones were deleted;
// the caption hash keeps a new event that got an old ID from being taken for the imported
// one (an entry whose event is gone or renamed is dropped, and the next import adds anew).
// The table is a help, not data: a damaged line is skipped, never fatal.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pb {

class TSchedulerStorage;

class TIcalUidTable {
public:
    static std::string FileNameFor(const std::string& dataFileName);
    static std::uint32_t CaptionHash(const std::string& caption);

    // An absent file is an empty table; lines that do not parse are skipped. Files larger
    // than the iCalendar limit are not read (the table stays empty).
    void Load(const std::string& fileName);
    // Atomically, beside the data file.
    void Save(const std::string& fileName) const;
    // Drops the entries whose event is gone or no longer carries the caption it had.
    void Prune(const TSchedulerStorage& storage);

    // The events imported under the UID, in the order they were added.
    std::vector<std::int32_t> EventsOf(const std::string& uid) const;
    // The UID of an event, or empty.
    std::string UidOf(std::int32_t id) const;
    void Remove(const std::string& uid);
    void Add(const std::string& uid, std::int32_t id, const std::string& caption);
    // Room for this many entries in all, so that adding them does not rehash on the way.
    void Reserve(std::size_t entries);
    std::size_t Size() const { return byId_.size(); }

private:
    struct TEntry {
        std::string Uid;
        std::uint32_t Hash;
    };
    std::unordered_map<std::int32_t, TEntry> byId_;
    std::unordered_map<std::string, std::vector<std::int32_t>> byUid_;
};

}  // namespace pb
