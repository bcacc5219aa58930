// Bytes kept for later out of memory: whatever the file system allows or refuses, what is read
// back is what was kept, or an error; nothing is left beside the folder's files.
#include "common/KeptBytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "platform/os/FileCalls.h"
#include "support/TempFolder.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
namespace fc = filecalls;
using Bytes = std::vector<std::uint8_t>;

class KeptBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fc::ClearFaults();
        // Scratch files need a file system that makes unnamed files.
        const int fd = fc::CreateScratch(dir.string());
        if (fd < 0)
            GTEST_SKIP() << "no unnamed files in " << dir;
        fc::Discard(fd);
        fc::ClearFaults();
    }
    void TearDown() override { fc::ClearFaults(); }

    // The handles of this process on unnamed files made in `dir`.
    std::vector<int> ScratchHandles() const {
        std::vector<int> fds;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = fs::read_symlink(entry.path(), error).string();
            if (!error && target.rfind(dir.string() + "/", 0) == 0 &&
                target.find("(deleted)") != std::string::npos)
                fds.push_back(std::stoi(entry.path().filename().string()));
        }
        return fds;
    }
    bool FolderEmpty() const { return fs::is_empty(dir); }

    static Bytes Pattern(std::size_t size) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
        return bytes;
    }

    TTempFolder folder{"pb-kept"};
    const fs::path& dir = folder.Path();
};

TEST_F(KeptBytesTest, WhatIsReadBackIsWhatWasKeptWhereverItIsHeld) {
    struct Case {
        const char* name;
        std::size_t size;
        std::string folder;  // "@" for the test's folder
        fc::TFileCall fault;
        int nth;  // 0: no fault
        bool inMemory;
    };
    const Case cases[] = {
        {"in a scratch file", 1 << 20, "@", fc::TFileCall::Scratch, 0, false},
        {"one byte", 1, "@", fc::TFileCall::Scratch, 0, false},
        {"nothing to keep", 0, "@", fc::TFileCall::Scratch, 0, true},
        {"no folder asked: memory", 4096, "", fc::TFileCall::Scratch, 0, true},
        {"a folder that is not there", 4096, "/nonexistent-pb-folder", fc::TFileCall::Scratch, 0,
         true},
        {"the scratch file cannot be made", 4096, "@", fc::TFileCall::Scratch, 1, true},
        {"its write fails", 4096, "@", fc::TFileCall::Scratch, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = Pattern(c.size);
        fc::ClearFaults();
        if (c.nth > 0)
            fc::InjectFault(c.fault, c.nth, ENOSPC);
        {
            TKeptBytes kept;
            kept.Keep(bytes, c.folder == "@" ? dir.string() : c.folder);
            fc::ClearFaults();
            EXPECT_EQ(kept.InMemory(), c.inMemory);
            EXPECT_EQ(kept.Size(), c.size);
            EXPECT_EQ(kept.Read(), bytes);
            // Read twice: reading back leaves the copy as it was.
            EXPECT_EQ(kept.Read(), bytes);
            EXPECT_EQ(ScratchHandles().size(), c.inMemory ? 0u : 1u);
            EXPECT_TRUE(FolderEmpty());
        }
        // Gone with its keeper, or with a failed attempt.
        EXPECT_EQ(ScratchHandles().size(), 0u);
    }
}

TEST_F(KeptBytesTest, KeepingAgainOrClearingLetsGoOfTheEarlierCopy) {
    TKeptBytes kept;
    kept.Keep(Pattern(5000), dir.string());
    kept.Keep(Pattern(7000), dir.string());
    EXPECT_EQ(ScratchHandles().size(), 1u);
    EXPECT_EQ(kept.Read(), Pattern(7000));
    // From a file to memory: the file goes.
    kept.Keep(Pattern(300), "");
    EXPECT_EQ(ScratchHandles().size(), 0u);
    EXPECT_EQ(kept.Read(), Pattern(300));
    kept.Keep(Pattern(9000), dir.string());
    kept.Clear();
    EXPECT_EQ(ScratchHandles().size(), 0u);
    EXPECT_EQ(kept.Size(), 0u);
    EXPECT_TRUE(kept.Read().empty());
}

// A scratch file that lost, gained or changed bytes behind the keeper's back is an error,
// never a short, padded or altered copy.
TEST_F(KeptBytesTest, ADamagedScratchFileIsAnErrorNotAWrongCopy) {
    struct Case {
        const char* name;
        std::function<void(int)> damage;
    };
    const auto changeByteAt = [](off_t at) {
        return [at](int fd) {
            std::uint8_t byte = 0;
            ASSERT_EQ(::pread(fd, &byte, 1, at), 1);
            byte ^= 0x01;
            ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
        };
    };
    const Case cases[] = {
        {"emptied", [](int fd) { ASSERT_EQ(::ftruncate(fd, 0), 0); }},
        {"shortened", [](int fd) { ASSERT_EQ(::ftruncate(fd, 4000), 0); }},
        {"grown", [](int fd) { ASSERT_EQ(::ftruncate(fd, 8192), 0); }},
        {"first byte changed", changeByteAt(0)},
        {"a byte in the middle changed", changeByteAt(4000)},
        {"last byte changed", changeByteAt(8190)},
        // As a page the system failed to write out and dropped reads back.
        {"its last page zeroed",
         [](int fd) {
             const std::vector<std::uint8_t> zeros(8191 - 4096, 0);
             ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 4096),
                       static_cast<ssize_t>(zeros.size()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeptBytes kept;
        kept.Keep(Pattern(8191), dir.string());
        const std::vector<int> fds = ScratchHandles();
        ASSERT_EQ(fds.size(), 1u);
        c.damage(fds[0]);
        try {
            kept.Read();
            ADD_FAILURE() << "read back a damaged copy";
        } catch (const EFileError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace pb
