/*
 * Checks how launch arguments are read: which argument is taken as the playlist and how it becomes
 * an absolute, normalised local path; when an argument is refused, and with what reason; and when
 * sound starts muted. Each test runs a table of cases through one call, and a failure prints the
 * case's last argument.
 */
#include "playback/LaunchArguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(Launch, PlaylistArgument)
{
    // Relative names resolve against the working directory, and ~ against HOME, or against / when
    // HOME is unset.
    const std::string here = std::filesystem::current_path().string();
    const char* home = std::getenv("HOME");
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> playlist;
    } cases[] = {
        {{"/usr/bin/dorvale-player.yaml"}, std::nullopt},
        {{"p", "--muted", "a.yaml", "b.yml"}, here + "/a.yaml"},
        {{"p", "-a.yaml", "B.YML"}, here + "/B.YML"},
        {{"p", "/x/./y/../list.Yaml"}, "/x/list.Yaml"},
        {{"p", "~/list.yaml"}, std::string(home ? home : "/") + "/list.yaml"},
        {{"p", ".yaml", "list.yaml.bak", "yaml"}, std::nullopt},
        // Launchers hand files over as URIs: decoded, local only.
        {{"p", "file:///x/evening%20walk%20%C3%A9.yaml"}, "/x/evening walk \xC3\xA9.yaml"},
        {{"p", "file://localhost/x/a.yml"}, "/x/a.yml"},
        {{"p", "FILE://LocalHost/x/a.YAML"}, "/x/a.YAML"},
        {{"p", "file:/x/./y/../a.yaml"}, "/x/a.yaml"},
        {{"p", "file:///x/100%25%20sure%3F.yaml"}, "/x/100% sure?.yaml"},
        {{"p", "file:///x/a.yaml?query#part"}, "/x/a.yaml"},
        {{"p", "file:///x/list%2Eyaml"}, "/x/list.yaml"},
        // A URI whose path is not a playlist's is passed by, as a path of another kind is.
        {{"p", "file:///x/song.mp3", "https://example.org/b.txt", "file:///x/c.yaml"}, "/x/c.yaml"},
        // A name with a colon but no "//" stays a relative path.
        {{"p", "notes:evening.yaml"}, here + "/notes:evening.yaml"},
        // Refused: no playlist, and nothing after it is taken either.
        {{"p", "https://example.org/list.yaml", "b.yaml"}, std::nullopt},
        {{"p", "file://far.example.org/x/list.yaml"}, std::nullopt},
        {{"p", "file:///x/%00.yaml"}, std::nullopt},
        {{"p", "file:///x/%zz.yaml"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Launch::playlistArgument(c.arguments), c.playlist) << c.arguments.back();
    }
}

// A refusal comes only when the first playlist-like argument cannot be used: a remote address, a
// file URI with another host, or a file URI with a bad or incomplete percent escape. A remote
// address after a usable playlist, or one whose path is not a playlist, is not refused.
TEST(Launch, PlaylistRefusal)
{
    const std::string elsewhere = " is not a file on this computer: Dorvale Player opens only local playlists.";
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> refused;  // the argument refused
        std::string reason;
    } cases[] = {
        {{"p", "a.yaml", "https://example.org/list.yaml"}, std::nullopt, ""},
        {{"p", "file:///x/a.yaml"}, std::nullopt, ""},
        {{"p", "https://example.org/list.yaml"}, "https://example.org/list.yaml", "https://example.org/list.yaml" + elsewhere},
        {{"p", "sftp://host/list.YML?x"}, "sftp://host/list.YML?x", "sftp://host/list.YML?x" + elsewhere},
        {{"p", "file://far.example.org/list.yaml"}, "file://far.example.org/list.yaml",
         "file://far.example.org/list.yaml" + elsewhere},
        {{"p", "file:///x/%zz.yaml"}, "file:///x/%zz.yaml", "file:///x/%zz.yaml is not a well-formed file address."},
        {{"p", "file:///x/cut%2.yaml"}, "file:///x/cut%2.yaml", "file:///x/cut%2.yaml is not a well-formed file address."},
        {{"p", "https://example.org/page.html"}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto refusal = Launch::playlistRefusal(c.arguments);
        ASSERT_EQ(refusal.has_value(), c.refused.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->argument, *c.refused);
            EXPECT_EQ(refusal->reason, c.reason);
        }
    }
}

// Muting comes from --muted anywhere, including the first argument and matched exactly, or from
// the variable being exactly "1"; the flag wins even when the variable is "0".
TEST(Launch, Muting)
{
    const struct {
        std::vector<std::string> arguments;
        const char* variable;
        bool muted;
    } cases[] = {
        {{"p"}, nullptr, false},        {{"p"}, "1", true},           {{"p"}, "01", false},
        {{"p"}, " 1", false},           {{"p"}, "", false},           {{"p"}, "true", false},
        {{"p", "--muted"}, "0", true},  {{"p", "--MUTED"}, nullptr, false}, {{"--muted"}, nullptr, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Launch::isMuted(c.arguments, c.variable), c.muted)
            << c.arguments.back() << " " << (c.variable ? c.variable : "(unset)");
    }
}
