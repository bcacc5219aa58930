/*
 * Counts the signs of a damaged data file among the rows of a loaded store and turns the counts
 * into readable text. InspectRecords sorts the positive IDs so that equal ones sit side by side,
 * and Summary joins what Kinds reports.
 */
#include "storage/DataFileSuspicion.h"

#include <algorithm>

#include "common/FileStream.h"
#include "storage/SchedulerStorage.h"
#include "storage/SchedulerStorageDataController.h"

namespace pb {

std::vector<std::pair<std::string, std::int64_t>> TDataFileSuspicion::Kinds() const {
    std::vector<std::pair<std::string, std::int64_t>> kinds;
    auto note = [&](const char* what, std::int64_t count) {
        // Zero counts are skipped, so a file with nothing suspect yields an empty list.
        if (count != 0)
            kinds.emplace_back(what, count);
    };
    note("empty rows", EmptyRows);
    note("record IDs of 0 or less", NonPositiveIds);
    note("duplicate record IDs", DuplicateIds);
    note("bytes after the last row", TrailingBytes);
    return kinds;
}

std::string TDataFileSuspicion::Summary() const {
    std::string text;
    // With no kinds found, the text stays empty.
    for (const auto& [what, count] : Kinds())
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    return text;
}

TDataFileSuspicion InspectRecords(const TSchedulerStorageDataController& records,
                                  std::int64_t trailingBytes) {
    TDataFileSuspicion found;
    found.TrailingBytes = trailingBytes;
    std::vector<std::int32_t> ids;
    ids.reserve(static_cast<std::size_t>(records.RecordCount()));
    for (int row = 0; row < records.RecordCount(); ++row) {
        // Each row lands in at most one kind: a row without values counts as empty even if its ID
        // is also 0 or less.
        if (!records.HasValueBuffer(row))
            ++found.EmptyRows;
        else if (records.RecordId(row) <= 0)
            ++found.NonPositiveIds;
        else
            ids.push_back(records.RecordId(row));
    }
    // After sorting, an ID repeated k times adds k-1 duplicates: IDs 3, 5, 5, 5 give 2.
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (ids[i] == ids[i - 1])
            ++found.DuplicateIds;
    return found;
}

TDataFileSuspicion LoadDataFileInspected(TSchedulerStorage& storage, const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    storage.LoadFromStream(stream);
    // The reader leaves the stream just after the last row.
    return InspectRecords(storage.DataController(), stream.Size() - stream.Position());
}

}  // namespace pb
