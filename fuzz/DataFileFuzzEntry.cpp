#include "fuzz/DataFileFuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "storage/EventFields.h"
#include "storage/RecordStoreFile.h"

namespace pb::fuzz {

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void AddProgramColumns(TSchedulerStorageDataController& records) {
    for (int field = 0; field < kInternalFieldCount; ++field)
        records.AddColumn(EventFieldValueType(field));
}

std::vector<std::uint8_t> Save(const TSchedulerStorageDataController& records) {
    TMemoryStream stream;
    TWriter writer(stream);
    WriteRecords(records, writer);
    writer.FlushBuffer();
    return stream.TakeBytes();
}

// Reads the bytes into a store; true on success, false on the two expected errors. Any
// other exception escapes and is a finding.
bool Load(TSchedulerStorageDataController& records, TStream& stream, std::size_t bufferSize) {
    try {
        TReader reader(stream, bufferSize);
        ReadRecords(records, reader);
        return true;
    } catch (const EReadError&) {
        return false;
    } catch (const EInvalidDataControllerOperation& e) {
        Check(std::strcmp(e.what(), kInvalidStreamFormat) == 0, "unexpected record store error");
        return false;
    }
}

}  // namespace

int ReadDataFileOnce(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);

    // Parsed in place and through a small read-ahead buffer: both must agree.
    TSchedulerStorageDataController inPlace, chunked;
    AddProgramColumns(inPlace);
    AddProgramColumns(chunked);
    TMemoryStream memory(bytes);
    bool ok = Load(inPlace, memory, 0);

    struct TNotInMemory : TMemoryStream {
        using TMemoryStream::TMemoryStream;
        const std::uint8_t* Memory() const override { return nullptr; }
    } streamed(bytes);
    bool okChunked = Load(chunked, streamed, 16);
    Check(ok == okChunked, "in-place and buffered reads disagree");
    if (!ok)
        return 0;

    // What was read writes back, and reading that again gives the same bytes.
    std::vector<std::uint8_t> first;
    try {
        first = Save(inPlace);
    } catch (const EWriteError&) {
        return 0;  // e.g. a string that cannot take its length field; nothing to compare
    }
    Check(Save(chunked) == first, "buffered read produced other values");
    TSchedulerStorageDataController again;
    AddProgramColumns(again);
    TMemoryStream reread(first);
    Check(Load(again, reread, 0), "saved data does not load");
    Check(Save(again) == first, "save/load round trip changed the data");
    Check(again.RecordCount() == inPlace.RecordCount(), "row count changed");
    Check(again.RecordIdCounter() == inPlace.RecordIdCounter(), "record ID counter changed");
    return 0;
}

}  // namespace pb::fuzz
