#include <gtest/gtest.h>

#include "common/Errors.h"
#include "storage/SchedulerStorageListener.h"
#include "tests/storage/StorageFixture.h"

using namespace pb;
using namespace pb::test;

namespace {

struct StorageTest : ::testing::Test, StorageTestBase {};

std::vector<int> Ids(const TSchedulerStorage& s) {
    std::vector<int> ids;
    for (int i = 0; i < s.EventCount(); ++i)
        ids.push_back(s.Events(i).ID().AsInteger());
    return ids;
}

TEST_F(StorageTest, RecordIdsOfInsertedEvents) {
    EXPECT_EQ(storage.EventCount(), 0);
    Add("a");
    TSchedulerEvent* b = Add("b");
    Add("c");
    EXPECT_EQ(Ids(storage), (std::vector<int>{1, 2, 3}));
    b->Delete();
    Add("d");
    EXPECT_EQ(Ids(storage), (std::vector<int>{1, 3, 4}));
    while (storage.EventCount() > 0)
        storage.Events(0).Delete();
    Add("e");
    EXPECT_EQ(Ids(storage), (std::vector<int>{1}));
}

}  // namespace
