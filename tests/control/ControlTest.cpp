/*
 * Drives Control::answer with JSON request strings against a Session built on a FakeAudioEngine.
 * Each test compares the exact reply text, which checks both the meaning and the one written form:
 * key order, '/' written as "\/", and numbers rounded to tenths. The fixture makes a fresh home
 * and a Player whose lengths come from the per-test measured table, and counts the app's requests
 * to show itself. openTestSet writes the recordings and testSet, opens them through the "open"
 * command and waits for four lengths; status() keeps only the reply's "status" object. The last
 * test repeats some exchanges through a ControlServer socket.
 */
#include "control/Control.h"
#include "control/ControlLine.h"
#include "control/ControlServer.h"
#include "platform/JsonText.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "playlists/PlaylistReader.h"
#include "support/FakeAudioEngine.h"
#include "support/PlayerTestSupport.h"
#include "support/ScratchFolder.h"
#include "support/TestHome.h"
#include "support/Waiting.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <fstream>
#include <map>

using nlohmann::json;

namespace {

// Replies write '/' as "\/", so a backslash goes before each slash and nothing else changes:
// "/tmp/x" becomes "\/tmp\/x".
std::string escaped(std::string text)
{
    std::string out;
    for (const char c : text) {
        if (c == '/')
            out += '\\';
        out += c;
    }
    return out;
}

// Built through JsonText::controlReply, so expected refusals take its key order: "error" before
// "ok", as the literal refusals below show.
std::string refusal(const std::string& message)
{
    return JsonText::controlReply(json{{"ok", false}, {"error", message}});
}

// The playlist of most tests: a single and an album of two in a first section, and a gathered
// album of two in a second, whose last recording is still being written.
const char* const testSet = R"(title: Test Set
sections:
  - title: First
    tracks:
      - file: a.mp3
        title: Alpha
        about: The first one
      - title: Morning
        tracks:
          - file: b.mp3
            title: Same
          - file: c.mp3
            title: Same
  - title: Second
    tracks:
      - file: d.mp3
        title: same
      - file: Fresh.MP3
        title: Fresh
)";

// Fields are destroyed in reverse order: session goes before measured and folder, while the
// measuring lambda still reads measured.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::fresh();
        auto engine = std::make_unique<FakeAudioEngine>();
        fake = engine.get();
        // A path missing from measured gives no length. Before openTestSet fills it, every path is
        // missing.
        const auto measure = [this](const std::string& path) -> std::optional<double> {
            const auto found = measured.find(path);
            return found == measured.end() ? std::nullopt : std::optional<double>(found->second);
        };
        auto player = std::make_unique<Player>(Keeping::nothing, std::move(engine), measure);
        session = std::make_unique<Session>(std::move(player));
        // shown counts calls, so tests can check that a successful open shows the app once and a
        // failed one not at all.
        Control::setShowWithoutTakingFocus([this] { ++shown; });
    }
    // Lengths are measured on the thread pool through the lambda above, which reads this case's
    // table: every measurement must be over before the case is destroyed.
    void TearDown() override
    {
        // Cleared so that no later code calls a lambda that captures this destroyed fixture.
        Control::setShowWithoutTakingFocus(nullptr);
        QThreadPool::globalInstance()->waitForDone();
    }

    std::string ask(const std::string& request) { return Control::answer(request, *session); }
    // Gives a null json if the reply cannot be read or has no "status", so a following comparison
    // fails instead of throwing.
    json status(const std::string& request = R"({"command":"status","tracks":true})")
    {
        const auto reply = JsonText::read(ask(request));
        return reply ? reply->value("status", json()) : json();
    }

    std::string path(const std::string& name) const { return folder / name; }
    // Replaces "{dir}" with the scratch folder's path as the reply writes it.
    std::string reply(std::string text) const
    {
        // Every "{dir}" is replaced, with the search restarting from the start each time.
        const std::string dir = escaped(folder.path());
        for (size_t at; (at = text.find("{dir}")) != std::string::npos;)
            text.replace(at, 5, dir);
        return text;
    }

    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
    // The test set on disk: four finished recordings of known lengths, one still being written.
    void openTestSet()
    {
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
            PlayerTestSupport::writeFile(path(name));
        PlayerTestSupport::writeFreshFile(path("Fresh.MP3"));
        // Written "an hour from now", so that it is still being written however slow the machine:
        // 1.2 s after a plain write it would count as finished, and the cases below would change.
        const timeval ahead[2] = {{std::time(nullptr) + 3600, 0}, {std::time(nullptr) + 3600, 0}};
        ::utimes(path("Fresh.MP3").c_str(), ahead);
        // Lengths are in seconds. Replies show them rounded to tenths: 12.25 gives 12.3, 12.24
        // gives 12.2 and 0.04 gives 0. Fresh.MP3 has no entry.
        measured = {{path("a.mp3"), 12.25}, {path("b.mp3"), 12.24}, {path("c.mp3"), 180}, {path("d.mp3"), 0.04}};
        write("set.yaml", testSet);
        ASSERT_EQ(ask(R"({"command":"open","path":")" + path("set.yaml") + "\"}").substr(0, 10), R"({"ok":true)");
        // Only the four finished recordings are measured; the one still being written is not, so
        // the count stops at 4.
        ASSERT_TRUE(waitUntil([&] { return session->player().lengths().size() == 4; }));
    }

    ScratchFolder folder;
    FakeAudioEngine* fake = nullptr;
    std::map<std::string, double> measured;
    std::unique_ptr<Session> session;
    int shown = 0;
};

}

