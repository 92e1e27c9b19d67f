// The session on real files and the real event loop, with a muted player on the real engine.
#include "playback/Session.h"

#include "playback/Home.h"
#include "playback/Player.h"
#include "platform/RecentDocuments.h"
#include "platform/SilentRecording.h"
#include "playlists/PlaylistReader.h"
#include "support/PlayerTestSupport.h"
#include "support/TestHome.h"
#include "support/TestTime.h"
#include "support/Waiting.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <filesystem>
#include <fstream>

using namespace PlayerTestSupport;
namespace fs = std::filesystem;

namespace {

// Generous: the watch looks once a second, and CI runs many tests at once.
constexpr double deadline = 15;

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = TestHome::fresh();
        folder = home + "/files";
        fs::create_directories(folder);
        // The desktop's recent-documents list of this test only.
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    }

    std::unique_ptr<Session> makeSession()
    {
        return std::make_unique<Session>(std::make_unique<Player>(Keeping::places, Sound::muted));
    }

    // Writes a file and gives it a modification time `agoSeconds` in the past, so that each
    // write is told apart from the one before it.
    std::string write(const std::string& name, const std::string& text, int agoSeconds = 30)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::trunc) << text;
        setModified(path, agoSeconds);
        return path;
    }

    static void setModified(const std::string& path, int agoSeconds)
    {
        timeval now;
        ::gettimeofday(&now, nullptr);
        const timeval times[2] = {{now.tv_sec - agoSeconds, now.tv_usec}, {now.tv_sec - agoSeconds, now.tv_usec}};
        ::utimes(path.c_str(), times);
    }

    std::string recording(const std::string& name, double seconds)
    {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(SilentRecording::write(path, seconds));
        age(path);
        return path;
    }

    std::string home;
    std::string folder;
};

QStringList storedRecents()
{
    return Home::defaults()->value("recentPlaylists").toStringList();
}

}

TEST_F(SessionTest, openingReadsThePlaylistAndHandsItToThePlayerAsNew)
{
    const std::string path = write("evening.yaml", "title: Evening\nspeed: 1.5\ntracks:\n  - a.wav\n");
    auto session = makeSession();
    QSignalSpy urls(session.get(), &Session::urlChanged);
    QSignalSpy playlists(session.get(), &Session::playlistChanged);

    session->open(folder + "/./sub/../evening.yaml");

    EXPECT_EQ(session->url(), path);
    ASSERT_TRUE(session->playlist());
    EXPECT_EQ(session->playlist()->title, "Evening");
    EXPECT_FALSE(session->failure());
    EXPECT_EQ(session->missing(), (std::set<std::string>{folder + "/a.wav"}));
    EXPECT_EQ(urls.count(), 1);
    EXPECT_EQ(playlists.count(), 1);
    // Only a new playlist brings its own speed to the player.
    EXPECT_FLOAT_EQ(session->player().speed(), 1.5f);
    EXPECT_EQ(session->recents(), std::vector<std::string>{path});
}

TEST_F(SessionTest, openingTheOpenFileAgainOnlyReReadsIt)
{
    const std::string first = write("first.yaml", "title: First\nspeed: 1.5\ntracks: [a.wav]\n");
    const std::string second = write("second.yaml", "title: Second\nspeed: 1.5\ntracks: [a.wav]\n");
    auto session = makeSession();
    session->open(first);
    session->open(second);
    session->setTitleScrolledAway(true);
    session->player().setSpeed(1);
    write("second.yaml", "title: Second, again\nspeed: 1.5\ntracks: [a.wav]\n");
    QSignalSpy recents(session.get(), &Session::recentsChanged);

    session->open(folder + "/../files/second.yaml");

    ASSERT_TRUE(session->playlist());
    EXPECT_EQ(session->playlist()->title, "Second, again");
    EXPECT_EQ(session->recents(), (std::vector<std::string>{second, first}));
    EXPECT_EQ(recents.count(), 0);
    EXPECT_TRUE(session->isTitleScrolledAway());
    // Told again, not as new: the playlist's speed is not applied a second time.
    EXPECT_FLOAT_EQ(session->player().speed(), 1.0f);

    // Another file resets the flag and clears the playlist before it is read.
    session->open(first);
    EXPECT_FALSE(session->isTitleScrolledAway());
    EXPECT_EQ(session->playlist()->title, "First");
}

