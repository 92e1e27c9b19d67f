// The player's rules, played against a fake engine: tables of cases where rules have cases.
#include "playback/Home.h"
#include "playback/PlacesFile.h"
#include "playback/PlaybackLog.h"
#include "playback/Player.h"
#include "support/FakeAudioEngine.h"
#include "support/LogCapture.h"
#include "support/PlayerTestSupport.h"
#include "support/SmallFileSystem.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

using namespace PlayerTestSupport;

namespace {

// Non-finite values go into the seek and report tables below; the player is expected to clamp them
// or ignore them, and never to store them as a place.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Each test gets its own home with an audio folder beneath it. The player owns its FakeAudioEngine
// through the unique_ptr handed over in make(), so the raw engine pointer is valid only while that
// player lives, and it must be read again after every make().
class PlayerRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every later path, including the places file and the settings file, lies under this home.
        home = TestHome::fresh();
        folder = home + "/audio";
        std::filesystem::create_directories(folder);
    }

    // A finished recording (a small aged file), with a listed length when given.
    Track file(const std::string& name, std::optional<double> listed = std::nullopt)
    {
        const std::string path = folder + "/" + name;
        // writeFile leaves a small aged file, which the player counts as a finished recording; the
        // listed length, if any, travels with the track and not with the file.
        writeFile(path);
        return track(path, listed);
    }

    // A track whose recording is not finished: missing, or written just now.
    Track missing(const std::string& name) { return track(folder + "/" + name); }
    // The file is written just now, so the player treats it as still being recorded: next() passes
    // over it and the end of a track waits for it.
    Track fresh(const std::string& name)
    {
        const std::string path = folder + "/" + name;
        writeFreshFile(path);
        return track(path);
    }

    // A clean home and audio folder for the next case of a table.
    void freshCase()
    {
        // The old player goes first, so its engine and its places are gone before the home is
        // wiped. folder is not recomputed: it relies on the fresh home having the same path as
        // before.
        player.reset();
        home = TestHome::fresh();
        std::filesystem::create_directories(folder);
    }

    // Waits, as it goes, for the measurements still running on the pool. Declared after what a
    // test's measuring function reads, it goes first: a measurement that outlived its test would
    // read the test's table after it was gone.
    struct MeasurementsFinish {
        // The global pool is waited on as a whole, so this waits for every task on it, not only
        // those of the current test.
        ~MeasurementsFinish() { QThreadPool::globalInstance()->waitForDone(); }
    };

    // A second call replaces the player. engine is repointed to the new engine before the old
    // player, and with it the old engine, is destroyed on assignment. An empty measure means no
    // measuring function is given.
    Player& make(Keeping keeping = Keeping::nothing, LengthProbe::Measure measure = { })
    {
        auto owned = std::make_unique<FakeAudioEngine>();
        engine = owned.get();
        player = std::make_unique<Player>(keeping, std::move(owned), std::move(measure));
        return *player;
    }

    // Plays `track` to `seconds` as the engine would report it, then pauses there.
    void leaveAt(const Track& track, double seconds)
    {
        // choose() on the current track toggles it (see chooseTogglesTheCurrentTrack), so it is
        // only called when the track is not yet current; otherwise it would pause instead of
        // start.
        if (!player->isCurrent(track))
            player->choose(track);
        // The report moves the player's time as if playback had reached `seconds`; the pause that
        // follows is what stores the place.
        engine->report(seconds);
        player->pause();
    }

    std::string home;
    std::string folder;
    // Owned by player; null until the first make().
    FakeAudioEngine* engine = nullptr;
    std::unique_ptr<Player> player;
};

// --- construction --------------------------------------------------------------------------

TEST_F(PlayerRules, aNewPlayerThatKeepsNothingHasSpeedOneAndNothingToPlay)
{
    // Both an empty playlist and a playlist whose only tracks are unfinished leave play() with
    // nothing to start, so the engine is never asked to load.
    Player& p = make();
    EXPECT_FLOAT_EQ(p.speed(), 1);
    EXPECT_FALSE(p.current());
    EXPECT_FALSE(p.play());
    p.use(playlist({missing("a.wav"), fresh("b.wav")}), Reading::another);
    EXPECT_FALSE(p.play());
    EXPECT_TRUE(engine->loads.empty());
    // Seven steps, from half speed to double speed in quarters.
    EXPECT_EQ(Player::speeds, (std::array<float, 7>{0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2}));
}

TEST_F(PlayerRules, theSpeedSettingIsReadOnlyByAPlayerThatKeeps)
{
    {
        // The settings object lives in its own scope so that it is synced and gone before the
        // player reads the same file.
        auto settings = Home::defaults();
        settings->setValue("speed", 1.5f);
        settings->sync();
    }
    // A keeping player reads 1.5 and passes it to the engine as its rate; the next make() replaces
    // both the player and the engine.
    EXPECT_FLOAT_EQ(make(Keeping::places).speed(), 1.5f);
    EXPECT_DOUBLE_EQ(engine->rate, 1.5);
    EXPECT_FLOAT_EQ(make(Keeping::nothing).speed(), 1);
    {
        auto settings = Home::defaults();
        // A value that is not a number must fall back to speed 1 rather than to 0.
        settings->setValue("speed", "fast");
        settings->sync();
    }
    EXPECT_FLOAT_EQ(make(Keeping::places).speed(), 1);
}

// --- where a track starts ------------------------------------------------------------------

struct StartCase {
    const char* name;
    // Missing means the track was never left anywhere.
    std::optional<double> leftAt;  // where the track was left before
    bool heard;
    std::optional<double> listed;  // its known length
    bool fromTheStart;             // started through playFromTheStart
    // The start expected both in the engine's load and in the player's time.
    double expected;
};