// With nothing open, "reload" and "tracks":"yes" both give the plain status. Only the boolean true
// adds an empty "tracks" array.
TEST_F(ControlTest, StatusWithNothingOpen)
{
    const std::string empty =
        R"({"ok":true,"status":{"playback":{"speed":1,"state":"stopped"},"playlist":{"open":false,"plays_next_track":true,"track_count":0,"tracks_not_ready":[],"warnings":[]}}})";
    EXPECT_EQ(ask(R"({"command":"status"})"), empty);
    EXPECT_EQ(ask(R"({"command":"reload"})"), empty);
    EXPECT_EQ(ask(R"({"command":"status","tracks":"yes"})"), empty);
    EXPECT_EQ(ask(R"({"command":"status","tracks":true})"),
              R"({"ok":true,"status":{"playback":{"speed":1,"state":"stopped"},"playlist":{"open":false,"plays_next_track":true,"track_count":0,"tracks_not_ready":[],"warnings":[]},"tracks":[]}})");
}

TEST_F(ControlTest, RefusesWhatIsNotARequest)
{
    using namespace std::string_literals;
    // Every one of these gets the same message. They include values that are not objects, a
    // missing or non-string "command", a key with different case, truncated JSON, trailing text,
    // an embedded NUL and the invalid byte 0xff.
    for (const std::string& request : {""s, "\n"s, "[]"s, "[{\"command\":\"status\"}]"s, "1"s, "\"status\""s, "null"s, "{}"s,
                                       R"({"command":1})"s, R"({"command":null})"s, R"({"command":["status"]})"s,
                                       R"({"Command":"status"})"s, R"({"command":"status")"s, R"({"command":"status"} x)"s,
                                       "{\"command\":\"status\"}\0junk"s, "{\"command\":\"st\xff\"}"s})
        EXPECT_EQ(ask(request), R"({"error":"The request could not be read.","ok":false})") << request;
}

TEST_F(ControlTest, RefusesCommandsItDoesNotKnow)
{
    EXPECT_EQ(ask(R"({"command":"Play"})"), R"({"error":"The app does not know the request \"Play\".","ok":false})");
    EXPECT_EQ(ask(R"({"command":""})"), R"({"error":"The app does not know the request \"\".","ok":false})");
    EXPECT_EQ(ask(R"({"command":"a/b"})"), R"({"error":"The app does not know the request \"a\/b\".","ok":false})");

    // The client's own words are quoted back only in part, cut where a character begins.
    struct Case {
        std::string words;
        std::string quoted;
    };
    // At most 64 bytes are quoted. 65 a's give 64 a's and "…". With 63 a's and then the 2-byte
    // "é", byte 64 would fall inside the "é", so the whole character is dropped: 63 a's and "…".
    const Case cases[] = {
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(65, 'a'), std::string(64, 'a') + "…"},
        {std::string(63, 'a') + "é" + std::string(1'000'000, 'b'), std::string(63, 'a') + "…"},
    };
    // With a playlist open, change_track gets as far as looking up the name rather than refusing
    // for an empty playlist.
    openTestSet();
    for (const Case& c : cases) {
        EXPECT_EQ(ask(json{{"command", c.words}}.dump()), refusal("The app does not know the request \"" + c.quoted + "\"."));
        EXPECT_EQ(ask(json{{"command", "change_track"}, {"track", c.words}}.dump()), refusal("No track is called \"" + c.quoted + "\"."));
    }
}

