// dismiss and snooze: the reminder window's buttons from a terminal, seen by `due` and by the
// reminder engine running on the saved file.
#include <filesystem>

#include "CliTestSupport.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/StorageWithReminders.h"
#include "storage/SchedulerControlEvent.h"

namespace pb::test {
namespace {

// Every test starts from the same data file, written here: a single event and a daily series, both
// with a reminder 15 minutes ahead.
class ReminderCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        // Event 1's reminder comes due at 09:45, fifteen minutes before its 10:00 start.
        cal.Add("Call", EncodeDateTime(2026, 12, 14, 10, 0), EncodeDateTime(2026, 12, 14, 10, 30),
                [](TSchedulerEvent& e) {
                    e.SetReminder(true);
                    e.SetReminderMinutesBeforeStart(15);
                });
        // Daily at 08:30 and, from the same series, nothing else; a reminder 15 minutes ahead.
        cal.AddSeries("Standup", EncodeDateTime(2026, 12, 10, 8, 30),
                      EncodeDateTime(2026, 12, 10, 8, 45), EveryDay, [](TSchedulerEvent& e) {
                          e.SetReminder(true);
                          e.SetReminderMinutesBeforeStart(15);
                      });
        // IDs follow the order of adding: the single event is 1 and the series is 2, as the
        // dismiss messages below show.
        SaveCalendar(cal);
    }

    // Captions come back in the order in which the due listing prints them, and the tests compare
    // that order as well.
    std::vector<std::string> Due(const std::string& at) {
        TCliResult r = Run({"due", file, "--at", at});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> captions;
        // A line adds one entry for each caption it contains. Neither caption contains the other,
        // so a line naming one event adds exactly one.
        for (const std::string& line : Lines(r.out))
            for (const char* caption : {"Call", "Standup"})
                if (line.find(caption) != std::string::npos)
                    captions.push_back(caption);
        return captions;
    }

    // The reminders the engine holds on the saved file at `at`, with its timers running in
    // virtual time up to `until`.
    std::vector<std::string> Engine(TDateTime at, TDateTime until) {
        // One virtual clock fills both clock slots of the context, so AdvanceTo drives the timers
        // the storage sets up while loading.
        TVirtualTime time(at);
        TFormatSettings format;
        format.StartOfWeek = dMonday;
        TEngineContext context{&time, &time, &format};
        TStorageWithReminders storage(context);
        storage.Reminders().UseReminderWindow = false;
        storage.LoadFromFile(file);
        // Reminders whose time falls on or before until come due during this advance. A snoozed
        // reminder appears only if until reaches its new time.
        time.AdvanceTo(until);
        std::vector<std::string> captions;
        // Reminders without an event are skipped, so only captions are collected.
        for (int i = 0; i < storage.Reminders().Count(); ++i)
            if (TSchedulerControlEvent* e = storage.Reminders().Items(i)->Event())
                captions.push_back(e->Caption());
        return captions;
    }

    using V = std::vector<std::string>;
};

