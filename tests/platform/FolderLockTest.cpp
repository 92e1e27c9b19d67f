#include "platform/FolderLock.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using Outcome = FolderLock::Outcome;

// Locks of one process on separate descriptors exclude each other as those of two processes
// do (flock belongs to the open file), so one process shows what two writers would see.
TEST(FolderLock, KeepsASecondWriterOfTheSameFolderWaiting)
{
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "real");
    std::filesystem::create_symlink(folder / "real/list.yaml", folder / "link.yaml");
    {
        const FolderLock first(folder / "real/list.yaml", 1s);
        ASSERT_EQ(first.outcome(), Outcome::held);
        EXPECT_EQ(FolderLock(folder / "real/other.yaml", 20ms).outcome(), Outcome::busy);
        EXPECT_EQ(FolderLock(folder / "link.yaml", 20ms).outcome(), Outcome::busy);  // the folder of the file it names
        EXPECT_EQ(FolderLock(folder / "list.yaml", 20ms).outcome(), Outcome::held);  // another folder
    }
    EXPECT_EQ(FolderLock(folder / "link.yaml", 20ms).outcome(), Outcome::held);

    // A writer that is let in while it waits gets the lock.
    auto first = std::make_unique<FolderLock>(folder / "real/list.yaml", 1s);
    auto waiting = std::async(std::launch::async, [&] { return FolderLock(folder / "real/list.yaml", 20s).outcome(); });
    std::this_thread::sleep_for(50ms);
    first.reset();
    EXPECT_EQ(waiting.get(), Outcome::held);
}

// The file's folders are not there yet: the deepest folder that is, is locked. When the first
// writer makes the folders, a writer that waited meanwhile must lock the new folder, the one that
// every later writer locks.
TEST(FolderLock, FollowsFoldersMadeWhileItWaited)
{
    ScratchFolder folder;
    const std::string file = folder / "a/b/list.yaml";
    auto first = std::make_unique<FolderLock>(file, 1s);
    ASSERT_EQ(first->outcome(), Outcome::held);
    EXPECT_EQ(FolderLock(folder / "elsewhere.yaml", 20ms).outcome(), Outcome::busy);

    std::promise<void> done;
    std::promise<Outcome> locked;
    std::thread second([&] {
        const FolderLock lock(file, 20s);
        locked.set_value(lock.outcome());
        done.get_future().wait();
    });
    std::this_thread::sleep_for(50ms);
    std::filesystem::create_directories(folder / "a/b");
    first.reset();
    EXPECT_EQ(locked.get_future().get(), Outcome::held);
    EXPECT_EQ(FolderLock(file, 20ms).outcome(), Outcome::busy);
    EXPECT_EQ(FolderLock(folder / "elsewhere.yaml", 20ms).outcome(), Outcome::held);
    done.set_value();
    second.join();
}
