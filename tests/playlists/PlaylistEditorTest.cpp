/*
 * Checks PlaylistEditor::adding, which puts a new track into playlist text and returns the new
 * text. When it refuses, it throws a PlaylistReader::Failure carrying a message. The main test
 * works through a table of Case rows, each giving the text, an optional section, section color and
 * album, and then either the expected text or the refusal message. Every accepted result is parsed
 * back with PlaylistReader::parse and must hold exactly one more track than before. Other tests
 * check that the reader's own failures pass through with their line, that size limits are enforced
 * wherever the track would go, and that every field written reads back unchanged.
 */
#include "playlists/PlaylistEditor.h"
#include "playlists/PlaylistReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using PlaylistEditor::NewTrack;
using PlaylistReader::Failure;

// Relative track files are resolved against this playlist's folder, which is why
// "../elsewhere/..." later reads back under "/srv/elsewhere".
const std::string playlistPath = "/srv/music/evenings.yaml";

// The smallest track the editor takes, with only a file; it appears as "file: new.m4a" in the
// expected texts.
NewTrack plainTrack()
{
    NewTrack track;
    track.file = "new.m4a";
    return track;
}

// Refusal messages are compared word for word. The table uses E2 for a root list when a section or
// album is named, E4 for a root written in braces, E5 for a tracks list shared by two sections
// through an anchor, and E7 for any tracks list written in brackets.
const char* const E2 = "This playlist is a plain list of files, with no sections or albums to add to.";
const char* const E4 = "The track could not be added without breaking the playlist. Use update_playlist to rewrite it.";
const char* const E5 = "The track could not be added in this playlist's layout. Use update_playlist to rewrite it.";
const char* const E7 = "This playlist writes its tracks on one line, in brackets. Use update_playlist to rewrite it.";

// A list before the sections, then two sections, the last ending with an album; comments and
// blank lines everywhere.
const std::string evenings = R"(title: Evenings   # A comment that must stay.
tracks:
  - intro.m4a

sections:
  - title: First   # and this one
    tracks:
      - one.m4a
  # A comment that must stay.
  - title: Second
    color: teal
    tracks:
      - two.m4a
      - title: The Album
        tracks:
          - file: a1.m4a
            title: "Part: one"
          - a2.m4a

# The end.
)";

// Builds an expected text by inserting lines right after the first place where after occurs in
// evenings. Each case therefore names the line the new track must follow, for example "      -
// one.m4a\n" for the section First.
std::string evenings_with(const std::string& after, const std::string& lines)
{
    std::string text = evenings;
    const auto at = text.find(after) + after.size();
    return text.insert(at, lines);
}

// One row of the placement table. section, sectionColor and album are passed to adding as they
// stand, and rows marked refused hold the refusal message in expected.
struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> section;
    std::optional<std::string> sectionColor;
    std::optional<std::string> album;
    std::string expected;  // the new text, or the refusal's message
    bool refused = false;
};

// Block scalars of every kind at the end of the last track: the new track goes after the
// scalar's last line, before the blank line and comment that follow it.
std::string endingIn(const char* indicator, const char* afterScalar = "")
{
    // endingIn("|") ends "line two\n\n# after\n", and its expected form passes "  - file:
    // new.m4a\n" as afterScalar so that the track comes before the blank line. For "|+" that blank
    // line belongs to the scalar, so the row spells out a text with the track after it.
    return std::string("tracks:\n  - file: a.m4a\n    about: ") + indicator +
           "\n      line one\n      line two\n" + afterScalar + "\n# after\n";
}

