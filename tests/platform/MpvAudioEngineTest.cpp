// The libmpv engine's contract, muted (null audio output in real time), on silent recordings.
#include "platform/MpvAudioEngine.h"
#include "platform/SilentRecording.h"
#include "support/LogCapture.h"
#include "support/PlayerTestSupport.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

using namespace PlayerTestSupport;
using Clock = std::chrono::steady_clock;

namespace {

// Each test gets a fresh folder of recordings and a muted engine whose signals are tallied. ends
// counts itemEnded and endedAt holds its time. statusReports counts itemStatusChanged. reports
// collects each reported time in seconds.
class MpvAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestHome::fresh() + "/audio";
        std::filesystem::create_directories(folder);
        QObject::connect(&engine, &AudioEngine::itemEnded, [this] { ++ends; endedAt = Clock::now(); });
        QObject::connect(&engine, &AudioEngine::timeReported, [this](double seconds) { reports.push_back(seconds); });
        QObject::connect(&engine, &AudioEngine::itemStatusChanged, [this] { ++statusReports; });
    }

    std::string recording(const std::string& name, double seconds)
    {
        // A failed write marks the test failed, but the path is still returned.
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(SilentRecording::write(path, seconds));
        return path;
    }

    // Runs the event loop for a while, for things that must not happen.
    void idle(double seconds) { letPass(seconds); }

    std::string folder;
    MpvAudioEngine engine{Sound::muted};
    int ends = 0;
    int statusReports = 0;
    Clock::time_point endedAt;
    std::vector<double> reports;
};