TEST_F(ControlTest, RefusalsWithNothingOpen)
{
    struct Case {
        const char* request;
        const char* error;
    };
    // A missing path and a path that is not a string get the same refusal.
    const Case cases[] = {
        {R"({"command":"play"})", "There is no track ready to play."},
        {R"({"command":"next"})", "There is no track ready after this one."},
        {R"({"command":"previous"})", "No track is loaded."},
        {R"({"command":"seek","seconds":10})", "No track is loaded."},
        {R"({"command":"seek"})", "No track is loaded."},
        {R"({"command":"change_track","track":1})", "No playlist with tracks is open."},
        {R"({"command":"change_track"})", "No playlist with tracks is open."},
        {R"({"command":"open"})", "Say which playlist to open."},
        {R"({"command":"open","path":5})", "Say which playlist to open."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.request), refusal(c.error)) << c.request;
    // Pause and stop with nothing loaded simply give the status.
    EXPECT_EQ(status(R"({"command":"pause"})")["playback"], (json{{"speed", 1}, {"state", "stopped"}}));
    EXPECT_EQ(status(R"({"command":"stop"})")["playback"], (json{{"speed", 1}, {"state", "stopped"}}));
}

TEST_F(ControlTest, SpeedFromHalfToTwice)
{
    // The accepted range is 0.5 to 2 inclusive. Strings, booleans and null are refused even where
    // they would read as a number, and the player's speed stays 1.
    for (const char* bad : {R"({"command":"speed"})", R"({"command":"speed","speed":"1"})", R"({"command":"speed","speed":0.49})",
                            R"({"command":"speed","speed":2.01})", R"({"command":"speed","speed":true})",
                            R"({"command":"speed","speed":-1})", R"({"command":"speed","speed":null})"})
        EXPECT_EQ(ask(bad), refusal("The speed is a number from 0.5 to 2.")) << bad;
    EXPECT_EQ(session->player().speed(), 1.0f);

    struct Case {
        const char* request;
        const char* written;
    };
    // The speed is kept as a float. 1.1 becomes the nearest float and is written back as
    // 1.100000023841858, while 0.5, 2 and 1.25 are exact in a float and come back as sent.
    const Case cases[] = {
        {R"({"command":"speed","speed":0.5})", "0.5"},
        {R"({"command":"speed","speed":2})", "2"},
        {R"({"command":"speed","speed":1.1})", "1.100000023841858"},
        {R"({"command":"speed","speed":1.25})", "1.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.request),
                  std::string(R"({"ok":true,"status":{"playback":{"speed":)") + c.written
                      + R"(,"state":"stopped"},"playlist":{"open":false,"plays_next_track":true,"track_count":0,"tracks_not_ready":[],"warnings":[]}}})")
            << c.request;
    EXPECT_EQ(session->player().speed(), 1.25f);
}

TEST_F(ControlTest, OpensAPlaylistAndDescribesEveryTrack)
{
    openTestSet();
    EXPECT_EQ(shown, 1);
    // Track 5 is not ready and so has no "seconds". "album" appears only on the two tracks inside
    // Morning, and "about" only on track 1. The path appears with its slashes escaped.
    EXPECT_EQ(ask(R"({"command":"status","tracks":true})"),
              reply(R"({"ok":true,"status":{"playback":{"speed":1,"state":"stopped"},)"
                    R"("playlist":{"open":true,"path":"{dir}\/set.yaml","plays_next_track":true,"title":"Test Set","track_count":5,"tracks_not_ready":["{dir}\/Fresh.MP3"],"warnings":[]},)"
                    R"("tracks":[)"
                    R"({"about":"The first one","file":"{dir}\/a.mp3","heard":false,"number":1,"ready":true,"seconds":12.3,"section":"First","title":"Alpha"},)"
                    R"({"album":"Morning","file":"{dir}\/b.mp3","heard":false,"number":2,"ready":true,"seconds":12.2,"section":"First","title":"Same"},)"
                    R"({"album":"Morning","file":"{dir}\/c.mp3","heard":false,"number":3,"ready":true,"seconds":180,"section":"First","title":"Same"},)"
                    R"({"file":"{dir}\/d.mp3","heard":false,"number":4,"ready":true,"seconds":0,"section":"Second","title":"same"},)"
                    R"({"file":"{dir}\/Fresh.MP3","heard":false,"number":5,"ready":false,"section":"Second","title":"Fresh"}]}})"));
}

// The reply is written straight from the session, not from a JSON value: it must be the one
// fixed form all the same, which reading it and writing it again leaves as it is: texts with
// quotes, backslashes, control characters and non-ASCII letters, a warning, a length and a place,
// a current track, a track listed twice and a missing one.
TEST_F(ControlTest, TheReplyIsInItsOneFixedForm)
{
    PlayerTestSupport::writeFile(path("a \"b\".mp3"));
    PlayerTestSupport::writeFile(path("caf\u00e9.mp3"));
    // The playlist's texts carry quotes, a tab, a control character, U+2028, a note sign, a slash,
    // a backslash, a line break, DEL and the byte 0xff. They also include a file name with quotes
    // and a non-ASCII file name. The album lists the missing gone.mp3 between two entries of the
    // same file.
    write("odd.yaml", "title: \"Odd \\\"quoted\\\" \\t\\u0001 \\u2028 \u266b\"\n"
                      "style:\n  pencil: plaid\n"
                      "sections:\n  - title: \"A/B \\\\ C\"\n    tracks:\n"
                      "      - file: a \"b\".mp3\n        title: \"Line\\nbreak\"\n        about: \"\\x7f and \\xff\"\n"
                      "        seconds: 12.25\n"
                      "      - title: An album\n        tracks:\n          - caf\u00e9.mp3\n          - gone.mp3\n          - caf\u00e9.mp3\n");
    ask(R"({"command":"open","path":")" + path("odd.yaml") + "\"}");
    ask(R"({"command":"change_track","track":2})");
    ask(R"({"command":"seek","seconds":0.25})");
    fake->report(0.25);
    // Both the short and the full status must come back unchanged after being read as JSON and
    // written again by controlReply.
    for (const char* request : {R"({"command":"status"})", R"({"command":"status","tracks":true})"}) {
        const std::string reply = ask(request);
        ASSERT_EQ(reply.substr(0, 10), R"({"ok":true)") << reply;
        const auto read = JsonText::read(reply);
        ASSERT_TRUE(read) << reply;
        EXPECT_EQ(JsonText::controlReply(*read), reply);
    }
    // Four tracks: the single and the album's three entries. The missing file is the only one not
    // ready, and track 2 is current after the change_track above.
    const json listed = status();
    EXPECT_EQ(listed["tracks"].size(), 4u);
    EXPECT_EQ(listed["playlist"]["tracks_not_ready"], json::array({path("gone.mp3")}));
    EXPECT_FALSE(listed["playlist"]["warnings"].empty());
    EXPECT_EQ(listed["playback"]["track"]["number"], 2);
}