TEST_F(PlayerRules, whereATrackStarts)
{
    // The table shows the cutoff near the end. 42 − 40 = 2 s and 42 − 39 = 3 s left both start
    // over, while 42 − 38.9 = 3.1 s left resumes at 38.9. With no known length the place is always
    // resumed, and a heard mark or playFromTheStart starts at 0.
    const StartCase cases[] = {
        {"left at 40 of 42 starts over", 40, false, 42, false, 0},
        {"left at 39 of 42 starts over", 39, false, 42, false, 0},
        {"left at 38.9 of 42 goes on", 38.9, false, 42, false, 38.9},
        {"left at 40, length unknown", 40, false, std::nullopt, false, 40},
        {"never played", std::nullopt, false, 42, false, 0},
        {"heard starts at 0", std::nullopt, true, 42, false, 0},
        {"from the start", 20, false, 42, true, 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        Player& p = make();
        const Track one = file("one.wav", c.listed);
        const Track two = file("two.wav");
        p.use(playlist({one, two}), Reading::another);
        if (c.leftAt) {
            // After leaving one, two is chosen so that one is no longer current; choosing one
            // again then loads it instead of toggling it.
            leaveAt(one, *c.leftAt);
            p.choose(two);
        }
        if (c.heard)
            p.setHeard(one, true);
        // Only the load made by the final start is counted.
        engine->loads.clear();
        if (c.fromTheStart)
            p.playFromTheStart(one);
        else
            p.choose(one);
        ASSERT_EQ(engine->loads.size(), 1u);
        EXPECT_DOUBLE_EQ(engine->loads[0].start, c.expected);
        EXPECT_DOUBLE_EQ(p.time(), c.expected);
        EXPECT_TRUE(p.isPlaying());
        EXPECT_TRUE(engine->playing);
        // Still loading, because the fake engine has not yet been told to become ready.
        EXPECT_TRUE(p.isLoading());
        EXPECT_EQ(engine->loads[0].location, one.source.path());
    }
}

TEST_F(PlayerRules, withNothingCurrentPlayStartsTheFirstUnheardFinishedRecording)
{
    Player& p = make();
    const Track a = missing("a.wav"), b = file("b.wav"), c = file("c.wav");
    // a is missing and b is heard, so the first finished and unheard recording is c.
    p.use(playlist({a, b, c}), Reading::another);
    p.setHeard(b, true);
    EXPECT_TRUE(p.play());
    EXPECT_TRUE(p.isCurrent(c));
    p.stop();
    p.setHeard(c, true);
    // Once every finished recording is heard, play falls back to the first finished one, b, and
    // starts it from 0 because heard tracks keep place 0.
    EXPECT_TRUE(p.play());
    EXPECT_TRUE(p.isCurrent(b));
    EXPECT_DOUBLE_EQ(engine->loads.back().start, 0);
}

TEST_F(PlayerRules, playAtTheEndOfATrackStartsItOver)
{
    struct Case {
        double time;
        bool seeksToZero;
    };
    // With length 10, 9.7 (0.3 s left) and 10 seek back to 0, while 9.69 (0.31 s left) plays on
    // where it stands. This margin is much narrower than the 3 s used when a track is chosen.
    for (const Case c : {Case{9.7, true}, Case{9.69, false}, Case{10, true}}) {
        SCOPED_TRACE(c.time);
        Player& p = make();
        const Track one = file("one.wav", 10);
        p.use(playlist({one}), Reading::another);
        leaveAt(one, c.time);
        engine->seeks.clear();
        EXPECT_TRUE(p.play());
        // A missing seek counts as "not sought to 0", so a play that merely resumes passes the
        // false cases.
        EXPECT_EQ(!engine->seeks.empty() && engine->seeks.back() == 0, c.seeksToZero);
        EXPECT_TRUE(engine->playing);
        EXPECT_TRUE(p.isPlaying());
    }
}

// --- previous and next ---------------------------------------------------------------------

TEST_F(PlayerRules, previousGoesBackToTheStartOrToThePreviousFinishedRecording)
{
    struct Case {
        const char* name;
        int currentIndex;
        double time;
        // An index means previous() loads that track from 0; none means the current track is
        // sought back to 0 without a new load.
        std::optional<int> startsIndex;  // else seeks to 0
    };
    // From d at exactly 3 s, previous() goes back past the missing b and the fresh c to a; after
    // 3.01 s it restarts d; on the first track it can only restart it.
    const Case cases[] = {
        {"at exactly 3 s: previous track", 3, 3, 0},
        {"after 3 s: start of this track", 3, 3.01, std::nullopt},
        {"first track: start of it", 0, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        Player& p = make();
        // One finished, then one missing and one still being written, then the current one.
        const std::vector<Track> tracks{file("a.wav"), missing("b.wav"), fresh("c.wav"), file("d.wav")};
        p.use(playlist(tracks), Reading::another);
        p.choose(tracks[c.currentIndex]);
        engine->report(c.time);
        engine->seeks.clear();
        engine->loads.clear();
        p.previous();
        if (c.startsIndex) {
            EXPECT_TRUE(p.isCurrent(tracks[*c.startsIndex]));
            ASSERT_EQ(engine->loads.size(), 1u);
            EXPECT_DOUBLE_EQ(engine->loads[0].start, 0);
        } else {
            EXPECT_TRUE(p.isCurrent(tracks[c.currentIndex]));
            EXPECT_EQ(engine->seeks, std::vector<double>{0});
        }
        // previous() is the player's own move and is never counted as one.
        EXPECT_EQ(p.moves(), 0);
    }
}

TEST_F(PlayerRules, nextPassesOverUnfinishedRecordingsAndStopsAtTheEnd)
{
    Player& p = make();
    const Track a = file("a.wav"), b = missing("b.wav"), c = fresh("c.wav"), d = file("d.wav");
    p.use(playlist({a, b, c, d}), Reading::another);
    // With nothing current there is nothing to go on from.
    EXPECT_FALSE(p.next());
    p.choose(a);
    // From a, next() skips b (missing) and c (being written) to reach d.
    EXPECT_TRUE(p.next());
    EXPECT_TRUE(p.isCurrent(d));
    EXPECT_FALSE(p.next());
    EXPECT_TRUE(p.isCurrent(d));
    // The current track read away from the playlist: nothing to go on to.
    p.use(playlist({a, b}), Reading::again);
    EXPECT_FALSE(p.next());
    p.previous();
    EXPECT_TRUE(p.isCurrent(d));
    EXPECT_EQ(p.moves(), 0);
}

// --- the end of a track --------------------------------------------------------------------

TEST_F(PlayerRules, atATracksEnd)
{
    enum class After { finished, finishedHeard, missing, fresh, none };
    struct Case {
        const char* name;
        After after;
        bool playsNextTrack;
        bool movesOn;
        bool waits;
    };
    const Case cases[] = {
        {"moves on to a finished recording", After::finished, true, true, false},
        {"moves on to a heard one, from 0", After::finishedHeard, true, true, false},
        {"waits for a missing recording", After::missing, true, false, true},
        {"waits for one still being written", After::fresh, true, false, true},
        {"waits after the last track", After::none, true, false, true},
        {"stops after each track when asked", After::finished, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        Player& p = make();
        const Track one = file("one.wav", 42);
        // two is placed between one and three.wav, so a missing or fresh two must be waited for
        // rather than skipped to the finished three.wav. In the none case three.wav is dropped
        // again so that one is the last track.
        std::vector<Track> tracks{one};
        Track after;
        if (c.after == After::finished || c.after == After::finishedHeard)
            after = file("two.wav");
        else if (c.after == After::missing)
            after = missing("two.wav");
        else if (c.after == After::fresh)
            after = fresh("two.wav");
        if (c.after != After::none)
            tracks.push_back(after);
        const Track further = file("three.wav");
        tracks.push_back(further);
        if (c.after == After::none)
            tracks.pop_back();
        // The second argument turns off going on after a track, for the last case of the table.
        p.use(playlist(tracks, c.playsNextTrack), Reading::another);
        if (c.after == After::finishedHeard)
            p.setHeard(after, true);
        else if (c.after == After::finished)
            leaveAt(after, 7), p.stop();
        p.choose(one);
        // The report puts the time 0.2 s before the end, and reachEnd then ends the track.
        engine->report(41.8);
        engine->loads.clear();
        engine->reachEnd();

        EXPECT_TRUE(p.isHeard(one));
        // A track that ends is marked heard, and its place is reset to 0.
        EXPECT_EQ(p.places().at(one.sourceKey()), (Player::Place{0, true}));
        if (c.movesOn) {
            EXPECT_TRUE(p.isCurrent(after));
            EXPECT_TRUE(p.isPlaying());
            EXPECT_EQ(p.moves(), 1);
            ASSERT_EQ(engine->loads.size(), 1u);
            EXPECT_DOUBLE_EQ(engine->loads[0].start, c.after == After::finishedHeard ? 0 : 7);
        } else {
            EXPECT_TRUE(p.isCurrent(one));
            EXPECT_FALSE(p.isPlaying());
            EXPECT_FALSE(engine->playing);
            EXPECT_EQ(p.moves(), 0);
            EXPECT_TRUE(engine->loads.empty());
            // A player that does not move on is paused at the track's full length, here the listed
            // 42.
            EXPECT_DOUBLE_EQ(p.time(), 42);
        }
        // Waiting happens only when going on is allowed and nothing finished follows directly: a
        // missing or unfinished track, or no track at all.
        EXPECT_EQ(p.isWaitingForNext(), c.waits);
    }
}

TEST_F(PlayerRules, aWaitingPlayerMovesOnOnceTheRecordingIsFinished)
{
    Player& p = make();
    const Track one = file("one.wav", 10);
    const Track two = fresh("two.wav");
    p.use(playlist({one, two}), Reading::another);
    p.choose(one);
    engine->reachEnd();
    ASSERT_TRUE(p.isWaitingForNext());
    // Reports while waiting change nothing.
    engine->report(3);
    // While waiting the time stays at the ended track's length of 10 and ignores the engine's
    // reports.
    EXPECT_DOUBLE_EQ(p.time(), 10);
    // two is still fresh, so this change in recordings finds nothing to start.
    p.recordingsChanged();
    EXPECT_TRUE(p.isCurrent(one));
    // Once the file is aged it counts as finished, and the next change starts two as a counted
    // move.
    age(two.source.path());
    p.recordingsChanged();
    EXPECT_TRUE(p.isCurrent(two));
    EXPECT_FALSE(p.isWaitingForNext());
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.moves(), 1);
}

TEST_F(PlayerRules, aTrackAddedAfterTheLastOneStartsWhenThePlaylistIsReadAgain)
{
    Player& p = make();
    const Track one = file("one.wav", 10);
    p.use(playlist({one}), Reading::another);
    p.choose(one);
    engine->reachEnd();
    ASSERT_TRUE(p.isWaitingForNext());
    const Track two = file("two.wav");
    // The new track follows the one that ended, so reading the playlist again ends the waiting by
    // starting it.
    p.use(playlist({one, two}), Reading::again);
    EXPECT_TRUE(p.isCurrent(two));
    EXPECT_EQ(p.moves(), 1);
}

TEST_F(PlayerRules, whatEndsTheWaiting)
{
    struct Case {
        const char* name;
        std::function<void(Player&)> act;
        bool playing;
        bool seeksToZero;
    };
    // Each action must end the waiting. Only play starts again, and it does so on the ended track
    // by seeking it to 0; the others leave the player paused.
    const Case cases[] = {
        {"pause ends it", [](Player& p) { p.pause(); }, false, false},
        {"play plays the ended track again from 0", [](Player& p) { EXPECT_TRUE(p.play()); }, true, true},
        {"a seek ends it, paused", [](Player& p) { p.seek(4); }, false, false},
        {"stop ends it", [](Player& p) { p.stop(); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        Player& p = make();
        const Track one = file("one.wav", 10);
        p.use(playlist({one, missing("two.wav")}), Reading::another);
        p.choose(one);
        engine->reachEnd();
        ASSERT_TRUE(p.isWaitingForNext());
        engine->seeks.clear();
        c.act(p);
        EXPECT_FALSE(p.isWaitingForNext());
        EXPECT_EQ(p.isPlaying(), c.playing);
        EXPECT_EQ(!engine->seeks.empty() && engine->seeks[0] == 0, c.seeksToZero);
    }
}

// --- moves ---------------------------------------------------------------------------------

TEST_F(PlayerRules, onlyTheAgentsChangesAndThePlayersOwnMovesCount)
{
    // None of the user's own actions below, which are chosing, next, previous, starting over and
    // play, counts as a move; only change() does.
    Player& p = make();
    const Track a = file("a.wav", 10), b = file("b.wav"), c = file("c.wav");
    p.use(playlist({a, b, c}), Reading::another);
    p.choose(a);
    p.next();
    p.previous();
    p.playFromTheStart(c);
    p.choose(c);
    p.play();
    EXPECT_EQ(p.moves(), 0);

    int told = 0;
    QObject::connect(&p, &Player::movesChanged, [&] { ++told; });
    // change() counts even when it leaves the track paused. It loads b from 0 because of
    // fromTheStart.
    p.change(b, {.playing = false, .fromTheStart = true});
    EXPECT_EQ(p.moves(), 1);
    EXPECT_TRUE(p.isCurrent(b));
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(engine->playing);
    EXPECT_DOUBLE_EQ(engine->loads.back().start, 0);
    // A second change to the track that is already current is counted and notified again.
    p.change(b, {.playing = true, .fromTheStart = true});
    EXPECT_EQ(p.moves(), 2);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(p.isPlaying());
}

TEST_F(PlayerRules, chooseTogglesTheCurrentTrack)
{
    Player& p = make();
    const Track a = file("a.wav"), b = file("b.wav");
    p.use(playlist({a, b}), Reading::another);
    p.choose(a);
    EXPECT_TRUE(p.isPlaying());
    // The second choose() pauses and the third resumes, both without a new load; only switching to
    // b loads again.
    p.choose(a);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(engine->playing);
    p.choose(a);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(engine->loads.size(), 1u);
    p.choose(b);
    EXPECT_TRUE(p.isCurrent(b));
    EXPECT_EQ(engine->loads.size(), 2u);
}

// --- keeping places ------------------------------------------------------------------------

TEST_F(PlayerRules, keepPlace)
{
    Player& p = make();
    const Track a = file("a.wav"), b = file("b.wav");
    p.use(playlist({a, b}), Reading::another);
    // The pause inside leaveAt stores 12.
    leaveAt(a, 12);
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{12, false}));
    // At 0 the older place stays.
    p.seek(0);
    engine->completeSeeks();
    p.keepPlace();
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{12, false}));
    // A heard track keeps its mark and stays at 0.
    p.setHeard(a, true);
    engine->report(20);
    p.pause();
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{0, true}));
    // Leaving a track for another keeps its place.
    p.choose(b);
    engine->report(5);
    // Leaving b for a stores b's place at 5, before a is loaded.
    p.choose(a);
    EXPECT_EQ(p.places().at(b.sourceKey()), (Player::Place{5, false}));
    // Nothing current: nothing kept.
    p.stop();
    // A copy of the places, to show that keepPlace with nothing current stores nothing.
    const auto before = p.places();
    p.keepPlace();
    EXPECT_EQ(p.places(), before);
}

