// What the program prints: safe single lines, valid JSON strings, help and usage errors.
#include "CliTestSupport.h"

namespace pb::test {
namespace {

class OutputCliTest : public CliTest {};

TEST_F(OutputCliTest, StoredTextCannotBreakLinesTerminalsOrJson) {
    TestCalendar cal;
    cal.Add("Say \"hi\" \\ now\nnext\x1b[31mred\x01", EncodeDateTime(2026, 12, 14, 9, 0),
            EncodeDateTime(2026, 12, 14, 10, 0), [](TSchedulerEvent& e) {
                // Written on a Western code page: "Café" in Windows-1252, and a C1 control.
                e.SetLocation("Caf\xE9");
                e.SetMessage(
                    "tab\there \xC2\x9B"
                    "2J");
            });
    cal.Save(Path("cal.dat"));

    TCliResult text = Run({"agenda", Path("cal.dat"), "--from", "2026-12-14"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out,
              "2026-12-14  09:00-10:00  Say \"hi\" \\ now next [31mred  @ Café  (ID 1)\n");

    TCliResult json = Run({"agenda", Path("cal.dat"), "--from", "2026-12-14", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"Caption\": \"Say \\\"hi\\\" \\\\ now\\nnext\\u001b[31mred\\u0001\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"Location\": \"Café\""), std::string::npos);
    EXPECT_NE(json.out.find("\"Message\": \"tab\\there \xC2\x9B"
                            "2J\""),
              std::string::npos);
    // No raw control character anywhere in the document.
    for (char c : json.out)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
}

TEST_F(OutputCliTest, HelpAndUsage) {
    TCliResult overview = Run({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    for (const char* command :
         {"agenda", "find", "due", "add", "delete", "describe", "copy", "check"})
        EXPECT_NE(overview.out.find(std::string("  ") + command + " "), std::string::npos)
            << command;

    TCliResult commandHelp = Run({"add", "--help"});
    EXPECT_EQ(commandHelp.exitCode, 0);
    EXPECT_EQ(commandHelp.out.rfind("Usage: pocketbell-cli add FILE --caption TEXT", 0), 0u);
    EXPECT_NE(commandHelp.out.find("weekly/2:mon,fri:count=6"), std::string::npos);
    EXPECT_EQ(Run({"help", "agenda"}).out, Run({"agenda", "-h"}).out);

    TCliResult nothing = Run({});
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_NE(nothing.err.find("Usage:"), std::string::npos);
    TCliResult unknown = Run({"frobnicate", "x.dat"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown command \"frobnicate\""), std::string::npos);
    // After "--" every argument is positional, "--help" included.
    TCliResult literal = Run({"find", Path("none.dat"), "--", "--help"});
    EXPECT_EQ(literal.exitCode, 1);
    EXPECT_NE(literal.err.find("Cannot open file"), std::string::npos);
}

}  // namespace
}  // namespace pb::test
