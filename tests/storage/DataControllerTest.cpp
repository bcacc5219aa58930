/*
 * Tests of TSchedulerStorageDataController, run through a fixture controller with four columns
 * whose OnChanged calls are counted. The tests cover how record IDs come from a counter that only
 * rises and restarts when the store empties. They also cover how values convert to each column's
 * kind, which errors bad indexes raise, and that deletion keeps the other rows' values. The last
 * group covers how update brackets merge reports and how change stamps mark the rows each change
 * touched, even after the rows move.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/Errors.h"
#include "storage/SchedulerStorageDataController.h"

using namespace pb;

namespace {

// Columns 0 to 3 are string, integer, date-time and variant; every test indexes columns by that
// order, and reports counts each OnChanged call.
struct DataControllerTest : ::testing::Test {
    TSchedulerStorageDataController dc;
    int reports = 0;
    void SetUp() override {
        dc.AddColumn(TStringValueType::Instance());
        dc.AddColumn(TIntegerValueType::Instance());
        dc.AddColumn(TDateTimeValueType::Instance());
        dc.AddColumn(TVariantValueType::Instance());
        dc.OnChanged = [this] { ++reports; };
    }
};

// AppendRecord returns the row index, not the ID. Three appends give IDs 1, 2, 3; deleting row 1
// shifts ID 3 to row 1, and the next append takes 4. Emptying by deletion or Clear resets the
// counter, so the next ID is 1 again.
TEST_F(DataControllerTest, RecordIdsFollowTheCounterAndRestartWhenEmpty) {
    EXPECT_EQ(dc.AppendRecord(), 0);
    dc.AppendRecord();
    dc.AppendRecord();
    EXPECT_EQ(dc.RecordId(2), 3);
    dc.DeleteRecords({1});
    EXPECT_EQ(dc.RecordId(1), 3);
    dc.AppendRecord();
    EXPECT_EQ(dc.RecordId(2), 4) << "a deleted ID does not come back while rows remain";
    dc.DeleteRecords({0, 1, 2});
    EXPECT_EQ(dc.RecordCount(), 0);
    dc.AppendRecord();
    EXPECT_EQ(dc.RecordId(0), 1);
    dc.AppendRecord();
    dc.Clear();
    dc.AppendRecord();
    EXPECT_EQ(dc.RecordId(0), 1);
}

TEST_F(DataControllerTest, LoadedIdsRaiseTheCounterOnlyUpward) {
    dc.SetRecordCount(2);  // IDs 1, 2; counter 3
    dc.SetRecordId(0, 7);
    // Setting ID 7 raises the counter to one past it, 8; the lower ID 4 below leaves it at 8.
    EXPECT_EQ(dc.RecordIdCounter(), 8);
    dc.SetRecordId(1, 4);
    EXPECT_EQ(dc.RecordIdCounter(), 8);
    // A loaded ID of 20 raises the counter to 21, which the next fresh append then takes.
    dc.AppendLoadedRecord(20);
    EXPECT_EQ(dc.RecordIdCounter(), 21);
    EXPECT_EQ(dc.RecordId(dc.AppendRecord()), 21);
    // A negative count is clamped to zero rows, and an empty store restarts its counter at 1.
    dc.SetRecordCount(-5);
    EXPECT_EQ(dc.RecordCount(), 0);
    EXPECT_EQ(dc.RecordIdCounter(), 1);
}

TEST_F(DataControllerTest, EmptyRowHasNoIdAndReadsNull) {
    dc.AppendRecord();
    dc.SetValue(0, 0, TValue("x"));
    // Clearing the buffer turns the row into an empty row with ID 0 whose values all read Null.
    dc.ClearValueBuffer(0);
    EXPECT_FALSE(dc.HasValueBuffer(0));
    EXPECT_EQ(dc.RecordId(0), 0);
    EXPECT_TRUE(dc.GetValue(0, 0).IsNull());
    // The counter is still 2 from the first append's ID 1; the first value written into the empty
    // row gives it a buffer and takes ID 2.
    int row = dc.AppendEmptyRecord();
    EXPECT_EQ(dc.RecordIdCounter(), 2) << "an empty row takes no ID";
    dc.SetValue(row, 1, TValue(5));
    EXPECT_TRUE(dc.HasValueBuffer(row));
    EXPECT_EQ(dc.RecordId(row), 2);
}

TEST_F(DataControllerTest, ColumnsConvertToTheirKind) {
    dc.AppendRecord();
    // Each column converts what it is given: integer 42 becomes the text "42" and an 8-bit integer
    // widens to an integer. The double 45000.25 is kept as a date.
    dc.SetValue(0, 0, TValue(42));
    EXPECT_EQ(dc.GetValue(0, 0).Kind(), vkString);
    EXPECT_EQ(dc.GetValue(0, 0).StringRef(), "42");
    dc.SetValue(0, 1, TValue(std::int8_t{-3}));
    EXPECT_EQ(dc.GetValue(0, 1).Kind(), vkInteger);
    EXPECT_EQ(dc.GetValue(0, 1).AsInteger(), -3);
    dc.SetValue(0, 2, TValue(45000.25));
    EXPECT_EQ(dc.GetValue(0, 2).Kind(), vkDate);
    EXPECT_EQ(dc.GetValue(0, 2).AsDouble(), 45000.25);
    dc.SetValue(0, 3, TValue::Empty());
    EXPECT_TRUE(dc.GetValue(0, 3).IsEmpty()) << "a variant column keeps the empty value";
    // Unlike the variant column, the integer column stores the empty value as Null.
    dc.SetValue(0, 1, TValue::Empty());
    EXPECT_TRUE(dc.GetValue(0, 1).IsNull());
    dc.SetValue(0, 1, TValue(7));
    EXPECT_THROW(dc.SetValue(0, 1, TValue("seven")), EConvertError);
    EXPECT_EQ(dc.GetValue(0, 1).AsInteger(), 7) << "a failed conversion leaves the value";
}

TEST_F(DataControllerTest, BadIndexesRaiseClearErrors) {
    dc.AppendRecord();
    // Row 1 equals the record count, so it is already out of range.
    for (int row : {-1, 1, 1000}) {
        try {
            dc.GetValue(row, 0);
            FAIL() << row;
        } catch (const EInvalidDataControllerOperation& e) {
            EXPECT_STREQ(e.what(), "RecordIndex out of range");
        }
        EXPECT_THROW(dc.SetValue(row, 0, TValue(1)), EInvalidDataControllerOperation);
        EXPECT_THROW(dc.RecordId(row), EInvalidDataControllerOperation);
    }
    // Column 4 equals the column count; bad columns raise ERangeError, not the row error.
    EXPECT_THROW(dc.GetValue(0, 4), ERangeError);
    EXPECT_THROW(dc.GetValue(0, -1), ERangeError);
    // An out-of-range index and a repeated index are both rejected before any row is removed.
    EXPECT_THROW(dc.DeleteRecords({0, 1}), EInvalidDataControllerOperation);
    EXPECT_THROW(dc.DeleteRecords({0, 0}), EInvalidDataControllerOperation);
    EXPECT_EQ(dc.RecordCount(), 1) << "a rejected deletion removes nothing";
}

TEST_F(DataControllerTest, DeleteKeepsTheOtherRowsValues) {
    for (int i = 0; i < 5; ++i) {
        int row = dc.AppendRecord();
        dc.SetValue(row, 0, TValue("row" + std::to_string(i)));
        dc.SetValue(row, 1, TValue(i));
    }
    // Five rows with IDs 1 to 5; deleting rows 0, 2 and 4 leaves the rows that held IDs 2 and 4,
    // the second with its nulled integer.
    dc.SetValue(3, 1, TValue());
    dc.DeleteRecords({0, 2, 4});
    ASSERT_EQ(dc.RecordCount(), 2);
    EXPECT_EQ(dc.GetValue(0, 0).StringRef(), "row1");
    EXPECT_EQ(dc.RecordId(1), 4);
    EXPECT_TRUE(dc.GetValue(1, 1).IsNull());
}

TEST_F(DataControllerTest, UpdateBracketReportsOnceWhenRowsChanged) {
    // Brackets nest: only the outermost EndUpdate reports, and then only once for all the changes
    // inside.
    dc.BeginUpdate();
    dc.BeginUpdate();
    dc.AppendRecord();
    dc.SetValue(0, 0, TValue("a"));
    dc.EndUpdate();
    EXPECT_EQ(reports, 0);
    dc.EndUpdate();
    EXPECT_EQ(reports, 1);
    dc.BeginUpdate();
    dc.EndUpdate();
    EXPECT_EQ(reports, 1) << "a bracket without changes reports nothing";
    dc.SetValue(0, 0, TValue("b"));
    EXPECT_EQ(reports, 2) << "outside a bracket a change reports at once";
}

}  // namespace

namespace {

// Once the largest ID is given, a row that needs a new one is refused and nothing changes:
// the counter never hands out an ID twice.
TEST_F(DataControllerTest, TheLastRecordIdIsGivenOnce) {
    // Loading ID 2147483646 leaves exactly one ID, which the append at row 1 takes; the three rows
    // counted below are the loaded, appended and empty rows.
    dc.AppendLoadedRecord(2147483646);
    EXPECT_EQ(dc.AppendRecord(), 1);
    EXPECT_EQ(dc.RecordId(1), 2147483647);
    EXPECT_FALSE(dc.HasRecordIdsLeft());
    const int before = reports;
    EXPECT_THROW(dc.AppendRecord(), EInvalidDataControllerOperation);
    EXPECT_THROW(dc.SetRecordCount(3), EInvalidDataControllerOperation);
    int empty = dc.AppendEmptyRecord();
    EXPECT_THROW(dc.SetValue(empty, 0, TValue("x")), EInvalidDataControllerOperation);
    EXPECT_FALSE(dc.HasValueBuffer(empty));
    EXPECT_EQ(dc.RecordCount(), 3);
    EXPECT_EQ(reports, before + 1) << "only the empty row was a change";
    // An emptied store starts again at 1.
    dc.Clear();
    EXPECT_EQ(dc.AppendRecord(), 0);
    EXPECT_EQ(dc.RecordId(0), 1);
}

}  // namespace

// Each change marks exactly the rows it touched, wherever they move to afterwards; a change
// of the rows as a whole marks every row, and the list of changed rows then says it has none
// to give.
TEST_F(DataControllerTest, ChangeStampsMarkTheRowsEachChangeTouches) {
    for (int i = 0; i < 5; ++i)
        dc.AppendRecord();
    // Row 5 is an empty row with no ID, so its first value in the cases below must also give it an
    // ID.
    dc.AppendEmptyRecord();
    // Lists the rows RowChangedSince marks after the given stamp, one call per row.
    const auto changedRows = [this](std::uint64_t since) {
        std::vector<int> rows;
        for (int r = 0; r < dc.RecordCount(); ++r)
            if (dc.RowChangedSince(r, since))
                rows.push_back(r);
        return rows;
    };
    struct TCase {
        const char* what;
        std::function<void()> change;
        std::vector<int> rows;
        bool whole = false;
    };
    const std::vector<TCase> cases = {
        {"a value", [&] { dc.SetValue(2, 1, TValue(5)); }, {2}},
        {"a value of an empty row", [&] { dc.SetValue(5, 0, TValue("x")); }, {5}},
        {"an ID", [&] { dc.SetRecordId(1, 40); }, {1}},
        {"a cleared row", [&] { dc.ClearValueBuffer(3); }, {3}},
        {"an appended row", [&] { dc.AppendRecord(); }, {6}},
        {"rows deleted before a changed one",
         [&] {
             // Row 4 is marked and then, once rows 0 and 2 go, sits at row 2; the surviving rows 0
             // and 1 stay unmarked.
             dc.SetValue(4, 0, TValue("moved"));
             dc.DeleteRecords({0, 2});
         },
         {2}},
        {"direct access to the columns", [&] { dc.ColumnArrays(0); }, {0, 1, 2, 3, 4}, true},
        {"a new column", [&] { dc.AddColumn(TIntegerValueType::Instance()); }, {0, 1, 2, 3, 4},
         true},
    };
    // The cases run in order on one controller, so each expected list follows from the earlier
    // cases: the append makes row 6, and after the deletion five rows remain.
    for (const TCase& c : cases) {
        const std::uint64_t before = dc.ChangeCount();
        EXPECT_TRUE(changedRows(before).empty()) << c.what;
        c.change();
        EXPECT_GT(dc.ChangeCount(), before) << c.what;
        EXPECT_EQ(changedRows(before), c.rows) << c.what;
        // Seeded with -1 so that a list appended to rather than replaced, or left uncleared for
        // whole changes, fails the comparison.
        std::vector<int> listed{-1};
        EXPECT_EQ(dc.ChangedRowsSince(before, listed), !c.whole) << c.what;
        EXPECT_EQ(listed, c.whole ? std::vector<int>{} : c.rows) << c.what;
        EXPECT_TRUE(changedRows(dc.ChangeCount()).empty()) << c.what;
    }
    // A row index past the end counts as changed.
    EXPECT_TRUE(dc.RowChangedSince(dc.RecordCount(), 0)) << "a row out of range";
    std::uint64_t before = dc.ChangeCount();
    dc.DeleteRecords({1});
    EXPECT_GT(dc.ChangeCount(), before) << "a deletion moves the counter on";
}

// The changed rows are listed wherever they lie among many: at the ends, in one block of the
// list and in several.
TEST_F(DataControllerTest, ChangedRowsAreListedAmongManyRows) {
    for (int i = 0; i < 70; ++i)
        dc.AppendRecord();
    const std::vector<std::vector<int>> cases = {
        {}, {0}, {69}, {15, 16}, {1, 2, 3}, {0, 17, 31, 32, 47, 63, 64, 69}};
    for (const std::vector<int>& rows : cases) {
        const std::uint64_t before = dc.ChangeCount();
        for (int row : rows)
            dc.SetValue(row, 0, TValue("x" + std::to_string(row)));
        std::vector<int> listed{-1};
        ASSERT_TRUE(dc.ChangedRowsSince(before, listed));
        EXPECT_EQ(listed, rows);
    }
}