TEST_F(ControlTest, TheFourStatesAndTheCurrentTrack)
{
    openTestSet();
    // change_track plays by default and counts as one move. While the fake has not reported
    // anything, the position is 0.
    EXPECT_EQ(ask(R"({"command":"change_track","track":4})"),
              reply(R"({"ok":true,"status":{"playback":{"position":0,"speed":1,"state":"playing",)"
                    R"("track":{"file":"{dir}\/d.mp3","heard":false,"number":4,"ready":true,"seconds":0,"section":"Second","title":"same"}},)"
                    R"("playlist":{"open":true,"path":"{dir}\/set.yaml","plays_next_track":true,"title":"Test Set","track_count":5,"tracks_not_ready":["{dir}\/Fresh.MP3"],"warnings":[]}}})"));
    EXPECT_EQ(session->player().moves(), 1);

    // A position above 0 but below 0.05 s reads 0, and is there.
    fake->becomeReady(0.04);
    fake->report(0.04);
    json now = status();
    EXPECT_EQ(now["playback"]["position"], 0);
    EXPECT_EQ(now["playback"]["track"]["position"], 0);
    EXPECT_EQ(JsonText::controlReply(now["playback"]["track"]["position"]), "0");

    EXPECT_EQ(status(R"({"command":"pause"})")["playback"]["state"], "paused");
    EXPECT_EQ(status(R"({"command":"play"})")["playback"]["state"], "playing");
    // At its end the next recording is still being written: the player waits, d still current.
    fake->reachEnd();
    now = status();
    EXPECT_EQ(now["playback"]["state"], "waiting_for_next_track");
    EXPECT_EQ(now["playback"]["track"]["title"], "same");
    EXPECT_EQ(now["tracks"][3]["heard"], true);
    // Stopping leaves only speed and state in "playback": no track, no position.
    EXPECT_EQ(status(R"({"command":"stop"})")["playback"], (json{{"speed", 1}, {"state", "stopped"}}));
}