// Every keep that stores a place rewrites the whole file and redraws every row: a place kept
// again as it stands (a pause after a pause, a stream that stalls) stores and writes nothing.
TEST_F(PlayerRules, aPlaceKeptAsItStandsIsNotWrittenAgain)
{
    Player& p = make(Keeping::places);
    const Track a = file("a.wav");
    p.use(playlist({a}), Reading::another);
    leaveAt(a, 12);
    // A keeping player has already written the file on the pause; removing it makes any later
    // write visible.
    ASSERT_TRUE(std::filesystem::exists(Player::placesPath()));
    std::filesystem::remove(Player::placesPath());
    int stored = 0;
    QObject::connect(&p, &Player::placesChanged, [&] { ++stored; });
    // Both keepPlace and the pause find 12 already stored, so neither writes the file nor sends a
    // notice.
    p.keepPlace();
    p.pause();
    EXPECT_EQ(stored, 0);
    EXPECT_FALSE(std::filesystem::exists(Player::placesPath()));
    // 13 differs from the stored 12, so one keep stores it and rewrites the file.
    engine->report(13);
    p.keepPlace();
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{13, false}));
    EXPECT_TRUE(std::filesystem::exists(Player::placesPath()));
}

TEST_F(PlayerRules, timeReports)
{
    Player& p = make();
    const Track a = file("a.wav", 100);
    p.use(playlist({a}), Reading::another);
    // A report with nothing current leaves the time at 0.
    engine->report(3);  // nothing current
    EXPECT_DOUBLE_EQ(p.time(), 0);
    p.choose(a);
    // The place was last kept when the track started, so a report within 5 s keeps nothing.
    engine->report(1);
    EXPECT_DOUBLE_EQ(p.time(), 1);
    EXPECT_EQ(p.places().count(a.sourceKey()), 0u);
    // Ignored while a seek is in flight, taken again once it completed.
    p.seek(50);
    engine->report(2);
    EXPECT_DOUBLE_EQ(p.time(), 50);
    // When the second seek completes, 60 is kept as the place.
    p.seek(60);
    engine->completeSeeks();
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{60, false}));
    engine->report(60.25);
    EXPECT_DOUBLE_EQ(p.time(), 60.25);
    // NaN and infinity are dropped, and the time keeps the last finite report.
    engine->report(nan);
    EXPECT_DOUBLE_EQ(p.time(), 60.25);
    engine->report(infinity);
    EXPECT_DOUBLE_EQ(p.time(), 60.25);
}

