// The MCP tools end to end: `dorvale-player --mcp` as a child process, talking to a stand-in for
// the app's control server at the socket of the test's own home folder.

#include "control/FakeApp.h"
#include "control/MCPServer.h"
#include "playback/Home.h"
#include "playlists/PlaylistReader.h"
#include "support/McpProcess.h"
#include "support/ScratchFolder.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

using Json = nlohmann::json;

namespace {

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void put(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct ToolResult {
    std::string text;
    bool isError = false;
    Json value() const { return Json::parse(text, nullptr, false); }
};

class MCPTools : public ::testing::Test {
protected:
    ScratchFolder home;
    FakeApp app{home / "control.sock"};
    McpProcess mcp{{{"DORVALE_PLAYER_HOME", home.path()}, {"HOME", home.path()}}};

    void SetUp() override { ASSERT_TRUE(app.listening()); }

    ToolResult call(const std::string& name, const Json& arguments = Json::object())
    {
        const Json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                           {"params", {{"name", name}, {"arguments", arguments}}}};
        mcp.send(request.dump());
        const std::optional<std::string> line = mcp.readLine(std::chrono::seconds(60));
        EXPECT_TRUE(line) << "no response to " << name;
        if (!line)
            return {"", true};
        const Json response = Json::parse(*line);
        const Json& result = response["result"];
        EXPECT_EQ(result["content"].size(), 1u);
        EXPECT_EQ(result["content"][0]["type"], "text");
        return {result["content"][0]["text"].get<std::string>(), result["isError"].get<bool>()};
    }

    void refused(const std::string& name, const Json& arguments, const std::string& sentence)
    {
        const ToolResult result = call(name, arguments);
        EXPECT_TRUE(result.isError) << name << " " << arguments.dump();
        EXPECT_EQ(result.text, sentence) << name << " " << arguments.dump();
    }

    Json lastRequest() const
    {
        const auto all = app.requests();
        return all.empty() ? Json() : all.back();
    }
};

}

TEST_F(MCPTools, RelaysEachPlaybackToolAsOneControlRequest)
{
    struct Case {
        const char* tool;
        const char* arguments;
        const char* request;
    };
    const Case cases[] = {
        {"get_status", R"({})", R"({"command":"status","tracks":true})"},
        {"get_status", R"({"include_tracks":false})", R"({"command":"status","tracks":false})"},
        {"get_status", R"({"include_tracks":"false"})", R"({"command":"status","tracks":true})"},
        {"play", R"({})", R"({"command":"play"})"},
        {"pause", R"({"x":1})", R"({"command":"pause"})"},
        {"stop", R"({})", R"({"command":"stop"})"},
        {"next_track", R"({})", R"({"command":"next"})"},
        {"previous_track", R"({})", R"({"command":"previous"})"},
        {"change_track", R"({"track":3})", R"({"command":"change_track","track":3,"play":true,"from_start":false})"},
        {"change_track", R"({"track":"Intro","play":"no","from_start":"yes"})",
         R"({"command":"change_track","track":"Intro","play":true,"from_start":false})"},
        {"change_track", R"({"track":null,"play":false,"from_start":true})",
         R"({"command":"change_track","track":null,"play":false,"from_start":true})"},
        {"change_track", R"({"track":{"a":[1]}})", R"({"command":"change_track","track":{"a":[1]},"play":true,"from_start":false})"},
        {"seek", R"({"seconds":12})", R"({"command":"seek","seconds":12})"},
        {"seek", R"({"seconds":-1.5})", R"({"command":"seek","seconds":-1.5})"},
        {"set_speed", R"({"speed":3})", R"({"command":"speed","speed":3})"},
        {"set_speed", R"({"speed":1.25})", R"({"command":"speed","speed":1.25})"},
    };
    for (const Case& c : cases) {
        const ToolResult result = call(c.tool, Json::parse(c.arguments));
        EXPECT_FALSE(result.isError) << c.tool << " " << result.text;
        EXPECT_EQ(lastRequest(), Json::parse(c.request)) << c.tool << " " << c.arguments;
        EXPECT_EQ(result.value(), app.status()) << c.tool;
    }
    EXPECT_EQ(app.requests().size(), std::size(cases));
}

