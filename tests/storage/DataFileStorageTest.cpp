// Saving and loading the storage: the exact bytes, restore on every failure, notifications.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AllocationProbe.h"
#include "FailingStream.h"
#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "storage/Filer.h"
#include "storage/Reader.h"
#include "support/TempFolder.h"
#include "tests/storage/StorageFixture.h"

namespace pb {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// In the file of Populate(): the variant tag of the first row's RecurrenceInfo.
constexpr std::size_t kFirstRowRecurrenceTag =
    418 + 1 + 4 + 1 + 4 + 7 + 5 + 9 + 5 + 5 + 5 + 5 + 1 + 5 + 1;

// A base of its own, so that the view outlives the storage, which tells it StorageRemoved.
struct ViewListener {
    test::TRecordingListener view{"view", nullptr};
};

struct DataFileStorageTest : ::testing::Test, ViewListener, test::StorageTestBase {
    DataFileStorageTest() {
        storage.NewEventDefaults().Reminder = true;  // as the program runs
        storage.AddListener(&view);
    }

    Bytes Save(TSchedulerStorage& s) {
        TMemoryStream stream;
        s.SaveToStream(stream);
        return stream.TakeBytes();
    }
    Bytes Save() { return Save(storage); }

    // A varied set: ordinary events, an all-day event, a pattern with exceptions, texts of
    // both variant lengths.
    void Populate() {
        Add("Meeting", EncodeDateTime(2026, 12, 14, 9), 1.0 / 24);
        TSchedulerEvent* allDay = Add("Holiday", EncodeDateTime(2026, 12, 24), 1.0);
        allDay->SetAllDayEvent(true);
        allDay->SetResourceID(TValue(std::string(300, 'r')));
        AddPattern("Standup", 2, true);
        TSchedulerEvent* last = Add("Notes", EncodeDateTime(2026, 12, 15, 14), 0.5 / 24);
        last->SetMessage(std::string(5000, 'm'));
        last->SetLocation("Room \xC3\xA9");
    }

