/*
 * Tests TInstallRecord, the list of what an installation created, and TErrorLog, which splits
 * setup errors between message boxes and a log. Records go through a text round trip, merging,
 * forgetting a folder, and refusing damaged or unwritable text.
 */
#include "setup/InstallRecord.h"

#include <gtest/gtest.h>

#include "common/Errors.h"
#include "setup/ErrorLog.h"
#include "setup/SetupPlatform.h"

namespace pb {
namespace {

TEST(InstallRecordTest, TextRoundTripKeepsOrderAndDropsRepeats) {
    TInstallRecord record;
    record.name = "Pocketbell";
    record.directory = "/home/u/.local/opt/Pocketbell";
    record.Add(ikDirectory, "/home/u/.local/opt/Pocketbell");
    record.Add(ikFile, "/home/u/.local/opt/Pocketbell/Pocketbell");
    record.Add(ikShortcut, "/home/u/Desktop/Pocketbell.desktop");
    // A repeat of an item already added. Add keeps only the first, so five calls leave four items
    // in their original order.
    record.Add(ikFile, "/home/u/.local/opt/Pocketbell/Pocketbell");
    record.Add(ikRegistryKey, std::string(kUninstallKeyPrefix) + "Pocketbell");
    auto back = TInstallRecord::FromText(record.ToText());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Pocketbell");
    EXPECT_EQ(back->directory, record.directory);
    EXPECT_EQ(back->Items(), record.Items());
    EXPECT_EQ(back->Items().size(), 4u);
}

TEST(InstallRecordTest, MergePutsTheOlderItemsFirst) {
    TInstallRecord older, newer;
    older.Add(ikDirectory, "/a");
    older.Add(ikFile, "/a/old");
    newer.Add(ikDirectory, "/a/sub");
    newer.Add(ikFile, "/a/old");
    // The older record's items come first and the repeat of /a/old is dropped, giving /a, /a/old,
    // /a/sub.
    newer.Merge(older);
    EXPECT_EQ(newer.Items(),
              (std::vector<TInstallItem>{
                  {ikDirectory, "/a"}, {ikFile, "/a/old"}, {ikDirectory, "/a/sub"}}));
}

TEST(InstallRecordTest, ForgetDropsAFolderAndWhatIsBelowIt) {
    TInstallRecord record;
    record.Add(ikDirectory, "/d/Setup");
    record.Add(ikFile, "/d/Setup/x");
    // Shares the string prefix /d/Setup but is not inside that folder, so Forget keeps it. The
    // folder, the file below it and the plain file named /d/Setup are all removed.
    record.Add(ikFile, "/d/Setup.dat");
    record.Add(ikFile, "/d/Setup");
    record.Forget("/d/Setup");
    EXPECT_EQ(record.Items(), (std::vector<TInstallItem>{{ikFile, "/d/Setup.dat"}}));
}

TEST(InstallRecordTest, DamagedTextIsNoRecord) {
    // The text must start with the header line, name a full directory, and give each item as a
    // known kind, a tab and a non-empty path. Breaking any of these makes FromText return nothing.
    const char* texts[] = {
        "",
        "something else\n",
        "Installation record 1\nname\tX\n",                       // no directory
        "Installation record 1\nname\tX\ndirectory\trelative\n",  // not a full path
        "Installation record 1\ndirectory\t/d\nunknown\t/d/x\n",  // unknown kind
        "Installation record 1\ndirectory\t/d\nfile /d/x\n",      // no tab
        "Installation record 1\ndirectory\t/d\nfile\t\n",         // empty path
    };
    for (const char* text : texts)
        EXPECT_FALSE(TInstallRecord::FromText(text)) << text;
}

TEST(InstallRecordTest, PathWithLineBreakCannotBeRecorded) {
    TInstallRecord record;
    record.directory = "/d";
    record.Add(ikFile, "/d/a\nb");
    // The text form holds one item per line, so a path containing a line break cannot be written
    // and ToText throws.
    EXPECT_THROW(record.ToText(), EConvertError);
}

class TRecordedMessages : public TSetupMessages {
public:
    std::vector<std::string> shown;
    void ShowError(const std::string& text) override { shown.push_back(text); }
};

TEST(ErrorLogTest, ModesDecideBetweenBoxAndLogAndUntoldErrorsAreShownOnce) {
    TRecordedMessages messages;
    TErrorLog log(messages);
    EXPECT_FALSE(log.HasErrors());
    log.ReportError("only logged");  // mode 0 is mode 2
    log.ReportError("box only", emShowBox);
    log.ReportError("both", emShowBox | emLog);
    log.ReportError("also logged", emLog);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"box only", "both"}));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"only logged", "both", "also logged"}));
    log.ShowUntold();
    // ShowUntold joins the logged errors that were not already shown in a box into one message,
    // separated by line breaks. The second call adds nothing, so each error is shown once.
    log.ShowUntold();
    EXPECT_EQ(messages.shown,
              (std::vector<std::string>{"box only", "both", "only logged\nalso logged"}));
    log.ClearErrors();
    EXPECT_FALSE(log.HasErrors());
}

}  // namespace
}  // namespace pb
