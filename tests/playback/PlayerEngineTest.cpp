// The player on the real engine (libmpv), muted, with silent recordings.
#include "playback/Player.h"
#include "platform/MpvAudioEngine.h"
#include "platform/SilentRecording.h"
#include "support/LocalWebServer.h"
#include "support/LogCapture.h"
#include "support/PlayerTestSupport.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace PlayerTestSupport;

namespace {

// Gives each test a fresh home with an audio folder inside it, where silent recordings are written
// for the real engine to play.
class PlayerEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = TestHome::fresh();
        folder = home + "/audio";
        std::filesystem::create_directories(folder);
    }

    // Writes a silent recording of the given length, ages it, and returns it as a track.
    Track recording(const std::string& name, double seconds)
    {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(SilentRecording::write(path, seconds));
        // An unaged recording is young enough to count as still being written, and the player
        // would not start it.
        age(path);
        return track(path);
    }

    // The bytes of a silent recording, to serve from the web.
    std::string recordingBytes(const std::string& name, double seconds)
    {
        // The recording is written to disk and read back whole, so the server sends exactly the
        // bytes a local copy would hold.
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(SilentRecording::write(path, seconds));
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::string home;
    std::string folder;
};

TEST_F(PlayerEngineTest, aTrackPlaysAndItsTimeAdvances)
{
    Player player(Keeping::nothing, Sound::muted);
    const Track one = recording("one.wav", 3);
    player.use(playlist({one}), Reading::another);
    player.choose(one);
    EXPECT_TRUE(player.isPlaying());
    // A false result from waitUntil means the time never passed 0.5 s, and the test stops there.
    ASSERT_TRUE(waitUntil([&] { return player.time() > 0.5; }));
    EXPECT_TRUE(player.isCurrent(one));
    ASSERT_TRUE(player.length(one).has_value());
    EXPECT_NEAR(*player.length(one), 3, 0.05);
}


// The end of the first one-second track moves play to the second, counted as one move, and marks
// the first heard; the end of the last track leaves the player waiting, with the time at its end.
TEST_F(PlayerEngineTest, aShortTrackPlaysToItsEndAndTheNextOneStarts)
{
    Player player(Keeping::nothing, Sound::muted);
    const Track one = recording("one.wav", 1);
    const Track two = recording("two.wav", 1);
    player.use(playlist({one, two}), Reading::another);
    const auto started = std::chrono::steady_clock::now();
    player.choose(one);
    ASSERT_TRUE(waitUntil([&] { return player.isCurrent(two); }));
    EXPECT_TRUE(player.isHeard(one));
    EXPECT_EQ(player.moves(), 1);
    EXPECT_TRUE(player.isPlaying());
    // The first track stayed current until all of its second had been played out.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0.95);
    ASSERT_TRUE(waitUntil([&] { return player.isWaitingForNext(); }));
    EXPECT_TRUE(player.isCurrent(two));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_NEAR(player.time(), 1, 0.05);
}

// A playlist can name a recording that does not exist yet. After the last existing track the
// player waits, and recordingsChanged starts the later track only once it exists and is old
// enough.
TEST_F(PlayerEngineTest, afterTheLastTrackItWaitsAndStartsARecordingThatAppearsLater)
{
    Player player(Keeping::nothing, Sound::muted);
    const Track one = recording("one.wav", 0.5);
    const Track later = track(folder + "/later.wav");
    player.use(playlist({one, later}), Reading::another);
    player.choose(one);
    ASSERT_TRUE(waitUntil([&] { return player.isWaitingForNext(); }));
    EXPECT_TRUE(player.isCurrent(one));
    // With the file still absent, the notice changes nothing.
    player.recordingsChanged();
    EXPECT_TRUE(player.isWaitingForNext());

    ASSERT_TRUE(SilentRecording::write(later.source.path(), 1));
    player.recordingsChanged();  // still being written: younger than 1.2 s
    EXPECT_TRUE(player.isCurrent(one));
    // Once the file is aged past the threshold, the next notice makes the track current and starts
    // it, which counts as one more move.
    age(later.source.path());
    player.recordingsChanged();
    EXPECT_TRUE(player.isCurrent(later));
    EXPECT_FALSE(player.isWaitingForNext());
    EXPECT_EQ(player.moves(), 1);
    ASSERT_TRUE(waitUntil([&] { return player.time() > 0.3; }));
}

