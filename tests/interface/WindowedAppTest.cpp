// The real windowed app, started as its own process on the offscreen platform, muted, with its
// own home folder, and driven over its control socket.
#include "platform/SilentRecording.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class WindowedApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = RunningApp::temporaryHome();
        ASSERT_FALSE(home.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    // A playlist of silent recordings, each `seconds` long, in its own folder of the home.
    std::string playlist(const std::string& name, int tracks = 2, double seconds = 30)
    {
        const fs::path folder = fs::path(home) / ("music-" + name);
        fs::create_directories(folder);
        std::ofstream file(folder / (name + ".yaml"));
        // A plain list of files: the title comes from the file's name.
        for (int i = 1; i <= tracks; ++i) {
            const std::string recording = name + "-" + std::to_string(i) + ".wav";
            EXPECT_TRUE(SilentRecording::write((folder / recording).string(), seconds));
            file << "- " << recording << "\n";
        }
        // Recordings count as finished once they have been left alone for a moment.
        const auto past = fs::file_time_type::clock::now() - 10s;
        for (int i = 1; i <= tracks; ++i)
            fs::last_write_time(folder / (name + "-" + std::to_string(i) + ".wav"), past);
        return (folder / (name + ".yaml")).string();
    }

    static std::string pathOf(const nlohmann::json& status)
    {
        const auto& playlist = status.value("playlist", nlohmann::json::object());
        return playlist.contains("path") ? playlist["path"].get<std::string>() : std::string();
    }

    std::string home;
};

TEST_F(WindowedApp, answersStatusSoonAfterItStartsAndEndsInOrderOnSigterm)
{
    const auto started = std::chrono::steady_clock::now();
    RunningApp app({home, {}, {}});
    const auto status = app.waitForStatus();
    ASSERT_TRUE(status) << app.log();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    RecordProperty("first_status_ms", static_cast<int>(elapsed.count()));
    EXPECT_EQ((*status)["playlist"]["open"], false);

    struct stat attributes {};
    ASSERT_EQ(::stat(app.socketPath().c_str(), &attributes), 0);
    EXPECT_EQ(attributes.st_mode & 0777, 0600u);

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.log();
    EXPECT_FALSE(fs::exists(app.socketPath()));
}

TEST_F(WindowedApp, opensThePlaylistOnTheCommandLineElseTheMostRecentOne)
{
    const std::string first = playlist("first", 1);
    const std::string second = playlist("second", 1);
    {
        RunningApp app({home, {first}, {}});
        const auto status = app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == first; });
        ASSERT_TRUE(status) << app.log();
        EXPECT_EQ((*status)["playlist"]["title"], "first");
        app.signal(SIGTERM);
        ASSERT_EQ(app.waitForExit(), 0) << app.log();
    }
    {
        RunningApp app({home, {}, {}});
        EXPECT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == first; })) << app.log();
        app.signal(SIGTERM);
        ASSERT_EQ(app.waitForExit(), 0) << app.log();
    }
    {
        // The command line wins over the recent list; an argument that is no playlist is ignored.
        RunningApp app({home, {"--muted", home + "/notes.txt", second}, {}});
        EXPECT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == second; })) << app.log();
        app.signal(SIGTERM);
        ASSERT_EQ(app.waitForExit(), 0) << app.log();
    }
}

TEST_F(WindowedApp, sigtermWhilePlayingKeepsThePlaceRemovesTheSocketAndExitsZero)
{
    const std::string path = playlist("long", 1, 60);
    RunningApp app({home, {path}, {}});
    ASSERT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == path; })) << app.log();
    const auto played = app.ask({{"command", "play"}});
    ASSERT_TRUE(played && (*played)["ok"] == true) << (played ? played->dump() : "no reply") << app.log();
    const auto playing = app.waitFor([](const nlohmann::json& s) {
        const auto& playback = s["playback"];
        return playback["state"] == "playing" && playback.contains("position") && playback["position"].get<double>() >= 1.5;
    });
    ASSERT_TRUE(playing) << app.log();

    app.signal(SIGTERM);
    ASSERT_EQ(app.waitForExit(), 0) << app.log();
    EXPECT_FALSE(fs::exists(app.socketPath()));

    std::ifstream file(fs::path(home) / "places.json");
    ASSERT_TRUE(file) << "no places.json";
    const auto places = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(places.is_object()) << places.dump();
    const std::string key = (fs::path(path).parent_path() / "long-1.wav").string();
    ASSERT_TRUE(places.contains(key)) << places.dump();
    EXPECT_GE(places[key]["at"].get<double>(), 1.0);
    EXPECT_EQ(places[key]["heard"], false);
}