TEST_F(MCPTools, GivesTheStatusAsIndentedJsonWithSortedKeysAndPlainSlashes)
{
    app.setOpenPlaylist("/music/a list.yaml");
    const ToolResult result = call("get_status", {{"include_tracks", false}});
    EXPECT_FALSE(result.isError);
    EXPECT_NE(result.text.find("\"path\": \"/music/a list.yaml\""), std::string::npos) << result.text;
    EXPECT_NE(result.text.find("\n  \"playback\": {\n"), std::string::npos) << result.text;
    EXPECT_LT(result.text.find("\"playback\""), result.text.find("\"playlist\""));
    EXPECT_EQ(result.text.find("\\/"), std::string::npos);
}

TEST_F(MCPTools, RefusesMissingArgumentsWithoutAskingTheApp)
{
    refused("change_track", {{"play", true}}, "Say which track: its number in the playlist, its title, or its file.");
    refused("seek", {{"seconds", "12"}}, "Say where to go, in seconds from the start of the track.");
    refused("seek", Json::object(), "Say where to go, in seconds from the start of the track.");
    refused("set_speed", {{"speed", "1.5"}}, "Say the speed, a number from 0.5 to 2.");
    refused("get_Status", Json::object(), "There is no tool called get_Status.");
    refused("open_playlist", Json::object(), "Say which playlist: the full path of its YAML file.");
    refused("open_playlist", {{"path", ""}}, "Say which playlist: the full path of its YAML file.");
    refused("open_playlist", {{"path", 5}}, "Say which playlist: the full path of its YAML file.");
    refused("open_playlist", {{"path", "/music/./lists/../notes.txt"}}, "A playlist is a .yaml or .yml file: /music/notes.txt");
    refused("open_playlist", {{"path", "/music/yaml"}}, "A playlist is a .yaml or .yml file: /music/yaml");
    refused("update_playlist", {{"path", "/a.yaml"}}, "Give the playlist's whole text as yaml.");
    refused("update_playlist", {{"yaml", ""}, {"path", nullptr}}, "Say which playlist: the full path of its YAML file.");
    refused("add_track", {{"path", home / "a.yaml"}}, "Give the track's file.");
    refused("add_track", {{"file", ""}, {"path", home / "a.yaml"}}, "Give the track's file.");
    refused("add_track", {{"file", "a.m4a"}, {"path", home / "a.json"}}, "A playlist is a .yaml or .yml file: " + home / "a.json");
    EXPECT_TRUE(app.requests().empty());
}

TEST_F(MCPTools, PassesTheAppsRefusalsAndBadRepliesOnAsSentences)
{
    struct Case {
        std::optional<std::string> reply;
        std::string sentence;
    };
    const Case cases[] = {
        {R"({"error":"No track is loaded.","ok":false})", "No track is loaded."},
        {R"({"ok":true})", "Dorvale Player refused that."},
        {R"({"ok":true,"status":[1]})", "Dorvale Player refused that."},
        {R"({"ok":"true","status":{}})", "Dorvale Player refused that."},
        {R"({"ok":false,"error":7})", "Dorvale Player refused that."},
        {R"([{"ok":true,"status":{}}])", "Dorvale Player did not answer."},
        {std::nullopt, "Dorvale Player did not answer."},
        {"", "That could not be done: the reply of Dorvale Player could not be read as JSON."},
        {"42", "That could not be done: the reply of Dorvale Player could not be read as JSON."},
        {R"({"ok":true,"status":{)", "That could not be done: the reply of Dorvale Player could not be read as JSON."},
    };
    for (const Case& c : cases) {
        app.reply(c.reply);
        const ToolResult result = call("play");
        EXPECT_TRUE(result.isError) << c.reply.value_or("(none)");
        EXPECT_EQ(result.text, c.sentence) << c.reply.value_or("(none)");
    }
}

