/*
 * Lays out a week of events as seven text columns for a terminal. Add puts an event into every
 * column of the week that it covers, and AddCell keeps each column sorted (all-day first, then by
 * start, then by the order added) with at most kMaxRows cells, counting any overflow in More.
 * Write prints the heading, a rule and the rows, fitting each cell to the column width in display
 * columns. TerminalWidth takes the width from the terminal, then from COLUMNS, then from a
 * default.
 */
#include "apps/cli/WeekGrid.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "apps/cli/AgendaText.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/EventOutput.h"
#include "apps/cli/TerminalColumns.h"
#include "storage/SchedulerEvent.h"

namespace pb {

int TerminalWidth() {
    winsize size{};
    // The terminal's own size is used when stdout is a terminal; widths below kMinGridWidth are
    // raised to it.
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return std::max<int>(size.ws_col, kMinGridWidth);
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        long value = std::strtol(columns, &end, 10);
        // COLUMNS counts only as a whole number from 1 to 1000 with nothing after it; anything
        // else falls through to the default.
        if (end != columns && *end == '\0' && value > 0 && value <= 1000)
            return std::max<int>(static_cast<int>(value), kMinGridWidth);
    }
    return kDefaultGridWidth;
}

TWeekGrid::TWeekGrid(int firstDay, int width)
    : firstDay_(firstDay), columnWidth_((std::max(width, kMinGridWidth) - 6) / 7) {}

void TWeekGrid::AddCell(TColumn& column, TCell cell) {
    auto before = [](const TCell& a, const TCell& b) {
        if (a.AllDay != b.AllDay)
            return a.AllDay;
        if (a.Start != b.Start)
            return a.Start < b.Start;
        return a.Sequence < b.Sequence;
    };
    // upper_bound places a cell after any equal ones, so ties keep the order in which they were
    // added.
    auto place = std::upper_bound(column.Cells.begin(), column.Cells.end(), cell, before);
    // A full column counts one more hidden event: a new cell that would sort last is dropped
    // itself, otherwise the last cell makes room for it.
    if (column.Cells.size() == kMaxRows) {
        ++column.More;
        if (place == column.Cells.end())
            return;
        column.Cells.pop_back();
    }
    column.Cells.insert(place, std::move(cell));
}

void TWeekGrid::Add(const TSchedulerEvent& event) {
    const int startDay = DayNumber(DateOf(event.Start()));
    // The last day the event covers: an end at midnight belongs to the day before, unless
    // the event ends where it starts.
    int lastDay = DayNumber(DateOf(event.Finish()));
    // An event from Monday 10:00 to Tuesday 00:00 covers only Monday.
    if (lastDay > startDay && event.Finish() == DateOf(event.Finish()))
        --lastDay;
    const std::string caption = OneLine(event.Caption());
    const long long sequence = sequence_++;
    // Only the days inside the seven shown are filled, so events that start before the week or end
    // after it are clipped.
    for (int day = std::max(startDay, firstDay_); day <= std::min(lastDay, firstDay_ + 6); ++day) {
        std::string text;
        if (day != startDay)
            text = ".. " + caption;
        else if (event.AllDayEvent())
            text = caption;
        else
            text = IsoTime(event.Start()) + " " + caption;
        // Continuation cells sort with the all-day ones at the top of a column.
        AddCell(columns_[day - firstDay_], {event.AllDayEvent() || day != startDay,
                                            TimeLine(event.Start()), sequence, std::move(text)});
    }
}

void TWeekGrid::Write(std::ostream& out) const {
    out << "Week of " << DayHeading(firstDay_) << '\n';
    std::string heading, rule;
    std::size_t rows = 0;
    for (int i = 0; i < 7; ++i) {
        const std::string separator = i ? "|" : "";
        std::string day = DayHeading(firstDay_ + i);
        // "Mon 14 Dec 2026" without its year, which the first line gives.
        day = day.substr(0, day.rfind(' '));
        heading += separator + FitColumn(day, columnWidth_);
        rule += (i ? "+" : "") + std::string(static_cast<std::size_t>(columnWidth_), '-');
        // A column with hidden events needs one extra row for its "+N more" line.
        rows = std::max(rows, columns_[i].Cells.size() + (columns_[i].More ? 1 : 0));
    }
    out << heading << '\n' << rule << '\n';
    for (std::size_t row = 0; row < rows; ++row) {
        std::string line;
        for (int i = 0; i < 7; ++i) {
            const TColumn& column = columns_[i];
            std::string text;
            if (row < column.Cells.size())
                text = column.Cells[row].Text;
            else if (row == column.Cells.size() && column.More)
                text = "+" + std::to_string(column.More) + " more";
            line += (i ? "|" : "") + FitColumn(text, columnWidth_);
        }
        // Trailing blanks say nothing and wrap in narrow terminals.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }
    if (rows == 0)
        out << "No events this week.\n";
}

}  // namespace pb