TEST_F(SessionTest, aChangeOnDiskIsReadWithinAboutASecond)
{
    const std::string path = write("list.yaml", "title: Before\ntracks: [a.wav]\n");
    auto session = makeSession();
    session->open(path);
    QSignalSpy playlists(session.get(), &Session::playlistChanged);

    write("list.yaml", "title: After\ntracks: [a.wav]\n", 5);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return session->playlist()->title == "After"; }, deadline));
    EXPECT_LT(std::chrono::steady_clock::now() - started, TestTime::scaled(std::chrono::seconds(5)));
    EXPECT_EQ(playlists.count(), 1);

    // Only the modification time changes and the text reads the same: nothing is replaced.
    setModified(path, 2);
    letPass(2.5);
    EXPECT_EQ(playlists.count(), 1);
}

TEST_F(SessionTest, aFailedReReadKeepsTheLastGoodPlaylistAndLeavesThePlayerAlone)
{
    const std::string one = recording("one.wav", 30);
    const std::string path = write("list.yaml", "title: Good\ntracks: [one.wav]\n");
    auto session = makeSession();
    session->open(path);
    ASSERT_TRUE(session->playlist());
    session->player().choose(session->playlist()->tracks().front());
    ASSERT_TRUE(session->player().isPlaying());

    write("list.yaml", "title: [broken\n", 5);

    ASSERT_TRUE(waitUntil([&] { return session->failure().has_value(); }, deadline));
    EXPECT_TRUE(session->failure()->line.has_value());
    ASSERT_TRUE(session->playlist());
    EXPECT_EQ(session->playlist()->title, "Good");
    EXPECT_TRUE(session->player().isPlaying());
    ASSERT_TRUE(session->player().current());
    EXPECT_EQ(session->player().current()->sourceKey(), one);

    // Put right: the failure goes and the new playlist comes.
    write("list.yaml", "title: Fixed\ntracks: [one.wav]\n", 3);
    ASSERT_TRUE(waitUntil([&] { return !session->failure(); }, deadline));
    EXPECT_EQ(session->playlist()->title, "Fixed");
}

TEST_F(SessionTest, aFailedOpenLeavesOnlyTheFailure)
{
    recording("one.wav", 30);
    const std::string good = write("good.yaml", "tracks: [one.wav]\n");
    auto session = makeSession();
    session->open(good);
    session->player().choose(session->playlist()->tracks().front());

    const std::string gone = folder + "/gone.yaml";
    session->open(gone);

    EXPECT_EQ(session->url(), gone);
    EXPECT_FALSE(session->playlist());
    ASSERT_TRUE(session->failure());
    EXPECT_EQ(session->failure()->text(), "The file could not be read: " + gone);
    EXPECT_TRUE(session->player().isPlaying());
    // A file that vanished still goes to the front of the recent list.
    EXPECT_EQ(session->recents(), (std::vector<std::string>{gone, good}));

    // The watch picks it up once it is there.
    write("gone.yaml", "title: Here now\n", 3);
    ASSERT_TRUE(waitUntil([&] { return session->playlist().has_value(); }, deadline));
    EXPECT_EQ(session->playlist()->title, "Here now");
    EXPECT_FALSE(session->failure());
}

// A file over the bound is refused as too large without being read whole, whichever way it is
// opened (the command line, the control socket, the menu and the recent list all open through
// the session), and an open playlist that grows past it keeps its last good version beside the
// failure.
TEST_F(SessionTest, aPlaylistOverTheBoundIsRefusedAsTooLarge)
{
    const std::uintmax_t gigabyte = std::uintmax_t(1) << 30;
    const std::string huge = write("huge.yaml", "- a.wav\n");
    fs::resize_file(huge, gigabyte);  // sparse: takes no room
    const std::string path = write("list.yaml", "title: Good\ntracks: [a.wav]\n");
    auto session = makeSession();

    session->open(huge);
    EXPECT_FALSE(session->playlist());
    ASSERT_TRUE(session->failure());
    EXPECT_EQ(session->failure()->text(), PlaylistReader::tooLarge().text());

    session->open(path);
    ASSERT_TRUE(session->playlist());
    fs::resize_file(path, gigabyte);
    ASSERT_TRUE(waitUntil([&] { return session->failure().has_value(); }, deadline));
    EXPECT_EQ(session->failure()->text(), PlaylistReader::tooLarge().text());
    ASSERT_TRUE(session->playlist());
    EXPECT_EQ(session->playlist()->title, "Good");
}