// The app's reply is read up to a limit that holds the status of any real playlist; past it the
// MCP mode stops reading rather than hold whatever a broken or hostile server sends.
TEST_F(MCPTools, ReadsTheAppsReplyUpToItsLimit)
{
    const std::string opening = R"({"ok":true,"status":{"pad":")";
    const std::string closing = R"("}})";
    const auto padded = [&](std::size_t size) { return opening + std::string(size - opening.size() - closing.size(), 'x') + closing; };
    // A long reply, over many chunks, is read whole.
    const std::string longer = padded(std::size_t(4) << 20);
    app.reply(longer);
    const ToolResult whole = call("play");
    EXPECT_FALSE(whole.isError) << whole.text.substr(0, 200);
    EXPECT_EQ(whole.value()["pad"].get<std::string>().size(), longer.size() - opening.size() - closing.size());

    const std::string overTheLimit = padded(ControlLine::replyLimit + 1);
    app.reply(overTheLimit);
    const ToolResult tooLong = call("play");
    EXPECT_TRUE(tooLong.isError);
    EXPECT_EQ(tooLong.text, "Dorvale Player's reply was longer than 64 MiB, more than any status; it was not read.");
}

// A request the app refuses before reading it whole (one over its line limit) cannot be written
// to its end; the app's refusal, which came all the same, is what the agent reads. (The longest
// text the MCP mode takes makes a request line longer than the app's limit.)
TEST_F(MCPTools, PassesOnTheAppsRefusalOfARequestTooLongToRead)
{
    refused("change_track", {{"track", std::string(ControlLine::requestLimit + 1, 'x')}},
            "The request is too long: a request line holds at most 1 MiB (1048576 bytes).");
    EXPECT_TRUE(app.requests().empty());
}

TEST_F(MCPTools, OpensAPlaylistOnlyAfterReadingItHere)
{
    put(home / "lists/evening.YML", "title: Evening\ntracks:\n  - a.m4a\n");
    const ToolResult opened = call("open_playlist", {{"path", "~/lists/../lists/./evening.YML"}});
    EXPECT_FALSE(opened.isError) << opened.text;
    EXPECT_EQ(lastRequest(), Json({{"command", "open"}, {"path", home / "lists/evening.YML"}, {"tracks", true}}));

    put(home / "bad.yaml", "title: Bad\ntracks: 5\n");
    const size_t before = app.requests().size();
    const ToolResult bad = call("open_playlist", {{"path", home / "bad.yaml"}});
    EXPECT_TRUE(bad.isError);
    EXPECT_EQ(bad.text.rfind("Line 2: ", 0), 0u) << bad.text;
    const ToolResult missing = call("open_playlist", {{"path", home / "nowhere.yaml"}});
    EXPECT_TRUE(missing.isError);
    EXPECT_EQ(missing.text, "The file could not be read: " + home / "nowhere.yaml");
    EXPECT_EQ(app.requests().size(), before);
}

TEST_F(MCPTools, ReadsTheOpenPlaylistsText)
{
    refused("read_playlist", Json::object(), "No playlist is open. Open one with open_playlist, or say which file with path.");

    const std::string file = home / "mine.yaml";
    put(file, "# mine\n- a.m4a\n");
    app.setOpenPlaylist(file);
    const ToolResult result = call("read_playlist");
    EXPECT_FALSE(result.isError);
    EXPECT_EQ(result.value(), Json({{"path", file}, {"yaml", "# mine\n- a.m4a\n"}}));

    app.setOpenPlaylist(home / "gone.yaml");
    refused("read_playlist", Json::object(),
            "That could not be done: the file " + home / "gone.yaml" + " could not be read (No such file or directory).");
    for (const std::string& command : app.commands())
        EXPECT_EQ(command, "status");
}