// Section and album names match regardless of case, beyond ASCII too ("CAFÉ" finds "Café"), and a
// section is found by its name key as well as its title. With nothing named, the track goes into
// the last album of the last section. A missing section is appended after all the others, with a
// color that starts with "#" quoted. A missing album is made in the list it was looked for in. On
// empty text a named section and its color are dropped and only the album is made.
const Case cases[] = {
    {"empty text", "", {}, {}, {}, "tracks:\n  - file: new.m4a\n"},
    {"comments only", "# nothing yet\n", {}, {}, {}, "# nothing yet\ntracks:\n  - file: new.m4a\n"},
    {"null root", "# nothing yet\n~   \n# still nothing\n", {}, {}, {},
     "# nothing yet\n# still nothing\ntracks:\n  - file: new.m4a\n"},
    {"null root after the document marker", "--- null\n", {}, {}, {}, "--- \ntracks:\n  - file: new.m4a\n"},
    {"empty text, album named", "", {"Ignored"}, {"violet"}, {"Live"},
     "tracks:\n  - title: Live\n    tracks:\n      - file: new.m4a\n"},
    {"title only, no final break", "title: Soon", {}, {}, {}, "title: Soon\ntracks:\n  - file: new.m4a\n"},
    {"empty flow list", "title: Soon\ntracks: []\n", {}, {}, {}, "title: Soon\ntracks:\n  - file: new.m4a\n"},
    {"null list", "title: Soon\ntracks:\n", {}, {}, {}, "title: Soon\ntracks:\n  - file: new.m4a\n"},
    {"null list with a comment", "tracks: ~  # none yet\ntitle: Soon\n", {}, {}, {},
     "tracks:\n  - file: new.m4a\ntitle: Soon\n"},
    {"key in capitals, alias name", "Items:\n", {}, {}, {}, "Items:\n  - file: new.m4a\n"},
    {"plain list", "- a.m4a\n- b.m4a\n", {}, {}, {}, "- a.m4a\n- b.m4a\n- file: new.m4a\n"},
    {"plain list, section named", "- a.m4a\n- b.m4a\n", {"First"}, {}, {}, E2, true},
    {"plain list, album named", "- a.m4a\n- b.m4a\n", {}, {}, {"Live"}, E2, true},
    {"list in brackets", "tracks: [a.m4a, b.m4a]\n", {}, {}, {}, E7, true},
    {"root list in brackets", "[]\n", {}, {}, {}, E7, true},
    {"section list in brackets", "sections:\n  - title: A\n    tracks: [a.m4a]\n", {}, {}, {}, E7, true},
    {"deeper list", "tracks:\n    - a.m4a\n", {}, {}, {}, "tracks:\n    - a.m4a\n    - file: new.m4a\n"},
    {"list at the key's indentation", "tracks:\n- a.m4a\n# end\n", {}, {}, {}, "tracks:\n- a.m4a\n- file: new.m4a\n# end\n"},
    {"CRLF", "title: Soon\r\ntracks:\r\n  - a.m4a\r\n\r\n# end\r\n", {}, {}, {},
     "title: Soon\r\ntracks:\r\n  - a.m4a\r\n  - file: new.m4a\r\n\r\n# end\r\n"},
    {"CRLF, key made", "title: Soon\r\n", {}, {}, {}, "title: Soon\r\ntracks:\r\n  - file: new.m4a\r\n"},
    {"no final line break", "tracks:\n  - a.m4a", {}, {}, {}, "tracks:\n  - a.m4a\n  - file: new.m4a\n"},
    {"blank line that ends the text stays last", "tracks:\n  - a.m4a\n\n", {}, {}, {},
     "tracks:\n  - a.m4a\n  - file: new.m4a\n\n"},
    {"raw U+2028 in a quoted title", "tracks:\n  - title: \"x\xE2\x80\xA8y\"\n    file: a.m4a\n  - b.m4a\n", {}, {}, {},
     "tracks:\n  - title: \"x\xE2\x80\xA8y\"\n    file: a.m4a\n  - b.m4a\n  - file: new.m4a\n"},
    {"wrapped plain title", "tracks:\n  - file: a.m4a\n    title: a title\n      that wraps\n# end\n", {}, {}, {},
     "tracks:\n  - file: a.m4a\n    title: a title\n      that wraps\n  - file: new.m4a\n# end\n"},
    {"wrapped quoted title", "tracks:\n  - file: a.m4a\n    title: 'a title\n\n      that wraps'\n", {}, {}, {},
     "tracks:\n  - file: a.m4a\n    title: 'a title\n\n      that wraps'\n  - file: new.m4a\n"},
    {"flow mapping over lines", "tracks:\n  - {file: a.m4a,\n     title: A\n    }\n", {}, {}, {},
     "tracks:\n  - {file: a.m4a,\n     title: A\n    }\n  - file: new.m4a\n"},
    {"literal |", endingIn("|"), {}, {}, {}, endingIn("|", "  - file: new.m4a\n")},
    {"literal |-", endingIn("|-"), {}, {}, {}, endingIn("|-", "  - file: new.m4a\n")},
    {"folded >", endingIn(">"), {}, {}, {}, endingIn(">", "  - file: new.m4a\n")},
    {"folded >-", endingIn(">-"), {}, {}, {}, endingIn(">-", "  - file: new.m4a\n")},
    {"literal |+ keeps its blank line", endingIn("|+"), {}, {}, {},
     "tracks:\n  - file: a.m4a\n    about: |+\n      line one\n      line two\n\n  - file: new.m4a\n# after\n"},
    {"literal |- without a final break", "tracks:\n  - file: a.m4a\n    about: |-\n      last", {}, {}, {},
     "tracks:\n  - file: a.m4a\n    about: |-\n      last\n  - file: new.m4a\n"},

    {"no place named: the last album of the last section", evenings, {}, {}, {},
     evenings_with("          - a2.m4a\n", "          - file: new.m4a\n")},
    {"section named in another case", evenings, {"fIRST"}, {}, {},
     evenings_with("      - one.m4a\n", "      - file: new.m4a\n")},
    {"section and a new album", evenings, {"FIRST"}, {}, {"Live"},
     evenings_with("      - one.m4a\n", "      - title: Live\n        tracks:\n          - file: new.m4a\n")},
    {"section and its album", evenings, {"second"}, {}, {"the album"},
     evenings_with("          - a2.m4a\n", "          - file: new.m4a\n")},
    {"album named alone is looked for in every list", evenings, {}, {}, {"THE ALBUM"},
     evenings_with("          - a2.m4a\n", "          - file: new.m4a\n")},
    {"album named alone, made in the last section", evenings, {}, {}, {"Live"},
     evenings_with("          - a2.m4a\n", "      - title: Live\n        tracks:\n          - file: new.m4a\n")},
    {"new section with a pencil", evenings, {"Third"}, {"violet"}, {},
     evenings_with("          - a2.m4a\n", "  - title: Third\n    color: violet\n    tracks:\n      - file: new.m4a\n")},
    {"new section without a pencil, with an album", evenings, {"Third"}, {}, {"Live"},
     evenings_with("          - a2.m4a\n",
                   "  - title: Third\n    tracks:\n      - title: Live\n        tracks:\n          - file: new.m4a\n")},
    {"new section where there are none", "title: Soon\ntracks:\n  - a.m4a\n# end\n", {"Later"}, {"#88f"}, {},
     "title: Soon\ntracks:\n  - a.m4a\nsections:\n  - title: Later\n    color: \"#88f\"\n    tracks:\n      - file: new.m4a\n# end\n"},
    {"section named in another case, beyond ASCII", "sections:\n  - name: Caf\xC3\xA9\n  - title: B\n", {"CAF\xC3\x89"}, {}, {},
     "sections:\n  - name: Caf\xC3\xA9\n    tracks:\n      - file: new.m4a\n  - title: B\n"},
    {"album first in the named section",
     "sections:\n  - title: A\n    tracks:\n      - title: Live\n        tracks:\n          - a.m4a\n"
     "  - title: B\n    tracks:\n      - title: live\n        tracks:\n          - b.m4a\n      - c.m4a\n",
     {"b"}, {}, {"LIVE"},
     "sections:\n  - title: A\n    tracks:\n      - title: Live\n        tracks:\n          - a.m4a\n"
     "  - title: B\n    tracks:\n      - title: live\n        tracks:\n          - b.m4a\n          - file: new.m4a\n"
     "      - c.m4a\n"},
    {"album with a null list", "tracks:\n  - title: Live\n    tracks:   # soon\n  - a.m4a\n", {}, {}, {"live"},
     "tracks:\n  - title: Live\n    tracks:\n      - file: new.m4a\n  - a.m4a\n"},
    {"section without tracks", "sections:\n  - title: A\n    color: teal\n\n# end\n", {}, {}, {},
     "sections:\n  - title: A\n    color: teal\n    tracks:\n      - file: new.m4a\n\n# end\n"},
    {"one list serving two sections", "sections:\n  - title: A\n    tracks: &t\n      - a.m4a\n  - title: B\n    tracks: *t\n",
     {}, {}, {}, E5, true},
    {"root written in braces", "{title: Soon}\n", {}, {}, {}, E4, true},
};

}

