#pragma once
// The checks an iCalendar text passes before libical parses it: its size, the length of every
// content line, the nesting and balance of BEGIN/END and the number of components. Only the
// line structure is looked at (unfolding, the name before ":" of BEGIN and END lines); the
// parsing itself is libical's.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

struct TIcalPrescan {
    // The line (1-based, of the file as written) of each BEGIN:VEVENT directly inside a
    // VCALENDAR, in file order, so that errors about an event can name where it starts.
    std::vector<int> EventLines;
    std::size_t Components = 0;
};

// EIcalError naming the line for: a file larger than kIcalMaxFileBytes, a content line
// longer than kIcalMaxLineBytes, nesting deeper than kIcalMaxNesting, an END that closes no
// or another component, a component left open at the end (a truncated file), more than
// kIcalMaxComponents components or kIcalMaxEvents events, a file that does not start with
// BEGIN:VCALENDAR, and NUL bytes.
TIcalPrescan PrescanIcal(std::string_view text);
// The same checks, keeping nothing that grows with the text: libical's parse that follows
// then reuses the small blocks freed before it, where one large request would first make the
// allocator merge every one of them.
void CheckIcalText(std::string_view text);

}  // namespace pb