TEST_F(MCPTools, UpdatesAPlaylistAtomicallyAndHasTheAppShowIt)
{
    refused("update_playlist", {{"yaml", "- a.m4a\n"}},
            "No playlist is open. Open one with open_playlist, or say which file with path.");

    // A new file in folders that are not there yet: written, then opened.
    const std::string file = home / "new/deeper/list.yaml";
    const std::string text = "title: New\nspeed: 9\ntracks:\n  - a.m4a\n";
    const ToolResult written = call("update_playlist", {{"yaml", text}, {"path", file}});
    ASSERT_FALSE(written.isError) << written.text;
    EXPECT_EQ(contents(file), text);
    EXPECT_EQ(written.value()["written_to"], file);
    EXPECT_EQ(written.value()["warnings"].size(), 1u) << written.text;  // the speed out of range
    EXPECT_EQ(lastRequest(), Json({{"command", "open"}, {"path", file}}));

    // The open playlist, named by nothing: reloaded.
    const ToolResult again = call("update_playlist", {{"yaml", "- b.m4a\n"}});
    ASSERT_FALSE(again.isError) << again.text;
    EXPECT_EQ(contents(file), "- b.m4a\n");
    EXPECT_EQ(lastRequest(), Json({{"command", "reload"}, {"path", file}}));
    EXPECT_EQ(again.value()["warnings"], Json::array());

    // A text that does not read leaves the file and the app alone.
    const size_t asked = app.requests().size();
    const ToolResult bad = call("update_playlist", {{"yaml", "tracks: 5\n"}, {"path", file}});
    EXPECT_TRUE(bad.isError);
    EXPECT_EQ(bad.text.rfind("Line 1: ", 0), 0u) << bad.text;
    EXPECT_EQ(contents(file), "- b.m4a\n");
    EXPECT_EQ(app.requests().size(), asked);

    // Nothing left beside it from the writing.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home / "new/deeper"))
        ++entries;
    EXPECT_EQ(entries, 1u);

    // A folder that cannot be made: said in a plain sentence, and the app is not asked.
    put(home / "plain", "");
    refused("update_playlist", {{"yaml", "- a.m4a\n"}, {"path", home / "plain/list.yaml"}},
            "That could not be done: the folder " + home / "plain" + " for " + home / "plain/list.yaml" +
                " could not be made (Not a directory).");
    EXPECT_EQ(app.requests().size(), asked);
}

// A text larger than any playlist a reading takes is refused as the reader refuses such a file,
// and never written.
TEST_F(MCPTools, RefusesAPlaylistTextLargerThanAnyReadingTakes)
{
    const std::string file = home / "large.yaml";
    const std::string text = "- a.m4a\n# " + std::string(PlaylistReader::largestFile - 10, 'x') + "\n";
    ASSERT_EQ(text.size(), PlaylistReader::largestFile + 1);
    refused("update_playlist", {{"yaml", text}, {"path", file}}, "This playlist is too large to read.");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(app.requests().empty());
}

TEST_F(MCPTools, AddsATrackKeepingEveryOtherLine)
{
    const std::string file = home / "list.yaml";
    const std::string before = "# Kept as written\ntitle:   Evening   # a comment\n\ntracks:\n  - 'one.m4a'\n";
    put(file, before);
    app.setOpenPlaylist(file);
    const ToolResult added = call("add_track", {{"file", "two.m4a"}, {"title", "Two"}, {"seconds", 61.5}});
    ASSERT_FALSE(added.isError) << added.text;
    const std::string after = contents(file);
    EXPECT_EQ(after.rfind(before, 0), 0u) << after;
    EXPECT_NE(after.find("two.m4a"), std::string::npos);
    EXPECT_EQ(added.value()["added_track_number"], 2);
    EXPECT_EQ(added.value()["written_to"], file);
    EXPECT_EQ(app.commands(), (std::vector<std::string>{"status", "status", "reload"}));
}

TEST_F(MCPTools, AddsATrackToAPlaylistThatIsNotThereYet)
{
    const std::string file = home / "made/here/list.yaml";
    const ToolResult added = call("add_track", {{"file", "/music/one.m4a"}, {"path", file}});
    ASSERT_FALSE(added.isError) << added.text;
    EXPECT_NE(contents(file).find("/music/one.m4a"), std::string::npos);
    EXPECT_EQ(added.value()["added_track_number"], 1);
    EXPECT_EQ(app.commands(), (std::vector<std::string>{"status", "open"}));
}