TEST(PlaylistEditor, PutsTheTrackWhereTheLayoutCallsForIt)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the tracks in the original text so that an accepted result can be checked to add
        // exactly one. This parse must itself succeed, so even the refused rows use texts the
        // reader accepts.
        const std::size_t before = PlaylistReader::parse(c.text, playlistPath).tracks().size();
        try {
            const std::string text =
                PlaylistEditor::adding(plainTrack(), c.section, c.sectionColor, c.album, c.text, playlistPath);
            // An unexpected success ends the whole test here and prints the text that was
            // produced, so later rows do not run.
            ASSERT_FALSE(c.refused) << text;
            EXPECT_EQ(text, c.expected);
            const Playlist after = PlaylistReader::parse(text, playlistPath);
            EXPECT_EQ(after.tracks().size(), before + 1);
        } catch (const Failure& failure) {
            ASSERT_TRUE(c.refused) << failure.text();
            // Refusals made by the editor's own layout checks carry no line number.
            EXPECT_EQ(failure, (Failure{c.expected, std::nullopt}));
        }
    }
}

TEST(PlaylistEditor, PassesTheReadersFailureOnWithItsLine)
{
    try {
        PlaylistEditor::adding(plainTrack(), {}, {}, {}, "title: Soon\ntracks: a.m4a\n", playlistPath);
        FAIL() << "added to a playlist that does not read";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure, (Failure{"tracks must be a list, each one starting with a dash.", 2}));
    }
}