TEST_F(ControlTest, PlayNextPreviousSeek)
{
    openTestSet();
    json now = status(R"({"command":"play"})");
    EXPECT_EQ(now["playback"]["state"], "playing");
    EXPECT_EQ(now["playback"]["track"]["number"], 1);
    EXPECT_EQ(status(R"({"command":"next"})")["playback"]["track"]["number"], 2);
    // "seconds" must be a JSON number; a numeric string or a boolean is refused.
    EXPECT_EQ(ask(R"({"command":"seek","seconds":"10"})"), refusal("Say where to go, in seconds from the start of the track."));
    EXPECT_EQ(ask(R"({"command":"seek","seconds":true})"), refusal("Say where to go, in seconds from the start of the track."));
    ask(R"({"command":"seek","seconds":5.5})");
    ASSERT_FALSE(fake->seeks.empty());
    EXPECT_EQ(fake->seeks.back(), 5.5);
    // After the seek to 5.5, previous keeps the player playing.
    EXPECT_EQ(status(R"({"command":"previous"})")["playback"]["state"], "playing");
    // Previous and next are not moves made away from the page; change_track is.
    EXPECT_EQ(session->player().moves(), 0);
}

TEST_F(ControlTest, ChangeTrackPlaysOrLeavesPausedFromThePlaceOrTheStart)
{
    openTestSet();
    // Track 3 is left at 50 s. Its place then shows on track 3 (index 2) in the list, but not on
    // track 2, which was never played.
    ask(R"({"command":"change_track","track":3})");
    fake->becomeReady(180);
    fake->report(50);
    json now = status(R"({"command":"change_track","track":1,"tracks":true})");
    EXPECT_EQ(now["tracks"][2]["position"], 50);
    EXPECT_FALSE(now["tracks"][1].contains("position"));

    // Track 3 was left at 50 s: it starts there, unless from the start.
    now = status(R"({"command":"change_track","track":3,"play":false})");
    // With "play":false the track loads paused at its kept place, 50 s.
    EXPECT_EQ(now["playback"]["state"], "paused");
    EXPECT_EQ(now["playback"]["position"], 50);
    EXPECT_EQ(fake->loads.back().start, 50);

    // A non-boolean "play" such as "no" still plays. from_start loads at 0 instead of the kept 50
    // s. Moves are 4, one for each change_track.
    now = status(R"({"command":"change_track","track":3,"play":"no","from_start":true})");
    EXPECT_EQ(now["playback"]["state"], "playing");
    EXPECT_EQ(fake->loads.back().start, 0);
    EXPECT_EQ(session->player().moves(), 4);
}

TEST_F(ControlTest, FindsATrackByNumberTitleSourceKeyOrFileName)
{
    openTestSet();
    struct Case {
        std::string track;  // the JSON value
        int number;
    };
    // Numbers may come as a JSON number, a string with surrounding whitespace or a leading '+', or
    // a double with no fraction such as 2.0. Titles are matched ignoring case and surrounding
    // spaces. File names are matched ignoring case, and a full path also matches.
    const Case cases[] = {
        {"2", 2},
        {"\" 2\\t\"", 2},
        {"\"+2\"", 2},
        {"\"3\"", 3},
        {"2.0", 2},
        {"\"ALPHA\"", 1},
        {"\"  alpha \"", 1},
        {"\"A.MP3\"", 1},
        {"\"d.mp3\"", 4},
        {"\"" + path("c.mp3") + "\"", 3},
    };
    for (const Case& c : cases) {
        const json now = status(R"({"command":"change_track","track":)" + c.track + "}");
        EXPECT_EQ(now["playback"]["track"]["number"], c.number) << c.track;
    }
}