TEST_F(PlayerRules, whilePlayingThePlaceIsKeptAtMostOnceInFiveSeconds)
{
    Player& p = make();
    const Track a = file("a.wav", 100);
    p.use(playlist({a}), Reading::another);
    p.choose(a);
    engine->report(1);
    EXPECT_EQ(p.places().count(a.sourceKey()), 0u);
    // After 5.1 s the five seconds since the last keep have passed, so the report of 6.1 is
    // stored.
    letPass(5.1);
    engine->report(6.1);
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{6.1, false}));
    // 6.35 comes 0.25 s after the keep at 6.1, so it is not stored until the pause.
    engine->report(6.35);
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{6.1, false}));
    p.pause();
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{6.35, false}));
}

// --- seeking -------------------------------------------------------------------------------

TEST_F(PlayerRules, seekTargets)
{
    struct Case {
        std::optional<double> length;
        double asked;
        double lands;
    };
    // Targets are clamped to [0, length]: 12 lands on 10 and −2 on 0. Every non-finite target
    // lands on 0. With no known length only the lower bound holds, so 500 stays 500.
    const Case cases[] = {
        {10, 12, 10}, {10, -2, 0}, {10, nan, 0}, {10, infinity, 0}, {10, -infinity, 0},
        {std::nullopt, 500, 500}, {std::nullopt, -1, 0}, {std::nullopt, nan, 0}, {10, 4.5, 4.5},
    };
    for (const Case& c : cases) {
        // An unknown length is shown as −1 in the trace.
        SCOPED_TRACE(testing::Message() << c.asked << " of " << c.length.value_or(-1));
        Player& p = make();
        const Track a = file("a.wav", c.length);
        p.use(playlist({a}), Reading::another);
        // Before anything is chosen a seek changes nothing, and the engine is not asked to seek.
        p.seek(3);  // nothing current: nothing at all
        EXPECT_TRUE(engine->seeks.empty());
        p.choose(a);
        p.seek(c.asked);
        EXPECT_DOUBLE_EQ(p.time(), c.lands);
        ASSERT_EQ(engine->seeks.size(), 1u);
        EXPECT_DOUBLE_EQ(engine->seeks[0], c.lands);
        engine->abandonSeeks();
        // A landing above 0 leaves a place even when the engine abandons the seek; a landing at 0
        // leaves none.
        EXPECT_EQ(p.places().count(a.sourceKey()), c.lands > 0 ? 1u : 0u);
        // Whatever was asked, every stored place is a finite number.
        for (const auto& [key, place] : p.places())
            EXPECT_TRUE(std::isfinite(place.at));
    }
}

