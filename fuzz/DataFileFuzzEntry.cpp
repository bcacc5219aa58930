/*
 * Fuzz check for the data file reader. The bytes are read into two record stores, one parsed in
 * place and one through a 16-byte read-ahead over a stream that hides its memory, and both must
 * accept or refuse alike. An accepted file is written back, read and written again, which must
 * give the same bytes, row count and ID counter. LoadIntoStorage then repeats the load through a
 * whole TSchedulerStorage that already holds two posted events. Any broken rule prints a message
 * and aborts, which the fuzzer reports.
 */
#include "fuzz/DataFileFuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/FormatSettings.h"
#include "common/MemoryStream.h"
#include "storage/EventFields.h"
#include "storage/RecordStoreFile.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

namespace pb::fuzz {

namespace {

// Aborts instead of throwing, so no catch in the code under test can swallow a broken invariant.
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
    // Flushes the writer so every written byte is in the stream before the bytes are taken for
    // comparison.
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
        // Only the invalid-stream-format message counts as an expected refusal; any other
        // controller error aborts.
        Check(std::strcmp(e.what(), kInvalidStreamFormat) == 0, "unexpected record store error");
        return false;
    }
}

std::vector<std::uint8_t> Save(TSchedulerStorage& storage) {
    TMemoryStream stream;
    storage.SaveToStream(stream);
    return stream.TakeBytes();
}

// The whole storage load: a refused file leaves the previous events exactly as they were; an
// accepted one holds what the record store read.
void LoadIntoStorage(const std::vector<std::uint8_t>& bytes, bool accepted,
                     const std::vector<std::uint8_t>& expected) {
    TVirtualTime time(EncodeDateTime(2026, 12, 12, 10));
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage(context);
    // Two events are stored first, so a refused load has contents it must leave untouched.
    for (const char* caption : {"first", "second"}) {
        TSchedulerEvent* event = storage.CreateEvent();
        event->SetCaption(caption);
        event->Post();
    }
    // The bytes saved before loading are the reference a refused load is checked against.
    const std::vector<std::uint8_t> before = Save(storage);
    TMemoryStream stream(bytes);
    try {
        storage.LoadFromStream(stream);
    } catch (const EReadError&) {
        Check(!accepted, "storage refused what the record store read");
        Check(Save(storage) == before, "failed load did not restore the events");
        return;
    } catch (const EInvalidDataControllerOperation&) {
        Check(!accepted, "storage refused what the record store read");
        Check(Save(storage) == before, "failed load did not restore the events");
        return;
    }
    Check(accepted, "storage loaded what the record store refused");
    // An empty expected means the read data could not be written back, so only acceptance is
    // checked.
    if (!expected.empty())
        Check(Save(storage) == expected, "storage holds other data than was read");
    // Events and data controller rows must stay one to one after a load.
    Check(storage.EventCount() == storage.DataController().RecordCount(),
          "event list does not match the rows");
}

}  // namespace

int ReadDataFileOnce(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);

    // Parsed in place and through a small read-ahead buffer: both must agree.
    TSchedulerStorageDataController inPlace, chunked;
    AddProgramColumns(inPlace);
    AddProgramColumns(chunked);
    TMemoryStream memory(bytes);
    // Buffer size 0 is the in-place read of the memory stream.
    bool ok = Load(inPlace, memory, 0);

    // Memory() returning null hides the bytes, so this stream is read through the 16-byte
    // read-ahead with many refills.
    struct TNotInMemory : TMemoryStream {
        using TMemoryStream::TMemoryStream;
        const std::uint8_t* Memory() const override { return nullptr; }
    } streamed(bytes);
    bool okChunked = Load(chunked, streamed, 16);
    // Both paths must reach the same verdict for every input.
    Check(ok == okChunked, "in-place and buffered reads disagree");
    if (!ok) {
        LoadIntoStorage(bytes, false, {});
        return 0;
    }

    // What was read writes back, and reading that again gives the same bytes.
    std::vector<std::uint8_t> first;
    try {
        first = Save(inPlace);
    } catch (const EWriteError&) {
        LoadIntoStorage(bytes, true, {});
        return 0;  // e.g. a string that cannot take its length field; nothing to compare
    }
    // Equal saved bytes show that the two reads produced the same values.
    Check(Save(chunked) == first, "buffered read produced other values");
    TSchedulerStorageDataController again;
    AddProgramColumns(again);
    TMemoryStream reread(first);
    // The first save is reread in place; it must load, write back identically and keep the row
    // count and ID counter.
    Check(Load(again, reread, 0), "saved data does not load");
    Check(Save(again) == first, "save/load round trip changed the data");
    Check(again.RecordCount() == inPlace.RecordCount(), "row count changed");
    Check(again.RecordIdCounter() == inPlace.RecordIdCounter(), "record ID counter changed");
    // The storage load is checked against the record store's own verdict and saved bytes.
    LoadIntoStorage(bytes, true, first);
    return 0;
}

}  // namespace pb::fuzz
