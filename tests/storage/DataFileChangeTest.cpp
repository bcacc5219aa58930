// A change of a data file on the disk: suspect files, the copies that keep the user's data,
// the file's mode and owner, and every failing step of a save.
#include "storage/DataFileChange.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "common/Errors.h"
#include "common/FileStream.h"
#include "common/MemoryStream.h"
#include "platform/os/FileCalls.h"
#include "support/TempFolder.h"
#include "tests/storage/StorageFixture.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
namespace fc = filecalls;
using Bytes = std::string;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes, unsigned mode) {
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

Bytes StoredBytes(TSchedulerStorage& storage) {
    TMemoryStream stream;
    storage.SaveToStream(stream);
    auto bytes = stream.TakeBytes();
    return Bytes(bytes.begin(), bytes.end());
}

void PutInt(Bytes& bytes, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

constexpr std::size_t kHeaderSize = 418;  // up to and including the row count
constexpr std::size_t kRowCountAt = 414;

class DataFileChangeTest : public ::testing::Test {
protected:
    void SetUp() override { fc::ClearFaults(); }
    void TearDown() override { fc::ClearFaults(); }

    // Three events of equal row length, as the program writes them.
    Bytes GoodFile(int events = 3) {
        test::StorageTestBase cal;
        for (int i = 0; i < events; ++i)
            cal.Add("Event " + std::to_string(i), EncodeDateTime(2026, 12, 14 + i, 9), 1.0 / 24);
        return StoredBytes(cal.storage);
    }
    std::size_t RowLength() { return GoodFile(1).size() - kHeaderSize; }

    // The files beside the data file that are not the data file, its backup or its lock.
    std::set<std::string> Leftovers() {
        std::set<std::string> names;
        for (auto& entry : fs::directory_iterator(dir)) {
            auto name = entry.path().filename().string();
            if (name != "cal.dat" && name != "cal.~dat" && name != "cal.dat.~lock")
                names.insert(name);
        }
        return names;
    }

    TTempFolder folder{"pb-change"};
    const fs::path& dir = folder.Path();
    fs::path file = dir / "cal.dat", backup = dir / "cal.~dat";
};

TEST_F(DataFileChangeTest, SuspectFilesAreToldByKindAndCount) {
    const Bytes good = GoodFile();
    const std::size_t row = RowLength();
    struct Case {
        const char* name;
        Bytes bytes;
        TDataFileSuspicion expected;
    };
    Bytes zeroedTail = good;
    std::fill(zeroedTail.begin() + static_cast<long>(kHeaderSize + row), zeroedTail.end(), '\0');
    Bytes duplicate = good;
    PutInt(duplicate, kHeaderSize + row + 1, 1);
    Bytes negative = good;
    PutInt(negative, kHeaderSize + 1, -5);
    Bytes emptyRow = good + '\x01';
    PutInt(emptyRow, kRowCountAt, 4);
    std::vector<Case> cases = {
        {"sound", good, {}},
        // Two zeroed rows read as rows of ID 0, each of 96 bytes (every value present and
        // zero or empty, the variants Null), and leave zeros after the last one.
        {"zeroed tail", zeroedTail, {0, 2, 0, static_cast<std::int64_t>(2 * row - 2 * 96)}},
        {"bytes after the last row", good + "random bytes", {0, 0, 0, 12}},
        {"duplicate ID", duplicate, {0, 0, 1, 0}},
        {"negative ID", negative, {0, 1, 0, 0}},
        {"empty row", emptyRow, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file, c.bytes, 0644);
        test::StorageTestBase cal;
        TDataFileSuspicion found = LoadDataFileInspected(cal.storage, file.string());
        EXPECT_EQ(found.EmptyRows, c.expected.EmptyRows);
        EXPECT_EQ(found.NonPositiveIds, c.expected.NonPositiveIds);
        EXPECT_EQ(found.DuplicateIds, c.expected.DuplicateIds);
        EXPECT_EQ(found.TrailingBytes, c.expected.TrailingBytes);
        EXPECT_EQ(found.Any(), c.expected.Any());

        TDataFileChange change(file.string());
        test::StorageTestBase other;
        change.Load(other.storage);
        EXPECT_EQ(change.Suspicion().Summary(), found.Summary());
    }
}

TEST_F(DataFileChangeTest, SavingOverASuspectFileKeepsItsBytesInACopyNoSaveOverwrites) {
    const Bytes damaged = GoodFile() + "random bytes";
    WriteBytes(file, damaged, 0600);
    WriteBytes(backup, "the last good state", 0600);

    test::StorageTestBase cal;  // now: 12 December 2026, 10:17:45
    TDataFileChange change(file.string());
    ASSERT_TRUE(change.Lock(0));
    change.Load(cal.storage);
    ASSERT_TRUE(change.Suspicion().Any());
    cal.Add("new");
    auto saved = change.Save(cal.storage, cal.time.Now());
    const fs::path copy = dir / "cal.damaged-20261212-101745.~dat";
    EXPECT_EQ(saved.DamagedCopy, copy.string());
    EXPECT_EQ(ReadBytes(copy), damaged);
    EXPECT_EQ(ModeOf(copy), 0600u);
    EXPECT_EQ(ReadBytes(backup), "the last good state");
    EXPECT_EQ(ReadBytes(file), StoredBytes(cal.storage));

    // A file that stays suspect gets a copy beside the first one, never over it.
    WriteBytes(file, damaged + "more", 0600);
    TDataFileChange again(file.string());
    test::StorageTestBase other;
    again.Load(other.storage);
    auto second = again.Save(other.storage, cal.time.Now());
    EXPECT_EQ(second.DamagedCopy, (dir / "cal.damaged-20261212-101745-2.~dat").string());
    EXPECT_EQ(ReadBytes(second.DamagedCopy), damaged + "more");
    EXPECT_EQ(ReadBytes(copy), damaged);
}

TEST_F(DataFileChangeTest, BackupAndSavedFileTakeTheDataFilesModeAndOwner) {
    const Bytes old = GoodFile();
    WriteBytes(file, old, 0600);
    WriteBytes(backup, "an old world-readable backup", 0644);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }

    test::StorageTestBase cal;
    TDataFileChange change(file.string());
    change.Load(cal.storage);
    EXPECT_FALSE(change.ReadOnly());
    cal.Add("new");
    change.Save(cal.storage, cal.time.Now());
    EXPECT_EQ(ReadBytes(backup), old);
    for (const fs::path& path : {file, backup}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(ModeOf(path), 0600u);
        if (root) {
            struct stat st {};
            ::stat(path.c_str(), &st);
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }

    // Read-only by its permissions, for the administrator too.
    ::chmod(file.c_str(), 0444);
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    }
    TDataFileChange readOnly(file.string());
    test::StorageTestBase other;
    readOnly.Load(other.storage);
    EXPECT_TRUE(readOnly.ReadOnly());
}

// Every write-side step of a save (the backup's and the file's) fails in turn. Whatever
// fails, the file holds the old or the new content, the result says which, nothing is left
// beside the file, and the backup is the file as loaded or the one before.
TEST_F(DataFileChangeTest, EveryFailingStepOfASaveLeavesOldOrNewAndSaysWhich) {
    const Bytes old = GoodFile();
    const Bytes oldBackup = GoodFile(1);
    const fc::TFileCall kinds[] = {fc::TFileCall::Write,  fc::TFileCall::Sync,
                                   fc::TFileCall::Close,  fc::TFileCall::Link,
                                   fc::TFileCall::Rename, fc::TFileCall::SyncFolder};
    int failuresSeen = 0;
    for (bool unnamed : {true, false}) {
        for (fc::TFileCall kind : kinds) {
            // A clean run counts the calls of this kind.
            auto run = [&](int nth, int error, Bytes& expectedNew) {
                WriteBytes(file, old, 0640);
                WriteBytes(backup, oldBackup, 0640);
                test::StorageTestBase cal;
                TDataFileChange change(file.string());
                change.Load(cal.storage);
                cal.Add("added");
                expectedNew = StoredBytes(cal.storage);
                fc::ClearFaults();
                if (!unnamed)
                    fc::InjectFault(fc::TFileCall::CreateUnnamed, 0, EOPNOTSUPP);
                if (nth > 0)
                    fc::InjectFault(kind, nth, error);
                return change.Save(cal.storage, cal.time.Now());
            };
            Bytes expectedNew;
            run(0, 0, expectedNew);
            const int calls = fc::CallCount(kind);
            if (!unnamed && kind == fc::TFileCall::Link)
                EXPECT_EQ(calls, 0);
            else
                EXPECT_GT(calls, 0);
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + " kind " +
                             std::to_string(static_cast<int>(kind)) + " call " +
                             std::to_string(nth));
                const int error = nth % 2 ? ENOSPC : EIO;
                const std::string reason = fc::ReasonText(error);
                bool saved = false;
                std::string message;
                try {
                    auto result = run(nth, error, expectedNew);
                    saved = true;
                    for (const auto& w : result.Warnings)
                        message += w;
                } catch (const EPocketbellError& e) {
                    message = e.what();
                }
                fc::ClearFaults();
                const Bytes now = ReadBytes(file);
                if (saved) {
                    EXPECT_EQ(now, expectedNew);
                    EXPECT_EQ(ReadBytes(backup), old);
                    // Only the folder's sync may fail under a save that is made, and then
                    // the result says so.
                    EXPECT_EQ(kind, fc::TFileCall::SyncFolder);
                    EXPECT_NE(message.find("is saved"), std::string::npos) << message;
                    EXPECT_NE(message.find(reason), std::string::npos) << message;
                } else {
                    ++failuresSeen;
                    EXPECT_EQ(now, old);
                    const Bytes b = ReadBytes(backup);
                    EXPECT_TRUE(b == old || b == oldBackup);
                    EXPECT_NE(message.find(reason), std::string::npos) << message;
                    EXPECT_NE(message.find("\"" + file.string() + "\""), std::string::npos)
                        << message;
                    EXPECT_NE(message.find("unchanged"), std::string::npos) << message;
                }
                EXPECT_EQ(ModeOf(file), 0640u);
                EXPECT_EQ(Leftovers(), std::set<std::string>{});
            }
        }
    }
    EXPECT_GT(failuresSeen, 10);
}

ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_ino;
}