// --- reading the playlist again, opening another -------------------------------------------

TEST_F(PlayerRules, readingThePlaylistAgainLeavesTheTrackPlaying)
{
    Player& p = make();
    Track a = file("a.wav"), b = file("b.wav");
    p.use(playlist({a, b}), Reading::another);
    p.choose(a);
    engine->report(8);
    int told = 0;
    QObject::connect(&p, &Player::currentChanged, [&] { ++told; });
    // The same tracks in the same order are read again without any currentChanged notice.
    p.use(playlist({a, b}), Reading::again);
    EXPECT_EQ(told, 0);
    a.title = "New name";
    // A renamed track read again in another order sends one notice, and the current track takes
    // the new title. It keeps playing at 8 without a reload, and nothing counts as a move.
    p.use(playlist({b, a}), Reading::again);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(p.current()->title, "New name");
    EXPECT_TRUE(p.isPlaying());
    EXPECT_DOUBLE_EQ(p.time(), 8);
    EXPECT_EQ(engine->loads.size(), 1u);
    EXPECT_EQ(p.moves(), 0);
}

TEST_F(PlayerRules, openingAnotherPlaylistStopsThenAppliesItsSpeedAndPlayOnOpen)
{
    Player& p = make();
    const Track a = file("a.wav"), b = file("b.wav"), c = file("c.wav");
    p.use(playlist({a}), Reading::another);
    p.choose(a);
    engine->report(8);
    Playlist other = playlist({b, c});
    // The playlist's own speed and its playsOnOpen flag are applied once it has been opened.
    other.speed = 1.5f;
    other.playsOnOpen = true;
    // b is heard, so opening plays the first finished unheard track, c.
    p.setHeard(b, true);
    p.use(other, Reading::another);
    // The track of the playlist that was closed keeps the place it was playing at.
    EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{8, false}));
    EXPECT_FLOAT_EQ(p.speed(), 1.5f);
    EXPECT_TRUE(p.isCurrent(c));
    EXPECT_TRUE(p.isPlaying());
    EXPECT_DOUBLE_EQ(engine->rate, 1.5);

    Playlist quiet = playlist({a});
    p.use(quiet, Reading::another);
    EXPECT_FALSE(p.current());
    // Opening a playlist that sets neither field leaves nothing current and keeps speed 1.5.
    EXPECT_FLOAT_EQ(p.speed(), 1.5f);
    EXPECT_EQ(engine->unloads, 3);
}

// --- broken recordings ---------------------------------------------------------------------

TEST_F(PlayerRules, aFailedItemIsMarkedBrokenUntilItIsStartedAgain)
{
    Player& p = make();
    const Track a = file("a.wav"), b = file("b.wav");
    p.use(playlist({a, b}), Reading::another);
    p.choose(a);
    // The engine is waiting for data, so the player reports that it is loading.
    engine->setWaiting(true);
    EXPECT_TRUE(p.isLoading());
    // A failure marks the current track broken by its key and stops playback and loading, but the
    // track stays current.
    engine->fail();
    EXPECT_EQ(p.broken(), Player::Keys{a.sourceKey()});
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.isLoading());
    EXPECT_TRUE(p.isCurrent(a));
    // play() tries it again instead of saying it plays while nothing does.
    engine->loads.clear();
    // play() reloads the broken track and clears the mark, instead of claiming to play while
    // nothing does.
    EXPECT_TRUE(p.play());
    EXPECT_TRUE(p.broken().empty());
    EXPECT_EQ(engine->loads.size(), 1u);
    engine->fail();
    p.choose(b);
    // Choosing another track keeps the failed track's mark; only starting that track again clears
    // it.
    EXPECT_EQ(p.broken(), Player::Keys{a.sourceKey()});
    p.playFromTheStart(a);
    EXPECT_TRUE(p.broken().empty());
}

TEST_F(PlayerRules, theItemsDurationIsALengthOnlyWhenNoneIsKnown)
{
    // Keyed by path. operator[] gives a default-constructed optional for b, so b measures to
    // nothing.
    std::map<std::string, std::optional<double>> measured;
    std::mutex lock;
    std::atomic<int> calls = 0;
    // Declared after measured, lock and calls, so it is destroyed first and waits for the pool
    // before they go.
    const MeasurementsFinish finish;
    Player& p = make(Keeping::nothing, [&](const std::string& path) {
        ++calls;
        std::lock_guard guard(lock);
        return measured[path];
    });
    const Track a = file("a.wav", 30), b = file("b.wav", 30);
    measured[a.source.path()] = 12.5;
    p.use(playlist({a, b}), Reading::another);
    // Before anything else is known, the listed length of 30 is used.
    EXPECT_DOUBLE_EQ(*p.length(a), 30);  // the listed length until something better is known
    p.choose(b);
    // The item's duration of 20 replaces the listed 30, because no measured length is known.
    engine->becomeReady(20);
    EXPECT_DOUBLE_EQ(*p.length(b), 20);
    p.choose(a);
    engine->becomeReady(11);
    EXPECT_DOUBLE_EQ(*p.length(a), 11);
    p.measure({a, b});
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    // The measured 12.5 replaces a's item duration of 11.
    ASSERT_TRUE(waitUntil([&] { return p.length(a) == 12.5; }));
    // b measured to nothing keeps the item's length; a's measured length is not replaced by
    // its item's duration.
    EXPECT_DOUBLE_EQ(*p.length(b), 20);
    p.choose(b);
    p.choose(a);
    engine->becomeReady(11);
    // Reloading a and becoming ready with 11 does not displace the measured 12.5.
    EXPECT_DOUBLE_EQ(*p.length(a), 12.5);
}