TEST_F(MCPTools, NeverOverwritesAPlaylistItCannotRead)
{
    const std::string notText = home / "binary.yaml";
    put(notText, "title: \xff\xfe\n");
    refused("add_track", {{"file", "a.m4a"}, {"path", notText}}, "The file could not be read: " + notText);
    EXPECT_EQ(contents(notText), "title: \xff\xfe\n");

    const std::string folder = home / "folder.yaml";
    std::filesystem::create_directories(folder);
    refused("add_track", {{"file", "a.m4a"}, {"path", folder}}, "The file could not be read: " + folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // Another layout the reader refuses: nothing is written either.
    const std::string bad = home / "bad.yaml";
    put(bad, "tracks: 5\n");
    const ToolResult result = call("add_track", {{"file", "a.m4a"}, {"path", bad}});
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(contents(bad), "tracks: 5\n");
    EXPECT_TRUE(app.requests().empty());
}

TEST(MCPToolsRelay, NeverTalksToAServerOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    ScratchFolder home;
    ::chmod(home.path().c_str(), 0777);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // set after the change of user, which clears it
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un record = ControlLine::address(home / "control.sock");
        const char ok = ::bind(listening, reinterpret_cast<const sockaddr*>(&record), sizeof record) == 0 &&
                        ::listen(listening, 16) == 0;
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    struct Ending {
        pid_t pid;
        ~Ending()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } ending{stranger};
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    McpProcess mcp{{{"DORVALE_PLAYER_HOME", home.path()}}};
    mcp.send(R"({"id":1,"method":"tools/call","params":{"name":"play"}})");
    const std::optional<std::string> line = mcp.readLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(*line)["result"]["content"][0]["text"], "Dorvale Player did not answer.");
    ::close(ready[0]);
    ::close(ready[1]);
}

// Nothing answers and no app could: the control socket cannot be made where it belongs. The
// server says why, at once, and starts no app at all (before, it started one per call, waited
// 12 seconds each time and said the app "did not start"). Its standard output carries that one
// line and closes when it exits.
TEST(MCPToolsRelay, SaysWhyNoAppCouldServeAndStartsNone)
{
    const std::string uid = std::to_string(::getuid());
    struct stat runtime {};
    const bool hasRuntimeFolder = ::stat(("/run/user/" + uid).c_str(), &runtime) == 0 && runtime.st_uid == ::getuid();
    struct Case {
        const char* name;
        bool longHome;  // a home whose socket goes to the temporary folder
        std::function<void(const std::string& home, const std::string& temporary)> plant;
        std::function<std::string(const std::string& home, const std::string& temporary)> socket;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder at the socket's path", false,
         [](const std::string& home, const std::string&) { std::filesystem::create_directories(home + "/control.sock"); },
         [](const std::string& home, const std::string&) { return home + "/control.sock"; }, "Is a directory"},
        {"the user's folder in the shared temporary folder is open to all", true,
         [uid](const std::string&, const std::string& temporary) {
             const std::string own = temporary + "/dorvale-player-" + uid;
             ::mkdir(own.c_str(), 0777);
             ::chmod(own.c_str(), 0777);
         },
         [uid](const std::string& home, const std::string& temporary) {
             return temporary + "/dorvale-player-" + uid + "/dorvale-player-" + Home::fnv1aBase36(home) + ".sock";
         },
         "Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.longHome && hasRuntimeFolder)
            continue;  // the socket would go to the user's runtime folder instead
        ScratchFolder scratch;
        const std::string home = c.longHome ? scratch / std::string(100, 'h') : scratch / "home";
        const std::string temporary = scratch / "tmp";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(temporary);
        c.plant(home, temporary);
        struct Ending {
            const std::string& home;
            ~Ending() { McpProcess::endAppsStartedFor(home); }
        } ending{home};
        McpProcess mcp{{{"DORVALE_PLAYER_HOME", home}, {"TMPDIR", temporary}}};
        mcp.send(R"({"id":1,"method":"tools/call","params":{"name":"get_status"}})");
        mcp.closeInput();
        bool closed = false;
        const std::string output = mcp.readToEnd(std::chrono::seconds(90), &closed);
        EXPECT_TRUE(closed);
        const std::string said = "Dorvale Player cannot be reached: the control socket " + c.socket(home, temporary)
            + " could not be made (" + c.reason + ").";
        EXPECT_EQ(output, R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":")" + said
                              + R"("}],"isError":true}})" "\n");
        EXPECT_EQ(mcp.exitStatus(), 0);
        EXPECT_TRUE(McpProcess::appsStartedFor(home).empty());
    }
}

