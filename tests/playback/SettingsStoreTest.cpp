// The speed and the recent playlists written to the settings store whatever stands at its lock.
#include "playback/Home.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "support/FakeAudioEngine.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"
#include "support/TestTime.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QSettings>

#include <sys/time.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Runs `step` on this thread and ends the whole test program when it is not back within a few
// seconds: a write that waits for ever on a lock would otherwise never come back to fail.
void bounded(const std::string& what, const std::function<void()>& step)
{
    const auto limit = TestTime::scaled(std::chrono::seconds(5));
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, limit, [&] { return done; })) {
            std::fprintf(stderr, "%s was not back after %lld s: the write hangs on the settings lock.\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::_Exit(1);
        }
    });
    step();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    guard.join();
}

void makeOld(const std::string& path)
{
    timeval past[2];
    ::gettimeofday(&past[0], nullptr);
    past[0].tv_sec -= 60;
    past[1] = past[0];
    ::lutimes(path.c_str(), past);
}

struct LockCase {
    const char* name;
    // Puts something at the lock's path; a lock object that the case holds, when it holds one.
    std::function<std::unique_ptr<QLockFile>(const std::string& lock)> make;
    bool stopsTheWrites;
};

const LockCase lockCases[] = {
    {"anEmptyLockLeftByAKilledWriter",
     [](const std::string& lock) {
         std::ofstream{lock};
         return nullptr;
     },
     false},
    {"aFolderLongThere",
     [](const std::string& lock) {
         fs::create_directory(lock);
         makeOld(lock);
         return nullptr;
     },
     true},
    {"aDanglingSymbolicLink",
     [](const std::string& lock) {
         fs::create_symlink("nowhere", lock);
         return nullptr;
     },
     true},
    {"theLockOfAProcessOnAnotherHost",
     [](const std::string& lock) {
         std::ofstream(lock) << "4242\ndorvale-player\nanother-host.invalid\n";
         return nullptr;
     },
     true},
    {"aLockALiveProcessHolds",
     [](const std::string& lock) {
         auto held = std::make_unique<QLockFile>(QString::fromStdString(lock));
         EXPECT_TRUE(held->tryLock(0));
         return held;
     },
     true},
};

void PrintTo(const LockCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsStore : public ::testing::TestWithParam<LockCase> { };

// Each case changes the speed twice and opens two playlists while the lock's path holds a shape.
// A shape that stops the writes is left where it is, costs the first change at most a moment and
// the ones after it, while it stays, no wait at all, and is said once in each logging category.
// Once it has gone, what could not be written is written within a few seconds, with no further
// change. Put back in the way, it keeps out a change made just before quit until the quit, which
// writes it. A lock that holds no holder's name (its maker was killed before it wrote it) is
// cleared at once.
TEST_P(SettingsStore, aLockThatCannotBeTakenNeverHoldsTheAppUp)
{
    const LockCase& c = GetParam();
    const std::string home = TestHome::fresh();
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    const std::string lock = home + "/settings.conf.lock";
    std::unique_ptr<QLockFile> held = c.make(lock);
    const auto speed = [] { return Home::defaults()->value("speed").toFloat(); };
    const auto recents = [] { return Home::defaults()->value("recentPlaylists").toStringList().join('\n').toStdString(); };

    LogCapture log;
    Session session(std::make_unique<Player>(Keeping::places, std::make_unique<FakeAudioEngine>()));
    bounded(std::string(c.name) + ": a speed", [&] { session.player().setSpeed(1.5); });
    const auto before = std::chrono::steady_clock::now();
    bounded(std::string(c.name) + ": another speed", [&] { session.player().setSpeed(2); });
    // Well under the half second a first try may wait for the lock.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
    bounded(std::string(c.name) + ": an open", [&] { session.open(home + "/a.yaml"); });
    bounded(std::string(c.name) + ": another open", [&] { session.open(home + "/b.yaml"); });

    const std::string opened = home + "/b.yaml\n" + home + "/a.yaml";
    for (const char* category : {"dorvale.player", "dorvale.session"}) {
        const auto said = log.of(category);
        ASSERT_EQ(said.size(), c.stopsTheWrites ? 1u : 0u) << category;
        if (c.stopsTheWrites) {
            EXPECT_NE(said[0].text.find(lock), std::string::npos) << said[0].text;
        }
    }
    if (c.stopsTheWrites) {
        EXPECT_TRUE(fs::symlink_status(lock).type() != fs::file_type::not_found);
        EXPECT_FALSE(Home::defaults()->contains("speed"));
        EXPECT_FALSE(Home::defaults()->contains("recentPlaylists"));
    } else {
        EXPECT_FALSE(fs::exists(lock));
        EXPECT_EQ(speed(), 2.0f);
        EXPECT_EQ(recents(), opened);
    }

    held.reset();
    fs::remove_all(lock);
    EXPECT_TRUE(waitUntil([&] { return speed() == 2.0f && recents() == opened; }, 5))
        << "speed " << speed() << ", recent playlists " << recents();

    held = c.make(lock);
    bounded(std::string(c.name) + ": a speed before quit", [&] { session.player().setSpeed(1.25); });
    bounded(std::string(c.name) + ": an open before quit", [&] { session.open(home + "/c.yaml"); });
    const std::string all = home + "/c.yaml\n" + opened;
    if (c.stopsTheWrites) {
        EXPECT_EQ(speed(), 2.0f);
        EXPECT_EQ(recents(), opened);
    }
    held.reset();
    fs::remove_all(lock);
    bounded(std::string(c.name) + ": the quit", [&] { EXPECT_EQ(Home::keepPending(), std::nullopt); });
    EXPECT_EQ(speed(), 1.25f);
    EXPECT_EQ(recents(), all);
    EXPECT_EQ(log.of("dorvale.player").size() + log.of("dorvale.session").size(), c.stopsTheWrites ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SettingsStore, ::testing::ValuesIn(lockCases),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

}