// A seek issued right after choose, before the engine has loaded the track, still lands: time
// reads 4 at once and never reports less while playing.
TEST_F(PlayerEngineTest, aSeekRightAfterAStartLands)
{
    Player player(Keeping::nothing, Sound::muted);
    const Track one = recording("one.wav", 6);
    player.use(playlist({one}), Reading::another);
    player.choose(one);
    player.seek(4);
    EXPECT_DOUBLE_EQ(player.time(), 4);
    // The time never falls back towards the start: the reports go on from the target.
    double lowest = player.time();
    QObject::connect(&player, &Player::timeChanged, [&] { lowest = std::min(lowest, player.time()); });
    ASSERT_TRUE(waitUntil([&] { return player.time() > 4.3; }));
    EXPECT_GE(lowest, 4);
    // Pausing keeps the current time as the track's place, equal to time() within 1e-9.
    player.pause();
    EXPECT_NEAR(player.places().at(one.sourceKey()).at, player.time(), 1e-9);
}

// After stop the place is kept; choosing the track again starts there, with time at the kept place
// at once and never more than 0.01 s below it afterwards.
TEST_F(PlayerEngineTest, aTrackStartsAtItsRememberedPlace)
{
    Player player(Keeping::nothing, Sound::muted);
    const Track one = recording("one.wav", 10);
    player.use(playlist({one}), Reading::another);
    player.measure({one});
    ASSERT_TRUE(waitUntil([&] { return player.lengths().count(one.sourceKey()) == 1; }));
    player.choose(one);
    player.seek(5);
    ASSERT_TRUE(waitUntil([&] { return player.time() > 5.2; }));
    player.stop();
    const double kept = player.places().at(one.sourceKey()).at;
    EXPECT_GT(kept, 5.2);
    player.choose(one);
    EXPECT_DOUBLE_EQ(player.time(), kept);
    double lowest = kept;
    QObject::connect(&player, &Player::timeChanged, [&] { lowest = std::min(lowest, player.time()); });
    ASSERT_TRUE(waitUntil([&] { return player.time() > kept + 0.2; }));
    EXPECT_GE(lowest, kept - 0.01);
}

