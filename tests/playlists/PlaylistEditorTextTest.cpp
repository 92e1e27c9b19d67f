/*
 * Checks the text helpers PlaylistEditor uses to write YAML. scalar chooses between plain and
 * double-quoted form, and secondsText writes a number that parses back to the same double.
 * trackBlock gives the lines of one track, and indented shifts lines right. Each table row pairs
 * an input with the exact expected output.
 */
#include "playlists/PlaylistEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

struct ScalarCase {
    std::string text;
    std::string expected;
};

const ScalarCase scalarCases[] = {
    {"Getting started", "Getting started"},
    {"a/b/c.m4a", "a/b/c.m4a"},
    {"Part (one) - take_2.mp3", "Part (one) - take_2.mp3"},
    {"~/x.m4a", "\"~/x.m4a\""},
    {"Yes", "\"Yes\""},
    {"NULL", "\"NULL\""},
    {"off", "\"off\""},
    {"Offer", "Offer"},
    {"trailing ", "\"trailing \""},
    {"", "\"\""},
    {"1984", "\"1984\""},
    {"a: b", "\"a: b\""},
    {"# not a comment", "\"# not a comment\""},
    {"say \"hi\"", "\"say \\\"hi\\\"\""},
    {"back\\slash", "\"back\\\\slash\""},
    {"https://example.com/a.mp3", "\"https://example.com/a.mp3\""},
    {"tab\there\nand a line", "\"tab\\there\\nand a line\""},
    {std::string("nul\0x", 5), "\"nul\\u0000x\""},
    {"del\x7F", "\"del\\u007f\""},
    {"nel\xC2\x85", "\"nel\\u0085\""},
    {"c1\xC2\x9F", "\"c1\\u009f\""},
    {"line\xE2\x80\xA8sep", "\"line\\u2028sep\""},
    {"para\xE2\x80\xA9sep", "\"para\\u2029sep\""},
    {"non\xEF\xBF\xBE", "\"non\\ufffe\""},
    {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},
    {"emoji \xF0\x9F\x8E\xB5", "\"emoji \xF0\x9F\x8E\xB5\""},
    {"bad \xC3", "\"\""},
    {"overlong \xC0\xAF", "\"\""},
    {"surrogate \xED\xA0\x80", "\"\""},
};

}

TEST(PlaylistEditorText, Scalars)
{
    for (const ScalarCase& c : scalarCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PlaylistEditor::scalar(c.text), c.expected);
    }
}

TEST(PlaylistEditorText, Seconds)
{
    const std::pair<double, const char*> cases[] = {
        {90, "90.0"},
        {254.4, "254.4"},
        {0, "0.0"},
        {-3, "-3.0"},
        {0.1, "0.1"},
        {1e5, "1e+05"},
        {123456, "123456.0"},
        {1e100, "1e+100"},
        {1.5e-7, "1.5e-07"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& [seconds, expected] : cases) {
        SCOPED_TRACE(expected);
        const std::string text = PlaylistEditor::secondsText(seconds);
        EXPECT_EQ(text, expected);
        // strtod of the written text must give back the very same double, so the largest double
        // needs seventeen significant digits. Whole values gain ".0", and 1e5 and above or very
        // small values use the exponent form.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), seconds);
    }
}

TEST(PlaylistEditorText, TrackBlock)
{
    PlaylistEditor::NewTrack track;
    track.file = "take 1.m4a";
    // A lone file gives one line. With more fields the order is title, about, file, seconds,
    // color, and each later line sits two spaces in, under the dash.
    EXPECT_EQ(PlaylistEditor::trackBlock(track), std::vector<std::string>{"- file: take 1.m4a"});

    track.title = "Yes";
    track.about = "A word: more";
    track.seconds = 90;
    track.color = "#88f";
    const std::vector<std::string> full = {
        "- title: \"Yes\"", "  about: \"A word: more\"", "  file: take 1.m4a", "  seconds: 90.0", "  color: \"#88f\"",
    };
    EXPECT_EQ(PlaylistEditor::trackBlock(track), full);
    // indented puts the given number of spaces before every line.
    EXPECT_EQ(PlaylistEditor::indented({"- a", "  b"}, 4), (std::vector<std::string>{"    - a", "      b"}));
}