// A track that no playlist could hold is refused with the reader's own reason, wherever it was
// to go, and without a line: the line would be one of a text never written.
TEST(PlaylistEditor, SaysWhyATrackNoPlaylistCouldHoldIsRefused)
{
    const auto track = [](std::string file, std::optional<std::string> title = {}) {
        NewTrack made;
        made.file = std::move(file);
        made.title = std::move(title);
        return made;
    };
    // "/music/" takes 7 bytes and ".m4a" 4, so maximumPath - 11 filler bytes make a path exactly
    // at the limit. The relative case drops the leading slash and adds two bytes, so it is one
    // byte over as written. The web address is longer than the limit and still expected to be
    // accepted.
    const std::string path = "/music/" + std::string(PlaylistReader::maximumPath - 11, 'a') + ".m4a";
    ASSERT_EQ(path.size(), PlaylistReader::maximumPath);
    struct Case {
        const char* name;
        NewTrack track;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"a path at the limit", track(path), std::nullopt},
        {"a path one byte longer", track(path + "x"), "A track's path holds at most 4096 bytes."},
        {"a relative path one byte longer", track(path.substr(1) + "xx"), "A track's path holds at most 4096 bytes."},
        {"a web address as long", track("https://example.org/" + path), std::nullopt},
        {"a title over its limit", track("a.m4a", std::string(PlaylistReader::maximumText + 1, 't')),
         "A text in a playlist holds at most 65536 bytes."},
    };
    for (const Case& c : cases) {
        // Each track is tried against empty text and against evenings, always naming section
        // First, so the refusal must not depend on where the track would land.
        for (const std::string& text : {std::string(), evenings}) {
            SCOPED_TRACE(std::string(c.name) + (text.empty() ? " in an empty playlist" : " in a long one"));
            try {
                PlaylistEditor::adding(c.track, {"First"}, {}, {}, text, playlistPath);
                EXPECT_FALSE(c.refusal);
            } catch (const Failure& failure) {
                // When a row expected no refusal, value_or("(added)") turns an unexpected refusal
                // into a readable mismatch.
                EXPECT_EQ(failure.text(), c.refusal.value_or("(added)"));
            }
        }
    }
}