// A file with non-audio content is marked broken and playback pauses; play() clears the mark and
// tries again, and it fails the same way.
TEST_F(PlayerEngineTest, aFileThatIsNotAudioIsMarkedBrokenAndPlaybackPauses)
{
    Player player(Keeping::nothing, Sound::muted);
    const std::string path = folder + "/notes.wav";
    writeFile(path);
    const Track notAudio = track(path);
    player.use(playlist({notAudio}), Reading::another);
    player.choose(notAudio);
    ASSERT_TRUE(waitUntil([&] { return player.broken().count(notAudio.sourceKey()) == 1; }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.isCurrent(notAudio));

    // Playing again tries it again, and it fails again.
    EXPECT_TRUE(player.play());
    EXPECT_EQ(player.broken().count(notAudio.sourceKey()), 0u);
    ASSERT_TRUE(waitUntil([&] { return player.broken().count(notAudio.sourceKey()) == 1; }));
    EXPECT_FALSE(player.isPlaying());
}

// With Keeping::places, the places are written into the home folder and read back by a new player.
TEST_F(PlayerEngineTest, placesSurviveARestartOfThePlayer)
{
    const Track one = recording("one.wav", 6);
    const Track two = recording("two.wav", 1);
    {
        Player player(Keeping::places, Sound::muted);
        player.use(playlist({one, two}), Reading::another);
        player.choose(one);
        player.seek(2.5);
        ASSERT_TRUE(waitUntil([&] { return player.time() > 2.7; }));
        player.setHeard(two, true);
        // keepPlace is called while the player still exists; the end of the block then destroys
        // that player before the folder is checked.
        player.keepPlace();
    }
    // Written whole and in place: no temporary file is left beside it.
    int files = 0;
    // Counts names that begin with places.json; exactly one is expected.
    for (const auto& entry : std::filesystem::directory_iterator(home))
        files += entry.path().filename().string().rfind("places.json", 0) == 0;
    EXPECT_EQ(files, 1);
    // The home folder itself must allow only its owner, the mode 0700.
    EXPECT_EQ(std::filesystem::status(home).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    Player again(Keeping::places, Sound::muted);
    // Both tracks have entries: one for its place, two for being heard.
    ASSERT_EQ(again.places().size(), 2u);
    EXPECT_GT(again.places().at(one.sourceKey()).at, 2.7);
    EXPECT_FALSE(again.places().at(one.sourceKey()).heard);
    EXPECT_TRUE(again.isHeard(two));
}

// Only recordings that decode get lengths; the non-audio file and the missing one get none, so the
// count settles at 2.
TEST_F(PlayerEngineTest, eachRecordingIsMeasured)
{
    Player player(Keeping::nothing, Sound::muted);
    const Track one = recording("one.wav", 4);
    const Track two = recording("two.wav", 1);
    const std::string notes = folder + "/notes.wav";
    writeFile(notes);
    player.measure({one, two, track(notes), track(folder + "/missing.wav")});
    ASSERT_TRUE(waitUntil([&] { return player.lengths().size() == 2; }));
    EXPECT_NEAR(*player.length(one), 4, 0.01);
    EXPECT_NEAR(*player.length(two), 1, 0.01);
}

// A server that stops sending mid-track does not make the track heard: libmpv takes the end of
// the data for the end of the item, but the track is far from its length. A web track served
// whole still ends and leads to the next.
TEST_F(PlayerEngineTest, aWebTrackCutOffOnItsWayFailsWhereItsSoundStoppedAndAWholeOneEnds)
{
    // Captures the log so the test can check that the failure is reported exactly once.
    LogCapture log;
    // 58 bytes of headers, then one second of samples of 4 bytes: 1 s of the 6 s is sent.
    constexpr std::size_t oneSecond = 58 + 4 * SilentRecording::sampleRate;
    LocalWebServer whole(recordingBytes("whole.wav", 1));
    // The second argument makes the server stop after oneSecond bytes of the six-second recording.
    LocalWebServer cut(recordingBytes("cut.wav", 6), oneSecond);
    ASSERT_TRUE(whole.isListening() && cut.isListening());
    const Track served = webTrack(whole.address("whole.wav"), "Served Whole");
    const Track cutOff = webTrack(cut.address("cut.wav"), "Cut Off");
    const Track local = recording("local.wav", 3);
    Player player(Keeping::nothing, Sound::muted);

    // Served whole, the web track ends normally and play moves on to the local track.
    player.use(playlist({served, local}), Reading::another);
    player.choose(served);
    ASSERT_TRUE(waitUntil([&] { return player.isCurrent(local); }));
    EXPECT_TRUE(player.isHeard(served));
    EXPECT_EQ(player.moves(), 1);

    player.use(playlist({cutOff, local}), Reading::another);
    player.choose(cutOff);
    // Waits for either the broken mark or a move away; the checks that follow tell the two apart.
    ASSERT_TRUE(waitUntil([&] { return player.broken().count(cutOff.sourceKey()) == 1 || !player.isCurrent(cutOff); }));
    EXPECT_TRUE(player.isCurrent(cutOff));
    EXPECT_EQ(player.moves(), 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isLoading());
    EXPECT_FALSE(player.isHeard(cutOff));
    ASSERT_EQ(player.places().count(cutOff.sourceKey()), 1u);
    // The kept place is where the sound stopped, about 1 s, not the track's six-second length.
    EXPECT_NEAR(player.places().at(cutOff.sourceKey()).at, 1, 0.1);
    EXPECT_NEAR(player.time(), 1, 0.1);
    // Said once, naming the address.
    const auto said = log.of("dorvale.engine");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.back().text.find(cutOff.sourceKey()), std::string::npos) << said.back().text;
    // After 0.3 s more, the cut-off track must still be current and not skipped later.
    letPass(0.3);
    EXPECT_TRUE(player.isCurrent(cutOff));
}

// A desktop mixer shows the stream by the title the page shows, from track to track.
TEST_F(PlayerEngineTest, theSoundServerNamesTheStreamByTheTrackTitle)
{
    // Keeps a reference to the engine before handing it over, so its stream title can still be
    // read; the player owns the engine from then on.
    auto engine = std::make_unique<MpvAudioEngine>(Sound::muted);
    const MpvAudioEngine& used = *engine;
    Player player(Keeping::nothing, std::move(engine));
    Track first = recording("first.wav", 0.5);
    // The title contains text that looks like property expansion, plus a percent sign; the stream
    // title must equal it exactly, unexpanded.
    first.title = "Morning: ${media-title} at 100% $>";
    Track second = recording("second.wav", 3);
    second.title = "Evening";
    player.use(playlist({first, second}), Reading::another);
    player.choose(first);
    EXPECT_EQ(used.streamTitle(), first.title);
    ASSERT_TRUE(waitUntil([&] { return player.isCurrent(second); }));
    EXPECT_EQ(used.streamTitle(), "Evening");
    // Renamed in the playlist while it plays.
    second.title = "Late Evening";
    // Rereading the playlist with the playing track renamed updates the stream title to the new
    // name.
    player.use(playlist({first, second}), Reading::again);
    EXPECT_EQ(used.streamTitle(), "Late Evening");
}
}
