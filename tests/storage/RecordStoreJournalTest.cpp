// The record store's journal: every change of rows replays back to the rows before it and
// forward to the rows after it, positions, IDs, empty rows and value kinds included.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/Errors.h"
#include "storage/SchedulerStorageDataController.h"

using namespace pb;

namespace {

// Journal that collects recorded changes in an open list. At each ChangesReported it moves that
// list into a new batch. Writes made while recording is off go to a separate list, and whole-table
// replacements are only counted.
struct TBatches : IRecordStoreJournal {
    std::vector<std::vector<TRecordChange>> batches;
    std::vector<TRecordChange> open;
    int replaced = 0;
    std::vector<TRecordChange> unrecorded;
    void Record(TRecordChange change) override { open.push_back(std::move(change)); }
    void ValueChangedUnrecorded(const TRecordChange& change) override {
        unrecorded.push_back(change);
    }
    void ChangesReported() override {
        // An empty open list adds no batch, so a report with nothing recorded leaves the batch
        // count unchanged.
        if (!open.empty())
            batches.push_back(std::move(open));
        // The list is cleared after the move because a moved-from vector is only guaranteed to be
        // valid, not empty.
        open.clear();
    }
    void RecordsReplaced() override { ++replaced; }
};

struct RecordStoreJournalTest : ::testing::Test {
    TSchedulerStorageDataController dc;
    TBatches journal;
    // Setup adds four rows, each with a string in column 0 and an integer in column 2, then one
    // empty row. The journal is attached last, so none of this setup is recorded.
    void SetUp() override {
        dc.AddColumn(TStringValueType::Instance());
        dc.AddColumn(TIntegerValueType::Instance());
        dc.AddColumn(TVariantValueType::Instance());
        for (int i = 0; i < 4; ++i) {
            const int row = dc.AppendRecord();
            dc.SetValue(row, 0, TValue("row " + std::to_string(i)));
            dc.SetValue(row, 2, TValue(i));
        }
        dc.AppendEmptyRecord();
        dc.SetJournal(&journal);
    }
    std::vector<TRecordImage> Rows() const {
        std::vector<TRecordImage> rows;
        for (int r = 0; r < dc.RecordCount(); ++r) {
            // A row image holds the row's ID, whether the row has a value buffer, and two entries
            // per column.
            TRecordImage image{dc.RecordId(r), dc.HasValueBuffer(r), {}};
            for (int c = 0; c < dc.ColumnCount(); ++c) {
                const TValue value = dc.GetValue(r, c);
                // The kind of a value decides its bytes in a saved file.
                image.values.push_back(TValue(static_cast<int>(value.Raw().index())));
                image.values.push_back(value);
            }
            rows.push_back(std::move(image));
        }
        return rows;
    }
};

TEST_F(RecordStoreJournalTest, EveryChangeReplaysBackAndForward) {
    const struct {
        const char* name;
        std::function<void(TSchedulerStorageDataController&)> change;
    } cases[] = {
        {"append with values",
         [](auto& dc) {
             const int row = dc.AppendRecord();
             dc.SetValue(row, 0, TValue("new"));
         }},
        {"delete rows in the middle",
         [](auto& dc) {
             dc.DeleteRecords({0, 2});
         }},
        {"delete every row",
         [](auto& dc) {
             dc.DeleteRecords({0, 1, 2, 3, 4});
         }},
        {"value of an empty row", [](auto& dc) { dc.SetValue(4, 1, TValue(7)); }},
        {"values to Null and to another kind",
         [](auto& dc) {
             dc.SetValue(1, 0, TValue());
             dc.SetValue(1, 2, TValue(2.0));
         }},
        {"row emptied", [](auto& dc) { dc.ClearValueBuffer(3); }},
        {"ID changed", [](auto& dc) { dc.SetRecordId(2, 40); }},
        {"delete, then append and write",
         [](auto& dc) {
             dc.DeleteRecords({1});
             dc.SetValue(dc.AppendRecord(), 1, TValue(5));
             dc.SetValue(0, 0, TValue("first"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Batches left by earlier cases are dropped, so batches[0] is this case's update.
        journal.batches.clear();
        const auto before = Rows();
        dc.BeginUpdate();
        c.change(dc);
        dc.EndUpdate();
        const auto after = Rows();
        // Each case must change something visible; otherwise the replays below would prove
        // nothing.
        ASSERT_NE(before, after);
        ASSERT_EQ(journal.batches.size(), 1u) << "one batch per update";
        const auto& batch = journal.batches[0];
        // Replay with false undoes a change and true redoes it, as the checks show. Undo walks the
        // batch from last to first, because a later change can depend on an earlier one, such as a
        // write to a row appended in the same batch. The second undo checks that redo left the
        // batch replayable.
        for (auto it = batch.rbegin(); it != batch.rend(); ++it)
            dc.Replay(*it, false);
        EXPECT_EQ(Rows(), before);
        for (const TRecordChange& change : batch)
            dc.Replay(change, true);
        EXPECT_EQ(Rows(), after);
        for (auto it = batch.rbegin(); it != batch.rend(); ++it)
            dc.Replay(*it, false);
        ASSERT_EQ(Rows(), before);
        // Replays must not reach the journal as new changes.
        EXPECT_EQ(journal.batches.size(), 1u) << "replays are not recorded";
    }
    // None of these cases counts as a whole-table replacement.
    EXPECT_EQ(journal.replaced, 0);
}

TEST_F(RecordStoreJournalTest, WritingTheSameValueRecordsNothingAndWholeTableChangesSaySo) {
    // Both values equal what setup stored, so no change reaches the journal.
    dc.SetValue(0, 0, TValue("row 0"));
    dc.SetValue(0, 2, TValue(0));
    EXPECT_TRUE(journal.batches.empty());
    // Resizing the table and swapping its rows with another store are not recorded change by
    // change. Each is reported once, as a replacement.
    dc.SetRecordCount(2);
    EXPECT_EQ(journal.replaced, 1);
    TSchedulerStorageDataController other;
    other.AddColumn(TStringValueType::Instance());
    other.AddColumn(TIntegerValueType::Instance());
    other.AddColumn(TVariantValueType::Instance());
    dc.SwapRecords(other);
    EXPECT_EQ(journal.replaced, 2);
}

}  // namespace

TEST_F(RecordStoreJournalTest, UnrecordedValuesReachTheJournalApartAndRowChangesReplaceIt) {
    // Inside the unrecorded bracket, a value write goes to ValueChangedUnrecorded, keyed by the
    // row's ID. It does not go to the open list.
    dc.BeginUnrecorded();
    dc.SetValue(2, 1, TValue(9));
    ASSERT_EQ(journal.unrecorded.size(), 1u);
    EXPECT_EQ(journal.unrecorded[0].id, dc.RecordId(2)) << "the row by its ID";
    EXPECT_EQ(journal.unrecorded[0].column, 1);
    EXPECT_EQ(journal.unrecorded[0].after, TValue(9));
    EXPECT_TRUE(journal.open.empty());
    EXPECT_EQ(journal.replaced, 0);
    // Appending a row inside the bracket is reported as a replacement instead.
    dc.AppendRecord();
    EXPECT_EQ(journal.replaced, 1) << "a row added unrecorded cannot be carried over";
    EXPECT_TRUE(journal.batches.empty());
    dc.EndUnrecorded();
    // After the bracket, a single write outside any update forms a batch of its own.
    dc.SetValue(2, 1, TValue(10));
    EXPECT_EQ(journal.batches.size(), 1u) << "recorded again after the bracket";
    EXPECT_EQ(journal.unrecorded.size(), 1u);
}

// The cases show how ApplyValueChange merges a change into a value. For integers, each bit that
// differs between from and to is set or cleared in the value, and all other bits are kept. For
// example, value 4, from 5, to 1: bit 4 is cleared, bit 1 is the same in both and stays 0, giving
// 0. For strings of the same length, only the bytes that differ take their byte from to, so abcd
// becomes abcy. For other lengths, dates, Null or a change of kind, the result is to.
TEST(ApplyValueChangeTest, CarriesOnlyThePartsThatChange) {
    const std::string a(4, 'a');
    const struct {
        const char* name;
        TValue value, from, to, expected;
    } cases[] = {
        {"no change", TValue(5), TValue(4), TValue(4), TValue(5)},
        {"a flag cleared among others", TValue(5), TValue(5), TValue(1), TValue(1)},
        {"a flag cleared, another kept", TValue(4), TValue(5), TValue(1), TValue(0)},
        {"a flag set", TValue(1), TValue(0), TValue(4), TValue(5)},
        {"bytes of one length", TValue(std::string("abcd")), TValue(std::string("xbcx")),
         TValue(std::string("xbcy")), TValue(std::string("abcy"))},
        {"bytes of another length", TValue(std::string("ab")), TValue(a), TValue(std::string("b")),
         TValue(std::string("b"))},
        {"a date", TValue::Date(1.5), TValue::Date(2.0), TValue::Date(3.0), TValue::Date(3.0)},
        {"from Null", TValue(7), TValue(), TValue(4), TValue(4)},
        {"to Null", TValue(7), TValue(4), TValue(), TValue()},
        {"kind changes", TValue(7), TValue(7), TValue(7.0), TValue(7.0)},
    };
    for (const auto& c : cases) {
        const TValue result = ApplyValueChange(c.value, c.from, c.to);
        // The kind is checked apart from the value because equality alone may not tell kinds
        // apart.
        EXPECT_EQ(result.Raw().index(), c.expected.Raw().index()) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

// Writing a whole row at once leaves the rows, the journal and the reports as writing its
// values one by one does, up to the value that cannot be converted.
TEST(WholeRowWriteTest, MatchesWritingEachValueInTurn) {
    const struct {
        const char* name;
        int row;
        std::vector<TValue> values;
        // The number of columns to write. Both paths write at most the smaller of this and the
        // number of values.
        std::size_t count;
    } cases[] = {
        {"a stored row, one value unchanged", 1, {TValue("row 1"), TValue(8), TValue(2.5)}, 3},
        {"an empty row gets its ID first", 4, {TValue("new"), TValue(), TValue(3)}, 3},
        {"fewer columns than values", 2, {TValue("two"), TValue(2), TValue("x")}, 2},
        {"more columns than values", 0, {TValue(), TValue(-1)}, 3},
        {"a value that cannot be converted", 3, {TValue("three"), TValue("seven"), TValue(9)}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two identical stores, each with its own journal and report counter. One is written value
        // by value and the other with a single SetValues call.
        TSchedulerStorageDataController each, whole;
        TBatches eachJournal, wholeJournal;
        int eachReports = 0, wholeReports = 0;
        for (auto* dc : {&each, &whole}) {
            dc->AddColumn(TStringValueType::Instance());
            dc->AddColumn(TIntegerValueType::Instance());
            dc->AddColumn(TVariantValueType::Instance());
            for (int i = 0; i < 4; ++i)
                dc->SetValue(dc->AppendRecord(), 0, TValue("row " + std::to_string(i)));
            dc->AppendEmptyRecord();
        }
        each.SetJournal(&eachJournal);
        whole.SetJournal(&wholeJournal);
        each.OnChanged = [&] { ++eachReports; };
        whole.OnChanged = [&] { ++wholeReports; };

        each.BeginUpdate();
        bool eachFailed = false;
        try {
            // Writing stops at the first value that throws EConvertError, and earlier writes stay.
            // In the last case column 0 is written before "seven" fails in the integer column, and
            // SetValues must leave the same result.
            for (std::size_t column = 0; column < std::min(c.count, c.values.size()); ++column)
                each.SetValue(c.row, static_cast<int>(column), c.values[column]);
        } catch (const EConvertError&) {
            eachFailed = true;
        }
        each.EndUpdate();
        whole.BeginUpdate();
        bool wholeFailed = false;
        // The change count is read before the write, so RowChangedSince can confirm the row was
        // marked even when a conversion failed partway.
        const std::uint64_t since = whole.ChangeCount();
        try {
            whole.SetValues(c.row, c.values, c.count);
        } catch (const EConvertError&) {
            wholeFailed = true;
        }
        whole.EndUpdate();

        EXPECT_EQ(wholeFailed, eachFailed);
        EXPECT_EQ(wholeReports, eachReports);
        EXPECT_TRUE(whole.RowChangedSince(c.row, since));
        for (int r = 0; r < whole.RecordCount(); ++r) {
            EXPECT_EQ(whole.RecordId(r), each.RecordId(r)) << r;
            for (int column = 0; column < whole.ColumnCount(); ++column) {
                const TValue a = whole.GetValue(r, column), b = each.GetValue(r, column);
                EXPECT_EQ(a.Raw().index(), b.Raw().index()) << r << "," << column;
                EXPECT_EQ(a, b) << r << "," << column;
            }
        }
        // The journals are compared field by field, so the batches must hold the same changes in
        // the same order.
        ASSERT_EQ(wholeJournal.batches.size(), eachJournal.batches.size());
        for (std::size_t b = 0; b < wholeJournal.batches.size(); ++b) {
            const auto& got = wholeJournal.batches[b];
            const auto& want = eachJournal.batches[b];
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].kind, want[i].kind);
                EXPECT_EQ(got[i].row, want[i].row);
                EXPECT_EQ(got[i].column, want[i].column);
                EXPECT_EQ(got[i].before, want[i].before);
                EXPECT_EQ(got[i].after, want[i].after);
                EXPECT_EQ(got[i].image, want[i].image);
                EXPECT_EQ(got[i].imageAfter, want[i].imageAfter);
            }
        }
    }
}
