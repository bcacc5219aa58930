// The data file read ahead on a thread of its own: taken only while the file is the one read,
// and a load with it ends exactly as a load without it, whatever happened to the file.
#include "storage/DataFilePrefetch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "storage/DataFileChange.h"
#include "support/TempFolder.h"
#include "tests/storage/StorageFixture.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes StoredBytes(TSchedulerStorage& storage) {
    TMemoryStream stream;
    storage.SaveToStream(stream);
    auto bytes = stream.TakeBytes();
    return Bytes(bytes.begin(), bytes.end());
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Written beside the file and renamed over it, as every saving program does.
void ReplaceFile(const fs::path& path, const Bytes& bytes) {
    const fs::path next = path.string() + ".next";
    std::ofstream(next, std::ios::binary) << bytes;
    fs::rename(next, path);
}

ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_ino;
}

class DataFilePrefetchTest : public ::testing::Test {
protected:
    Bytes FileOf(const std::vector<std::string>& captions) {
        test::StorageTestBase cal;
        int day = 14;
        for (const std::string& caption : captions)
            cal.Add(caption, EncodeDateTime(2026, 12, day++, 9), 1.0 / 24);
        return StoredBytes(cal.storage);
    }

    std::unique_ptr<TDataFilePrefetch> Prefetch(const fs::path& path) {
        auto prefetch = std::make_unique<TDataFilePrefetch>(
            path.string(), TSchedulerStorage::StandardColumnTypes());
        prefetch->Wait();
        return prefetch;
    }

    TTempFolder folder{"pb-prefetch"};
    const fs::path& dir = folder.Path();
    fs::path file = dir / "cal.dat";
};

TEST_F(DataFilePrefetchTest, ALoadTakesTheReadOnlyWhileTheFileIsTheOneRead) {
    const Bytes first = FileOf({"Dentist", "Standup"});
    const Bytes second = FileOf({"Replaced"});
    struct Case {
        const char* name;
        std::function<void()> meddle;
        bool taken;
        const Bytes* loaded;
    };
    const std::vector<Case> cases = {
        {"unchanged", [] {}, true, &first},
        {"replaced by another file", [&] { ReplaceFile(file, second); }, false, &second},
        {"rewritten in place, same size",
         [&] {
             Bytes same = first;
             same[same.size() - 30] ^= 0x55;
             std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << same;
             struct timespec times[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             ::utimensat(AT_FDCWD, file.c_str(), times, 0);
         },
         false, nullptr},
        {"grown in place", [&] { std::ofstream(file, std::ios::app) << "x"; }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceFile(file, first);
        auto prefetch = Prefetch(file);
        c.meddle();
        const Bytes onDisk = ReadBytes(file);

        // A plain load of the file as it is now is what the prefetch must not change.
        test::StorageTestBase plain;
        TDataFileChange plainChange(file.string());
        std::optional<std::string> plainError;
        try {
            plainChange.Load(plain.storage);
        } catch (const std::exception& e) {
            plainError = e.what();
        }

        test::StorageTestBase cal;
        cal.Add("kept when the load fails");
        TDataFileChange change(file.string());
        std::optional<std::string> error;
        // Another prefetch, made now, tells whether the file is still as first read.
        if (c.taken)
            EXPECT_NE(Prefetch(file)->Take(file.string()), nullptr);
        try {
            change.Load(cal.storage, prefetch.get());
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, plainError);
        EXPECT_EQ(StoredBytes(cal.storage), StoredBytes(plain.storage));
        if (c.loaded)
            EXPECT_EQ(StoredBytes(cal.storage), *c.loaded);
        EXPECT_EQ(change.Suspicion().Summary(), plainChange.Suspicion().Summary());
        // A result is given once, and never for a file that changed.
        EXPECT_EQ(prefetch->Take(file.string()), nullptr);
        EXPECT_EQ(ReadBytes(file), onDisk);
    }
}

// What the load keeps of the file comes from the prefetch as it would from a read: the
// backup is the loaded file itself, and permissions are those of the file at the load.
TEST_F(DataFilePrefetchTest, ATakenReadKeepsTheFilesIdentityAndCurrentPermissions) {
    const Bytes first = FileOf({"Dentist"});
    ReplaceFile(file, first);
    ::chmod(file.c_str(), 0640);
    const ino_t loadedInode = InodeOf(file);
    auto prefetch = Prefetch(file);
    ::chmod(file.c_str(), 0440);
    test::StorageTestBase cal;
    TDataFileChange change(file.string());
    change.Load(cal.storage, prefetch.get());
    EXPECT_TRUE(change.ReadOnly());

    // A change of permissions leaves the content, and so the identity, as it was.
    ::chmod(file.c_str(), 0640);
    cal.Add("added");
    change.Save(cal.storage, cal.time.Now());
    const fs::path backup = dir / "cal.~dat";
    EXPECT_EQ(InodeOf(backup), loadedInode);
    EXPECT_EQ(ReadBytes(backup), first);
}

TEST_F(DataFilePrefetchTest, NothingIsTakenForAnotherFileABrokenFileOrOtherColumns) {
    ReplaceFile(file, FileOf({"Dentist"}));
    EXPECT_EQ(Prefetch(file)->Take((dir / "other.dat").string()), nullptr);
    EXPECT_EQ(TDataFilePrefetch("", TSchedulerStorage::StandardColumnTypes()).Take(""), nullptr);
    EXPECT_EQ(Prefetch(dir / "missing.dat")->Take((dir / "missing.dat").string()), nullptr);

    Bytes broken = FileOf({"Dentist", "Standup"});
    broken.resize(broken.size() - 7);
    ReplaceFile(file, broken);
    EXPECT_EQ(Prefetch(file)->Take(file.string()), nullptr);

    // Records parsed for other columns are not put in place: the bytes are read again for
    // this storage's own, and the file's column count refuses them as for a plain load.
    const Bytes good = FileOf({"Dentist"});
    ReplaceFile(file, good);
    auto prefetch = Prefetch(file);
    test::StorageTestBase cal;
    cal.storage.CustomFields().Add("Note", "TcxStringValueType");
    cal.Add("kept");
    const Bytes before = StoredBytes(cal.storage);
    TDataFileChange change(file.string());
    EXPECT_THROW(change.Load(cal.storage, prefetch.get()), EPocketbellError);
    EXPECT_EQ(StoredBytes(cal.storage), before);
}

}  // namespace
}  // namespace pb