TEST_F(PlayerRules, measuring)
{
    std::atomic<int> calls = 0;
    // Read on the pool thread; a value of 0 or less makes the measuring function return nothing.
    std::atomic<double> answer = 3;
    const MeasurementsFinish finish;
    Player& p = make(Keeping::nothing, [&](const std::string&) -> std::optional<double> {
        ++calls;
        const double value = answer;
        if (value <= 0)
            return std::nullopt;
        return value;
    });
    Track web;
    web.source = Source::web("https://example.com/a.mp3");
    const Track a = file("a.wav");
    // The web source and the missing file are not measured; only a is, which the single call
    // shows.
    p.measure({a, web, missing("gone.wav")});
    ASSERT_TRUE(waitUntil([&] { return p.lengths().size() == 1; }));
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(*p.length(a), 3);
    // Same size and time: not measured again.
    p.measure({a});
    // Lets any queued result arrive before the calls are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    // The file changed: measured again, the new length replaces the old.
    answer = 5;
    // Writing different bytes changes the file's size and time, which allows it to be measured
    // again.
    std::ofstream(a.source.path()) << "longer bytes";
    p.measure({a});
    ASSERT_TRUE(waitUntil([&] { return p.length(a) == 5.0; }));
    // A measuring that fails is not tried again until the file changes.
    answer = 0;
    std::ofstream(a.source.path()) << "longer bytes still";
    p.measure({a});
    ASSERT_TRUE(waitUntil([&] { return calls == 3; }));
    p.measure({a});
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 3);
    EXPECT_DOUBLE_EQ(*p.length(a), 5);
}

TEST_F(PlayerRules, aBurstOfMeasuredLengthsIsToldTogetherAndAnUnchangedOneNotAtAll)
{
    Player& p = make(Keeping::nothing, [](const std::string&) -> std::optional<double> { return 7.0; });
    int told = 0;
    QObject::connect(&p, &Player::lengthsChanged, [&] { ++told; });
    std::vector<Track> tracks;
    for (int i = 0; i < 200; ++i)
        tracks.push_back(file("t" + std::to_string(i) + ".wav"));
    p.measure(tracks);
    // Waits until every one of the 200 lengths is known and at least one notice has come.
    ASSERT_TRUE(waitUntil([&] { return p.lengths().size() == tracks.size() && told > 0; }));
    // The last results may still wait for their notice: let it come before counting.
    letPass(0.3);
    // A page re-reads every row on each notice: two hundred results are a handful of notices.
    EXPECT_LE(told, 10);

    // A file measured again to the same length changes nothing, so nothing is told.
    const int before = told;
    // The rewrite makes the file look changed so that it is measured again, but the result is the
    // same 7.0.
    std::ofstream(tracks[0].source.path()) << "other bytes";
    p.measure({tracks[0]});
    // The measurement finishes first; letPass then gives any queued notice time to arrive before
    // the count is compared.
    QThreadPool::globalInstance()->waitForDone();
    letPass(0.3);
    EXPECT_EQ(told, before);
}

TEST_F(PlayerRules, aResultArrivingAfterThePlayerIsGoneIsDropped)
{
    std::atomic<bool> started = false, release = false, answered = false;
    // The measurement blocks on release, so the player can be destroyed while it is still running.
    make(Keeping::nothing, [&](const std::string&) -> std::optional<double> {
        started = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answered = true;
        return 4.0;
    });
    player->measure({file("a.wav")});
    // The player goes while the measurement runs, and its result comes after.
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    // The player and its engine are destroyed while the measurement is blocked; the result comes
    // only afterwards.
    player.reset();
    release = true;
    // By now the result has been produced; any delivery of it is queued for the event loop.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(answered);
    // Would touch the gone player if the result were not dropped: a crash here, or a report of
    // the sanitizer run (scripts/test).
    QCoreApplication::processEvents();
}

// --- heard marks and progress ----------------------------------------------------------------

TEST_F(PlayerRules, heardMarksAndProgress)
{
    Player& p = make();
    const Track a = file("a.wav", 100), b = file("b.wav", 100);
    p.use(playlist({a, b}), Reading::another);
    EXPECT_DOUBLE_EQ(p.progress(a), 0);
    leaveAt(a, 30);
    p.choose(b);
    engine->report(4);
    // Progress is the stored place for a track that is not current, and the live time for the
    // current one (4 for b).
    EXPECT_DOUBLE_EQ(p.progress(a), 30);
    EXPECT_DOUBLE_EQ(p.progress(b), 4);
    for (const bool heard : {true, false}) {
        // Both marking and unmarking reset the place to 0, so the progress is 0 either way.
        p.setHeard(a, heard);
        EXPECT_EQ(p.places().at(a.sourceKey()), (Player::Place{0, heard}));
        EXPECT_EQ(p.isHeard(a), heard);
        EXPECT_DOUBLE_EQ(p.progress(a), 0);
    }
    EXPECT_TRUE(p.isCurrent(b));  // playback untouched
    p.choose(a);
    // a's place is 0 after the heard marks, so choosing it loads from the start.
    EXPECT_DOUBLE_EQ(engine->loads.back().start, 0);
}

// --- speed ---------------------------------------------------------------------------------

