#pragma once
// The data file's layout over the record store: the signature, the column type names, the
// row count, then every row with its record ID and one value per column.
#include "storage/Reader.h"
#include "storage/SchedulerStorageDataController.h"
#include "storage/Writer.h"

namespace pb {

inline constexpr const char* kDataFileSignature = "DataController1";

// Writes the whole store at the writer's position, columns in column (field) order.
// EWriteError for a value that cannot be written; the caller flushes the writer.
void WriteRecords(const TSchedulerStorageDataController& records, TWriter& writer);

// Replaces the store's rows with the ones read. EInvalidDataControllerOperation ("Invalid
// stream format") for a wrong signature, column count or column type name, checked before
// any row changes; EReadError ("Stream read error") for data that ends early, a length or
// count beyond the data present, or an invalid variant tag. After a failure the store
// holds whatever was read so far; the caller restores it. After success the record ID
// counter is one above the larger of the row count and the highest ID read.
void ReadRecords(TSchedulerStorageDataController& records, TReader& reader);

}  // namespace pb
