// The data file layout over the record store: header, rows, record IDs, refused input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AllocationProbe.h"
#include "DataFileBytes.h"
#include "FailingStream.h"
#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "storage/EventFields.h"
#include "storage/RecordStoreFile.h"

namespace pb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A fixture around one record store that has every event column. Save writes it through
// WriteRecords into memory, and Load reads bytes back into the same store through ReadRecords, so
// a test can save, change the bytes or the store, and load again.
class DataFileRecordsTest : public ::testing::Test {
protected:
    DataFileRecordsTest() { AddEventColumns(records_); }
    // A store can read only a file whose header lists the same column types in the same order, so
    // every store a test loads into is given these columns first.
    static void AddEventColumns(TSchedulerStorageDataController& target) {
        for (int field = 0; field < kInternalFieldCount; ++field)
            target.AddColumn(EventFieldValueType(field));
    }
    static void LoadInto(TSchedulerStorageDataController& target, const Bytes& bytes) {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        ReadRecords(target, reader);
    }
    Bytes Save() {
        TMemoryStream stream;
        TWriter writer(stream);
        WriteRecords(records_, writer);
        // The writer's buffer is flushed before the bytes are taken, so the returned bytes hold
        // everything WriteRecords wrote.
        writer.FlushBuffer();
        return stream.TakeBytes();
    }
    void Load(const Bytes& bytes) { LoadInto(records_, bytes); }
    // A row whose value of every column is set.
    int AddFullRow(const std::string& caption) {
        int row = records_.AppendRecord();
        for (int field = 0; field < kInternalFieldCount; ++field) {
            // Each kind gets a value that is easy to tell apart. Integers run field * 1000 - 3, so
            // field 0 stores -3 and field 2 stores 1997, which covers negative numbers. Dates
            // carry half a day. The variant is a list that mixes a float and a text.
            switch (EventFieldValueType(field).Kind()) {
                case TValueTypeKind::String:
                    records_.SetValue(row, field, TValue(caption));
                    break;
                case TValueTypeKind::Integer:
                    records_.SetValue(row, field, TValue(field * 1000 - 3));
                    break;
                case TValueTypeKind::DateTime:
                    records_.SetValue(row, field, TValue::Date(46000.5 + field));
                    break;
                case TValueTypeKind::Variant:
                    records_.SetValue(row, field,
                                      TValue(TValueList{TValue(1.25), TValue(caption)}));
                    break;
            }
        }
        return row;
    }
    TSchedulerStorageDataController records_;
};

// The expected strings below contain NUL bytes, so they are built with explicit lengths and
// compared as whole byte ranges.
std::string Header(const Bytes& bytes, std::size_t from, std::size_t count) {
    return std::string(bytes.begin() + from, bytes.begin() + from + count);
}

// Each header name carries a four-byte little-endian length: 15 for "DataController1", 18 for
// "TcxStringValueType". The last four bytes are zero because the store has no rows.
TEST_F(DataFileRecordsTest, EmptyStoreWritesThe418ByteHeader) {
    Bytes bytes = Save();
    ASSERT_EQ(bytes.size(), 418u);
    EXPECT_EQ(Header(bytes, 0, 4), std::string("\x0F\0\0\0", 4));
    EXPECT_EQ(Header(bytes, 4, 15), "DataController1");
    EXPECT_EQ(Header(bytes, 19, 4), std::string("\x11\0\0\0", 4));
    EXPECT_EQ(Header(bytes, 23, 22), std::string("\x12\0\0\0TcxStringValueType", 22));
    EXPECT_EQ(Header(bytes, 45, 23), std::string("\x13\0\0\0TcxIntegerValueType", 23));
    EXPECT_EQ(Header(bytes, 68, 24), std::string("\x14\0\0\0TcxDateTimeValueType", 24));
    EXPECT_EQ(Header(bytes, 414, 4), std::string("\0\0\0\0", 4));
}

// The rows cover a full row, an empty text next to an Empty value, a row with no value buffer and
// a 1000-character text. Each must come back with its ID, buffer state, value kind and value.
TEST_F(DataFileRecordsTest, RowsRoundTripWithNullsAndEmptyRows) {
    AddFullRow("first");
    int partial = records_.AppendRecord();
    records_.SetValue(partial, fiCaption, TValue(""));
    records_.SetValue(partial, fiResourceID, TValue::Empty());
    records_.AppendEmptyRecord();
    AddFullRow(std::string(1000, 'w'));
    Bytes bytes = Save();

    TSchedulerStorageDataController copy;
    AddEventColumns(copy);
    LoadInto(copy, bytes);
    ASSERT_EQ(copy.RecordCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(copy.RecordId(row), records_.RecordId(row));
        EXPECT_EQ(copy.HasValueBuffer(row), records_.HasValueBuffer(row));
        for (int field = 0; field < kInternalFieldCount; ++field) {
            SCOPED_TRACE(std::to_string(row) + "/" + std::to_string(field));
            EXPECT_EQ(copy.GetValue(row, field).Kind(), records_.GetValue(row, field).Kind());
            EXPECT_TRUE(copy.GetValue(row, field) == records_.GetValue(row, field));
        }
    }
    EXPECT_EQ(copy.GetValue(1, fiResourceID).Kind(), vkEmpty);
    EXPECT_EQ(copy.RecordId(2), 0);
}