TEST_F(WindowedApp, aSecondStartHandsItsPlaylistToTheRunningAppAndEnds)
{
    const std::string first = playlist("first", 1);
    const std::string second = playlist("second", 1);
    RunningApp app({home, {first}, {}});
    ASSERT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == first; })) << app.log();

    RunningApp another({home, {second}, {}});
    EXPECT_EQ(another.waitForExit(), 0) << another.log();
    EXPECT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == second; }, 10s)) << app.log();

    // Without a playlist the second start only ends; the running app keeps what it has open.
    RunningApp third({home, {}, {}});
    EXPECT_EQ(third.waitForExit(), 0) << third.log();
    EXPECT_TRUE(app.isRunning());
    EXPECT_TRUE(fs::exists(app.socketPath()));
    const auto status = app.waitForStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(pathOf(*status), second);

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.log();
}

TEST_F(WindowedApp, twoStartsAtOnceLeaveOneApp)
{
    const std::string first = playlist("first", 1);
    const std::string second = playlist("second", 1);
    RunningApp one({home, {first}, {}});
    RunningApp two({home, {second}, {}});
    RunningApp& survivor = [&]() -> RunningApp& {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (one.isRunning() && two.isRunning() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        return one.isRunning() ? one : two;
    }();
    RunningApp& other = &survivor == &one ? two : one;
    EXPECT_EQ(other.waitForExit(), 0) << other.log();
    ASSERT_TRUE(survivor.isRunning()) << survivor.log();
    // The one that went on got the other's playlist last.
    const std::string expected = &survivor == &one ? second : first;
    EXPECT_TRUE(survivor.waitFor([&](const nlohmann::json& s) { return pathOf(s) == expected; })) << survivor.log();
    survivor.signal(SIGTERM);
    EXPECT_EQ(survivor.waitForExit(), 0) << survivor.log();
}

TEST_F(WindowedApp, aStaleSocketFileDoesNotStopANewStart)
{
    // A socket file that nobody listens on any more, as a crash leaves behind.
    const std::string socket = home + "/control.sock";
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    const sockaddr_un address = ControlLine::address(socket);
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(descriptor);
    ASSERT_TRUE(fs::exists(socket));

    RunningApp app({home, {}, {}});
    EXPECT_TRUE(app.waitForStatus()) << app.log();
    EXPECT_TRUE(app.isRunning());
    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.log();
}

// An orderly quit takes away what the app made for its control socket: the socket file it bound
// (for a path past the address's 103 bytes, the cut path bind made, not the whole one) and the
// start lock beside it.
TEST_F(WindowedApp, anOrderlyQuitLeavesNothingOfItsSocketBehind)
{
    {
        SCOPED_TRACE("a socket in the home folder");
        RunningApp app({home, {}, {}});
        ASSERT_TRUE(app.waitForStatus()) << app.log();
        app.signal(SIGTERM);
        ASSERT_EQ(app.waitForExit(), 0) << app.log();
        EXPECT_FALSE(fs::exists(app.socketPath()));
        EXPECT_FALSE(fs::exists(app.socketPath() + ".lock"));
    }
    const std::string uid = std::to_string(::getuid());
    struct stat runtime {};
    if (::stat(("/run/user/" + uid).c_str(), &runtime) == 0 && runtime.st_uid == ::getuid())
        GTEST_SKIP() << "long socket paths go to this user's runtime folder here";
    SCOPED_TRACE("a socket path past the address limit");
    // A long home sends the socket to the temporary folder; a long one of those makes the path
    // longer than an address holds, cut inside the socket's own name.
    const std::string longHome = home + "/" + std::string(90, 'h');
    const std::string temporary = home + "/" + std::string(70 - home.size() - 1, 't');
    fs::create_directories(longHome);
    fs::create_directories(temporary);
    const std::string socket = temporary + "/dorvale-player-" + uid + "/dorvale-player-";
    RunningApp app({longHome, {}, {{"TMPDIR", temporary}}});
    fs::path bound;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (bound.empty() && std::chrono::steady_clock::now() < end) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(temporary + "/dorvale-player-" + uid, ignored))
            if (entry.is_socket())
                bound = entry.path();
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(bound.empty()) << app.log();
    EXPECT_EQ(bound.string().size(), 103u);
    EXPECT_EQ(bound.string().rfind(socket, 0), 0u) << bound;
    app.signal(SIGTERM);
    ASSERT_EQ(app.waitForExit(), 0) << app.log();
    EXPECT_FALSE(fs::exists(bound));
    for (const auto& entry : fs::directory_iterator(temporary + "/dorvale-player-" + uid))
        ADD_FAILURE() << "left behind: " << entry.path();
}

// An app that cannot make its control socket runs on without agent control, and says why.
TEST_F(WindowedApp, anAppThatCannotMakeItsSocketSaysWhy)
{
    fs::create_directories(home + "/control.sock");
    RunningApp app({home, {}, {}});
    const std::string said = "Agents cannot reach this app: the control socket " + home
        + "/control.sock could not be made (Is a directory).";
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (app.log().find(said) == std::string::npos && app.isRunning() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(app.log().find(said), std::string::npos) << app.log();
    ASSERT_TRUE(app.isRunning()) << app.log();
    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.log();
}

}