// What add_track must not read or replace is refused at once with a sentence, left as it was, and
// the app is not asked: a FIFO would hang the server, /dev/zero would fill its memory, a new
// file in place of a read-only or hard-linked one would quietly undo what its owner set up, and a
// playlist of the largest size a reading takes would grow past it, where no tool reads it back.
TEST_F(MCPTools, RefusesPlaylistFilesItMustNotReadOrReplace)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string sentence;  // after the path, or the whole sentence when it has no path
    };
    const auto readOnly = [](const std::string& path) {
        put(path, "- a.m4a\n");
        ::chmod(path.c_str(), 0444);
    };
    const auto hardLinked = [this](const std::string& path) {
        put(path, "- a.m4a\n");
        std::filesystem::create_hard_link(path, home / "other-name.yaml");
    };
    const auto fifo = [](const std::string& path) { ::mkfifo(path.c_str(), 0644); };
    const auto zero = [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); };
    const auto huge = [](const std::string& path) {
        put(path, "");
        std::filesystem::resize_file(path, 65 * 1024 * 1024);  // sparse: takes no room
    };
    const auto full = [](const std::string& path) {
        put(path, "- a.m4a\n# " + std::string(PlaylistReader::largestFile - 11, 'x') + "\n");
        ASSERT_EQ(std::filesystem::file_size(path), PlaylistReader::largestFile);
    };
    const Case cases[] = {
        {"fifo.yaml", fifo, "The file could not be read: "},
        {"zero.yaml", zero, "The file could not be read: "},
        {"huge.yaml", huge, "This playlist is too large to read."},
        {"full.yaml", full,
         "The track would make this playlist too large to read: a playlist holds at most 64 MiB (67108864 bytes)."},
        {"read-only.yaml", readOnly, "That could not be done: the file {} is read-only, so it was left as it is."},
        {"linked.yaml", hardLinked,
         "That could not be done: the file {} has other hard links, which a new file would split from it, so it was left as it is."},
    };
    for (const Case& c : cases) {
        const std::string file = home / c.name;
        c.make(file);
        struct stat before {};
        ::lstat(file.c_str(), &before);
        std::string sentence = c.sentence;
        if (const size_t mark = sentence.find("{}"); mark != std::string::npos)
            sentence.replace(mark, 2, file);
        else if (sentence.back() == ' ')
            sentence += file;
        refused("add_track", {{"file", "b.m4a"}, {"path", file}}, sentence);
        struct stat after {};
        ::lstat(file.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_size, before.st_size) << c.name;
    }
    EXPECT_TRUE(app.requests().empty());

    // The same for a whole new text, and for reading the open playlist.
    refused("update_playlist", {{"yaml", "- b.m4a\n"}, {"path", home / "read-only.yaml"}},
            "That could not be done: the file " + home / "read-only.yaml" + " is read-only, so it was left as it is.");
    EXPECT_EQ(contents(home / "read-only.yaml"), "- a.m4a\n");
    app.setOpenPlaylist(home / "fifo.yaml");
    refused("read_playlist", Json::object(),
            "That could not be done: the file " + home / "fifo.yaml" + " could not be read (not a regular file).");
}

