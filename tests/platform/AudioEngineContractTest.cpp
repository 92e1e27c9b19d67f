// What AudioEngine promises, held against both engines the player meets: libmpv's (muted, on
// silent recordings) and the fake the player tests drive, so those tests cannot pass on
// behaviour the real engine never shows. Each engine comes with a rig that plays the parts
// the test cannot call for: an item that becomes ready, one that fails, seeks that finish.
#include "platform/MpvAudioEngine.h"
#include "platform/SilentRecording.h"
#include "support/FakeAudioEngine.h"
#include "support/PlayerTestSupport.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>

using namespace PlayerTestSupport;

namespace {

class MpvRig {
public:
    MpvRig() : folder(TestHome::fresh() + "/audio") { std::filesystem::create_directories(folder); }

    void load(double seconds, double start = 0)
    {
        const std::string path = folder + "/" + std::to_string(++items) + ".wav";
        EXPECT_TRUE(SilentRecording::write(path, seconds));
        engine.load(path, start);
    }
    bool becomesReady() { return waitUntil([&] { return engine.itemStatus() == AudioEngine::ItemStatus::ready; }); }
    bool loadsSomethingBroken()
    {
        const std::string path = folder + "/notes.wav";
        writeFile(path);
        engine.load(path, 0);
        return waitUntil([&] { return engine.itemStatus() == AudioEngine::ItemStatus::failed; });
    }
    // libmpv finishes seeks by itself.
    void finishSeeks() { }
    bool eventually(const std::function<bool()>& condition) { return waitUntil(condition, 10); }
    // Seconds of the item played during `wall` seconds of playing, from the time reports.
    double playedDuring(double wall)
    {
        std::vector<double> reports;
        const auto connection = QObject::connect(&engine, &AudioEngine::timeReported,
                                                 [&](double seconds) { reports.push_back(seconds); });
        letPass(0.5);  // the new rate settles
        reports.clear();
        letPass(wall);
        QObject::disconnect(connection);
        return reports.size() < 2 ? 0 : reports.back() - reports.front();
    }

    MpvAudioEngine engine{Sound::muted};

private:
    std::string folder;
    int items = 0;
};

class FakeRig {
public:
    void load(double seconds, double start = 0)
    {
        length = seconds;
        engine.load("/audio/" + std::to_string(++items) + ".wav", start);
    }
    bool becomesReady()
    {
        engine.becomeReady(length);
        return true;
    }
    bool loadsSomethingBroken()
    {
        engine.load("/audio/notes.wav", 0);
        engine.fail();
        return true;
    }
    void finishSeeks() { engine.completeSeeks(); }
    bool eventually(const std::function<bool()>& condition) { return waitUntil(condition, 2); }
    double playedDuring(double wall) { return engine.playing ? engine.rate * wall : 0; }

    FakeAudioEngine engine;

private:
    double length = 0;
    int items = 0;
};

template <class Rig>
class AudioEngineContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&rig.engine, &AudioEngine::itemStatusChanged, [this] { ++statusReports; });
    }

    // A completion that counts its calls and keeps its last result.
    struct Completion {
        int calls = 0;
        bool finished = false;
        AudioEngine::SeekCompletion callback()
        {
            return [this](bool result) {
                ++calls;
                finished = result;
            };
        }
    };

    // Runs the event loop for a while, for things that must not happen.
    void idle(double seconds) { letPass(seconds); }

    Rig rig;
    AudioEngine& engine = rig.engine;
    int statusReports = 0;
};

using Engines = ::testing::Types<MpvRig, FakeRig>;
class EngineNames {
public:
    template <class Rig>
    static std::string GetName(int)
    {
        return std::is_same_v<Rig, MpvRig> ? "libmpv" : "fake";
    }
};
TYPED_TEST_SUITE(AudioEngineContract, Engines, EngineNames);

