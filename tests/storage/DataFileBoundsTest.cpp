// What a data file can make a load cost: every hostile count ends in "Stream read error" or
// in a load whose memory follows the rows really read, and a refused load changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AllocationProbe.h"
#include "DataFileBytes.h"
#include "StorageFixture.h"
#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/EventFields.h"
#include "storage/Filer.h"
#include "storage/RecordStoreFile.h"
#include "storage/ResourceIdPacking.h"
#include "storage/SchedulerEvent.h"

namespace pb {
namespace {

using Bytes = test::TFileBytes;
using test::HeaderWithRows;
using test::PutInt;

// One row with ID 1 whose ResourceID holds `variant` (the tagged bytes) and every other
// value Null.
Bytes RowWithResource(const Bytes& variant) {
    Bytes row{0};
    PutInt(row, 1);
    for (int field = 0; field < kInternalFieldCount; ++field) {
        if (field != fiResourceID) {
            row.push_back(1);
            continue;
        }
        row.push_back(0);
        row.insert(row.end(), variant.begin(), variant.end());
    }
    return row;
}

// Bytes of a row read from zeros: flag 0 (values), ID 0, and every value present and
// empty (an empty text, 0, day 0, a Null variant).
std::size_t ZeroRowSize() {
    std::size_t size = 1 + 4;
    for (int field = 0; field < kInternalFieldCount; ++field) {
        switch (EventFieldValueType(field).Kind()) {
            case TValueTypeKind::String:
            case TValueTypeKind::Integer:
                size += 1 + 4;
                break;
            case TValueTypeKind::DateTime:
                size += 1 + 8;
                break;
            case TValueTypeKind::Variant:
                size += 1 + 1;
                break;
        }
    }
    return size;
}

// The bound every load keeps: each byte may cost 64 bytes, each row one event (1 KB), plus a
// fixed 16 MB.
std::size_t PeakBound(std::size_t fileBytes, std::size_t rows) {
    return 64 * fileBytes + 1024 * rows + (std::size_t{16} << 20);
}

class DataFileBoundsTest : public ::testing::Test, protected test::StorageTestBase {
protected:
    void SetUp() override {
        Add("kept", EncodeDateTime(2026, 3, 1, 9), 1.0 / 24);
        before_ = Save();
    }
    Bytes Save() {
        TMemoryStream stream;
        storage.SaveToStream(stream);
        return stream.TakeBytes();
    }
    // Loads the bytes under the probe; the peak of the memory the load held.
    std::size_t LoadMeasured(const Bytes& bytes, bool& failed) {
        TMemoryStream stream(bytes);
        test::TAllocationProbe probe;
        failed = false;
        try {
            storage.LoadFromStream(stream);
        } catch (const EReadError&) {
            failed = true;
        }
        return probe.PeakBytes();
    }
    Bytes before_;
};

TEST_F(DataFileBoundsTest, HostileCountsFailOrCostOnlyWhatTheRowsRead) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t rowsHeld;  // rows the file really holds
        bool fails;
    };
    std::vector<Case> cases;
    {
        // One-byte empty rows: a valid file, each row an event.
        Bytes b = HeaderWithRows(200000);
        b.insert(b.end(), 200000, 1);
        cases.push_back({"many empty rows", std::move(b), 200000, false});
    }
    {
        // A count the bytes could satisfy, but the zeros read as rows of dozens of bytes,
        // so the data ends long before the rows claimed.
        Bytes b = HeaderWithRows(1000000);
        b.insert(b.end(), 1000000, 0);
        cases.push_back({"count matching the bytes, rows ending early", std::move(b),
                         1000000 / ZeroRowSize() + 1, true});
    }
    {
        Bytes b = HeaderWithRows(kMaxDataFileRows + 1);
        b.insert(b.end(), static_cast<std::size_t>(kMaxDataFileRows) + 1, 1);
        cases.push_back({"more rows than a file may hold", std::move(b), 0, true});
    }
    {
        // 32 nested lists, each claiming every byte that follows.
        Bytes variant;
        for (int depth = 0; depth < kMaxVariantListDepth; ++depth) {
            variant.push_back(vtList);
            variant.push_back(vtInt32);
            PutInt(variant, 1000000);
        }
        variant.insert(variant.end(), 1000000, vtNull);
        Bytes b = HeaderWithRows(1);
        Bytes row = RowWithResource(variant);
        b.insert(b.end(), row.begin(), row.end());
        cases.push_back({"nested lists claiming every byte", std::move(b), 1, true});
    }
    {
        // As many elements as one value may hold in all: a valid file.
        Bytes variant{vtList, vtInt32};
        PutInt(variant, kMaxVariantListElements);
        variant.insert(variant.end(), kMaxVariantListElements, vtNull);
        Bytes b = HeaderWithRows(1);
        Bytes row = RowWithResource(variant);
        b.insert(b.end(), row.begin(), row.end());
        cases.push_back({"list at the element limit", std::move(b), 1, false});
    }
    {
        Bytes variant{vtList, vtInt32};
        PutInt(variant, kMaxVariantListElements + 1);
        variant.insert(variant.end(), kMaxVariantListElements + 1, vtNull);
        Bytes b = HeaderWithRows(1);
        Bytes row = RowWithResource(variant);
        b.insert(b.end(), row.begin(), row.end());
        cases.push_back({"list past the element limit", std::move(b), 1, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool failed = false;
        const std::size_t peak = LoadMeasured(c.bytes, failed);
        EXPECT_EQ(failed, c.fails);
        EXPECT_LE(peak, PeakBound(c.bytes.size(), c.rowsHeld));
        if (failed)
            EXPECT_EQ(Save(), before_) << "a refused file changes nothing";
        else
            EXPECT_EQ(storage.EventCount(), static_cast<int>(c.rowsHeld));
        storage.LoadFromStream(*std::make_unique<TMemoryStream>(before_));
    }
}

// A packed ResourceID whose lists claim every byte of it: the getter gives the stored text
// back, allocating in proportion to it, and a valid packed list still decodes.
TEST_F(DataFileBoundsTest, HostilePackedResourceReadsAsStored) {
    Bytes inner;
    for (int depth = 0; depth < kMaxVariantListDepth; ++depth) {
        inner.push_back(vtList);
        inner.push_back(vtInt32);
        PutInt(inner, 1000000);
    }
    inner.insert(inner.end(), 1000000, vtNull);
    Bytes packed;
    PutInt(packed, kPackedResourceMarker);
    PutInt(packed, static_cast<std::int32_t>(inner.size() + 8));
    packed.insert(packed.end(), inner.begin(), inner.end());
    const TValue stored(std::string(packed.begin(), packed.end()));
    TSchedulerEvent& event = storage.Events(0);
    event.SetValue(fiResourceID, stored);
    {
        test::TAllocationProbe probe;
        EXPECT_TRUE(event.ResourceID() == stored);
        EXPECT_TRUE(event.ResourceID() == stored);
        EXPECT_LE(probe.PeakBytes(), 4 * packed.size() + (std::size_t{16} << 20));
    }
    event.SetResourceID(TValue(TValueList{TValue(std::int32_t{3}), TValue("room")}));
    EXPECT_TRUE(event.ResourceID() == TValue(TValueList{TValue(std::int32_t{3}), TValue("room")}));
    EXPECT_TRUE(EventHasResource(event, TValue("room")));
}

}  // namespace
}  // namespace pb