TEST_F(ReminderCliTest, DismissedRemindersStayAway) {
    // At 09:50 Call has been due since 09:45, and the 14 Dec Standup since 08:15.
    EXPECT_EQ(Due("2026-12-14 09:50"), (V{"Standup", "Call"}));
    TCliResult r = Run({"dismiss", file, "1", "--at", "2026-12-14 09:50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "dismissed the reminder of event 1\n");
    EXPECT_EQ(Due("2026-12-14 09:50"), (V{"Standup"}));
    EXPECT_EQ(Engine(EncodeDateTime(2026, 12, 14, 9, 50), EncodeDateTime(2026, 12, 14, 12, 0)),
              (V{"Standup"}));

    // An occurrence: that day's occurrences are done with, the next day's come back.
    r = Run({"dismiss", file, "2", "--at", "2026-12-14 09:50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // For a series ID, dismiss takes the occurrence whose reminder is due at --at, here the one at
    // 08:30 that day.
    EXPECT_EQ(r.out, "dismissed the reminder of the occurrence of series 2 on 2026-12-14 08:30\n");
    EXPECT_EQ(Due("2026-12-14 23:00"), V{});
    // The next occurrence starts at 08:30 on the 15th. Its reminder comes due at 08:15 and not a
    // minute earlier.
    EXPECT_EQ(Due("2026-12-15 08:14"), V{});
    EXPECT_EQ(Due("2026-12-15 08:15"), (V{"Standup"}));
    EXPECT_EQ(Engine(EncodeDateTime(2026, 12, 14, 9, 50), EncodeDateTime(2026, 12, 14, 23, 0)),
              V{});
    // Running the timers to 08:16 passes the 08:15 reminder, so the engine brings Standup back.
    EXPECT_EQ(Engine(EncodeDateTime(2026, 12, 14, 9, 50), EncodeDateTime(2026, 12, 15, 8, 16)),
              (V{"Standup"}));

    // Nothing left to dismiss at that moment.
    const std::string saved = ReadFileBytes(file);
    // Event 1 is already dismissed, so repeating the request fails, and the file must stay as
    // saved.
    r = Run({"dismiss", file, "1", "--at", "2026-12-14 09:50"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("event 1 has no reminder due at this moment; 'pocketbell-cli due"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFileBytes(file), saved);
}

TEST_F(ReminderCliTest, SnoozedRemindersComeBackAtTheirNewTime) {
    TCliResult r = Run({"snooze", file, "1", "--minutes", "30", "--at", "2026-12-14 09:50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 09:50 plus 30 minutes gives 10:20.
    EXPECT_EQ(r.out, "snoozed the reminder of event 1 until 2026-12-14 10:20\n");
    // At 10:19 Call is still snoozed. Standup has not been touched in this test, so it is still
    // due.
    EXPECT_EQ(Due("2026-12-14 10:19"), (V{"Standup"}));
    EXPECT_EQ(Due("2026-12-14 10:20"), (V{"Standup", "Call"}));
    // Starting at 10:00, Call stays away while the timers run only to 10:19, and it returns once
    // they pass 10:20.
    EXPECT_EQ(Engine(EncodeDateTime(2026, 12, 14, 10, 0), EncodeDateTime(2026, 12, 14, 10, 19)),
              (V{"Standup"}));
    EXPECT_EQ(Engine(EncodeDateTime(2026, 12, 14, 10, 0), EncodeDateTime(2026, 12, 14, 10, 21)),
              (V{"Standup", "Call"}));

    // An occurrence snoozed until a moment: the series' reminder time moves there.
    r = Run({"snooze", file, "2", "--until", "2026-12-14 11:00", "--at", "2026-12-14 09:50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "snoozed the reminder of the occurrence of series 2 on 2026-12-14 08:30 until "
              "2026-12-14 11:00\n");
    // Before 11:00 only Call is due; at 11:00 the snoozed Standup reminder returns.
    EXPECT_EQ(Due("2026-12-14 10:59"), (V{"Call"}));
    EXPECT_EQ(Due("2026-12-14 11:00"), (V{"Standup", "Call"}));
}

TEST_F(ReminderCliTest, RefusedRequestsChangeNothing) {
    // Each case gives the command, its arguments after the file path, the expected exit code and a
    // piece of the error text.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"snooze", "1", "--at", "2026-12-14 09:50"}, 2, "give --minutes N or --until DATE"},
        {{"snooze", "1", "--minutes", "5", "--until", "2026-12-14 11:00"}, 2, "one of them"},
        {{"snooze", "1", "--minutes", "5x", "--at", "2026-12-14 09:50"},
         2,
         "--minutes: \"5x\" is not a duration"},
        {{"snooze", "1", "--until", "2026-12-14 09:00", "--at", "2026-12-14 09:50"},
         2,
         "is not later than the moment"},
        {{"snooze", "1", "--minutes", "400d", "--at", "2026-12-14 09:50"}, 2, "too long"},
        {{"dismiss", "1", "--at", "someday"}, 2, "--at: \"someday\" is not a date"},
        {{"dismiss", "1", "--at", "2026-12-14 09:00"}, 1, "has no reminder due"},
        {{"dismiss", "2", "--occurrence", "2026-12-13", "--at", "2026-12-14 09:50"},
         1,
         "has no reminder due for that occurrence"},
        {{"dismiss", "9", "--at", "2026-12-14 09:50"}, 1, "No event with ID 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.message);
        // The file path is put in as the second argument, right after the command name.
        std::vector<std::string> args{c.args[0], file};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Every refused request must leave the data file byte for byte as it was.
        EXPECT_EQ(ReadFileBytes(file), before);
        // No file named cal.~dat may be left behind either.
        EXPECT_FALSE(std::filesystem::exists(Path("cal.~dat")));
    }
}

}  // namespace
}  // namespace pb::test