// Rows loaded with equal texts and patterns share one copy of the value in memory; a change
// to one of them, a deleted row, Null and the empty text must never show through another
// row, and the rows must save back byte for byte.
TEST_F(DataFileRecordsTest, RowsThatShareALoadedValueStayApart) {
    // The pattern starts with a NUL byte, so its length of 53 is given explicitly and the string
    // is not cut at the NUL.
    const std::string pattern("\x01\x00pattern bytes of a series, longer than a short text", 53);
    // Rows 0..3 share a caption and rows 4 and 5 share another. Every row has the same pattern.
    // Location is the empty text except on row 2, where it is Null, and odd rows have resource
    // "r".
    for (int i = 0; i < 6; ++i) {
        int row = records_.AppendRecord();
        records_.SetValue(row, fiCaption, TValue(i < 4 ? "same caption" : "other"));
        records_.SetValue(row, fiLocation, TValue(i == 2 ? TValue() : TValue("")));
        records_.SetValue(row, fiRecurrenceInfo, TValue(pattern));
        records_.SetValue(row, fiResourceID, i % 2 ? TValue(std::string("r")) : TValue());
    }
    records_.AppendEmptyRecord();
    const Bytes saved = Save();
    // Loading into the filled store replaces its rows, and saving again must give the same bytes.
    Load(saved);
    ASSERT_EQ(records_.RecordCount(), 7);
    EXPECT_EQ(Save(), saved);

    records_.SetValue(1, fiCaption, TValue("changed"));
    records_.SetValue(3, fiRecurrenceInfo, TValue(std::string("other pattern")));
    records_.SetValue(5, fiCaption, TValue());
    records_.DeleteRecords({0});
    // Rows 0..5 are the loaded rows 1..6 now.
    const char* captions[] = {"changed", "same caption", "same caption", "other", nullptr};
    // Traced: row 0 is loaded row 1, renamed "changed". Row 2 is loaded row 3, with the other
    // pattern. Row 4 is loaded row 5, with a Null caption. Row 1 is loaded row 2, the only Null
    // location.
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        if (captions[row])
            EXPECT_TRUE(records_.GetValue(row, fiCaption) == TValue(captions[row]));
        else
            EXPECT_TRUE(records_.GetValue(row, fiCaption).IsNull());
        EXPECT_TRUE(records_.GetValue(row, fiRecurrenceInfo) ==
                    TValue(row == 2 ? std::string("other pattern") : pattern));
        EXPECT_EQ(records_.GetValue(row, fiLocation).IsNull(), row == 1);
    }
    // A Null location and an empty-text location must keep their distinct kinds after sharing
    // values.
    EXPECT_EQ(records_.GetValue(1, fiLocation).Kind(), vkNull);
    EXPECT_EQ(records_.GetValue(0, fiLocation).Kind(), vkString);
    EXPECT_TRUE(records_.GetValue(5, fiCaption).IsNull()) << "the empty row";
    // Putting the values back gives the loaded file again, less its first row.
    records_.SetValue(0, fiCaption, TValue("same caption"));
    records_.SetValue(2, fiRecurrenceInfo, TValue(pattern));
    records_.SetValue(4, fiCaption, TValue("other"));
    // A row appended and deleted at once must leave nothing behind, so the reread file has six
    // rows.
    int row = records_.AppendRecord();
    records_.DeleteRecords({row});
    const Bytes after = Save();
    TSchedulerStorageDataController reread;
    AddEventColumns(reread);
    LoadInto(reread, after);
    ASSERT_EQ(reread.RecordCount(), 6);
    // Raw values are compared, so the stored representation must match and not just compare equal.
    for (int r = 0; r < 6; ++r)
        for (int field = 0; field < kInternalFieldCount; ++field)
            EXPECT_TRUE(reread.GetValue(r, field).Raw() == records_.GetValue(r, field).Raw())
                << r << "/" << field;
}

using test::HeaderWithRows;

// A row with values is written as a 0 byte, then its ID as four little-endian bytes, then one byte
// per column, where 1 marks Null.
void AppendRow(Bytes& bytes, std::int32_t id) {
    bytes.push_back(0);
    bytes.insert(bytes.end(), {std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(id >> 16),
                               std::uint8_t(id >> 24)});
    bytes.insert(bytes.end(), kInternalFieldCount, 1);  // every value Null
}