TEST_F(PlayerRules, setSpeed)
{
    Player& p = make(Keeping::places);
    const Track a = file("a.wav");
    p.use(playlist({a}), Reading::another);
    // A new speed goes straight to the engine's rate, even with nothing playing.
    p.setSpeed(1.25f);
    EXPECT_FALSE(engine->playing);  // never starts playback
    EXPECT_DOUBLE_EQ(engine->rate, 1.25);
    EXPECT_TRUE(p.play());
    EXPECT_DOUBLE_EQ(engine->rate, 1.25);
    // The value is not snapped to Player::speeds; a keeping player also writes it to the settings.
    p.setSpeed(7);  // any value is taken as given
    EXPECT_FLOAT_EQ(p.speed(), 7);
    EXPECT_FLOAT_EQ(Home::defaults()->value("speed").toFloat(), 7);
    int told = 0;
    QObject::connect(&p, &Player::speedChanged, [&] { ++told; });
    // The same value again sends no speedChanged notice.
    p.setSpeed(7);
    EXPECT_EQ(told, 0);
    // NaN never equals itself, so each NaN reads as a change, and both calls notify.
    p.setSpeed(std::numeric_limits<float>::quiet_NaN());
    p.setSpeed(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(told, 2);
}

// --- notifications -------------------------------------------------------------------------

TEST_F(PlayerRules, wholeValuesNotifyOnRealChangeInPlaceChangesEveryTime)
{
    Player& p = make();
    const Track a = file("a.wav");
    p.use(playlist({a}), Reading::another);
    int playing = 0, places = 0, time = 0;
    QObject::connect(&p, &Player::isPlayingChanged, [&] { ++playing; });
    QObject::connect(&p, &Player::placesChanged, [&] { ++places; });
    QObject::connect(&p, &Player::timeChanged, [&] { ++time; });
    std::vector<std::string> placed; // each stored place also names its track
    QObject::connect(&p, &Player::placeChanged, [&](const std::string& key) { placed.push_back(key); });
    // A pause while nothing plays sends no notice.
    p.pause();
    EXPECT_EQ(playing, 0);
    p.choose(a);
    // choose() already started playback, which sent the one notice; play() while playing sends
    // none.
    p.play();
    EXPECT_EQ(playing, 1);
    p.setHeard(a, true);
    // A place set again to the same value still notifies, both through placesChanged and through
    // placeChanged with the track's key.
    p.setHeard(a, true);
    EXPECT_EQ(places, 2);
    EXPECT_EQ(placed, std::vector<std::string>(2, a.sourceKey()));
    engine->report(2);
    // An unchanged time sends no second timeChanged notice.
    engine->report(2);
    EXPECT_EQ(time, 1);
}

// --- the places file ---------------------------------------------------------------------------

TEST_F(PlayerRules, unreadablePlacesFilesAreSetAsideNotOverwritten)
{
    // Each text is rejected: not JSON, an array, a place without "heard", "heard" as a number,
    // "at" as a string, or a member that is not an object.
    const char* texts[] = {
        "not json",
        "[]",
        R"({"/a.wav":{"at":3}})",
        R"({"/a.wav":{"at":3,"heard":1}})",
        R"({"/a.wav":{"at":"3","heard":true}})",
        R"({"/a.wav":{"at":3,"heard":true},"/b.wav":7})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The returned path is not used; the home path is expected to stay the same.
        TestHome::fresh();
        std::filesystem::create_directories(folder);
        const std::string path = Player::placesPath();
        std::ofstream(path) << text;
        Player& p = make(Keeping::places);
        // An unreadable file gives a player with no places at all.
        EXPECT_TRUE(p.places().empty());
        // The first save moves the old text aside under the ".unreadable" suffix before writing,
        // so the text stays word for word.
        p.setHeard(file("x.wav"), true);
        std::ifstream aside(path + ".unreadable");
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, text);
        // A new player reads back the one place just written.
        EXPECT_EQ(make(Keeping::places).places().size(), 1u);
    }
}

TEST_F(PlayerRules, aGoodPlacesFileIsReadWithExtraMembersIgnored)
{
    // The extra "note" member and the order of members do not matter.
    std::ofstream(Player::placesPath())
        << R"({"/a.wav":{"at":3.5,"heard":false,"note":"x"},"https://x/y.mp3":{"heard":true,"at":0}})";
    Player& p = make(Keeping::places);
    EXPECT_EQ(p.places().size(), 2u);
    EXPECT_EQ(p.places().at("/a.wav"), (Player::Place{3.5, false}));
    EXPECT_EQ(p.places().at("https://x/y.mp3"), (Player::Place{0, true}));
}

// A place no recording could have (written by an older version, or by hand) reads as the start,
// so that no status has to report it; the heard mark stays.
TEST_F(PlayerRules, anAbsurdPlaceInThePlacesFileReadsAsTheStart)
{
    // Both ±1e308 read as 0, with the heard marks kept; 86400.5 is taken as written.
    std::ofstream(Player::placesPath()) << R"({"/a.wav":{"at":1e308,"heard":false},"/b.wav":{"at":-1e308,"heard":true},)"
                                        << R"("/c.wav":{"at":86400.5,"heard":false}})";
    Player& p = make(Keeping::places);
    EXPECT_EQ(p.places().at("/a.wav"), (Player::Place{0, false}));
    EXPECT_EQ(p.places().at("/b.wav"), (Player::Place{0, true}));
    EXPECT_EQ(p.places().at("/c.wav"), (Player::Place{86400.5, false}));
}

TEST_F(PlayerRules, aPlayerThatKeepsNothingNeverTouchesTheFiles)
{
    // A player that keeps nothing still holds places in memory but writes neither the places file
    // nor the settings file.
    Player& p = make(Keeping::nothing);
    const Track a = file("a.wav");
    p.use(playlist({a}), Reading::another);
    leaveAt(a, 5);
    p.setHeard(a, true);
    p.setSpeed(2);
    EXPECT_EQ(p.places().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Player::placesPath()));
    EXPECT_FALSE(std::filesystem::exists(home + "/settings.conf"));
}

