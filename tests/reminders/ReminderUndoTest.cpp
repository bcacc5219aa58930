// The reminder engine follows the rows that an undo or a redo brings back or takes away.
#include <gtest/gtest.h>

#include "storage/StorageHistory.h"
#include "tests/reminders/ReminderFixture.h"

namespace pb::test {
namespace {

TEST_F(ReminderTest, UndoAndRedoOfADeletionBringBackAndTakeAwayItsReminder) {
    TStorageHistory history(storage);
    AddEvent("Dentist", At(10, 9));  // yesterday: overdue, reminded at once
    AddEvent("Later", At(11, 12));
    Settle();
    ASSERT_EQ(Pending(), (std::vector<std::string>{"Dentist"}));
    storage.Events(0).Delete();
    Settle();
    ASSERT_TRUE(Pending().empty());
    ASSERT_TRUE(history.Undo());
    Settle();
    EXPECT_EQ(Pending(), (std::vector<std::string>{"Dentist"}));
    ASSERT_TRUE(history.Redo());
    Settle();
    EXPECT_TRUE(Pending().empty());
}

}  // namespace
}  // namespace pb::test