TEST_F(SessionTest, aDeletedPlaylistIsKeptAndPickedUpWhenItComesBack)
{
    const std::string path = write("list.yaml", "title: Before\n");
    auto session = makeSession();
    session->open(path);
    fs::remove(path);
    letPass(2.5);
    ASSERT_TRUE(session->playlist());
    EXPECT_EQ(session->playlist()->title, "Before");
    EXPECT_FALSE(session->failure());

    write("list.yaml", "title: Back again\n", 4);
    ASSERT_TRUE(waitUntil([&] { return session->playlist()->title == "Back again"; }, deadline));
}

TEST_F(SessionTest, missingFollowsRecordingsThatAppearGrowAndSettle)
{
    const std::string path = write("list.yaml", "tracks:\n  - early.wav\n  - late.wav\n  - https://example.org/stream.mp3\n");
    const std::string early = recording("early.wav", 1);
    const std::string late = folder + "/late.wav";
    auto session = makeSession();
    session->open(path);
    EXPECT_EQ(session->missing(), std::set<std::string>{late});

    // Empty: still missing.
    std::ofstream(late).close();
    age(late);
    letPass(2.2);
    EXPECT_EQ(session->missing(), std::set<std::string>{late});

    // Written to just now: missing until it has stood still for more than 1.2 s.
    ASSERT_TRUE(SilentRecording::write(late, 1));
    const auto written = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return session->missing().empty(); }, deadline));
    EXPECT_GT(std::chrono::steady_clock::now() - written, std::chrono::milliseconds(1100));
    EXPECT_EQ(session->missing().count(early), 0u);

    // Gone again.
    fs::remove(early);
    ASSERT_TRUE(waitUntil([&] { return session->missing() == std::set<std::string>{early}; }, deadline));
}

TEST_F(SessionTest, missingFollowsThePlaylistHeldNotOnlyTheFiles)
{
    // The same places in the list, other files: a re-read names the new ones as missing.
    const std::string path = write("list.yaml", "tracks: [a.wav, b.wav]\n");
    auto session = makeSession();
    session->open(path);
    EXPECT_EQ(session->missing(), (std::set<std::string>{folder + "/a.wav", folder + "/b.wav"}));
    write("list.yaml", "tracks: [c.wav, d.wav]\n", 3);
    ASSERT_TRUE(waitUntil([&] { return session->playlist()->tracks().front().sourceKey() == folder + "/c.wav"; }, deadline));
    EXPECT_EQ(session->missing(), (std::set<std::string>{folder + "/c.wav", folder + "/d.wav"}));

    // With no playlist held, nothing is missing from the next tick on.
    session->open(folder + "/gone.yaml");
    ASSERT_FALSE(session->playlist());
    EXPECT_TRUE(waitUntil([&] { return session->missing().empty(); }, deadline));
}

TEST_F(SessionTest, aWaitingPlayerStartsTheNextRecordingOnceItIsFinished)
{
    const std::string first = recording("first.wav", 0.6);
    const std::string second = folder + "/second.wav";
    const std::string path = write("list.yaml", "tracks:\n  - first.wav\n  - second.wav\n");
    auto session = makeSession();
    session->open(path);
    Player& player = session->player();
    ASSERT_TRUE(player.play());
    ASSERT_EQ(player.current()->sourceKey(), first);
    ASSERT_TRUE(waitUntil([&] { return player.isWaitingForNext(); }, deadline));
    EXPECT_FALSE(player.isPlaying());

    ASSERT_TRUE(SilentRecording::write(second, 5));

    ASSERT_TRUE(waitUntil([&] { return player.current()->sourceKey() == second && player.isPlaying(); }, deadline));
    EXPECT_FALSE(player.isWaitingForNext());
    EXPECT_EQ(player.moves(), 1);
}

