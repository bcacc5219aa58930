// What the program prints: safe single lines, valid JSON strings, help and usage errors.
#include "CliTestSupport.h"

namespace pb::test {
namespace {

// Adds nothing to CliTest; it only groups the output tests under one name.
class OutputCliTest : public CliTest {};

TEST_F(OutputCliTest, StoredTextCannotBreakLinesTerminalsOrJson) {
    TestCalendar cal;
    // The caption mixes JSON specials, a quote and a backslash, with line and terminal controls: a
    // newline, an escape byte that starts a colour sequence, and the byte 0x01.
    cal.Add("Say \"hi\" \\ now\nnext\x1b[31mred\x01", EncodeDateTime(2026, 12, 14, 9, 0),
            EncodeDateTime(2026, 12, 14, 10, 0), [](TSchedulerEvent& e) {
                // Written on a Western code page: "Café" in Windows-1252, and a C1 control.
                e.SetLocation("Caf\xE9");
                e.SetMessage(
                    "tab\there \xC2\x9B"
                    "2J");
            });
    // The calendar is written in process, so the stored text holds the control bytes exactly as
    // given.
    cal.Save(Path("cal.dat"));

    TCliResult text = Run({"agenda", Path("cal.dat"), "--from", "2026-12-14", "--order", "list"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // In the one-line listing the newline and the escape byte each show as a space, which leaves
    // "[31mred" as plain text. The location's single byte comes out as UTF-8.
    EXPECT_EQ(text.out,
              "2026-12-14  09:00-10:00  Say \"hi\" \\ now next [31mred  @ Café  (ID 1)\n");

    TCliResult json = Run({"agenda", Path("cal.dat"), "--from", "2026-12-14", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"Caption\": \"Say \\\"hi\\\" \\\\ now\\nnext\\u001b[31mred\\u0001\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"Location\": \"Café\""), std::string::npos);
    // The tab is escaped, but the two-byte C1 control passes through unchanged, because both of
    // its bytes are at or above 0x20.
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
    // Each command must appear indented by two spaces and followed by a space, so a name that
    // occurs only inside other text does not count.
    for (const char* command :
         {"agenda", "find", "due", "add", "delete", "describe", "copy", "check"})
        EXPECT_NE(overview.out.find(std::string("  ") + command + " "), std::string::npos)
            << command;

    TCliResult commandHelp = Run({"add", "--help"});
    EXPECT_EQ(commandHelp.exitCode, 0);
    // rfind at position 0 works as a starts-with test: it returns 0 only when the usage line
    // begins the output.
    EXPECT_EQ(commandHelp.out.rfind("Usage: pocketbell-cli add FILE --caption TEXT", 0), 0u);
    EXPECT_NE(commandHelp.out.find("weekly/2:mon,fri:count=6"), std::string::npos);
    // The help command and -h after a command must print identical text.
    EXPECT_EQ(Run({"help", "agenda"}).out, Run({"agenda", "-h"}).out);

    TCliResult nothing = Run({});
    // Exit code 2 marks usage errors, as for the unknown command below; 1 marks failures at run
    // time, such as a file that cannot be opened.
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

namespace pb::test {
namespace {

// What bash offers after the words typed so far, with the completion script loaded.
std::string Completions(const std::string& words, int current) {
    // The words are pasted unquoted into a bash array, so callers write '' for an empty word. The
    // program path is word 0, so COMP_CWORD counts from it.
    const std::string script = std::string("source '") + PB_CLI_COMPLETION + "'; COMP_WORDS=('" +
                               PB_CLI_PATH + "' " + words +
                               "); COMP_CWORD=" + std::to_string(current) +
                               "; _pocketbell_cli; echo \"${COMPREPLY[*]}\"";
    // The script reaches bash through an environment variable, so its quotes need no second layer
    // of escaping inside the shell command that popen runs.
    const std::string command = "bash -c \"$PB_SCRIPT\"";
    setenv("PB_SCRIPT", script.c_str(), 1);
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reading stops when fread returns 0. If popen fails, the result stays empty and the
        // comparisons fail.
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    unsetenv("PB_SCRIPT");
    return out;
}

TEST(BashCompletion, OffersCommandsOptionsAndValues) {
    // The offered words keep the order of the full command list on the next line, not alphabetical
    // order.
    EXPECT_EQ(Completions("d", 1), "due delete dismiss describe\n");
    EXPECT_EQ(Completions("''", 1),
              "agenda find due add edit delete dismiss snooze describe copy check export import --help "
              "--version\n");
    // Word 4 is the one being typed; snooze, the file and the ID come before it.
    EXPECT_EQ(Completions("snooze cal.dat 1 --m", 4), "--minutes\n");
    EXPECT_EQ(Completions("agenda cal.dat --w", 3), "--week --width\n");
    EXPECT_EQ(Completions("agenda cal.dat --order ''", 4), "time list\n");
    // After --start, date words are offered, filtered by the typed prefix.
    EXPECT_EQ(Completions("add cal.dat --start to", 4), "today tomorrow\n");
}

TEST_F(CliTest, VersionAndHelpfulMissingFile) {
    TCliResult version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("pocketbell-cli ", 0), 0u) << version.out;
    for (const char* command : {"agenda", "delete"}) {
        std::vector<std::string> args{command, Path("none.dat")};
        // delete also takes an event ID, so the argument list is complete and the missing file is
        // the only error left.
        if (std::string(command) == "delete")
            args.push_back("1");
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1);
        // Both commands print the same hint, with the path exactly as it was given.
        EXPECT_NE(r.err.find("there is no such file. 'pocketbell-cli add " + Path("none.dat") +
                             " --create --caption TEXT --start DATE' starts a new data file."),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace pb::test