// Every tool that reads a playlist file refuses one over the bound as too large, without reading
// it whole in this process, and leaves it as it was; only read_playlist asks the app which
// playlist is open.
TEST_F(MCPTools, RefusesAPlaylistOverTheBoundInEveryToolThatReadsOne)
{
    const std::string huge = home / "huge.yaml";
    put(huge, "- a.m4a\n");
    std::filesystem::resize_file(huge, std::uintmax_t(1) << 30);  // sparse: takes no room
    app.setOpenPlaylist(huge);
    struct stat before {};
    ::stat(huge.c_str(), &before);
    const struct {
        const char* tool;
        Json arguments;
    } cases[] = {
        {"open_playlist", {{"path", huge}}},
        {"read_playlist", Json::object()},
        {"add_track", {{"file", "b.m4a"}, {"path", huge}}},
    };
    for (const auto& c : cases)
        refused(c.tool, c.arguments, "This playlist is too large to read.");
    EXPECT_EQ(app.commands(), std::vector<std::string>{"status"});
    struct stat after {};
    ::stat(huge.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
}

TEST_F(MCPTools, AddsATrackThroughADanglingLinkWhichStaysALink)
{
    std::filesystem::create_directories(home / "lists");
    std::filesystem::create_symlink("lists/real.yaml", home / "link.yaml");
    const ToolResult added = call("add_track", {{"file", "/music/one.m4a"}, {"path", home / "link.yaml"}});
    ASSERT_FALSE(added.isError) << added.text;
    EXPECT_TRUE(std::filesystem::is_symlink(home / "link.yaml"));
    EXPECT_NE(contents(home / "lists/real.yaml").find("/music/one.m4a"), std::string::npos);
}

// Two MCP servers adding to one playlist at the same time: every addition that says it was made
// is in the file. (Before the lock, 3 to 19 of 100 were lost and every call said success.)
TEST_F(MCPTools, TwoServersAddingAtOnceLoseNoTrack)
{
    const std::string file = home / "shared.yaml";
    put(file, "title: Shared\ntracks:\n  - first.m4a\n");
    McpProcess other{{{"DORVALE_PLAYER_HOME", home.path()}, {"HOME", home.path()}}};
    constexpr int each = 50;
    // Both servers get all their requests at once and work through them side by side.
    for (int i = 0; i < each; ++i) {
        const auto request = [&](const std::string& track) {
            return Json{{"jsonrpc", "2.0"}, {"id", i}, {"method", "tools/call"},
                        {"params", {{"name", "add_track"}, {"arguments", {{"file", track}, {"path", file}}}}}}.dump() + "\n";
        };
        mcp.write(request("one-" + std::to_string(i) + ".m4a"));
        other.write(request("two-" + std::to_string(i) + ".m4a"));
    }
    int added = 0;
    for (McpProcess* server : {&mcp, &other}) {
        for (int i = 0; i < each; ++i) {
            const std::optional<std::string> line = server->readLine(std::chrono::seconds(120));
            ASSERT_TRUE(line);
            const Json result = Json::parse(*line)["result"];
            if (!result["isError"].get<bool>())
                ++added;
            else
                EXPECT_NE(result["content"][0]["text"].get<std::string>().find("Add the track again."), std::string::npos) << *line;
        }
    }
    const std::string text = contents(file);
    int kept = 0;
    for (size_t at = text.find(".m4a"); at != std::string::npos; at = text.find(".m4a", at + 1))
        ++kept;
    EXPECT_EQ(kept - 1, added) << "tracks kept of those said to be added";
    EXPECT_EQ(added, 2 * each);
    std::cout << "tracks kept under concurrent add_track: " << kept - 1 << " of " << 2 * each << "\n";
}

// A full disk and one that turns read-only under the server: the playlist keeps its old text,
// nothing half-written is left beside it, and the agent reads the system's reason.
TEST_F(MCPTools, KeepsThePlaylistWholeOnAFullOrReadOnlyDisk)
{
    SmallFileSystem disk(home / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const std::string file = disk.path() + "/list.yaml";
    const std::string old = "title: Kept\ntracks:\n  - one.m4a\n";
    put(file, old);
    ASSERT_TRUE(disk.fill());

    // Not a page is left: even the shortest new text has no room.
    const std::string full = "That could not be done: the file " + file + " could not be written (No space left on device).";
    refused("update_playlist", {{"yaml", "- two.m4a\n"}, {"path", file}}, full);
    refused("add_track", {{"file", "two.m4a"}, {"path", file}}, full);
    EXPECT_EQ(contents(file), old);
    std::filesystem::remove(disk.path() + "/filler");

    ASSERT_TRUE(disk.makeReadOnly());
    refused("add_track", {{"file", "two.m4a"}, {"path", file}},
            "That could not be done: the file " + file + " is read-only, so it was left as it is.");
    refused("update_playlist", {{"yaml", "- two.m4a\n"}, {"path", disk.path() + "/new.yaml"}},
            "That could not be done: the file " + disk.path() + "/new.yaml could not be written (Read-only file system).");
    EXPECT_EQ(contents(file), old);

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"list.yaml"});
    EXPECT_TRUE(app.requests().empty());
}
