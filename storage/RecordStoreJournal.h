#pragma once
// What a record store tells the journal that keeps its changes, so that each change can be
// taken back and made again row for row: a row's position, record ID and every value come
// back exactly, and so do the bytes of a data file saved afterwards.
//
// The store describes every change to its rows by the smallest steps that replay it: one
// value written, one row inserted at a position, one row erased from a position, one row's
// ID or value buffer changed. Taken back in reverse order they lead to the rows before the
// change; made again in order, to the rows after it.
#include <cstdint>
#include <vector>

#include "common/Value.h"

namespace pb {

// A row as the store holds it: its ID, whether it has values (an empty row has none and
// reads ID 0), and one value per column.
struct TRecordImage {
    std::int32_t id = 0;
    bool hasBuffer = false;
    std::vector<TValue> values;
    bool operator==(const TRecordImage&) const = default;
};

struct TRecordChange {
    enum class TKind { Value, Insert, Erase, Identity };
    TKind kind = TKind::Value;
    int row = 0;
    // Value: the column and its value before and after.
    int column = 0;
    TValue before;
    TValue after;
    // Insert and Erase: the row that came or went. Identity: `before` and `after` images
    // carry only the ID and the buffer flag.
    TRecordImage image;
    TRecordImage imageAfter;
    // Value: the record ID of the row.
    std::int32_t id = 0;
};

class IRecordStoreJournal {
public:
    virtual ~IRecordStoreJournal() = default;
    // A change was made to the rows.
    virtual void Record(TRecordChange change) = 0;
    // The store reports its changes to its owner: the changes recorded since the last report
    // are one batch (an update bracket, or one change outside any bracket).
    virtual void ChangesReported() = 0;
    // The rows were replaced as a whole (a load, a change of columns): the changes recorded
    // before can no longer be replayed.
    virtual void RecordsReplaced() = 0;
    // A change of one value that is not to be taken back or made again on its own
    // (bookkeeping such as a reminder's snooze). The changes recorded before it must carry it
    // over (ApplyValueChange into every value and row image of that row and column), so that
    // replaying them neither loses it nor meets rows other than they expect.
    virtual void ValueChangedUnrecorded(const TRecordChange& change) = 0;
};

// `value` with the change from `from` to `to` carried over: the parts that change keep
// `to`'s, the others keep `value`'s. The parts are the bits of an integer (an option set),
// the bytes of a text of one length (a packed pattern), else the whole value.
TValue ApplyValueChange(const TValue& value, const TValue& from, const TValue& to);

}  // namespace pb