    // Events as (ID, every field value), to compare a storage before and after.
    std::vector<std::vector<TValue>> Snapshot(const TSchedulerStorage& s) {
        std::vector<std::vector<TValue>> rows;
        for (int i = 0; i < s.EventCount(); ++i) {
            std::vector<TValue> row{s.Events(i).ID()};
            for (int f = 0; f < s.FieldCount(); ++f)
                row.push_back(s.Events(i).GetValue(f));
            rows.push_back(row);
        }
        return rows;
    }
};

void Append(Bytes& out, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
void AppendInt(Bytes& out, std::int32_t v) {
    Append(out, &v, 4);
}
void AppendDouble(Bytes& out, double v) {
    Append(out, &v, 8);
}

TEST_F(DataFileStorageTest, WorkedExampleByteForByte) {
    EXPECT_EQ(Save().size(), 418u);

    TSchedulerEvent* e = storage.CreateEvent();
    e->SetCaption("Meeting");
    e->Post();
    e = &storage.Events(0);
    ASSERT_EQ(e->ID().AsInteger(), 1);
    std::string pattern = e->RecurrenceInfoBytes();
    ASSERT_EQ(pattern.size(), 40u);

    Bytes row{0x00};
    AppendInt(row, 1);
    row.push_back(0), AppendInt(row, 7), Append(row, "Meeting", 7);
    row.push_back(0), AppendInt(row, etSingle);
    row.push_back(0), AppendDouble(row, e->Finish());
    row.push_back(0), AppendInt(row, 0x20000000);
    row.push_back(0), AppendInt(row, 0);  // Location
    row.push_back(0), AppendInt(row, 0);  // Message
    row.push_back(0), AppendInt(row, eoReserved2 | eoReminder);
    row.push_back(1);  // ParentID
    row.push_back(0), AppendInt(row, -1);
    row.insert(row.end(), {0x00, vtShortString, 40}), Append(row, pattern.data(), 40);
    row.push_back(0), AppendDouble(row, e->Start() - 15.0 / 1440);
    row.push_back(0), AppendInt(row, 15);
    row.push_back(1);  // ResourceID
    row.push_back(0), AppendDouble(row, e->Start());
    row.push_back(0), AppendInt(row, esBusy);
    row.insert(row.end(), {1, 1});  // ActualFinish, ActualStart
    ASSERT_EQ(row.size(), 131u);

    Bytes bytes = Save();
    ASSERT_EQ(bytes.size(), 549u);
    EXPECT_EQ(Bytes(bytes.begin() + 418, bytes.end()), row);
    std::int32_t rows;
    std::memcpy(&rows, bytes.data() + 414, 4);
    EXPECT_EQ(rows, 1);
}

TEST_F(DataFileStorageTest, SaveThenLoadGivesBackEventsAndIds) {
    Populate();
    storage.Events(1).Delete();  // a gap in the IDs
    Bytes bytes = Save();

    test::StorageTestBase other;
    TMemoryStream stream(bytes);
    other.storage.LoadFromStream(stream);
    EXPECT_EQ(Snapshot(other.storage), Snapshot(storage));
    EXPECT_EQ(Save(other.storage), bytes);
    for (int i = 0; i < other.storage.EventCount(); ++i)
        EXPECT_EQ(other.storage.Events(i).EventType(), storage.Events(i).EventType());
    // Patterns find their exceptions again.
    TSchedulerEvent* pattern = other.storage.GetEventByID(TValue(std::int32_t{3}));
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(pattern->HasExceptions());
    // A new event gets an ID above the highest loaded one.
    std::int32_t highest = storage.Events(storage.EventCount() - 1).ID().AsInteger();
    other.Add("new");
    EXPECT_EQ(other.storage.Events(other.storage.EventCount() - 1).ID().AsInteger(), highest + 1);
}

TEST_F(DataFileStorageTest, LoadKeepsSurvivingObjectsAndRaisesOnlyOneStorageChanged) {
    Populate();
    Bytes bytes = Save();
    TSchedulerEvent* meeting = storage.GetEventByID(TValue(std::int32_t{1}));
    storage.Events(storage.EventCount() - 1).Delete();  // gone from the storage, in the file
    Add("not in the file");
    RecordNotifications();
    view.changed = 0;

    TMemoryStream stream(bytes);
    storage.LoadFromStream(stream);
    EXPECT_EQ(view.changed, 1);
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(storage.GetEventByID(TValue(std::int32_t{1})), meeting);
    EXPECT_EQ(Save(), bytes);
}

// Each damaged file fails with its error, and the storage holds its events as before.
TEST_F(DataFileStorageTest, FailedLoadsRestoreThePreviousEvents) {
    Populate();
    const Bytes good = Save();
    const auto before = Snapshot(storage);
    TSchedulerEvent* firstObject = &storage.Events(0);

    Bytes wrongSignature = good;
    wrongSignature[4] = 'd';
    Bytes thirdColumnInteger(good.begin(), good.begin() + 68);
    const std::string integerName("\x13\0\0\0TcxIntegerValueType", 23);
    thirdColumnInteger.insert(thirdColumnInteger.end(), integerName.begin(), integerName.end());
    thirdColumnInteger.insert(thirdColumnInteger.end(), good.begin() + 92, good.end());
    Bytes cutMidRow(good.begin(), good.begin() + 418 + 60);
    Bytes invalidTag = good;
    invalidTag[kFirstRowRecurrenceTag] = 7;
    Bytes hugeRowCount = good;
    std::int32_t claim = 0x7FFFFFFF;
    std::memcpy(hugeRowCount.data() + 414, &claim, 4);
    Bytes twentyBytes(good.begin(), good.begin() + 20);

    struct Case {
        const char* name;
        const Bytes* bytes;
        const char* error;
    };
    const Case cases[] = {
        {"wrong signature", &wrongSignature, "Invalid stream format"},
        {"third column named as integer", &thirdColumnInteger, "Invalid stream format"},
        {"cut in the middle of a row", &cutMidRow, "Stream read error"},
        {"invalid variant tag", &invalidTag, "Stream read error"},
        {"two billion rows claimed", &hugeRowCount, "Stream read error"},
        {"twenty bytes", &twentyBytes, "Stream read error"},
    };
    RecordNotifications();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.changed = 0;
        TMemoryStream stream(*c.bytes);
        test::TAllocationProbe probe;
        try {
            storage.LoadFromStream(stream);
            ADD_FAILURE() << "loaded";
        } catch (const EPocketbellError& e) {
            EXPECT_STREQ(e.what(), c.error);
            if (std::strcmp(c.error, "Invalid stream format") == 0) {
                EXPECT_NE(dynamic_cast<const EInvalidDataControllerOperation*>(&e), nullptr);
            }
        }
        EXPECT_LT(probe.LargestRequest(), 1u << 20);
        EXPECT_EQ(Snapshot(storage), before);
        EXPECT_EQ(&storage.Events(0), firstObject);
        EXPECT_EQ(view.changed, 1);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(Save(), good);
}

// The failed load leaves the rows as they were, the record ID counter included: the ID of a
// deleted event does not come back because a load failed.
TEST_F(DataFileStorageTest, FailedLoadKeepsTheRecordIdCounter) {
    Add("one");
    Add("two");
    Add("three");
    storage.GetEventByID(TValue(std::int32_t{3}))->Delete();
    Bytes cut = Save();
    cut.resize(cut.size() - 3);
    TMemoryStream stream(cut);
    EXPECT_THROW(storage.LoadFromStream(stream), EReadError);
    Add("four");
    EXPECT_EQ(storage.Events(2).ID().AsInteger(), 4);
}

// A stream that fails after N bytes, for every N: each load ends in "Stream read error" with
// the old events intact, each save in "Stream write error" with the storage unchanged.
TEST_F(DataFileStorageTest, StreamFailingAfterEveryByteCount) {
    Add("Old one", EncodeDateTime(2026, 12, 1, 8), 1.0 / 24);
    Add("Old two");
    const Bytes old = Save();
    test::StorageTestBase source;
    source.Add("Loaded", EncodeDateTime(2026, 12, 2, 8), 1.0 / 24);
    source.AddPattern("Series", 1, true);
    source.storage.Events(0).SetResourceID(TValue(TValueList{TValue(1.5), TValue(u"wide")}));
    const Bytes file = Save(source.storage);

    for (std::size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        view.changed = 0;
        test::TFailingStream stream(static_cast<std::int64_t>(n), file);
        EXPECT_THROW(storage.LoadFromStream(stream), EReadError);
        ASSERT_EQ(Save(), old);
        EXPECT_EQ(view.changed, 1);
    }
    test::TFailingStream whole(static_cast<std::int64_t>(file.size()), file);
    storage.LoadFromStream(whole);
    EXPECT_EQ(Save(), file);

    for (std::size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        test::TFailingStream stream(static_cast<std::int64_t>(n));
        EXPECT_THROW(storage.SaveToStream(stream), EWriteError);
        ASSERT_EQ(Save(), file);
    }
}

class DataFileOnDiskTest : public DataFileStorageTest {
protected:
    Bytes FileBytes() {
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    TTempFolder folder_{"pb-datafile"};
    const fs::path& dir_ = folder_.Path();
    std::string path_ = (dir_ / "PocketbellData.dat").string();
};

TEST_F(DataFileOnDiskTest, FileRoundTripAndAFailedSaveKeepsTheOldFile) {
    Populate();
    storage.SaveToFile(path_);
    const Bytes saved = FileBytes();
    EXPECT_EQ(saved, Save());

    test::StorageTestBase other;
    other.storage.LoadFromFile(path_);
    EXPECT_EQ(Snapshot(other.storage), Snapshot(storage));

    // A value that cannot be written stops the save halfway: the old file stays whole and
    // no temporary file is left beside it.
    TValue deep = TValue(std::int32_t{1});
    for (int i = 0; i <= kMaxVariantListDepth; ++i)
        deep = TValue(TValueList{deep});
    storage.Events(storage.EventCount() - 1).SetValue(fiResourceID, deep);
    EXPECT_THROW(storage.SaveToFile(path_), EWriteError);
    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // A file that does not exist: the open error, events unchanged.
    auto before = Snapshot(other.storage);
    EXPECT_THROW(other.storage.LoadFromFile((dir_ / "missing.dat").string()), EFileError);
    EXPECT_EQ(Snapshot(other.storage), before);
}

// The reader buffers far ahead of what it has parsed; the error still tells the byte where
// parsing stopped, not how far the file was read.
TEST_F(DataFileOnDiskTest, AFailedLoadTellsWhereReadingStopped) {
    Populate();
    for (int i = 0; i < 3000; ++i)
        Add("Filler " + std::to_string(i), EncodeDateTime(2027, 1, 1, 9), 1.0 / 24);
    Bytes bytes = Save();
    ASSERT_GT(bytes.size(), 3 * TReader::kDefaultBufferSize);
    const auto at = [](std::size_t offset) { return static_cast<std::int64_t>(offset); };
    struct Case {
        const char* name;
        std::size_t damagedAt;
        std::size_t cutTo;
        std::int64_t lowest, highest;  // where reading may have stopped
    } cases[] = {
        // The tag byte is read, then refused: reading stops just after it.
        {"invalid tag in the first row", kFirstRowRecurrenceTag, bytes.size(),
         at(kFirstRowRecurrenceTag + 1), at(kFirstRowRecurrenceTag + 1)},
        // Too few bytes for the rows the count claims: refused before the first row.
        {"cut in the first row", bytes.size(), kFirstRowRecurrenceTag + 3, at(418), at(418)},
        // Cut in the last row: stopped inside that row, before the cut.
        {"cut in the last row", bytes.size(), bytes.size() - 3, at(bytes.size() - 120),
         at(bytes.size() - 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged(bytes.begin(), bytes.begin() + c.cutTo);
        if (c.damagedAt < damaged.size())
            damaged[c.damagedAt] = 7;
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(damaged.data()),
                   static_cast<std::streamsize>(damaged.size()));
        test::StorageTestBase other;
        try {
            other.storage.LoadFromFile(path_);
            ADD_FAILURE() << "loaded";
        } catch (const EPocketbellError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
            ASSERT_TRUE(e.StreamOffset().has_value());
            EXPECT_GE(*e.StreamOffset(), c.lowest);
            EXPECT_LE(*e.StreamOffset(), c.highest);
        }
    }
}

TEST_F(DataFileStorageTest, AssignCopiesAnotherStorage) {
    Populate();
    test::StorageTestBase other;
    other.Add("replaced");
    test::TRecordingListener otherListener{"other", nullptr};
    other.storage.AddListener(&otherListener);
    other.storage.Assign(storage);
    EXPECT_EQ(Snapshot(other.storage), Snapshot(storage));
    EXPECT_EQ(otherListener.changed, 1);
    other.storage.RemoveListener(&otherListener);
}

TEST_F(DataFileStorageTest, EmptyRowAndAllNullRowLoad) {
    Bytes bytes = Save();
    std::int32_t rows = 2;
    std::memcpy(bytes.data() + 414, &rows, 4);
    bytes.push_back(1);  // an empty row
    bytes.push_back(0);
    AppendInt(bytes, 7);
    bytes.insert(bytes.end(), kInternalFieldCount, 1);
    TMemoryStream stream(bytes);
    storage.LoadFromStream(stream);
    ASSERT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(storage.Events(0).ID().AsInteger(), 0);
    EXPECT_EQ(storage.Events(1).ID().AsInteger(), 7);
    for (TSchedulerEvent* e : {&storage.Events(0), &storage.Events(1)}) {
        EXPECT_EQ(e->Caption(), "");
        EXPECT_EQ(e->ParentID().AsInteger(), -2);
        EXPECT_EQ(e->ReminderMinutesBeforeStart(), -2);
        EXPECT_EQ(e->State(), esFree);
    }
    EXPECT_EQ(storage.Events(1).ReminderDate(), storage.Events(1).Start());
    Add("next");
    EXPECT_EQ(storage.Events(2).ID().AsInteger(), 8);
}

}  // namespace
}  // namespace pb
