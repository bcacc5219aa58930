#pragma once
// Data file bytes built by hand, for the tests and benchmarks that feed the reader what the
// writer never writes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/MemoryStream.h"
#include "storage/EventFields.h"
#include "storage/RecordStoreFile.h"

namespace pb::test {

using TFileBytes = std::vector<std::uint8_t>;

inline void PutInt(TFileBytes& bytes, std::int32_t value) {
    std::uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// The header of the program's store (every event field a column), ending in the given row
// count.
inline TFileBytes HeaderWithRows(std::int32_t rows) {
    TSchedulerStorageDataController empty;
    for (int field = 0; field < kInternalFieldCount; ++field)
        empty.AddColumn(EventFieldValueType(field));
    TMemoryStream stream;
    TWriter writer(stream);
    WriteRecords(empty, writer);
    writer.FlushBuffer();
    TFileBytes bytes = stream.TakeBytes();
    bytes.resize(bytes.size() - 4);
    PutInt(bytes, rows);
    return bytes;
}

}  // namespace pb::test