// While the file on the disk is the one loaded or saved, the backup is that file itself
// under the backup's name: the old bytes, the data file's mode, nothing copied.
TEST_F(DataFileChangeTest, TheBackupIsTheUnchangedFileItselfUnderASecondName) {
    const Bytes old = GoodFile();
    WriteBytes(file, old, 0640);
    WriteBytes(backup, "an older backup", 0600);
    const ino_t loadedInode = InodeOf(file);

    test::StorageTestBase cal;
    TDataFileChange change(file.string());
    change.Load(cal.storage);
    cal.Add("first");
    fc::ClearFaults();
    change.Save(cal.storage, cal.time.Now());
    EXPECT_EQ(fc::CallCount(fc::TFileCall::HardLink), 1);
    EXPECT_EQ(InodeOf(backup), loadedInode);
    EXPECT_NE(InodeOf(file), loadedInode);
    EXPECT_EQ(ReadBytes(backup), old);
    EXPECT_EQ(ModeOf(backup), 0640u);
    const Bytes first = StoredBytes(cal.storage);
    EXPECT_EQ(ReadBytes(file), first);

    // The next save of the same change backs up the file the first one wrote.
    const ino_t firstInode = InodeOf(file);
    cal.Add("second");
    change.Save(cal.storage, cal.time.Now());
    EXPECT_EQ(InodeOf(backup), firstInode);
    EXPECT_EQ(ReadBytes(backup), first);
    EXPECT_EQ(ReadBytes(file), StoredBytes(cal.storage));

    // A save that fails after the backup leaves the backup and the file as one file, and the
    // next save still ends with the right two files and nothing beside them.
    cal.Add("third");
    fc::ClearFaults();
    fc::InjectFault(fc::TFileCall::Rename, 2, ENOSPC);
    const Bytes second = ReadBytes(file);
    EXPECT_THROW(change.Save(cal.storage, cal.time.Now()), ESaveError);
    fc::ClearFaults();
    EXPECT_EQ(InodeOf(backup), InodeOf(file));
    EXPECT_EQ(ReadBytes(file), second);
    change.Save(cal.storage, cal.time.Now());
    EXPECT_EQ(ReadBytes(backup), second);
    EXPECT_EQ(ReadBytes(file), StoredBytes(cal.storage));
    EXPECT_NE(InodeOf(backup), InodeOf(file));
    EXPECT_EQ(Leftovers(), std::set<std::string>{});
}

