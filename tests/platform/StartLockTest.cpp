#include "platform/StartLock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class StartLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "dvl-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = folder + "/control.sock.lock";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string folder;
    std::string path;
};

// An orderly quit removes the lock file only when no start holds it.
TEST_F(StartLockTest, OnlyAnUnusedLockIsRemoved)
{
    {
        StartLock held(path, 0ms);
        ASSERT_TRUE(held.isHeld());
        EXPECT_FALSE(StartLock::removeUnused(path));
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_TRUE(StartLock::removeUnused(path));
    EXPECT_FALSE(fs::exists(path));
    // Nothing there is as good as removed.
    EXPECT_TRUE(StartLock::removeUnused(path));
}

// A start that waited on a file removed meanwhile must not hold a lock nobody else can see: it
// takes the file that stands at the path, so a later start still waits for it.
TEST_F(StartLockTest, AWaiterOnARemovedFileTakesTheNewOne)
{
    auto first = std::make_unique<StartLock>(path, 0ms);
    ASSERT_TRUE(first->isHeld());
    auto waiting = std::async(std::launch::async, [this] { return std::make_unique<StartLock>(path, 10s); });
    std::this_thread::sleep_for(100ms);
    // The file goes (as an older version's quit, or a hand, may remove it) while the first holds it.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    first.reset();
    const std::unique_ptr<StartLock> second = waiting.get();
    ASSERT_TRUE(second->isHeld());
    EXPECT_TRUE(fs::exists(path));
    StartLock third(path, 0ms);
    EXPECT_FALSE(third.isHeld());
}

}