TEST_F(ControlTest, RefusesTrackReferencesThatNameNoTrack)
{
    openTestSet();
    const std::string say = "Say which track: its number in the playlist, its title, or its file.";
    struct Case {
        std::string track;
        std::string error;
    };
    // " 06 " reads as 6 and is out of range. A trailing newline is not trimmed the way a tab is,
    // so "2\n" becomes a name. 20 nines do not fit a 64-bit integer and are also a name. "same"
    // matches three titles ignoring case, and each is listed with its album or section. Fresh is
    // found by file or title but is not ready yet.
    const Case cases[] = {
        {"0", "There is no track 0: the playlist has 5."},
        {"6", "There is no track 6: the playlist has 5."},
        {"-1", "There is no track -1: the playlist has 5."},
        {"\"-9223372036854775808\"", "There is no track -9223372036854775808: the playlist has 5."},
        {"-9223372036854775808", "There is no track -9223372036854775808: the playlist has 5."},
        {"\" 06 \"", "There is no track 6: the playlist has 5."},
        {"\"2\\n\"", "No track is called \"2\n\"."},
        {"\"99999999999999999999\"", "No track is called \"99999999999999999999\"."},
        {"\"Omega\"", "No track is called \"Omega\"."},
        {"\"same\"", "3 tracks are called \"same\". Use a number: 2 (Morning), 3 (Morning), 4 (Second)."},
        {"\"fresh.mp3\"", "The file for \"Fresh\" is not there yet: " + path("Fresh.MP3")},
        {"\"Fresh\"", "The file for \"Fresh\" is not there yet: " + path("Fresh.MP3")},
        {"2.5", say},
        {"true", say},
        {"null", say},
        {"[1]", say},
        {"{}", say},
        {"\"\"", say},
        {"\" \\t \"", say},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(R"({"command":"change_track","track":)" + c.track + "}"), refusal(c.error)) << c.track;
    EXPECT_EQ(ask(R"({"command":"change_track"})"), refusal(say));
    // None of these touched the player.
    EXPECT_TRUE(fake->loads.empty());
    EXPECT_EQ(session->player().moves(), 0);
}

TEST_F(ControlTest, TitlesComeBeforeFileNamesAndLabelsFallBackToTheTitle)
{
    // The first playlist has no titles, so both tracks take "x" from their file names and are
    // labelled with it. In the second, track 1's title "z.mp3" wins over track 2's file z.mp3.
    std::filesystem::create_directories(path("one"));
    std::filesystem::create_directories(path("two"));
    for (const char* name : {"one/x.mp3", "two/x.mp3", "y.mp3", "z.mp3"})
        PlayerTestSupport::writeFile(path(name));
    write("plain.yaml", "- one/x.mp3\n- two/x.mp3\n");
    ask(R"({"command":"open","path":")" + path("plain.yaml") + "\"}");
    EXPECT_EQ(ask(R"({"command":"change_track","track":"X"})"),
              refusal("2 tracks are called \"X\". Use a number: 1 (x), 2 (x)."));

    write("files.yaml", "tracks:\n  - file: y.mp3\n    title: z.mp3\n  - file: z.mp3\n    title: Other\n");
    ask(R"({"command":"open","path":")" + path("files.yaml") + "\"}");
    EXPECT_EQ(status(R"({"command":"change_track","track":"z.mp3"})")["playback"]["track"]["number"], 1);
}

