// Memory and file streams, and the atomic replacement of a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/FileStream.h"
#include "common/MemoryStream.h"
#include "support/TempFolder.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StreamTest : public ::testing::Test {
protected:
    // Files in the folder other than the given one: a leftover temporary file shows here.
    int OtherFiles(const fs::path& keep) {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir_))
            n += entry.path() != keep;
        return n;
    }
    TTempFolder folder_{"pb-stream"};
    const fs::path& dir_ = folder_.Path();
};

TEST_F(StreamTest, MemoryStreamReadsWritesAndSeeks) {
    TMemoryStream stream;
    stream.WriteBuffer("hello", 5);
    EXPECT_EQ(stream.Position(), 5);
    stream.Seek(-2, soEnd);
    stream.WriteBuffer("LO!", 3);
    EXPECT_EQ(stream.Size(), 6);
    stream.SetPosition(0);
    char out[6];
    stream.ReadBuffer(out, 6);
    EXPECT_EQ(std::string(out, 6), "helLO!");
    // A short read is an error for ReadBuffer, a short count for Read.
    stream.SetPosition(4);
    EXPECT_EQ(stream.Read(out, 6), 2u);
    stream.SetPosition(4);
    EXPECT_THROW(stream.ReadBuffer(out, 3), EReadError);
    EXPECT_THROW(stream.Seek(-1, soBeginning), EReadError);
}

TEST_F(StreamTest, FileStreamRoundTripAndErrors) {
    auto path = (dir_ / "data.bin").string();
    {
        TFileStream out(path, fmCreate);
        out.WriteBuffer("abcdef", 6);
        out.Flush();
        out.Close();
    }
    TFileStream in(path, fmOpenRead);
    EXPECT_EQ(in.Size(), 6);
    in.SetPosition(2);
    char buf[4];
    in.ReadBuffer(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_THROW(in.ReadBuffer(buf, 1), EReadError);

    try {
        TFileStream missing((dir_ / "missing.dat").string(), fmOpenRead);
        FAIL();
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"", 0), 0u) << e.what();
    }
    EXPECT_THROW(TFileStream(dir_.string(), fmOpenRead), EFileError);
    EXPECT_THROW(TFileStream((dir_ / "no" / "such.dat").string(), fmCreate), EFileError);
}

TEST_F(StreamTest, AtomicSaveReplacesTheFileAndKeepsItsPermissions) {
    auto path = dir_ / "events.dat";
    { std::ofstream(path) << "old content"; }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    SaveFileAtomically(path.string(), [](TStream& s) { s.WriteBuffer("new", 3); });
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(OtherFiles(path), 0);

    // A new file is created too; a symbolic link keeps pointing at the replaced file.
    auto created = dir_ / "created.dat";
    SaveFileAtomically(created.string(), [](TStream& s) { s.WriteBuffer("fresh", 5); });
    EXPECT_EQ(ReadAll(created), "fresh");
    auto link = dir_ / "link.dat";
    fs::create_symlink(path, link);
    SaveFileAtomically(link.string(), [](TStream& s) { s.WriteBuffer("via link", 8); });
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(path), "via link");
}

TEST_F(StreamTest, FailedAtomicSaveLeavesTheOldFileUntouched) {
    auto path = dir_ / "events.dat";
    { std::ofstream(path) << "precious"; }
    EXPECT_THROW(SaveFileAtomically(path.string(),
                                    [](TStream& s) {
                                        s.WriteBuffer("half", 4);
                                        throw EWriteError();
                                    }),
                 EWriteError);
    EXPECT_EQ(ReadAll(path), "precious");
    EXPECT_EQ(OtherFiles(path), 0);

    // A folder that does not exist: the file-creation error, and nothing written.
    bool called = false;
    try {
        SaveFileAtomically((dir_ / "gone" / "events.dat").string(),
                           [&](TStream&) { called = true; });
        FAIL();
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"", 0), 0u) << e.what();
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(ReadAll(path), "precious");
}

}  // namespace
}  // namespace pb

namespace pb {
namespace {

// A full disk: the write that does not get through, and the flush that would report it, both
// fail instead of passing for success.
TEST(FileStreamFullDisk, ShortWriteAndFailingFlushAreErrors) {
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    {
        TFileStream full("/dev/full", fmCreate);
        EXPECT_THROW(full.WriteBuffer("abc", 3), EWriteError);
    }
    {
        // /dev/full takes no data and cannot be synced.
        TFileStream full("/dev/full", fmCreate);
        EXPECT_THROW(full.Flush(), EWriteError);
    }
}

}  // namespace
}  // namespace pb
