#include "shell/InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace pb {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pb-lock-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "Pocketbell.lock").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string path_;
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

TEST_F(InstanceLockTest, DefaultPathIsPerUserRuntimeFolder) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string keep = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    EXPECT_EQ(TInstanceLock::DefaultPath(), (dir_ / "Pocketbell.lock").string());
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_NE(TInstanceLock::DefaultPath().find("Pocketbell-" + std::to_string(getuid())),
              std::string::npos);
    if (saved)
        setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace pb