TEST_F(MpvAudioEngineTest, anItemIsReadyPlaysReportsTimeAndEndsOnceAfterItsAudio)
{
    ASSERT_TRUE(engine.isUsable());
    engine.load(recording("one.wav", 1.5), 0);
    // load returns before the file is read, so the status is loading and no change has been
    // signalled.
    EXPECT_EQ(engine.itemStatus(), AudioEngine::ItemStatus::loading);
    EXPECT_EQ(statusReports, 0);  // never told from inside a call
    ASSERT_TRUE(waitUntil([&] { return engine.itemStatus() == AudioEngine::ItemStatus::ready; }));
    // The move from loading to ready is signalled exactly once.
    EXPECT_EQ(statusReports, 1);
    ASSERT_TRUE(engine.duration());
    EXPECT_NEAR(*engine.duration(), 1.5, 0.01);

    // Loaded paused (the engine starts paused): no reports.
    idle(0.6);
    EXPECT_TRUE(reports.empty());

    const auto started = Clock::now();
    engine.play(1);
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    // This is the time in seconds from play to the end signal. For a 1.5 s recording, 1.45 allows
    // 50 ms of slack.
    const double played = std::chrono::duration<double>(endedAt - started).count();
    // The end comes once the last of the audio has been played out, not while it is buffered.
    EXPECT_GE(played, 1.45);
    // Time reports keep coming while playing, at least four over 1.5 s, and never go backwards.
    ASSERT_GE(reports.size(), 4u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_GT(reports.back(), 1.0);

    // A further 0.7 s of the event loop must bring no second end and no more reports.
    const auto reportsAtEnd = reports.size();
    idle(0.7);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(reports.size(), reportsAtEnd);

    // Played again from the start, it ends again.
    engine.seek(0);
    engine.play(1);
    ASSERT_TRUE(waitUntil([&] { return ends == 2; }));
}

TEST_F(MpvAudioEngineTest, everySeekCompletesExactlyOnce)
{
    engine.load(recording("one.wav", 8), 0);
    std::vector<int> calls(4, 0);
    std::vector<bool> results(4, false);
    // completion(i) makes a callback for seek i that counts its calls and keeps its last finished
    // flag. The vectors are captured by reference and i by value.
    auto completion = [&](int i) {
        return [&, i](bool finished) {
            ++calls[i];
            results[i] = finished;
        };
    };
    // Asked before the item is ready: held, then done.
    engine.seek(2, completion(0));
    // The completion is never run from inside seek.
    EXPECT_EQ(calls[0], 0);
    engine.play(1);
    ASSERT_TRUE(waitUntil([&] { return calls[0] == 1; }));
    EXPECT_TRUE(results[0]);
    reports.clear();
    ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
    // The first report after the held seek is at 2 s or later, so the held position was applied
    // before play began.
    EXPECT_GE(reports.front(), 2.0);

    // In quick succession: each completes once, and playback goes on from the last.
    engine.seek(3, completion(1));
    engine.seek(5, completion(2));
    engine.seek(6, completion(3));
    ASSERT_TRUE(waitUntil([&] { return calls[1] + calls[2] + calls[3] == 3; }));
    EXPECT_TRUE(results[3]);
    reports.clear();
    ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
    EXPECT_GE(reports.front(), 6.0);
    EXPECT_LT(reports.front(), 7.0);
    // Waiting 0.3 s more shows that no completion runs twice.
    idle(0.3);
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(MpvAudioEngineTest, aLoadSupersedesSeeksAndDropsTheOldItemsReports)
{
    const std::string shortOne = recording("short.wav", 0.6);
    const std::string longOne = recording("long.wav", 5);
    engine.load(shortOne, 0);
    engine.play(1);
    ASSERT_TRUE(waitUntil([&] { return !reports.empty() && reports.back() >= 0.45; }));
    int calls = 0;
    bool result = true;
    engine.seek(0.1, [&](bool finished) {
        ++calls;
        result = finished;
    });
    // The old item is about to end: its end must not be taken for the new item's.
    engine.load(longOne, 1);
    // The pending seek is not completed inside load. It completes later with false, since its item
    // is gone.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_FALSE(result);
    ASSERT_TRUE(waitUntil([&] { return engine.itemStatus() == AudioEngine::ItemStatus::ready; }));
    EXPECT_NEAR(*engine.duration(), 5, 0.01);
    reports.clear();
    // No play call follows the load, yet reports come from the load position of 1 s onward. The
    // short item's end, due about now, is never counted.
    idle(1.0);
    EXPECT_EQ(ends, 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_GE(reports.front(), 1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(MpvAudioEngineTest, aFileThatIsNotAudioFails)
{
    const std::string path = folder + "/notes.wav";
    writeFile(path);
    engine.load(path, 0);
    engine.play(1);
    ASSERT_TRUE(waitUntil([&] { return engine.itemStatus() == AudioEngine::ItemStatus::failed; }));
    int calls = 0;
    engine.seek(1, [&](bool finished) {
        ++calls;
        EXPECT_FALSE(finished);
    });
    // A seek on a failed item still completes once, with false. The item gives no end and no time,
    // and nothing is left waiting.
    idle(0.4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(engine.isWaiting());

    engine.load(folder + "/no such file.wav", 0);
    ASSERT_TRUE(waitUntil([&] { return engine.itemStatus() == AudioEngine::ItemStatus::failed; }));
}

// The player only shows a failed item; why libmpv refused it is said once per item, naming it.
TEST_F(MpvAudioEngineTest, saysWhyLibmpvRefusedAnItem)
{
    LogCapture log;
    const std::string notAudio = folder + "/notes.wav";
    const std::string missing = folder + "/no such file.wav";
    writeFile(notAudio);
    for (const std::string& path : {notAudio, missing}) {
        SCOPED_TRACE(path);
        // The count is taken before each load, so each failed item must add exactly one warning
        // naming its path.
        const size_t before = log.of("dorvale.engine").size();
        engine.load(path, 0);
        engine.play(1);
        ASSERT_TRUE(waitUntil([&] { return engine.itemStatus() == AudioEngine::ItemStatus::failed; }));
        idle(0.2);
        const auto said = log.of("dorvale.engine");
        ASSERT_EQ(said.size(), before + 1);
        EXPECT_EQ(said.back().type, QtWarningMsg);
        EXPECT_NE(said.back().text.find(path), std::string::npos) << said.back().text;
    }
}

TEST_F(MpvAudioEngineTest, pauseOutlastsALoadAndUnloadEndsAllReports)
{
    engine.load(recording("one.wav", 3), 0);
    engine.play(1);
    ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
    // A load after pause stays silent: there are no reports for 0.6 s once the new item is ready.
    engine.pause();
    engine.load(recording("two.wav", 3), 0);
    ASSERT_TRUE(waitUntil([&] { return engine.itemStatus() == AudioEngine::ItemStatus::ready; }));
    reports.clear();
    idle(0.6);
    EXPECT_TRUE(reports.empty());
    engine.play(2);
    ASSERT_TRUE(waitUntil([&] { return reports.size() >= 2; }));
    engine.unload();
    // unload sets the status to none at once, and no reports or ends follow.
    EXPECT_EQ(engine.itemStatus(), AudioEngine::ItemStatus::none);
    reports.clear();
    idle(0.6);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(ends, 0);
}

TEST(AudioEngineRate, ratesAreClampedToWhatTheEngineCanPlay)
{
    struct Case {
        double asked;
        double played;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Rates are held between 0.01 and 100. Zero, negatives and negative infinity become 0.01,
    // while 1000 and infinity become 100. NaN becomes 1.
    for (const Case c : {Case{1.5, 1.5}, Case{0, 0.01}, Case{-2, 0.01}, Case{1000, 100}, Case{nan, 1},
                         Case{infinity, 100}, Case{-infinity, 0.01}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_DOUBLE_EQ(AudioEngine::clampedRate(c.asked), c.played);
    }
}

TEST(SilentRecordingTest, writesAFloatWaveOfTheAskedLength)
{
    const std::string path = TestHome::fresh() + "/one.wav";
    ASSERT_TRUE(SilentRecording::write(path, 4));
    // 12 + 26 (fmt) + 12 (fact) + 8 (data header) + 4 s x 44,100 x 4 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 58u + 176400u * 4u);
    // Writing into a folder that does not exist fails; the folder is not made.
    EXPECT_FALSE(SilentRecording::write(TestHome::fresh() + "/missing/one.wav", 1));
}

}
