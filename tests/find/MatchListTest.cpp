/*
 * Tests the find helpers against a storage driven by a virtual clock. BuildMatchList fills matches
 * with the events whose caption or message contains the search text, all-day events first and then
 * by start. ChooseMatchIndex picks an index in that list from the search direction and origin, the
 * forced flag, the selected event and a time; an index outside the list means nothing was chosen.
 */
#include "find/MatchList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/DateTime.h"
#include "queries/SchedulerEventList.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

namespace pb {
namespace {

class MatchListTest : public ::testing::Test {
protected:
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 8, 0)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};
    TSchedulerEventList matches;
    TSearchRecord search;

    // All-day events last one day and others one hour. The event is returned as held by storage
    // after Post, looked up by its ID.
    TSchedulerEvent* Add(const std::string& caption, TDateTime start, bool allDay = false,
                         const std::string& message = "") {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        e->SetMessage(message);
        e->SetStart(start);
        e->SetDuration(allDay ? 1.0 : 1.0 / 24);
        if (allDay)
            e->SetAllDayEvent(true);
        e->Post();
        return storage.GetEventByID(e->ID());
    }
    static TDateTime At(int day, int hour) { return EncodeDateTime(2026, 12, day, hour, 0); }
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (int i = 0; i < matches.Count(); ++i)
            out.push_back(matches.Items(i)->Caption());
        return out;
    }
    // Any index outside the list, including a negative one, is shown as "not found".
    std::string Chosen(bool forced, const TSchedulerEvent* selected, TDateTime t) {
        int i = ChooseMatchIndex(matches, search, forced, selected, t);
        return i >= 0 && i < matches.Count() ? matches.Items(i)->Caption() : "not found";
    }
};

// "Dinner" matches through its message only, and matching ignores case. The all-day event of the
// 16th comes before timed events of the 14th, and "Meeting" is left out.
TEST_F(MatchListTest, CollectsMatchesInEventOrderWithAllDayFirst) {
    Add("Lunch late", At(15, 13));
    Add("Lunch early", At(14, 12));
    Add("Lunch day", At(16, 0), true);
    Add("Dinner", At(14, 19), false, "lunch leftovers");
    Add("Meeting", At(14, 9));
    search.SearchText = "lunch";
    BuildMatchList(storage, search, matches);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Lunch day", "Lunch early", "Dinner", "Lunch late"}));
}

// Direction 0 searches forward and 1 backward. Forced with origin 1 starts from the list's start
// or end and ignores both the selection and t. Otherwise the search starts next to a selected
// match, or from t when nothing or a non-match is selected. Neither way wraps around the ends.
TEST_F(MatchListTest, ChoosesFromTheOriginAndPositionWithoutWrapping) {
    TSchedulerEvent* a = Add("x a", At(14, 9));
    Add("x b", At(14, 11));
    TSchedulerEvent* c = Add("x c", At(15, 9));
    TSchedulerEvent* other = Add("none", At(14, 10));
    search.SearchText = "x";
    BuildMatchList(storage, search, matches);
    const struct {
        const char* name;
        int direction, origin;
        bool forced;
        const TSchedulerEvent* selected;
        TDateTime t;
        const char* expected;
    } cases[] = {
        {"beginning forward", 0, 1, true, c, At(20, 0), "x a"},
        {"beginning backward", 1, 1, true, a, At(1, 0), "x c"},
        {"unforced ignores the origin", 0, 1, false, a, At(1, 0), "x b"},
        {"from the selected match forward", 0, 0, false, a, 0, "x b"},
        {"from the selected match backward", 1, 0, false, c, 0, "x b"},
        {"no wrap past the end", 0, 0, false, c, 0, "not found"},
        {"no wrap past the start", 1, 0, false, a, 0, "not found"},
        {"date forward: first at or after t", 0, 0, false, nullptr, At(14, 11), "x b"},
        {"date backward: last at or before t", 1, 0, false, nullptr, At(14, 11), "x b"},
        {"selected non-match uses the date, backward", 1, 0, false, other, At(14, 10), "x a"},
        {"date after every match, forward", 0, 0, false, nullptr, At(20, 0), "not found"},
        {"date before every match, backward", 1, 0, false, nullptr, At(1, 0), "not found"},
    };
    // Direction and origin are set for every case, so no case inherits the previous one's
    // settings.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        search.SearchDirection = static_cast<std::uint8_t>(k.direction);
        search.SearchOrigin = static_cast<std::uint8_t>(k.origin);
        EXPECT_EQ(Chosen(k.forced, k.selected, k.t), k.expected);
    }
}

// Forward from 10:00, the all-day match is chosen because all-day events come first in the list
// order the choice follows, even though the timed match is earlier.
TEST_F(MatchListTest, AllDayMatchTomorrowComesBeforeATimedMatchLaterToday) {
    Add("x timed", At(14, 15));
    Add("x all day", At(15, 0), true);
    search.SearchText = "x";
    BuildMatchList(storage, search, matches);
    EXPECT_EQ(Chosen(false, nullptr, At(14, 10)), "x all day");
}

// With SearchOptions 2, "teammates" is dropped while the caption with "team" after an accented
// letter is kept. With 0, the lower-case accented text finds the upper-case caption.
TEST_F(MatchListTest, WholeWordsAndAccentedCaseFolding) {
    Add("caf\xc3\xa9team", At(14, 9));
    Add("teammates", At(14, 10));
    Add("\xc3\x89T\xc3\x89", At(14, 11));
    search.SearchText = "team";
    search.SearchOptions = 2;
    BuildMatchList(storage, search, matches);
    EXPECT_EQ(Captions(), std::vector<std::string>{"caf\xc3\xa9team"});
    search.SearchText = "\xc3\xa9t\xc3\xa9";
    search.SearchOptions = 0;
    BuildMatchList(storage, search, matches);
    EXPECT_EQ(Captions(), std::vector<std::string>{"\xc3\x89T\xc3\x89"});
}

}  // namespace
}  // namespace pb