// When the file on the disk may not be the one loaded, or no second name can be made, the
// backup is a copy of the loaded bytes, never of whatever the file holds now.
TEST_F(DataFileChangeTest, AFileChangedBehindOurBackIsBackedUpAsLoadedByACopy) {
    const Bytes old = GoodFile();
    const Bytes other = GoodFile(2);
    struct Case {
        const char* name;
        std::function<void()> meddle;
    };
    const std::vector<Case> cases = {
        {"replaced by another file", [&] { WriteBytes(file, other, 0640); }},
        {"rewritten in place, same size",
         [&] {
             Bytes same = old;
             same[kHeaderSize + 20] ^= 0x55;
             std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << same;
             // A later time than the load's, as a clock that moved on gives it.
             struct timespec times[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             ::utimensat(AT_FDCWD, file.c_str(), times, 0);
         }},
        {"no hard links on this file system",
         [&] { fc::InjectFault(fc::TFileCall::HardLink, 0, EPERM); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file, old, 0640);
        WriteBytes(backup, "an older backup", 0600);
        test::StorageTestBase cal;
        TDataFileChange change(file.string());
        change.Load(cal.storage);
        fc::ClearFaults();
        c.meddle();
        const ino_t onDisk = InodeOf(file);
        cal.Add("added");
        change.Save(cal.storage, cal.time.Now());
        fc::ClearFaults();
        EXPECT_EQ(ReadBytes(backup), old);
        EXPECT_NE(InodeOf(backup), onDisk);
        EXPECT_EQ(ModeOf(backup), 0640u);
        EXPECT_EQ(ReadBytes(file), StoredBytes(cal.storage));
        EXPECT_EQ(Leftovers(), std::set<std::string>{});
    }

    // Through a symbolic link the backup sits beside the link, perhaps on another file
    // system than the file: always a copy.
    const fs::path real = dir / "real.dat";
    WriteBytes(real, old, 0640);
    fs::remove(file);
    fs::create_symlink(real, file);
    test::StorageTestBase cal;
    TDataFileChange change(file.string());
    change.Load(cal.storage);
    cal.Add("added");
    change.Save(cal.storage, cal.time.Now());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_FALSE(fs::is_symlink(backup));
    EXPECT_EQ(ReadBytes(backup), old);
    EXPECT_NE(InodeOf(backup), InodeOf(real));
    EXPECT_EQ(ReadBytes(real), StoredBytes(cal.storage));
}

// A change kept open for long keeps the loaded or saved bytes on the disk, out of memory;
// its backups are the same as those of one that keeps them in memory, whatever happened to
// the data file since, and when no scratch file can be had the bytes stay in memory.
TEST_F(DataFileChangeTest, BytesKeptOnTheDiskGiveTheSameBackupsAsBytesInMemory) {
    const Bytes old = GoodFile();
    const auto rewriteInPlace = [&] {
        Bytes same = ReadBytes(file);
        same[kHeaderSize + 20] ^= 0x55;
        std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << same;
        struct timespec times[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    };
    struct Case {
        const char* name;
        bool scratchRefused;
        std::function<void()> meddle;
    };
    const std::vector<Case> cases = {
        {"left alone", false, [] {}},
        {"rewritten in place", false, rewriteInPlace},
        {"replaced by another file", false, [&] { WriteBytes(file, GoodFile(2), 0640); }},
        {"removed", false, [&] { fs::remove(file); }},
        {"no hard links", false, [] { fc::InjectFault(fc::TFileCall::HardLink, 0, EPERM); }},
        {"rewritten in place, no scratch file", true, rewriteInPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file, old, 0640);
        WriteBytes(backup, "an older backup", 0600);
        test::StorageTestBase cal;
        TDataFileChange change(file.string());
        change.SetKeepBytesOnDisk(true);
        fc::ClearFaults();
        if (c.scratchRefused)
            fc::InjectFault(fc::TFileCall::Scratch, 0, EOPNOTSUPP);
        change.Load(cal.storage);
        EXPECT_EQ(change.BytesInMemory(), c.scratchRefused);
        // Twice: the second backup is the file as the first save left it.
        Bytes expectedBackup = old;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            c.meddle();
            cal.Add("added " + std::to_string(round));
            const auto saved = change.Save(cal.storage, cal.time.Now());
            EXPECT_EQ(saved.BackupError, "");
            EXPECT_EQ(ReadBytes(backup), expectedBackup);
            EXPECT_EQ(ModeOf(backup), 0640u);
            expectedBackup = StoredBytes(cal.storage);
            EXPECT_EQ(ReadBytes(file), expectedBackup);
            EXPECT_EQ(change.BytesInMemory(), c.scratchRefused);
            EXPECT_EQ(Leftovers(), std::set<std::string>{});
        }
        fc::ClearFaults();
    }

    // A suspect file's bytes may be the only record of the data: they stay in memory.
    const Bytes damaged = old + "random bytes";
    WriteBytes(file, damaged, 0600);
    test::StorageTestBase cal;
    TDataFileChange change(file.string());
    change.SetKeepBytesOnDisk(true);
    change.Load(cal.storage);
    ASSERT_TRUE(change.Suspicion().Any());
    EXPECT_TRUE(change.BytesInMemory());
    rewriteInPlace();
    const auto saved = change.Save(cal.storage, cal.time.Now());
    EXPECT_EQ(ReadBytes(saved.DamagedCopy), damaged);
    EXPECT_FALSE(change.BytesInMemory());
}

// Bytes kept on the disk that come back damaged never make a backup: the backup stays as it
// was, and the save goes on only where the backup may fail, saying why.
TEST_F(DataFileChangeTest, DamagedKeptBytesMakeNoBackup) {
    const Bytes old = GoodFile();
    for (bool backupMayFail : {true, false}) {
        SCOPED_TRACE(backupMayFail);
        WriteBytes(file, old, 0640);
        WriteBytes(backup, "an older backup", 0600);
        test::StorageTestBase cal;
        TDataFileChange change(file.string());
        change.SetKeepBytesOnDisk(true);
        change.SetBackupMayFail(backupMayFail);
        change.Load(cal.storage);
        ASSERT_FALSE(change.BytesInMemory());
        int scratch = -1;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = fs::read_symlink(entry.path(), error).string();
            if (!error && target.rfind(dir.string() + "/", 0) == 0 &&
                target.find("(deleted)") != std::string::npos)
                scratch = std::stoi(entry.path().filename().string());
        }
        ASSERT_GE(scratch, 0);
        ASSERT_EQ(::ftruncate(scratch, 10), 0);
        // Not the loaded file any more: the backup has to be written from the kept bytes.
        WriteBytes(file, GoodFile(2), 0640);
        const Bytes onDisk = ReadBytes(file);
        cal.Add("added");
        if (backupMayFail) {
            const auto saved = change.Save(cal.storage, cal.time.Now());
            EXPECT_NE(saved.BackupError.find("cannot be read"), std::string::npos)
                << saved.BackupError;
            EXPECT_EQ(ReadBytes(file), StoredBytes(cal.storage));
        } else {
            EXPECT_THROW(change.Save(cal.storage, cal.time.Now()), ESaveError);
            EXPECT_EQ(ReadBytes(file), onDisk);
        }
        EXPECT_EQ(ReadBytes(backup), "an older backup");
        EXPECT_EQ(Leftovers(), std::set<std::string>{});
    }
}

// Four processes change the file 200 times each, under different environments and names
// for the file (absolute, relative, through a link): each change waits for the one before,
// so all 800 are in the file.
TEST_F(DataFileChangeTest, ConcurrentChangesWaitForEachOtherAndLoseNothing) {
    // Syncs on a memory file system cost nothing: the test measures exclusion, not the disk.
    const std::unique_ptr<TTempFolder> memory = TTempFolder::InMemory("pb-change");
    const fs::path where = memory ? memory->Path() : dir;
    const fs::path data = where / "cal.dat";
    WriteBytes(data, GoodFile(0), 0600);
    fs::create_symlink(data, where / "link.dat");
    constexpr int kChanges = 200;
    const std::string names[] = {data.string(), "cal.dat", (where / "link.dat").string(),
                                 data.string()};
    const char* environments[][2] = {{"XDG_RUNTIME_DIR", "/run/user/0"},
                                     {"XDG_RUNTIME_DIR", ""},
                                     {"TMPDIR", "/var/tmp"},
                                     {"HOME", "/nonexistent"}};
    std::vector<pid_t> children;
    for (int w = 0; w < 4; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv(environments[w][0], environments[w][1], 1);
            if (::chdir(where.c_str()) != 0)
                _exit(126);
            for (int i = 0; i < kChanges; ++i) {
                test::StorageTestBase cal;
                TDataFileChange change(names[w]);
                if (!change.Lock(30000))
                    _exit(1);
                change.Load(cal.storage);
                cal.Add("w" + std::to_string(w) + "-" + std::to_string(i));
                change.Save(cal.storage, cal.time.Now());
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    test::StorageTestBase cal;
    TDataFileSuspicion found = LoadDataFileInspected(cal.storage, data.string());
    EXPECT_FALSE(found.Any()) << found.Summary();
    std::set<std::string> captions;
    for (int i = 0; i < cal.storage.EventCount(); ++i)
        captions.insert(cal.storage.Events(i).Caption());
    EXPECT_EQ(captions.size(), 4u * kChanges);
    EXPECT_EQ(cal.storage.EventCount(), 4 * kChanges);
}

// A save killed while it writes: an unnamed temporary file vanishes with the process; a
// named one (where the file system has no unnamed files) is removed by the next save.
TEST_F(DataFileChangeTest, AKilledSaveLeavesNothingBehindForLong) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        WriteBytes(file, "old", 0600);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!unnamed)
                fc::InjectFault(fc::TFileCall::CreateUnnamed, 0, EOPNOTSUPP);
            SaveFileAtomically(file.string(), [](TStream& stream) {
                stream.WriteBuffer("half of it", 10);
                ::raise(SIGKILL);
            });
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(ReadBytes(file), "old");
        EXPECT_EQ(Leftovers().size(), unnamed ? 0u : 1u);

        // A temporary of a process that runs is not touched.
        const fs::path live = dir / ("cal.dat.~tmp" + std::to_string(::getpid()) + "-99");
        WriteBytes(live, "in use", 0600);
        SaveFileAtomically(file.string(), [](TStream& stream) { stream.WriteBuffer("new", 3); });
        EXPECT_EQ(ReadBytes(file), "new");
        EXPECT_EQ(Leftovers(), std::set<std::string>{live.filename().string()});
        fs::remove(live);
    }
}

// Only regular files are read or replaced: a FIFO never hangs the open, a device stays.
TEST_F(DataFileChangeTest, OnlyRegularFilesAreReadOrReplaced) {
    const fs::path fifo = dir / "fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::StorageTestBase cal;
    try {
        cal.storage.LoadFromFile(fifo.string());
        FAIL();
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    const fs::path device = dir / "device.dat";
    fs::create_symlink("/dev/null", device);
    for (const fs::path& target : {fifo, device, dir}) {
        SCOPED_TRACE(target.string());
        EXPECT_THROW(cal.storage.SaveToFile(target.string()), EFileError);
    }
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

// A full device: the write fails with the system's reason, which the stream keeps.
TEST_F(DataFileChangeTest, AFullDeviceGivesTheSystemsReason) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TFileStream full("/dev/full", fmCreate);
    EXPECT_THROW(full.WriteBuffer("x", 1), EWriteError);
    EXPECT_EQ(full.LastError(), ENOSPC);
}

}  // namespace
}  // namespace pb
