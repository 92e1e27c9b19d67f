#include "playback/LaunchArguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(Launch, PlaylistArgument)
{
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Launch::playlistArgument(c.arguments), c.playlist) << c.arguments.back();
    }
}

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