TEST(PlaylistEditor, WritesEveryFieldSoThatItReadsBack)
{
    // Each title needs quoting or escaping to survive: words YAML reads as booleans, colon-space,
    // a leading hash, quotes, a number, tab and newline, U+2028, DEL and NEL, and a non-ASCII
    // letter.
    const std::string titles[] = {
        "Getting started", "Yes", "Part: one", "# hash", "say \"hi\"", "1984", "tab\tand\nline",
        "line\xE2\x80\xA8separator", "del\x7F, nel\xC2\x85 inside", "Caf\xC3\xA9",
    };
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        NewTrack track;
        track.file = "../elsewhere/#1 take?.m4a";
        track.title = title;
        track.about = title;
        track.seconds = 254.4;
        track.color = "Teal";
        // Naming section New with a color makes the title-only text gain a new section that holds
        // the one track. The tint checks then show that both the track's color and the section's
        // color were written in a form the reader understands.
        const std::string text = PlaylistEditor::adding(track, {"New"}, {"#818cf8"}, {}, "title: Soon\n", playlistPath);
        const Playlist playlist = PlaylistReader::parse(text, playlistPath);
        const std::vector<Track> tracks = playlist.tracks();
        ASSERT_EQ(tracks.size(), 1u);
        const Track& added = tracks.front();
        EXPECT_EQ(added.title, title);
        EXPECT_EQ(added.about, title);
        // The file is resolved against /srv/music, the folder of playlistPath, so "../elsewhere"
        // lands in /srv/elsewhere, and "#" and "?" stay as written.
        EXPECT_EQ(added.source.key(), "/srv/elsewhere/#1 take?.m4a");
        EXPECT_EQ(added.listedSeconds, 254.4);
        EXPECT_EQ(added.tint.hex, 0x62BDB0u);
        EXPECT_EQ(playlist.sections.back().tint.hex, 0x818CF8u);
        // An empty warning list shows that each value was written in a form the reader takes
        // without complaint.
        EXPECT_TRUE(playlist.warnings.empty());
    }
}

TEST(PlaylistEditor, WritesPlainWordsPlainAndWholeSecondsWithAPoint)
{
    NewTrack track = plainTrack();
    track.title = "Yes";
    track.about = "Getting started";
    track.seconds = 90;
    // Fields come out in the order title, about, file, seconds. "Yes" is quoted because plain it
    // would read as a boolean, "Getting started" stays plain, and 90 is written "90.0".
    EXPECT_EQ(PlaylistEditor::adding(track, {}, {}, {}, "", playlistPath),
              "tracks:\n  - title: \"Yes\"\n    about: Getting started\n    file: new.m4a\n    seconds: 90.0\n");
}

TEST(PlaylistEditor, AWebAddressIsItsOwnSource)
{
    NewTrack track;
    track.file = "https://example.com/a.mp3";
    const std::string text = PlaylistEditor::adding(track, {}, {}, {}, "- a.m4a\n", playlistPath);
    // The address is written quoted and kept as given, not resolved against the playlist's folder.
    EXPECT_EQ(text, "- a.m4a\n- file: \"https://example.com/a.mp3\"\n");
}

TEST(PlaylistEditor, AColorTheTablesDoNotHoldStillAdds)
{
    NewTrack track = plainTrack();
    track.color = "mauve-ish";
    // An unknown color is still written into the text; the reader then reports it as one warning
    // instead of failing.
    const std::string text = PlaylistEditor::adding(track, {}, {}, {}, "- a.m4a\n", playlistPath);
    EXPECT_EQ(PlaylistReader::parse(text, playlistPath).warnings.size(), 1u);
}
