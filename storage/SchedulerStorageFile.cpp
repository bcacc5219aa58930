// The storage's data file operations: saving, loading (all or nothing), copying.
#include <exception>
#include <functional>
#include <stdexcept>

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/FileStream.h"
#include "common/MemoryStream.h"
#include "storage/EventFields.h"
#include "storage/RecordStoreFile.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

void WriteStore(const TSchedulerStorageDataController& records, TStream& stream) {
    TWriter writer(stream);
    WriteRecords(records, writer);
    writer.FlushBuffer();
}

void ReadStore(TSchedulerStorageDataController& records, TStream& stream) {
    TReader reader(stream);
    try {
        ReadRecords(records, reader);
    } catch (EPocketbellError& e) {
        e.SetStreamOffset(reader.Position());
        throw;
    }
}

// Notes whether the record store reported a change while it is alive, passing the report on.
class TChangeWatch {
public:
    explicit TChangeWatch(TSchedulerStorageDataController& records)
        : records_(records), previous_(records.OnChanged) {
        records_.OnChanged = [this] {
            reported_ = true;
            if (previous_)
                previous_();
        };
    }
    ~TChangeWatch() { records_.OnChanged = previous_; }
    bool Reported() const { return reported_; }

private:
    TSchedulerStorageDataController& records_;
    std::function<void()> previous_;
    bool reported_ = false;
};

}  // namespace

void TSchedulerStorage::SaveToStream(TStream& stream) {
    WriteStore(dataController_, stream);
}

void TSchedulerStorage::LoadFromStream(TStream& stream) {
    // The rows are read into a store of their own and swapped in only when the whole read
    // succeeded: a failed load never touches the current rows, their IDs or the ID counter.
    std::vector<const TValueType*> columns;
    for (int c = 0; c < dataController_.ColumnCount(); ++c)
        columns.push_back(&dataController_.ColumnValueType(c));
    std::unique_ptr<TSchedulerStorageDataController> loaded;
    std::exception_ptr error;
    try {
        loaded = ReadRecordStore(stream, columns);
    } catch (...) {
        error = std::current_exception();
    }
    ReplaceRecords(loaded.get(), error);
}

std::unique_ptr<TSchedulerStorageDataController> TSchedulerStorage::ReadRecordStore(
    TStream& stream, const std::vector<const TValueType*>& columns) {
    auto loaded = std::make_unique<TSchedulerStorageDataController>();
    for (const TValueType* type : columns)
        loaded->AddColumn(*type);
    ReadStore(*loaded, stream);
    return loaded;
}

bool TSchedulerStorage::FitsRecordStore(const TSchedulerStorageDataController& loaded) const {
    if (loaded.ColumnCount() != dataController_.ColumnCount())
        return false;
    for (int c = 0; c < loaded.ColumnCount(); ++c)
        if (&loaded.ColumnValueType(c) != &dataController_.ColumnValueType(c))
            return false;
    return true;
}

void TSchedulerStorage::AdoptRecordStore(TSchedulerStorageDataController& loaded) {
    if (!FitsRecordStore(loaded))
        throw std::logic_error("the records read ahead have other columns than the storage");
    ReplaceRecords(&loaded, nullptr);
}

std::vector<const TValueType*> TSchedulerStorage::StandardColumnTypes() {
    std::vector<const TValueType*> types;
    for (int field = 0; field < kInternalFieldCount; ++field)
        types.push_back(&EventFieldValueType(field));
    return types;
}

void TSchedulerStorage::ReplaceRecords(TSchedulerStorageDataController* loaded,
                                       std::exception_ptr error) {
    TChangeWatch watch(dataController_);
    // Listeners hear of every load, also of one that changed no row (a failed one, or an
    // empty file over an empty storage).
    auto finish = [&] {
        EndUpdate();
        if (!watch.Reported() && !IsUpdating())
            FullRefresh();
    };
    BeginUpdate();
    if (!error) {
        try {
            Clear();
            dataController_.SwapRecords(*loaded);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (!error) {
        finish();
        return;
    }
    try {
        finish();
    } catch (...) {
        // The load's own error is the one the caller must see.
    }
    std::rethrow_exception(error);
}

TSaveResult TSchedulerStorage::SaveToFile(const std::string& fileName) {
    return SaveFileAtomically(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

void TSchedulerStorage::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    LoadFromStream(stream);
}

void TSchedulerStorage::Assign(const TSchedulerStorage& source) {
    TMemoryStream copy;
    WriteStore(source.DataController(), copy);
    copy.SetPosition(0);
    LoadFromStream(copy);
}

}  // namespace pb