// The counter ends one above the larger of the row count and the highest ID read.
TEST_F(DataFileRecordsTest, RecordIdCounterAfterLoad) {
    // Worked example: in "count above ids", five rows with a highest ID of 2 give max(5, 2) + 1 =
    // 6.
    struct Case {
        const char* name;
        std::vector<std::int32_t> ids;  // 0 writes an empty row
        std::int32_t counter;
    };
    const Case cases[] = {
        {"consecutive", {1, 2, 3}, 4},
        {"gap above count", {7}, 8},
        {"count above ids", {1, 0, 0, 2, 0}, 6},
        {"unordered", {9, 4}, 10},
        {"no rows", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = HeaderWithRows(static_cast<std::int32_t>(c.ids.size()));
        for (std::int32_t id : c.ids) {
            if (id == 0)
                bytes.push_back(1);
            else
                AppendRow(bytes, id);
        }
        records_.Clear();
        Load(bytes);
        EXPECT_EQ(records_.RecordCount(), static_cast<int>(c.ids.size()));
        EXPECT_EQ(records_.RecordIdCounter(), c.counter);
        for (std::size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(records_.RecordId(static_cast<int>(i)), c.ids[i]);
    }
    // A negative row count reads as no rows.
    Load(HeaderWithRows(-3));
    EXPECT_EQ(records_.RecordCount(), 0);
}

// Each case changes one byte of a valid file. Offset 18 is the '1' of the signature and offset 19
// is the column count. Offset 75 is the 'D' of the third name, and offset 27 is the 'T' of the
// first, so names are compared case-sensitively. After each refusal the store must save exactly as
// before.
TEST_F(DataFileRecordsTest, WrongHeaderIsInvalidStreamFormatBeforeAnyRowChanges) {
    AddFullRow("kept");
    const Bytes good = Save();
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {"signature", 4 + 14, '2'},
        {"column count", 19, 16},
        {"third column name", 23 + 22 + 23 + 4 + 3, 'I'},  // TcxDateTime.. -> TcxIateTime..
        {"name case", 23 + 4, 't'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        bad[c.offset] = c.byte;
        try {
            Load(bad);
            FAIL();
        } catch (const EInvalidDataControllerOperation& e) {
            EXPECT_STREQ(e.what(), "Invalid stream format");
        }
        EXPECT_EQ(Save(), good);
    }
    // The third column named as an integer column, with its length.
    Bytes renamed(good.begin(), good.begin() + 68);
    const std::string name("\x13\0\0\0TcxIntegerValueType", 23);
    renamed.insert(renamed.end(), name.begin(), name.begin() + 23);
    renamed.insert(renamed.end(), good.begin() + 68 + 24, good.end());
    EXPECT_THROW(Load(renamed), EInvalidDataControllerOperation);
}

// Every prefix of the file, from zero bytes to one byte short, must fail with a read error. Even
// after such a failure the store must not be left updating.
TEST_F(DataFileRecordsTest, EveryTruncationIsAReadError) {
    AddFullRow("abc");
    records_.AppendEmptyRecord();
    AddFullRow(std::string(300, 'z'));
    const Bytes good = Save();
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        TSchedulerStorageDataController target;
        AddEventColumns(target);
        // Through a stream that is not in memory too, so the read-ahead meets the end.
        test::TFailingStream stream(static_cast<std::int64_t>(cut), good);
        // A reader buffer of 32 bytes makes reads cross buffer refills many times within the file.
        TReader reader(stream, 32);
        EXPECT_THROW(ReadRecords(target, reader), EReadError);
        EXPECT_FALSE(target.IsUpdating());
    }
}

// Counts and lengths beyond the data present fail at once; nothing is allocated for them.
TEST_F(DataFileRecordsTest, HugeCountsFailWithoutLargeAllocations) {
    // The first file claims 0x7FFFFFFF rows but holds one. The second has one row whose first
    // value has a length near 2^31, followed by a single byte.
    Bytes rowCount = HeaderWithRows(0x7FFFFFFF);
    AppendRow(rowCount, 1);
    Bytes longCaption = HeaderWithRows(1);
    longCaption.insert(longCaption.end(), {0, 1, 0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 'a'});
    for (const Bytes* bytes : {&rowCount, &longCaption}) {
        test::TAllocationProbe probe;
        EXPECT_THROW(Load(*bytes), EReadError);
        // Neither claimed size may turn into an allocation; the largest request must stay under 64
        // KiB.
        EXPECT_LT(probe.LargestRequest(), 64u * 1024);
    }
}

}  // namespace
}  // namespace pb