TEST_F(SessionTest, lengthsAreMeasuredForFinishedFilesAndAgainWhenTheyChange)
{
    const std::string track = recording("track.wav", 2);
    const std::string path = write("list.yaml", "tracks: [track.wav, later.wav]\n");
    auto session = makeSession();
    session->open(path);
    Player& player = session->player();
    ASSERT_TRUE(waitUntil([&] { return player.lengths().count(track) == 1; }, deadline));
    EXPECT_NEAR(player.lengths().at(track), 2, 0.05);
    EXPECT_EQ(player.lengths().count(folder + "/later.wav"), 0u);

    ASSERT_TRUE(SilentRecording::write(track, 4));
    ASSERT_TRUE(waitUntil([&] { return std::abs(player.lengths().at(track) - 4) < 0.05; }, deadline));
}

TEST_F(SessionTest, recentsKeepEightMostRecentFirstAndSurviveARestart)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 9; ++i)
        paths.push_back(write("list-" + std::to_string(i) + ", é.yaml", "title: List\n"));
    {
        auto session = makeSession();
        for (const std::string& path : paths)
            session->open(path);
        ASSERT_EQ(session->recents().size(), 8u);
        EXPECT_EQ(session->recents().front(), paths[8]);
        EXPECT_EQ(session->recents().back(), paths[1]);

        // One already listed moves to the front, without a copy.
        session->open(paths[4]);
        const std::vector<std::string> expected{paths[4], paths[8], paths[7], paths[6],
                                                paths[5], paths[3], paths[2], paths[1]};
        EXPECT_EQ(session->recents(), expected);
        QStringList stored;
        for (const std::string& path : expected)
            stored << QString::fromStdString(path);
        EXPECT_EQ(storedRecents(), stored);
    }

    // The desktop's own list got them too.
    std::ifstream list(RecentDocuments::listPath());
    EXPECT_TRUE(list.good());

    fs::remove(paths[8]);
    auto restarted = makeSession();
    EXPECT_EQ(restarted->recents(),
              (std::vector<std::string>{paths[4], paths[7], paths[6], paths[5], paths[3], paths[2], paths[1]}));
    // The dropped entry is not written back until the next open.
    EXPECT_EQ(storedRecents().size(), 8);

    // With nothing named on the command line, the launch opens the most recent playlist.
    restarted->openAtLaunch();
    EXPECT_EQ(restarted->url(), paths[4]);
    restarted->openAtLaunch();
    EXPECT_EQ(restarted->recents().front(), paths[4]);
}

TEST_F(SessionTest, aSingleRecentPlaylistReadsBackAsAList)
{
    const std::string path = write("only.yaml", "title: Only\n");
    makeSession()->open(path);
    EXPECT_EQ(makeSession()->recents(), std::vector<std::string>{path});

    // Anything unusable in the setting is passed over.
    Home::defaults()->setValue("recentPlaylists", QStringList{"relative.yaml", "", QString::fromStdString(path)});
    EXPECT_EQ(makeSession()->recents(), std::vector<std::string>{path});
}

TEST_F(SessionTest, choosingRevealingAndViewFlags)
{
    const std::string path = write("chosen.yaml", "title: Chosen\n");
    auto session = makeSession();
    std::vector<std::string> revealed;
    std::optional<std::string> answer;
    session->setPlaylistChooser([&] { return answer; });
    session->setFileRevealer([&](const std::string& file) { revealed.push_back(file); });

    session->reveal();
    session->choosePlaylist();
    EXPECT_FALSE(session->url());
    EXPECT_TRUE(revealed.empty());

    answer = path;
    session->choosePlaylist();
    EXPECT_EQ(session->url(), path);
    session->reveal();
    EXPECT_EQ(revealed, std::vector<std::string>{path});

    QSignalSpy speeds(session.get(), &Session::isSpeedsOpenChanged);
    session->setSpeedsOpen(true);
    session->setSpeedsOpen(true);
    session->setSpeedsOpen(false);
    EXPECT_EQ(speeds.count(), 2);
}
