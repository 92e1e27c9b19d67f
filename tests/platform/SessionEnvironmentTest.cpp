/*
 * Feeds SessionEnvironment::parse lines of NAME=value text and compares the map it returns,
 * tracing each case by its name.
 */
#include "platform/SessionEnvironment.h"

#include <gtest/gtest.h>

using Values = std::map<std::string, std::string>;

TEST(SessionEnvironment, Parse)
{
    // Lines with no name or no "=" are dropped, and the first "=" splits name from value. A later
    // line for the same name wins. A $'...' value is unquoted and its \t, \n, \\, \' and \"
    // escapes are decoded.
    const struct {
        const char* name;
        std::string output;
        Values values;
    } cases[] = {
        {"plain lines", "DISPLAY=:0\nXAUTHORITY=/run/user/1000/xauth_abc\n",
         {{"DISPLAY", ":0"}, {"XAUTHORITY", "/run/user/1000/xauth_abc"}}},
        {"no final newline", "WAYLAND_DISPLAY=wayland-0", {{"WAYLAND_DISPLAY", "wayland-0"}}},
        {"nothing", "", {}},
        {"the first = ends the name", "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
         {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}},
        {"an empty value", "DISPLAY=\n", {{"DISPLAY", ""}}},
        {"no name, no =, blank lines", "=x\nJUNK\n\n\nA=1\n", {{"A", "1"}}},
        {"a later line wins", "A=1\nA=2\n", {{"A", "2"}}},
        {"quoted with escapes", "PS=$'a b\\tc\\nd\\\\e\\'f\\\"g'\n", {{"PS", "a b\tc\nd\\e'f\"g"}}},
        {"quoted without escapes", "NAME=$'two words'\n", {{"NAME", "two words"}}},
        // An escape systemctl rarely writes is not guessed at: the variable is left out.
        {"an unknown escape", "A=$'\\x41'\nB=2\n", {{"B", "2"}}},
        // Not systemctl's quoting: taken as written.
        {"quoted and empty", "A=$''\n", {{"A", ""}}},
        {"too short to be quoted", "A=$'\n", {{"A", "$'"}}},
        {"a dollar without quotes", "A=$HOME\n", {{"A", "$HOME"}}},
        {"an open quote", "A=$'abc\n", {{"A", "$'abc"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionEnvironment::parse(c.output), c.values);
    }
}