// A missing recording listed twice is not ready at both places, and listed so twice.
TEST_F(ControlTest, ATrackListedTwiceHasTheNumberOfItsFirstPlace)
{
    for (const char* name : {"a.mp3", "b.mp3"})
        PlayerTestSupport::writeFile(path(name));
    // a, c and b are listed in turn and c is missing. Each repeat takes the number of its first
    // place: 1, 2, 3. Both places of c are not ready, so it is listed twice, and track 7 (a again)
    // reads as number 1.
    write("twice.yaml", "- a.mp3\n- c.mp3\n- b.mp3\n- a.mp3\n- c.mp3\n- b.mp3\n- a.mp3\n");
    ask(R"({"command":"open","path":")" + path("twice.yaml") + "\"}");
    const json listed = status();
    json numbers = json::array();
    json ready = json::array();
    for (const json& track : listed["tracks"]) {
        numbers.push_back(track["number"]);
        ready.push_back(track["ready"]);
    }
    EXPECT_EQ(numbers, json::array({1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(ready, json::array({true, false, true, true, false, true, true}));
    EXPECT_EQ(listed["playlist"]["tracks_not_ready"], json::array({path("c.mp3"), path("c.mp3")}));
    EXPECT_EQ(status(R"({"command":"change_track","track":7})")["playback"]["track"]["number"], 1);
}

// A value far too large to be a real length or place still gives a finite reply, written as it
// is, and such a place is never kept.
TEST_F(ControlTest, NumbersTooLargeToRoundAreGivenAsTheyAre)
{
    PlayerTestSupport::writeFile(path("long.mp3"));
    // 1e308 is finite and is written as 1e+308 rather than being rounded or refused.
    write("huge.yaml", "tracks:\n  - file: long.mp3\n    seconds: 1e308\n  - file: long.mp3\n    seconds: 4503599627370497\n");
    ask(R"({"command":"open","path":")" + path("huge.yaml") + "\"}");
    const std::string listed = ask(R"({"command":"status","tracks":true})");
    EXPECT_NE(listed.find(R"("seconds":1e+308)"), std::string::npos) << listed;

    // No length can be measured here, so the seek is not clamped to one.
    ask(R"({"command":"change_track","track":1,"play":false})");
    const std::string sought = ask(R"({"command":"seek","seconds":1e308})");
    EXPECT_EQ(sought.substr(0, 10), R"({"ok":true)") << sought;
    EXPECT_NE(sought.find(R"("position":1e+308)"), std::string::npos) << sought;
    const json now = status(R"({"command":"pause"})");
    EXPECT_EQ(now["playback"]["position"], 1e308);
    // A place of 1e308 is shown in the status but is not kept for the file.
    EXPECT_FALSE(session->player().places().contains(path("long.mp3")));

    // Tenths are still rounded where a double has them.
    ask(R"({"command":"seek","seconds":1234567.25})");
    // Below that size tenths still apply: 1234567.25 is shown as 1234567.3.
    EXPECT_EQ(status()["playback"]["position"], 1234567.3);
}

TEST_F(ControlTest, OpenFailuresAndReloads)
{
    // A path that is no file: the open is refused with the session's failure, the status shows it.
    const std::string missing = path("nowhere.yaml");
    // A failed open still leaves the playlist marked open, at that path, with the failure as its
    // problem, no title and no tracks. The app is not shown.
    const std::string refused = ask(R"({"command":"open","path":")" + missing + "\"}");
    ASSERT_TRUE(session->failure());
    EXPECT_EQ(refused, refusal(session->failure()->text()));
    EXPECT_EQ(shown, 0);
    json now = status();
    EXPECT_EQ(now["playlist"]["open"], true);
    EXPECT_EQ(now["playlist"]["path"], missing);
    EXPECT_EQ(now["playlist"]["problem"], session->failure()->text());
    EXPECT_FALSE(now["playlist"].contains("title"));
    EXPECT_EQ(now["playlist"]["track_count"], 0);

    // A leading "~" is the home folder.
    const char* savedHome = std::getenv("HOME");
    const std::string oldHome = savedHome ? savedHome : "";
    ::setenv("HOME", folder.path().c_str(), 1);
    write("list.yaml", "title: Listed\ntracks:\n  - a.mp3\n");
    now = status(R"({"command":"open","path":"~/list.yaml"})");
    ::setenv("HOME", oldHome.c_str(), 1);
    EXPECT_EQ(now["playlist"]["path"], path("list.yaml"));
    EXPECT_EQ(now["playlist"]["title"], "Listed");
    EXPECT_EQ(shown, 1);

    // A file changed on disk is re-read by reload; a broken one leaves the last good playlist.
    write("list.yaml", "title: Relisted\ntracks:\n  - a.mp3\n  - b.mp3\n");
    now = status(R"({"command":"reload","tracks":true})");
    EXPECT_EQ(now["playlist"]["title"], "Relisted");
    EXPECT_EQ(now["tracks"].size(), 2u);
    write("list.yaml", "title: [Broken\n");
    const std::string reloaded = ask(R"({"command":"reload"})");
    ASSERT_TRUE(session->failure());
    EXPECT_EQ(reloaded, refusal(session->failure()->text()));
    // Reading broken YAML gives a failure whose text begins with "Line ".
    EXPECT_EQ(session->failure()->text().rfind("Line ", 0), 0u);
    now = status();
    EXPECT_EQ(now["playlist"]["title"], "Relisted");
    EXPECT_EQ(now["playlist"]["problem"], session->failure()->text());
}

