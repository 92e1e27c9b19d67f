// The app as the desktop starts it: from the recently-used list (the command its entry records,
// as GLib expands it for a launcher) and through its installed desktop entry (found and launched
// by GLib's own desktop-entry loader, the gio tool), with the program's folder not on PATH.
#include "support/ChildProcess.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class DesktopLaunch : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = RunningApp::temporaryHome();
        ASSERT_FALSE(home.empty());
        data = home + "/data";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    std::string playlist(const std::string& name)
    {
        const std::string path = home + "/" + name + ".yaml";
        std::ofstream(path) << "title: " << name << "\n";
        return path;
    }

    static std::string pathOf(const nlohmann::json& status)
    {
        const auto& playlist = status.value("playlist", nlohmann::json::object());
        return playlist.contains("path") ? playlist["path"].get<std::string>() : std::string();
    }

    // The command line the recently-used entry of `path` records for Dorvale Player, expanded
    // by GLib as a launcher expands it, and split as a shell would; empty when there is none.
    std::vector<std::string> recordedCommand(const std::string& path) const
    {
        std::vector<std::string> command;
        GBookmarkFile* list = g_bookmark_file_new();
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        gchar* exec = nullptr;
        gchar** argv = nullptr;
        if (g_bookmark_file_load_from_file(list, (data + "/recently-used.xbel").c_str(), nullptr) &&
            g_bookmark_file_get_application_info(list, uri, "dorvale-player", &exec, nullptr, nullptr, nullptr) &&
            g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            for (gchar** each = argv; *each; ++each)
                command.emplace_back(*each);
        }
        g_strfreev(argv);
        g_free(exec);
        g_free(uri);
        g_bookmark_file_free(list);
        return command;
    }

    // Started from a recorded command: its first word is the program, as a launcher runs it.
    RunningApp::Options fromCommand(const std::vector<std::string>& command) const
    {
        RunningApp::Options options{home, {command.begin() + 1, command.end()}, {{"XDG_DATA_HOME", data}}};
        options.program = command.front();
        options.withoutTerminal = true;
        return options;
    }

    std::string home;
    std::string data;
};

}

TEST_F(DesktopLaunch, theRecentEntryReopensItsPlaylistWithNoAppRunningAndThroughARunningOne)
{
    // A name a URI has to encode: a blank and a letter outside ASCII.
    const std::string evening = playlist("evening walk \xC3\xA9");
    const std::string morning = playlist("morning");
    {
        RunningApp first({home, {evening}, {{"XDG_DATA_HOME", data}}});
        ASSERT_TRUE(first.waitFor([&](const nlohmann::json& s) { return pathOf(s) == evening; })) << first.log();
        first.signal(SIGTERM);
        ASSERT_EQ(first.waitForExit(), 0) << first.log();
    }
    const std::vector<std::string> eveningCommand = recordedCommand(evening);
    ASSERT_EQ(eveningCommand.size(), 2u);
    EXPECT_EQ(eveningCommand[1].substr(0, 8), "file:///");

    // With no app running, the entry starts one on its playlist.
    RunningApp app(fromCommand(eveningCommand));
    ASSERT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == evening; })) << app.log();

    // With one running, the entry hands its playlist over and ends.
    ASSERT_TRUE(app.ask({{"command", "open"}, {"path", morning}}));
    ASSERT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == morning; })) << app.log();
    ASSERT_TRUE(app.ask({{"command", "open"}, {"path", evening}}));
    ASSERT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == evening; })) << app.log();
    const std::vector<std::string> morningCommand = recordedCommand(morning);
    ASSERT_EQ(morningCommand.size(), 2u);
    RunningApp second(fromCommand(morningCommand));
    EXPECT_EQ(second.waitForExit(), 0) << second.log();
    EXPECT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == morning; }, 10s)) << app.log();

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.log();
}

TEST_F(DesktopLaunch, theInstalledEntryIsFoundAndOpensPlaylistsWithoutTheProgramOnPath)
{
    // A blank in the prefix: the entry must quote the program's path.
    const std::string prefix = home + "/my apps";
    ChildProcess::Options quiet;
    quiet.deadline = std::chrono::seconds(110);
    const auto installed = ChildProcess::run(DORVALE_CMAKE, {"--install", DORVALE_TEST_BINARY_DIR, "--prefix", prefix}, quiet);
    ASSERT_EQ(installed.status, 0) << installed.err;
    const std::string entry = prefix + "/share/applications/dorvale-player.desktop";

    const auto validated = ChildProcess::run("/usr/bin/desktop-file-validate", {entry});
    EXPECT_EQ(validated.status, 0);
    EXPECT_EQ(validated.out + validated.err, "");
    // What the README says to run after installing: GLib learns which entries open which types
    // from the folder's MIME cache.
    const auto indexed = ChildProcess::run("/usr/bin/update-desktop-database", {prefix + "/share/applications"});
    ASSERT_EQ(indexed.status, 0) << indexed.err;

    // A desktop that sees only this prefix's applications (and the system's MIME database), and
    // whose PATH lacks the prefix's bin/.
    const std::string system = home + "/system";
    fs::create_directories(system);
    fs::create_directory_symlink("/usr/share/mime", system + "/mime");
    ChildProcess::Options desktop;
    desktop.workingFolder = home;
    desktop.environment = {{"XDG_DATA_HOME", data},
                           {"XDG_DATA_DIRS", prefix + "/share:" + system},
                           {"XDG_CONFIG_HOME", home + "/config"},
                           {"XDG_CONFIG_DIRS", home + "/config"},
                           {"PATH", "/usr/bin:/bin"},
                           {"DORVALE_PLAYER_HOME", home},
                           {"DORVALE_PLAYER_MUTED", "1"}};
    // The YAML type this machine's MIME database registers (application/x-yaml on Debian 12,
    // application/yaml on newer systems): the entry must be offered for it.
    gchar* guessed = g_content_type_guess("list.yaml", nullptr, 0, nullptr);
    const std::string yaml = guessed;
    g_free(guessed);
    EXPECT_TRUE(yaml == "application/x-yaml" || yaml == "application/yaml") << yaml;
    {
        const std::string& type = yaml;
        const auto offered = ChildProcess::run("/usr/bin/gio", {"mime", type}, desktop);
        EXPECT_EQ(offered.status, 0) << offered.err;
        // "Default application for “<type>”: dorvale-player.desktop", its quotes as the locale
        // writes them.
        const std::string line = offered.out.substr(0, offered.out.find('\n'));
        EXPECT_EQ(line.rfind("Default application for ", 0), 0u) << offered.out;
        EXPECT_NE(line.find(type), std::string::npos) << offered.out;
        EXPECT_TRUE(line.ends_with(": dorvale-player.desktop")) << offered.out;
    }

    // Opening a playlist from the desktop reaches the running app.
    const std::string first = playlist("first");
    const std::string second = playlist("second");
    RunningApp app({home, {first}, {}});
    ASSERT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == first; })) << app.log();
    const auto opened = ChildProcess::run("/usr/bin/gio", {"open", second}, desktop);
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_TRUE(app.waitFor([&](const nlohmann::json& s) { return pathOf(s) == second; }, 20s)) << app.log();

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.log();
}
