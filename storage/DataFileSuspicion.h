#pragma once
// What makes a data file that loads suspect.
//
// The program never writes an empty row, a record ID of 0 or less, an ID twice, or bytes
// after the last row. A file that holds any of these still loads, but it is most likely
// damaged (a tail zeroed by a crash reads as rows of ID 0; random bytes after a valid row
// read as events): it must not be saved over, nor copied over its backup, as if it were good.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pb {

class TSchedulerStorage;
class TSchedulerStorageDataController;

struct TDataFileSuspicion {
    std::int64_t EmptyRows = 0;
    std::int64_t NonPositiveIds = 0;  // rows with values whose record ID is 0 or less
    std::int64_t DuplicateIds = 0;    // rows whose (positive) ID an earlier row has
    std::int64_t TrailingBytes = 0;   // bytes after the last row

    bool Any() const {
        return EmptyRows != 0 || NonPositiveIds != 0 || DuplicateIds != 0 || TrailingBytes != 0;
    }
    // Every kind found, with its count, in a fixed order: "empty rows", "record IDs of 0 or
    // less", "duplicate record IDs", "bytes after the last row".
    std::vector<std::pair<std::string, std::int64_t>> Kinds() const;
    // The kinds as one text: "2 empty rows, 5 bytes after the last row".
    std::string Summary() const;
};

// The rows of a loaded store, and the bytes the reader left after the last row.
TDataFileSuspicion InspectRecords(const TSchedulerStorageDataController& records,
                                  std::int64_t trailingBytes);

// Loads the file into the storage as LoadFromFile does (same errors, same effect) and tells
// what is suspect about it.
TDataFileSuspicion LoadDataFileInspected(TSchedulerStorage& storage, const std::string& fileName);

}  // namespace pb