// A playlist over the bound is refused as too large by "open", and by "reload" once the open one
// has grown past it, which keeps the last good playlist.
TEST_F(ControlTest, OpenAndReloadRefuseAPlaylistOverTheBound)
{
    // resize_file makes a 1 GiB file. The first open is refused outright. Growing the file after a
    // good open makes reload refuse it while keeping the last good title.
    const std::uintmax_t gigabyte = std::uintmax_t(1) << 30;
    const std::string tooLarge = refusal(PlaylistReader::tooLarge().text());
    write("huge.yaml", "- a.mp3\n");
    std::filesystem::resize_file(path("huge.yaml"), gigabyte);  // sparse: takes no room
    EXPECT_EQ(ask(R"({"command":"open","path":")" + path("huge.yaml") + "\"}"), tooLarge);
    EXPECT_EQ(status()["playlist"]["problem"], PlaylistReader::tooLarge().text());

    write("list.yaml", "title: Listed\ntracks:\n  - a.mp3\n");
    EXPECT_EQ(status(R"({"command":"open","path":")" + path("list.yaml") + "\"}")["playlist"]["title"], "Listed");
    std::filesystem::resize_file(path("list.yaml"), gigabyte);
    EXPECT_EQ(ask(R"({"command":"reload"})"), tooLarge);
    EXPECT_EQ(status()["playlist"]["title"], "Listed");
}

TEST_F(ControlTest, WarningsAndATrackNoLongerListed)
{
    openTestSet();
    ask(R"({"command":"change_track","track":"Alpha"})");
    // The entry for Alpha is cut out while Alpha is current, and a style entry is appended. After
    // reload there are four tracks, and the current track keeps its title but has no number, since
    // it is no longer listed. The warnings equal what PlaylistReader reports for the same file.
    write("set.yaml", std::string(testSet).replace(std::string(testSet).find("      - file: a.mp3\n        title: Alpha\n        about: The first one\n"),
                                                    std::string("      - file: a.mp3\n        title: Alpha\n        about: The first one\n").size(), "")
                          + "style:\n  pencil: plaid\n");
    const json now = status(R"({"command":"reload"})");
    EXPECT_EQ(now["playlist"]["track_count"], 4);
    EXPECT_EQ(now["playback"]["track"]["title"], "Alpha");
    EXPECT_FALSE(now["playback"]["track"].contains("number"));
    const auto read = PlaylistReader::read(path("set.yaml"));
    EXPECT_FALSE(read.warnings.empty());
    EXPECT_EQ(now["playlist"]["warnings"], json(read.warnings));
}

TEST_F(ControlTest, AnswersThroughTheSocket)
{
    // Each request goes to Control::answer. Each client runs through std::async, while this thread
    // waits in waitUntil, as the server tests do while the main thread serves.
    auto server = ControlServer::listen(path("control.sock"), folder.path(),
                                        [this](std::string_view request) { return Control::answer(request, *session); });
    ASSERT_TRUE(server);
    const std::string unreadable = R"({"error":"The request could not be read.","ok":false})";
    struct Case {
        std::string sent;
        bool endOutput;
        std::string reply;
    };
    // Only the first line is answered. An empty line and an array cannot be read. The NUL case is
    // built with an explicit length of 26 so the bytes after the NUL are kept. A line with no
    // newline is answered once the client ends its output.
    const Case cases[] = {
        {"{\"command\":\"status\"}\n", false,
         R"({"ok":true,"status":{"playback":{"speed":1,"state":"stopped"},"playlist":{"open":false,"plays_next_track":true,"track_count":0,"tracks_not_ready":[],"warnings":[]}}})"
         "\n"},
        {"{\"command\":\"play\"}\n{\"command\":\"status\"}\n", false, refusal("There is no track ready to play.") + "\n"},
        {"\n", false, unreadable + "\n"},
        {"[{\"command\":\"status\"}]\n", false, unreadable + "\n"},
        {std::string("{\"command\":\"status\"}\0junk\n", 26), false, unreadable + "\n"},
        {"{\"command\":\"speed\",\"speed\":0.75}", true,
         R"({"ok":true,"status":{"playback":{"speed":0.75,"state":"stopped"},"playlist":{"open":false,"plays_next_track":true,"track_count":0,"tracks_not_ready":[],"warnings":[]}}})"
         "\n"},
    };
    for (const Case& c : cases) {
        auto reply = std::async(std::launch::async, [&] {
            ControlLine::Connection connection = ControlLine::connect(path("control.sock"), std::chrono::seconds(20));
            ::send(connection.descriptor(), c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
            if (c.endOutput)
                ::shutdown(connection.descriptor(), SHUT_WR);
            std::string got;
            char buffer[4096];
            for (ssize_t n; (n = ::recv(connection.descriptor(), buffer, sizeof buffer, 0)) > 0;)
                got.append(buffer, n);
            return got;
        });
        EXPECT_TRUE(waitUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30));
        EXPECT_EQ(reply.get(), c.reply) << c.sent;
    }
}
