// Columns as a terminal draws them: wide characters take two, marks none.
#include "CliTestSupport.h"
#include "apps/cli/TerminalColumns.h"

namespace pb::test {
namespace {

TEST(TerminalColumns, TextIsCutAndPaddedByTheColumnsItTakes) {
    struct Case {
        const char* text;
        int width;
        const char* fitted;
    } cases[] = {
        {"Dentist", 4, "Dent"},
        {"Tea", 5, "Tea  "},
        {"Caf\xC3\xA9 au lait", 5, "Caf\xC3\xA9 "},  // é is one column in two bytes
        // 会議室 takes six columns: cut after two characters, not after five bytes.
        {"\xE4\xBC\x9A\xE8\xAD\xB0\xE5\xAE\xA4", 4, "\xE4\xBC\x9A\xE8\xAD\xB0"},
        // A wide character that would straddle the edge leaves its column blank.
        {"a\xE4\xBC\x9A\xE8\xAD\xB0", 4, "a\xE4\xBC\x9A "},
        // e and a combining acute accent: one column.
        {"e\xCC\x81tude", 3, "e\xCC\x81tu"},
        {"\xF0\x9F\x8E\x82 party", 4, "\xF0\x9F\x8E\x82 p"},  // a birthday cake is wide
        // Bytes that are not UTF-8 each take a column (as the replacement character).
        {"\xFF\xFEx", 4, "\xFF\xFEx "},
        {"\xE4\xBC", 3, "\xE4\xBC "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FitColumn(c.text, c.width), c.fitted);
    }
}

class GridColumnsTest : public CliTest {};

TEST_F(GridColumnsTest, WideCaptionsKeepTheDayColumnsInLine) {
    const std::string file = Path("wide.dat");
    ASSERT_EQ(Run({"add", file, "--create", "--caption", "\xE4\xBC\x9A\xE8\xAD\xB0 planning",
                   "--start", "2026-12-14 09:00", "--duration", "30"})
                  .exitCode,
              0);
    ASSERT_EQ(Run({"add", file, "--caption", "Lunch", "--start", "2026-12-15 12:00"}).exitCode, 0);
    TCliResult r = Run({"agenda", file, "--grid", "--from", "2026-12-14", "--width", "80",
                        "--first-day-of-week", "monday"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_GE(lines.size(), 4u) << r.out;
    // Ten columns a day: "09:00 " and two wide characters fill Monday's.
    EXPECT_EQ(lines[3],
              "09:00 \xE4\xBC\x9A\xE8\xAD\xB0|12:00 Lunc|          |          |"
              "          |          |");
}

}  // namespace
}  // namespace pb::test
