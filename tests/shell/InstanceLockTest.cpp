#include "shell/InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/TempFolder.h"

namespace pb {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    TTempFolder folder_{"pb-lock"};
    const std::filesystem::path& dir_ = folder_.Path();
    std::string path_ = (dir_ / "Pocketbell.lock").string();
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
    TInstanceLock first(path_), second(path_);
    EXPECT_FALSE(TInstanceLock::IsHeld(path_));
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_TRUE(TInstanceLock::IsHeld(path_));
    EXPECT_FALSE(second.TryAcquire());
    first.Release();
    EXPECT_FALSE(TInstanceLock::IsHeld(path_));
    EXPECT_TRUE(second.TryAcquire());
}

TEST_F(InstanceLockTest, LockOfAKilledHolderIsFreeAgain) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TInstanceLock lock(path_);
        char ok = lock.TryAcquire() ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        pause();  // held until killed
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    TInstanceLock mine(path_);
    EXPECT_TRUE(TInstanceLock::IsHeld(path_));
    EXPECT_FALSE(mine.TryAcquire());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(TInstanceLock::IsHeld(path_));
    EXPECT_TRUE(mine.TryAcquire());
    close(ready[0]);
    close(ready[1]);
}

// Restores an environment variable when the test ends.
class TEnvironmentValue {
public:
    explicit TEnvironmentValue(const char* name) : name_(name) {
        const char* value = std::getenv(name);
        had_ = value != nullptr;
        if (had_)
            value_ = value;
    }
    ~TEnvironmentValue() {
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }
    void Set(const std::string& value) { setenv(name_, value.c_str(), 1); }
    void Unset() { unsetenv(name_); }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

// A terminal and cron start programs with different environments; both must find the same
// lock, in a folder nobody else can write.
TEST_F(InstanceLockTest, DefaultPathIsTheSameWhateverTheEnvironment) {
    TEnvironmentValue chosen("POCKETBELL_RUNTIME_DIR"), runtime("XDG_RUNTIME_DIR"), tmp("TMPDIR");
    chosen.Unset();
    runtime.Unset();
    tmp.Unset();
    const std::string bare = TInstanceLock::DefaultPath();
    runtime.Set(dir_.string());
    tmp.Set(dir_.string());
    EXPECT_EQ(TInstanceLock::DefaultPath(), bare);
    EXPECT_EQ(std::filesystem::path(bare).filename(), "Pocketbell.lock");

    struct stat folder {};
    ASSERT_EQ(lstat(std::filesystem::path(bare).parent_path().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_uid, geteuid());
    EXPECT_EQ(folder.st_mode & 022, 0u);

    // Tests choose a folder of their own.
    chosen.Set(dir_.string());
    EXPECT_EQ(TInstanceLock::DefaultPath(), (dir_ / "Pocketbell.lock").string());
}

// A lock file planted by someone else (a link to another file, a file of another user) is
// neither followed nor trusted.
TEST_F(InstanceLockTest, PlantedLockFilesAreNotUsed) {
    const auto victim = dir_ / "victim";
    std::filesystem::create_symlink(victim, path_);
    TInstanceLock viaLink(path_);
    EXPECT_FALSE(viaLink.TryAcquire());
    EXPECT_FALSE(std::filesystem::exists(victim));

    if (geteuid() != 0)
        return;  // only the administrator can give a file away
    std::filesystem::remove(path_);
    {
        TInstanceLock first(path_);
        ASSERT_TRUE(first.TryAcquire());
    }
    ASSERT_EQ(chown(path_.c_str(), 65534, 65534), 0);
    TInstanceLock foreign(path_);
    EXPECT_FALSE(foreign.TryAcquire());
}

}  // namespace
}  // namespace pb