TYPED_TEST(AudioEngineContract, anItemIsLoadingThenReadyAndEachIsToldLater)
{
    EXPECT_EQ(this->engine.itemStatus(), AudioEngine::ItemStatus::none);
    this->rig.load(2);
    EXPECT_EQ(this->engine.itemStatus(), AudioEngine::ItemStatus::loading);
    EXPECT_EQ(this->statusReports, 0);  // never told from inside a call
    ASSERT_TRUE(this->rig.becomesReady());
    EXPECT_EQ(this->statusReports, 1);
    ASSERT_TRUE(this->engine.duration());
    EXPECT_NEAR(*this->engine.duration(), 2, 0.01);

    this->engine.unload();
    EXPECT_EQ(this->engine.itemStatus(), AudioEngine::ItemStatus::none);
    EXPECT_FALSE(this->engine.duration());
}

TYPED_TEST(AudioEngineContract, aSeekBeforeTheItemIsReadyIsHeldAndThenDone)
{
    typename TestFixture::Completion seek;
    this->rig.load(4);
    this->engine.seek(2, seek.callback());
    EXPECT_EQ(seek.calls, 0);
    ASSERT_TRUE(this->rig.becomesReady());
    this->rig.finishSeeks();
    ASSERT_TRUE(this->rig.eventually([&] { return seek.calls == 1; }));
    EXPECT_TRUE(seek.finished);
    this->idle(0.3);
    EXPECT_EQ(seek.calls, 1);
}

// Whatever supersedes a seek in flight completes it as unfinished, exactly once and never from
// inside the call that superseded it.
TYPED_TEST(AudioEngineContract, aLoadAnUnloadOrAFailureCompletesSeeksInFlightAsUnfinished)
{
    const struct {
        const char* by;
        std::function<void(TypeParam&)> supersede;
    } cases[] = {
        {"load", [](TypeParam& rig) { rig.load(3); }},
        {"unload", [](TypeParam& rig) { rig.engine.unload(); }},
        {"failure", [](TypeParam& rig) { ASSERT_TRUE(rig.loadsSomethingBroken()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        typename TestFixture::Completion held, sent;
        this->rig.load(4);
        this->engine.seek(1, held.callback());  // held: the item is not ready
        c.supersede(this->rig);
        if (std::string(c.by) != "failure") {
            EXPECT_EQ(held.calls, 0);
        }
        ASSERT_TRUE(this->rig.eventually([&] { return held.calls == 1; }));
        EXPECT_FALSE(held.finished);

        this->rig.load(4);
        ASSERT_TRUE(this->rig.becomesReady());
        this->engine.play(1);
        this->engine.seek(2, sent.callback());  // sent to a ready item, not yet done
        c.supersede(this->rig);
        if (std::string(c.by) != "failure") {
            EXPECT_EQ(sent.calls, 0);
        }
        this->rig.finishSeeks();
        ASSERT_TRUE(this->rig.eventually([&] { return sent.calls == 1; }));
        this->idle(0.3);
        EXPECT_EQ(held.calls, 1);
        EXPECT_EQ(sent.calls, 1);
        this->engine.unload();
        this->rig.finishSeeks();
        this->idle(0.1);
    }
}

TYPED_TEST(AudioEngineContract, aSeekWithoutAPlayableItemCompletesUnfinishedLater)
{
    typename TestFixture::Completion none, broken;
    this->engine.seek(1, none.callback());
    EXPECT_EQ(none.calls, 0);
    ASSERT_TRUE(this->rig.eventually([&] { return none.calls == 1; }));
    EXPECT_FALSE(none.finished);

    ASSERT_TRUE(this->rig.loadsSomethingBroken());
    this->engine.seek(1, broken.callback());
    EXPECT_EQ(broken.calls, 0);
    ASSERT_TRUE(this->rig.eventually([&] { return broken.calls == 1; }));
    EXPECT_FALSE(broken.finished);
}

TYPED_TEST(AudioEngineContract, ratesAreClampedToWhatTheEngineCanPlay)
{
    this->rig.load(30);
    ASSERT_TRUE(this->rig.becomesReady());
    // A NaN plays at 1.
    this->engine.play(std::numeric_limits<double>::quiet_NaN());
    const double usual = this->rig.playedDuring(1.5);
    EXPECT_GT(usual, 0.6);
    EXPECT_LT(usual, 2.5);
    // No rate stops playback: nothing plays slower than minimumRate.
    this->engine.setRate(0);
    const double slow = this->rig.playedDuring(1.5);
    EXPECT_GT(slow, 0);
    EXPECT_LT(slow, 0.3);
}

}
