// Random sequences of the storage's operations, checked after each step against plain
// recomputations: the list pairs position i with row i, every ID finds its event, and every
// pattern's chain is its exceptions in reverse list order.
#include <gtest/gtest.h>

#include <random>

#include "tests/storage/StorageFixture.h"

using namespace pb;
using namespace pb::test;

namespace {

struct StorageRandomTest : ::testing::Test, StorageTestBase {
    void CheckInvariants(int step) {
        const int count = storage.EventCount();
        ASSERT_EQ(count, storage.DataController().RecordCount()) << step;
        for (int i = 0; i < count; ++i) {
            TSchedulerEvent& e = storage.Events(i);
            ASSERT_EQ(e.ListIndex(), i) << step;
            ASSERT_EQ(e.RecordIndex(), i) << step;
            ASSERT_EQ(e.ID(), TValue(storage.DataController().RecordId(i))) << step;
            ASSERT_EQ(storage.GetEventByID(e.ID()), &e) << step;
            // Cached times agree with the row.
            TValue start = storage.GetValue(i, fiStart);
            ASSERT_EQ(e.Start(), start.IsNull() ? 0.0 : start.AsDouble()) << step;
        }
        for (int i = 0; i < count; ++i) {
            TSchedulerEvent& p = storage.Events(i);
            if (p.EventType() != etPattern) {
                // An exception's link is its pattern, or none when no pattern has its parent.
                TSchedulerEvent* pattern = p.Pattern();
                if (pattern) {
                    ASSERT_EQ(pattern->ID(), p.ParentID()) << step;
                }
                continue;
            }
            std::vector<TSchedulerEvent*> expected;
            for (int j = count - 1; j >= 0; --j) {
                TSchedulerEvent& x = storage.Events(j);
                int type = x.EventType();
                if ((type == etDeletedOccurrence || type == etChangedOccurrence) &&
                    x.ParentID() == p.ID())
                    expected.push_back(&x);
            }
            std::vector<TSchedulerEvent*> chain;
            for (TSchedulerEvent* x = p.NextException(); x && chain.size() <= 1000;
                 x = x->NextException())
                chain.push_back(x);
            ASSERT_EQ(chain, expected) << "pattern at " << i << ", step " << step;
            for (TSchedulerEvent* x : chain)
                ASSERT_EQ(x->Pattern(), &p) << step;
        }
        EXPECT_EQ(storage.GetEventByID(TValue(1000000)), nullptr);
    }
};

TEST_F(StorageRandomTest, OperationsKeepListIndexAndChainsTrue) {
    std::mt19937 random(20261212);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 1500; ++step) {
        const int count = storage.EventCount();
        int op = count < 3 ? 0 : pick(11);
        bool batch = pick(5) == 0;
        if (batch)
            storage.BeginUpdate();
        switch (op) {
            default: {  // insert an event of a random type
                TSchedulerEvent* e = storage.CreateEvent();
                e->SetCaption("e" + std::to_string(step));
                int type = pick(5);
                if (type != etOccurrence && type != etSingle)
                    e->SetEventType(type);
                if (count > 0 && (type == etDeletedOccurrence || type == etChangedOccurrence))
                    e->SetParentID(storage.Events(pick(count)).ID());
                e->Post();
                break;
            }
            case 2:  // delete an event (a pattern with its exceptions)
                storage.Events(pick(count)).Delete();
                break;
            case 3:  // change a type
                storage.Events(pick(count)).SetEventType(pick(5) == 0 ? etSingle : 1 + pick(4) % 4);
                break;
            case 4:  // point an exception at another event
                storage.Events(pick(count)).SetParentID(storage.Events(pick(count)).ID());
                break;
            case 5:  // move an event
                storage.Events(pick(count)).SetStart(EncodeDateTime(2026, 1, 1) + pick(400));
                break;
            case 6:  // a plain value change
                storage.Events(pick(count)).SetCaption("c" + std::to_string(step));
                break;
            case 7:  // several in one bracket
                storage.BeginUpdate();
                storage.Events(pick(count)).SetEventType(etPattern);
                storage.Events(pick(count)).Delete();
                storage.EndUpdate();
                break;
        }
        if (batch)
            storage.EndUpdate();
        CheckInvariants(step);
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