TEST_F(PlayerRules, theFirstSaveCreatesAPrivateHomeFolder)
{
    const std::string nested = home + "/deeper/still";
    // The home is fixed per process; the file writer is asked for a folder that is not there.
    EXPECT_EQ(PlacesFile::write(nested + "/places.json", {{"/a.wav", {2, false}}}), std::nullopt);
    // The new folder is open to its owner only.
    EXPECT_EQ(std::filesystem::status(nested).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    const auto reading = PlacesFile::read(nested + "/places.json");
    EXPECT_FALSE(reading.isUnreadable);
    ASSERT_EQ(reading.places.size(), 1u);
    // Places that JSON cannot hold are left out, the others written.
    EXPECT_EQ(PlacesFile::write(nested + "/places.json",
                                {{"/a.wav", {infinity, false}}, {"/b\xff.wav", {1, false}}, {"/c.wav", {1, true}}}),
              std::nullopt);
    // Only the user may read it.
    EXPECT_EQ(std::filesystem::status(nested + "/places.json").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto again = PlacesFile::read(nested + "/places.json");
    ASSERT_EQ(again.places.size(), 1u);
    EXPECT_EQ(again.places[0].first, "/c.wav");
}

TEST_F(PlayerRules, aWriteThatCannotReplaceTheFileLeavesNothingBehind)
{
    // A folder standing at the file's name, with something inside it, makes replacing the file
    // impossible.
    const std::string blocked = home + "/places.json";
    std::filesystem::create_directories(blocked + "/inside");
    const auto failure = PlacesFile::write(blocked, {{"/a.wav", {2, false}}});
    ASSERT_TRUE(failure.has_value());
    // The failure text names the path that could not be written.
    EXPECT_NE(failure->find(blocked), std::string::npos) << *failure;
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(home))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    // Nothing is left in the home beyond what was there before the write: no scratch file beside
    // the blocked name.
    EXPECT_EQ(entries, (std::vector<std::string>{"audio", "places.json"}));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
}

// A home that fills up or turns read-only while the app runs: the places file keeps its last
// whole version, nothing half-written is left beside it, and the failure is said.
TEST_F(PlayerRules, aFullOrReadOnlyHomeKeepsTheLastWholePlacesFile)
{
    SmallFileSystem disk(home + "/disk");
    // Mounting needs root, so without it the test is skipped rather than failed.
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const std::string path = disk.path() + "/places.json";
    ASSERT_EQ(PlacesFile::write(path, {{"/a.wav", {2, false}}}), std::nullopt);
    // Checks that the file still holds only the first version, /a.wav.
    const auto kept = [&] {
        const auto reading = PlacesFile::read(path);
        EXPECT_FALSE(reading.isUnreadable);
        ASSERT_EQ(reading.places.size(), 1u);
        EXPECT_EQ(reading.places[0].first, "/a.wav");
    };
    // A full disk makes the larger write fail, and the file is left as it was.
    ASSERT_TRUE(disk.fill());
    EXPECT_TRUE(PlacesFile::write(path, {{"/a.wav", {3, false}}, {"/b.wav", {4, true}}}).has_value());
    kept();
    // The filler is removed before the file system is made read-only, which shows the second
    // failure comes from the read-only state and not from a lack of space.
    std::filesystem::remove(disk.path() + "/filler");
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_TRUE(PlacesFile::write(path, {{"/a.wav", {5, false}}}).has_value());
    kept();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
        left.push_back(entry.path().filename().string());
    // Only places.json remains; neither write left anything else behind.
    EXPECT_EQ(left, std::vector<std::string>{"places.json"});
}

// Saves cut short by a kill left scratch files beside places.json, in this version's form and in
// that of earlier ones; a player that keeps clears them as it starts, and only them.
TEST_F(PlayerRules, aPlayerThatKeepsClearsTheLeftoversOfKilledSaves)
{
    // true marks a leftover that must be removed. The .bak file, the set-aside .unreadable file
    // and the file with another base name must all stay.
    const std::vector<std::pair<std::string, bool>> planted = {
        {".places.json.Qx81Zp", true},
        {"places.json.Qx81Zp", true},
        {"places.json.bak", false},
        {"places.json.unreadable", false},
        {"notes.txt.Qx81Zp", false},
    };
    for (const auto& [name, isLeftover] : planted)
        std::ofstream(home + "/" + name) << "{}";
    // Constructing a keeping player is enough for the clearing to happen.
    make(Keeping::places);
    for (const auto& [name, isLeftover] : planted)
        EXPECT_EQ(std::filesystem::exists(home + "/" + name), !isLeftover) << name;
}

}

namespace {

// A save that fails is said once, with its reason, under dorvale.places; the places stay in
// memory, and a save that works again clears the way for the next failure to be said.
TEST_F(PlayerRules, aPlacesFileThatCannotBeWrittenIsSaidOncePerSpell)
{
    LogCapture log;
    // Debug output for the places log category is off, so only warnings are seen.
    EXPECT_FALSE(placesLog().isDebugEnabled());
    // Neither written over nor set aside: a folder stands at both names.
    const std::string places = Player::placesPath();
    // Folders at both names stop the player from writing the places file and from setting it
    // aside.
    std::filesystem::create_directories(places + "/inside");
    std::filesystem::create_directories(places + ".unreadable/inside");
    Player& p = make(Keeping::places);
    const auto keepAt = [&](double seconds) {
        engine->report(seconds);
        p.keepPlace();
    };
    const Track a = file("a.wav");
    p.use(playlist({a}), Reading::another);
    // The pause inside leaveAt makes the first failed save, which is said.
    leaveAt(a, 5);
    // The second failed save is not said again, but the place of 7 is still stored in memory.
    keepAt(7);
    ASSERT_EQ(log.of("dorvale.places").size(), 1u);
    const auto said = log.of("dorvale.places")[0];
    EXPECT_EQ(said.type, QtWarningMsg);
    // The message includes the system's reason for the failure.
    EXPECT_NE(said.text.find("the file " + places + " could not be written (Is a directory)."), std::string::npos) << said.text;
    EXPECT_EQ(p.places().at(a.sourceKey()).at, 7);

    std::filesystem::remove_all(places);
    // With the folder gone the save works again, and that clears the way for the next failure to
    // be said.
    keepAt(9);
    EXPECT_TRUE(std::filesystem::is_regular_file(places));
    std::filesystem::remove(places);
    std::filesystem::create_directories(places + "/inside");
    keepAt(11);
    // The save at 11 fails again and is said again, for two messages in all.
    EXPECT_EQ(log.of("dorvale.places").size(), 2u);
}

// A speed that cannot be written to the settings is said once, under dorvale.player.
TEST_F(PlayerRules, aSpeedThatCannotBeKeptIsSaidOnce)
{
    LogCapture log;
    // QSettings cannot replace a folder with its file.
    std::filesystem::create_directories(home + "/settings.conf/inside");
    Player& p = make(Keeping::places);
    p.setSpeed(1.5);
    // The second failure is not said again.
    p.setSpeed(2);
    const auto said = log.of("dorvale.player");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].type, QtWarningMsg);
    EXPECT_NE(said[0].text.find("the settings file " + home + "/settings.conf could not be written."), std::string::npos)
        << said[0].text;
    // The new speed of 2 is kept in memory even though it could not be saved.
    EXPECT_EQ(p.speed(), 2);
}

}
