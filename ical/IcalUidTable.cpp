/*
 * Keeps a two-way index between stored event record IDs and iCalendar UIDs, with a caption hash
 * per ID, and reads and writes it as tab-separated text. byId_ and byUid_ must agree: Add, Remove
 * and Prune update both, and Add keeps each ID in one UID's list at a time. Load rebuilds both
 * maps through Add, Prune checks each entry against the storage, and Save writes the entries back
 * in ID order.
 */
#include "ical/IcalUidTable.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/AtomicFile.h"
#include "common/Stream.h"
#include "ical/IcalLimits.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

std::string TIcalUidTable::FileNameFor(const std::string& dataFileName) {
    std::size_t slash = dataFileName.rfind('/');
    std::size_t dot = dataFileName.rfind('.');
    // Only a dot after the last slash counts as an extension: "a/plan.dat" becomes
    // "a/plan.ical-uids", while "dir.v2/plan" becomes "dir.v2/plan.ical-uids".
    std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? dataFileName.substr(0, dot)
                           : dataFileName;
    return base + ".ical-uids";
}

std::uint32_t TIcalUidTable::CaptionHash(const std::string& caption) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : caption) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

void TIcalUidTable::Load(const std::string& fileName) {
    byId_.clear();
    byUid_.clear();
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return;
    in.seekg(0, std::ios::end);
    if (static_cast<std::uint64_t>(in.tellg()) > kIcalMaxFileBytes)
        return;
    in.seekg(0);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t t1 = line.find('\t');
        std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        // A line needs two tabs and a non-empty UID after the second one; any other line is
        // skipped.
        if (t2 == std::string::npos || t2 + 1 >= line.size())
            continue;
        try {
            std::size_t used = 0;
            long long id = std::stoll(line.substr(0, t1), &used);
            // `used` must cover the whole first field, so "12x" is rejected. IDs outside
            // 1..2147483647 are not positive int32 record IDs.
            if (used != t1 || id < 1 || id > 2147483647)
                continue;
            unsigned long hash = std::stoul(line.substr(t1 + 1, t2 - t1 - 1), &used, 16);
            if (used != t2 - t1 - 1)
                continue;
            // Add hashes an empty caption, so the hash read from the file replaces it right after.
            // An ID listed twice ends up under its later UID.
            Add(line.substr(t2 + 1), static_cast<std::int32_t>(id), {});
            byId_[static_cast<std::int32_t>(id)].Hash = static_cast<std::uint32_t>(hash);
        } catch (const std::exception&) {
            continue;
        }
    }
}

void TIcalUidTable::Save(const std::string& fileName) const {
    std::vector<std::int32_t> ids;
    ids.reserve(byId_.size());
    for (const auto& [id, entry] : byId_)
        ids.push_back(id);
    // Sorting gives the file the same line order on every save, whatever the hash map's order.
    std::sort(ids.begin(), ids.end());
    std::string text;
    char hash[16];
    for (std::int32_t id : ids) {
        const TEntry& e = byId_.at(id);
        // Eight zero-padded hex digits, the form Load reads back in base 16; 255 becomes
        // "000000ff".
        std::snprintf(hash, sizeof hash, "%08x", e.Hash);
        text += std::to_string(id) + '\t' + hash + '\t' + e.Uid + '\n';
    }
    SaveFileAtomically(fileName,
                       [&](TStream& stream) { stream.WriteBuffer(text.data(), text.size()); });
}

void TIcalUidTable::Prune(const TSchedulerStorage& storage) {
    // IDs are gathered first because erasing from byId_ while looping over it would invalidate the
    // loop.
    std::vector<std::int32_t> gone;
    for (const auto& [id, entry] : byId_) {
        const TSchedulerEvent* event = storage.GetEventByID(TValue(id));
        if (!event || CaptionHash(event->Caption()) != entry.Hash)
            gone.push_back(id);
    }
    for (std::int32_t id : gone) {
        // The ID also leaves its UID's list, and the UID key goes when the list empties, so
        // EventsOf never returns a pruned ID.
        auto& list = byUid_[byId_[id].Uid];
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        if (list.empty())
            byUid_.erase(byId_[id].Uid);
        byId_.erase(id);
    }
}

std::vector<std::int32_t> TIcalUidTable::EventsOf(const std::string& uid) const {
    auto it = byUid_.find(uid);
    return it == byUid_.end() ? std::vector<std::int32_t>{} : it->second;
}

std::string TIcalUidTable::UidOf(std::int32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? std::string() : it->second.Uid;
}

void TIcalUidTable::Remove(const std::string& uid) {
    auto it = byUid_.find(uid);
    if (it == byUid_.end())
        return;
    for (std::int32_t id : it->second)
        byId_.erase(id);
    byUid_.erase(it);
}

void TIcalUidTable::Add(const std::string& uid, std::int32_t id, const std::string& caption) {
    auto old = byId_.find(id);
    if (old != byId_.end()) {
        // Re-adding an ID under another UID first takes it out of the old UID's list.
        auto& list = byUid_[old->second.Uid];
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        if (list.empty())
            byUid_.erase(old->second.Uid);
    }
    byId_[id] = TEntry{uid, CaptionHash(caption)};
    byUid_[uid].push_back(id);
}

void TIcalUidTable::Reserve(std::size_t entries) {
    byId_.reserve(entries);
    byUid_.reserve(entries);
}

}  // namespace pb
