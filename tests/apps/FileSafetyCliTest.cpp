// Changes of a data file from the command line: writers that wait for each other, files that
// look damaged, private and read-only files, failed saves and things that are not files.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <set>

#include "CliTestSupport.h"
#include "common/FileLock.h"

namespace pb::test {
namespace {

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class FileSafetyCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        cal.Add("One", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 10, 0));
        cal.Add("Two", EncodeDateTime(2026, 12, 15, 9, 0), EncodeDateTime(2026, 12, 15, 10, 0));
        cal.Add("Three", EncodeDateTime(2026, 12, 16, 9, 0), EncodeDateTime(2026, 12, 16, 10, 0));
        SaveCalendar(cal);
    }
    TCliResult Add(const std::string& caption, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"add", file, "--caption", caption, "--start", "2026-12-20"};
        args.insert(args.end(), more.begin(), more.end());
        return Run(args);
    }
    std::set<std::string> Files() {
        std::set<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// Four writers with different environments, names for the file and --force: every add
// waits for the one before, so none is lost. (The storage tests run 4 x 200 changes through
// the same engine in forked processes; here whole programs, whose start costs more.)
TEST_F(FileSafetyCliTest, ConcurrentWritersLoseNoChange) {
    // Syncs on a memory file system cost nothing: the test measures exclusion, not the disk.
    const std::unique_ptr<TTempFolder> memory = TTempFolder::InMemory("pbcli");
    const std::string where = memory ? memory->Path().string() : dir;
    const std::string data = where + "/cal.dat";
    std::filesystem::copy_file(file, data);
    std::filesystem::create_symlink(data, where + "/link.dat");
    constexpr int kAdds = 25;
    struct Writer {
        std::string name, path, env;
        bool force;
    } writers[] = {
        {"a", data, "XDG_RUNTIME_DIR=" + dir, false},
        {"b", "cal.dat", "TMPDIR=/var/tmp", true},
        {"c", where + "/link.dat", "XDG_RUNTIME_DIR=/nonexistent", false},
        {"d", data, "HOME=/nonexistent", true},
    };
    std::vector<pid_t> children;
    for (const Writer& w : writers) {
        std::string script = "i=1; while [ $i -le " + std::to_string(kAdds) + " ]; do " + w.env +
                             " \"$CLI\" add \"" + w.path + "\" --caption " + w.name +
                             "$i --start 2026-12-20" + (w.force ? " --force" : "") +
                             " >/dev/null 2>>errors-" + w.name + " || exit 1; i=$((i+1)); done";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(where.c_str()) != 0)
                _exit(126);
            setenv("CLI", PB_CLI_PATH, 1);
            setenv("POCKETBELL_RUNTIME_DIR", dir.c_str(), 1);
            unsetenv("XDG_RUNTIME_DIR");
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        waitpid(children[i], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << writers[i].name << ": " << ReadFileBytes(where + "/errors-" + writers[i].name);
    }

    TestCalendar cal;
    cal.Load(data);
    std::set<std::string> captions;
    std::set<int> ids;
    for (int i = 0; i < cal.storage.EventCount(); ++i) {
        captions.insert(cal.storage.Events(i).Caption());
        ids.insert(cal.storage.Events(i).ID().AsInteger());
    }
    EXPECT_EQ(cal.storage.EventCount(), 3 + 4 * kAdds);
    EXPECT_EQ(captions.size(), 3u + 4 * kAdds);
    EXPECT_EQ(ids.size(), 3u + 4 * kAdds);
}

TEST_F(FileSafetyCliTest, AWriterWaitsBoundedlyForTheFilesLockEvenWithForce) {
    TFileLock other(file);
    ASSERT_TRUE(other.Acquire(0));
    for (bool force : {false, true}) {
        SCOPED_TRACE(force);
        std::vector<std::string> more{"--wait", "0"};
        if (force)
            more.push_back("--force");
        TCliResult r = Add("blocked", more);
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_NE(r.err.find("another change of " + file + " is still going on"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("Pocketbell is running"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileBytes(file), before);
    }
    other.Release();
    EXPECT_EQ(Add("free", {"--wait", "0"}).exitCode, 0);
}

// A file whose tail a crash zeroed still loads: check says what is wrong with it, a change
// is refused, and a forced change keeps the damaged bytes and the good backup.
TEST_F(FileSafetyCliTest, ADamagedFileIsToldAndNeverReplacesTheBackup) {
    TestCalendar first;
    first.Add("One", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 10, 0));
    first.Save(Path("first.dat"));
    const std::size_t firstRowEnd = ReadFileBytes(Path("first.dat")).size();
    std::string damaged = before;
    std::fill(damaged.begin() + static_cast<long>(firstRowEnd), damaged.end(), '\0');
    WriteFileBytes(file, damaged);
    const std::string goodBackup = before;
    WriteFileBytes(Path("cal.~dat"), goodBackup);

    TCliResult check = Run({"check", file});
    EXPECT_EQ(check.exitCode, 4) << check.err;
    EXPECT_NE(check.out.find("record IDs of 0 or less: 2\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("bytes after the last row: "), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("the file looks damaged"), std::string::npos) << check.out;

    TCliResult refused = Add("new");
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_NE(refused.err.find("looks damaged"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFileBytes(file), damaged);
    EXPECT_EQ(ReadFileBytes(Path("cal.~dat")), goodBackup);

    TCliResult forced = Add("new", {"--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    const std::string copy = Path("cal.damaged-");
    std::string copyName;
    for (const std::string& name : Files())
        if (name.rfind("cal.damaged-", 0) == 0)
            copyName = name;
    ASSERT_FALSE(copyName.empty());
    EXPECT_EQ(ReadFileBytes(Path(copyName)), damaged);
    EXPECT_NE(forced.err.find(Path(copyName)), std::string::npos) << forced.err;
    EXPECT_EQ(ReadFileBytes(Path("cal.~dat")), goodBackup);

    // Random bytes after a valid file: the same.
    WriteFileBytes(Path("tail.dat"), before + std::string(1000, 'x'));
    TCliResult tail = Run({"check", Path("tail.dat")});
    EXPECT_EQ(tail.exitCode, 4);
    EXPECT_NE(tail.out.find("bytes after the last row: 1000\n"), std::string::npos) << tail.out;
}

TEST_F(FileSafetyCliTest, PrivateAndReadOnlyFilesStaySo) {
    // The backup of a private file is private, whatever the old backup's mode was.
    ::chmod(file.c_str(), 0600);
    WriteFileBytes(Path("cal.~dat"), "old");
    ::chmod(Path("cal.~dat").c_str(), 0644);
    ASSERT_EQ(Add("private").exitCode, 0);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(Path("cal.~dat")), 0600u);
    EXPECT_EQ(ReadFileBytes(Path("cal.~dat")), before);

    ::chmod(file.c_str(), 0444);
    const std::string saved = ReadFileBytes(file);
    TCliResult refused = Add("read-only");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("read-only"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFileBytes(file), saved);
    TCliResult forced = Add("read-only", {"--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(ModeOf(file), 0444u);
    EXPECT_NE(ReadFileBytes(file), saved);
}

// The disk fills up halfway through the save: the message names the file, the system's
// reason and that the file is unchanged; nothing is left beside it.
TEST_F(FileSafetyCliTest, AFailedSaveSaysWhyAndLeavesTheFileAsItWas) {
    const auto filesBefore = Files();
    fileSizeLimit = static_cast<long>(before.size()) + 20;  // the backup fits, the file not
    TCliResult r = Add("too much");
    fileSizeLimit = 0;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Cannot save \"" + file + "\": File too large"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("is unchanged"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(file), before);
    auto filesAfter = Files();
    filesAfter.erase("cal.~dat");
    filesAfter.erase("cal.dat.~lock");
    EXPECT_EQ(filesAfter, filesBefore);
}

// A FIFO would hang every open for good; a device or a folder is never replaced.
TEST_F(FileSafetyCliTest, OnlyRegularFilesAreOpenedOrReplaced) {
    ASSERT_EQ(::mkfifo(Path("fifo.dat").c_str(), 0600), 0);
    for (const char* command : {"agenda", "check", "add", "delete"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command, Path("fifo.dat")};
        if (std::string(command) == "add")
            args.insert(args.end(), {"--caption", "x", "--start", "2026-12-20"});
        if (std::string(command) == "delete")
            args.push_back("1");
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }

    std::string device = Path("null.dat");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        std::filesystem::create_symlink("/dev/null", device);
    TCliResult ontoDevice = Run({"copy", file, device, "--force"});
    EXPECT_EQ(ontoDevice.exitCode, 1);
    EXPECT_NE(ontoDevice.err.find("not a regular file"), std::string::npos) << ontoDevice.err;
    EXPECT_EQ(std::filesystem::status(device).type(), std::filesystem::file_type::character);

    std::filesystem::create_directory(Path("folder"));
    TCliResult intoFolder = Run({"copy", file, Path("folder")});
    EXPECT_EQ(intoFolder.exitCode, 1);
    EXPECT_NE(intoFolder.err.find(Path("folder") + " is a folder"), std::string::npos)
        << intoFolder.err;
    EXPECT_TRUE(std::filesystem::is_empty(Path("folder")));
}

}  // namespace
}  // namespace pb::test
