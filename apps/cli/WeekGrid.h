#pragma once
// TWeekGrid: a week as seven day columns, each event a cell "HH:MM Caption" cut to the
// column, drawn within a given number of terminal columns.
//
// A column keeps its first kMaxRows events (all-day first, then by start; ties in the order
// added) and counts the rest in a "+N more" row, so a crowded week costs a fixed amount of
// memory. An event that covers several days of the week appears in each of them, its later
// days marked with "..".
#include <ostream>
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace pb {

class TSchedulerEvent;

inline constexpr int kDefaultGridWidth = 80;
// Seven columns of four characters and their six separators.
inline constexpr int kMinGridWidth = 7 * 4 + 6;

// The width of the terminal standard output writes to; COLUMNS when it is no terminal;
// kDefaultGridWidth when neither says.
int TerminalWidth();

class TWeekGrid {
public:
    static constexpr std::size_t kMaxRows = 30;

    // The week of seven days from `firstDay`, drawn `width` columns wide (at least
    // kMinGridWidth).
    TWeekGrid(int firstDay, int width);

    void Add(const TSchedulerEvent& event);
    void Write(std::ostream& out) const;

private:
    struct TCell {
        bool AllDay;
        TDateTime Start;
        long long Sequence;
        std::string Text;
    };
    struct TColumn {
        std::vector<TCell> Cells;
        long long More = 0;
    };

    int firstDay_;
    int columnWidth_;
    long long sequence_ = 0;
    TColumn columns_[7];

    void AddCell(TColumn& column, TCell cell);
};

}  // namespace pb
