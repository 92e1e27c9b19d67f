/*
 * Tests PlaylistReader, which turns a playlist's YAML text into a Playlist of sections, items and
 * tracks. parse reads a given text as though it came from a path, and read loads a file,
 * optionally handing each track to a callback instead of keeping it. Both throw
 * PlaylistReader::Failure, which carries a message and, where one is known, a line. The cases
 * cover how items are grouped, how fields and colours are read, the order of warnings, and key
 * matching that does not depend on the locale. They also cover the limits on tracks, text and file
 * size that keep anchors and aliases from multiplying work, and that building sections while
 * composing gives the same result as composing the whole text.
 */
#include "playlists/PlaylistReader.h"
#include "playlists/yaml/YamlDocument.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <variant>

namespace {

// Every parse in these tests reads as if from this path. The expectations rely on relative track
// paths resolving against /tmp/series and on the default title "my list" coming from the file
// name.
const std::string listPath = "/tmp/series/my-list.yaml";

// The shape of a playlist in one line: sections, their items, albums with their tracks' ids.
std::string shape(const Playlist& playlist)
{
    // The result looks like "0{0.0} 2{run-2.0(2.0,2.1)}": sections are separated by spaces, each
    // section's items by commas, and an album or run lists its tracks' ids in parentheses.
    std::string text;
    for (const Playlist::Section& section : playlist.sections) {
        text += text.empty() ? "" : " ";
        text += section.id + "{";
        bool first = true;
        for (const Playlist::Item& item : section.items) {
            text += first ? "" : ",";
            first = false;
            // An item is either a single track or an album, and the reader's gathered runs also
            // take the album form here.
            if (const Track* track = item.single()) {
                text += track->id;
            } else {
                text += item.album()->id + "(";
                for (std::size_t i = 0; i < item.album()->tracks.size(); ++i)
                    text += (i ? "," : "") + item.album()->tracks[i].id;
                text += ")";
            }
        }
        text += "}";
    }
    return text;
}

// `count` copies of `item`, `separator` between them: the long flow lists these cases need.
std::string copies(const std::string& item, int count, const std::string& separator = ",")
{
    std::string text;
    // For example, copies("*a", 3) gives "*a,*a,*a", and a count of 0 gives "".
    for (int i = 0; i < count; ++i)
        text += (i ? separator : "") + item;
    return text;
}

// On success this returns a Failure with the message "(no failure)" and no line. That lets a table
// mix texts that should fail with texts that should read.
PlaylistReader::Failure failureOf(const std::string& text)
{
    try {
        PlaylistReader::parse(text, listPath);
    } catch (const PlaylistReader::Failure& failure) {
        return failure;
    }
    return {"(no failure)", std::nullopt};
}

}

TEST(PlaylistReader, EmptyPlaylists)
{
    // Empty text, comments only, and a YAML null at the root all give a playlist with no fields.
    for (const char* text : {"", "# only comments\n\n# more\n", "~\n", "null"}) {
        SCOPED_TRACE(text);
        const Playlist playlist = PlaylistReader::parse(text, listPath);
        // The default Playlist plus the title taken from "my-list.yaml", with the dash turned into
        // a space and the extension dropped. By default the next track plays on its own.
        Playlist expected;
        expected.title = "my list";
        EXPECT_EQ(playlist, expected);
        EXPECT_TRUE(playlist.playsNextTrack);
    }
}

TEST(PlaylistReader, Shapes)
{
    // Section 0 holds the playlist's own tracks, and listed sections are numbered from 1. `tracks:
    // []` makes no section at all, but a root list makes section 0 even when it is empty. Two or
    // more loose tracks in a row become a run with the id "run-" plus the first track's id. An
    // album ends a run, so "a.m4a" before it stays single, while a mapping with only a file joins
    // a run. items, parts and lessons are read as other names for tracks and sections.
    const struct {
        const char* name;
        const char* text;
        const char* shape;
    } cases[] = {
        {"empty tracks give no section", "tracks: []\n", ""},
        {"an empty root list gives section 0", "[]\n", "0{}"},
        {"a root list gathers a run", "- one.m4a\n- two-parts.mp3\n", "0{run-0.0(0.0,0.1)}"},
        {"a single stays single", "- one.m4a\n", "0{0.0}"},
        {"runs end at albums",
         "sections:\n  - tracks:\n      - a.m4a\n      - title: Album\n        tracks: [b.m4a, c.m4a]\n      - d.m4a\n"
         "      - file: e.m4a\n",
         "1{1.0,1.1(1.1.0,1.1.1),run-1.2(1.2,1.3)}"},
        {"an album with tracks ~ has none", "tracks:\n  - title: Empty\n    tracks: ~\n", "0{0.0()}"},
        {"album tracks are not gathered", "tracks:\n  - tracks: [a.m4a, b.m4a, c.m4a]\n", "0{0.0(0.0.0,0.0.1,0.0.2)}"},
        {"tracks before sections, then sections",
         "tracks: [a.m4a]\nsections:\n  - title: One\n  - tracks: [b.m4a, c.m4a]\n",
         "0{0.0} 1{} 2{run-2.0(2.0,2.1)}"},
        {"sections ~ gives none", "sections: ~\n", ""},
        {"alias names", "items: [a.m4a]\nparts:\n  - lessons: [b.m4a]\n", "0{0.0} 1{1.0}"},
        {"loose tracks named ~ and null", "- ~\n- null\n", "0{run-0.0(0.0,0.1)}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(PlaylistReader::parse(c.text, listPath)), c.shape);
    }
}

TEST(PlaylistReader, TracksCarryTheirFields)
{
    // "1984"-style plain values, durations as text and web addresses are all read here. The second
    // track has no title, and its seconds value cannot be read.
    const Playlist playlist = PlaylistReader::parse(
        "title: Evening\n"
        "color: teal\n"
        "tracks:\n"
        "  - name: Opening\n"
        "    subtitle: A start\n"
        "    path: audio/opening.ogg\n"
        "    duration: \"5:32\"\n"
        "    color: red\n"
        "  - file: soon.ogg\n"
        "    seconds: soon\n"
        "sections:\n"
        "  - title: First\n"
        "    tracks:\n"
        "      - title: An Album\n"
        "        color: blue\n"
        "        tracks:\n"
        "          - https://example.org/far.mp3\n",
        listPath);
    ASSERT_EQ(playlist.title, "Evening");
    const std::vector<Track> tracks = playlist.tracks();
    ASSERT_EQ(tracks.size(), 3u);
    const Track& opening = tracks[0];
    EXPECT_EQ(opening.id, "0.0");
    EXPECT_EQ(opening.title, "Opening");
    EXPECT_EQ(opening.about, "A start");
    // A relative path resolves against the playlist's folder, /tmp/series.
    EXPECT_EQ(opening.source.key(), "/tmp/series/audio/opening.ogg");
    // "5:32" is read as minutes and seconds: 5 × 60 + 32 = 332.
    EXPECT_EQ(opening.listedSeconds, 332);
    EXPECT_EQ(opening.tint, Tint(0xE5646A));
    EXPECT_EQ(opening.section, std::nullopt);
    EXPECT_EQ(opening.album, std::nullopt);

    const Track& soon = tracks[1];
    // With no title, the title is the file name without its extension, and an unreadable seconds
    // value is dropped without a warning. That is why the warnings are still empty at the end.
    EXPECT_EQ(soon.title, "soon");
    EXPECT_EQ(soon.listedSeconds, std::nullopt);
    EXPECT_EQ(soon.tint, Tint(0x62BDB0));  // the style's pencil

    const Track& far = tracks[2];
    EXPECT_EQ(far.id, "1.0.0");
    EXPECT_EQ(far.title, "far");
    // A web address is kept as written rather than resolved, and its title comes from its last
    // part without the extension.
    EXPECT_FALSE(far.source.isFile());
    EXPECT_EQ(far.source.key(), "https://example.org/far.mp3");
    EXPECT_EQ(far.tint, Tint(0x7CA8E8));  // the album's pencil
    EXPECT_EQ(far.section, "First");
    EXPECT_EQ(far.album, "An Album");
    EXPECT_TRUE(playlist.warnings.empty());
}

TEST(PlaylistReader, PlaylistFields)
{
    // The title 1984 stays text, footer is read as the colophon, a plain note has no label,
    // autoplay is read as play on open, and the "x" after the speed is accepted.
    const Playlist playlist = PlaylistReader::parse(
        "title: 1984\nheadline: Up\nfooter: End\nmeta: Meta\nnote: A note\nplay_next: false\nautoplay: yes\n"
        "speed: 1.25x\n",
        listPath);
    EXPECT_EQ(playlist.title, "1984");
    EXPECT_EQ(playlist.headline, "Up");
    EXPECT_EQ(playlist.colophon, "End");
    EXPECT_EQ(playlist.meta, "Meta");
    EXPECT_EQ(playlist.note, (Playlist::Note{std::nullopt, "A note"}));
    EXPECT_FALSE(playlist.playsNextTrack);
    EXPECT_TRUE(playlist.playsOnOpen);
    EXPECT_EQ(playlist.speed, 1.25f);

    // "maybe" is neither true nor false, so both flags keep their defaults: play next on, play on
    // open off.
    const Playlist maybe = PlaylistReader::parse("title: Yes\nplay_next: maybe\nplay_on_open: maybe\n", listPath);
    EXPECT_EQ(maybe.title, "Yes");
    EXPECT_TRUE(maybe.playsNextTrack);
    EXPECT_FALSE(maybe.playsOnOpen);
}

TEST(PlaylistReader, SectionColoursInTurn)
{
    // Nine sections and no section colours, so the reader hands out colours in turn from the
    // playlist's colour.
    std::string text = "color: red\nsections:\n";
    for (int i = 0; i < 9; ++i)
        text += "  - title: S\n";
    const Playlist playlist = PlaylistReader::parse(text, listPath);
    // The cycle has eight colours, so the ninth section gets the first section's colour again.
    const std::uint32_t expected[] = {0xE06B54, 0x7CA8E8, 0x7FC08B, 0xD8C36C, 0xB797E8,
                                      0x62BDB0, 0xE58FB2, 0xE3935A, 0xE06B54};
    ASSERT_EQ(playlist.sections.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(playlist.sections[i].tint.hex, expected[i]) << i;
}

TEST(PlaylistReader, WarningsInReadingOrder)
{
    // Each field holds a value the reader does not know. The reading still succeeds and collects
    // one warning per value.
    const Playlist playlist = PlaylistReader::parse(
        "color: c1\n"
        "style:\n  pencil: c2\n  highlighter: c3\n  section_titles: c4\n"
        "speed: c5\n"
        "tracks:\n  - title: A\n    color: c6\n    tracks:\n      - file: a.m4a\n        color: c7\n"
        "sections:\n  - color: c8\n    tracks:\n      - file: b.m4a\n        color: c9\n",
        listPath);
    const std::vector<std::string> expected = {
        "Line 1: the color \"c1\" is not a pencil the app knows or a hex value such as \"#818cf8\".",
        "style: the pencil \"c2\" is not one the app knows.",
        "style: the highlighter \"c3\" is not one the app knows.",
        "style: section_titles is italic or roman, not \"c4\".",
        "speed \"c5\" is not between 0.5 and 2.",
        "Line 9: the color \"c6\" is not a pencil the app knows or a hex value such as \"#818cf8\".",
        "Line 12: the color \"c7\" is not a pencil the app knows or a hex value such as \"#818cf8\".",
        "Line 14: the color \"c8\" is not a pencil the app knows or a hex value such as \"#818cf8\".",
        "Line 17: the color \"c9\" is not a pencil the app knows or a hex value such as \"#818cf8\".",
    };
    EXPECT_EQ(playlist.warnings, expected);
}

// Names, keys and keywords read alike in any case under the locale the windowed app runs in:
// in Turkish the lower case of "I" is a dotless "ı", so the C library's tolower leaves it as it
// is. Every key and keyword with an "I", written in capitals, against the playlist in lower case.
TEST(PlaylistReader, CapitalIsReadAlikeUnderATurkishLocale)
{
    // The test needs the Turkish locale for the whole loop; if the system lacks it, the assertion
    // stops the test rather than letting it pass.
    const ProcessLocale turkish("tr_TR.UTF-8");
    ASSERT_TRUE(turkish.isSet()) << "no tr_TR.UTF-8 locale here: scripts/install-deps --test generates it";
    const Playlist plain = PlaylistReader::parse("", listPath);
    for (const char* capitals : {
             "TITLE: x\n", "HEADING: x\n", "HEADLINE: x\n", "TAGLINE: x\n", "EPIGRAPH: x\n",
             "ITEMS: [a.m4a]\n", "SECTIONS: [{title: x}]\n", "sections: [{title: x, KICKER: k}]\n",
             "TINT: red\n", "PENCIL: red\n", "style: {HIGHLIGHTER: blue}\n",
             "style: {HIGHLIGHT: pink}\n",
             "style: {SECTION_TITLES: roman}\n", "style: {section_titles: UPRIGHT}\n",
             "style: {section_titles: ITALIC, pencil: red}\n", "tracks: [{FILE: a.m4a}, {AUDIO: b.m4a}]\n",
             "tracks: [{file: a.m4a, SUBTITLE: s, DURATION: 5}, {file: b.m4a, DESCRIPTION: s}]\n",
             "color: INDIGO\n", "color: VIOLET\n", "color: PINK\n", "color: MINT\n",
             "style: {pencil: INDIGO, highlighter: PINK}\n", "style: {highlighter: VIOLET}\n",
             "sections: [{title: x, color: VIOLET}, {title: y, colour: MINT}]\n"}) {
        SCOPED_TRACE(capitals);
        std::string lower = capitals;
        // Lower-case by plain ASCII arithmetic, so the expected text does not itself depend on the
        // locale being tested.
        for (char& c : lower)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        const Playlist expected = PlaylistReader::parse(lower, listPath);
        // Each lower-case text must read without warnings and must differ from an empty playlist.
        // Otherwise a key the reader ignored would pass for both spellings.
        EXPECT_TRUE(expected.warnings.empty());
        EXPECT_NE(expected, plain);
        const Playlist read = PlaylistReader::parse(capitals, listPath);
        EXPECT_EQ(read.warnings, expected.warnings);
        EXPECT_EQ(read, expected);
    }
}

// The warning quotes the text lower-cased as Unicode lower-cases it, not only its ASCII letters.
TEST(PlaylistReader, SectionTitlesWarningQuotesTheTextLowerCased)
{
    const Playlist playlist = PlaylistReader::parse("style:\n  section_titles: ÉCRIT\n", listPath);
    EXPECT_EQ(playlist.warnings, std::vector<std::string>{"style: section_titles is italic or roman, not \"écrit\"."});
}

TEST(PlaylistReader, Failures)
{
    // Every YAML syntax failure carries this prefix before the parser's own message.
    const std::string notValid = "This is not valid YAML: ";
    const struct {
        const char* name;
        const char* text;
        std::string message;
        std::optional<int> line;
    } cases[] = {
        {"root scalar", "just words\n", "A playlist is a set of fields, such as title, tracks and sections.", 1},
        {"sections not a list", "title: x\nsections: words\n", "sections must be a list, each one starting with a dash.", 2},
        {"section not a mapping", "sections:\n  - title: A\n  - plain\n",
         "A section is a set of fields, such as title, color and tracks.", 3},
        {"tracks not a list", "tracks: a.m4a\n", "tracks must be a list, each one starting with a dash.", 1},
        {"album tracks not a list", "tracks:\n  - title: A\n    tracks:\n      x: 1\n",
         "tracks must be a list, each one starting with a dash.", 4},
        {"track without a file", "tracks:\n  - title: Nothing here\n",
         "This track has no file. Give it one: file: path/to/track.m4a", 2},
        {"quoted empty track", "- ''\n", "A track is an audio file's path, or a set of fields with a file.", 1},
        {"list as a track", "- a.m4a\n- [b.m4a]\n", "A track is an audio file's path, or a set of fields with a file.", 2},
        {"album in an album", "tracks:\n  - title: Outer\n    tracks:\n      - a.m4a\n      - title: Inner\n        tracks: []\n",
         "An album holds tracks, not other albums.", 5},
        {"broken YAML", "title: One\n  tracks: [\n", notValid + "scanner: mapping values are not allowed in this context", 2},
        {"duplicate keys", "title: A\ntitle: B\n", notValid + "duplicate key \"title\": a mapping holds each key only once",
         std::nullopt},
        {"second document", "title: A\n---\ntitle: B\n", notValid + "composer: a second document starts here; the text may hold only one", 2},
        {"undefined alias", "tracks:\n  - *gone\n", notValid + "composer: found undefined alias \"gone\"", 2},
        {"invalid UTF-8 in text", "title: \xFF\n", notValid + "reader: invalid leading UTF-8 octet (#FF)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case checks both the message and the line, because a right message on the wrong
        // line would still mislead.
        const PlaylistReader::Failure failure = failureOf(c.text);
        EXPECT_EQ(failure.message, c.message);
        EXPECT_EQ(failure.line, c.line);
    }
}

TEST(PlaylistReader, SyntaxFailureText)
{
    const struct {
        const char* text;
        std::string message;
        std::optional<int> line;
    } cases[] = {
        {"2:9: error: scanner: bad thing\nmore", "scanner: bad thing", 2},
        {"\n\n12:1:   error:  parser: x:  ", "parser: x", 12},
        {"duplicate key \"a\"", "duplicate key \"a\"", std::nullopt},
        {"99999999999:1: error: huge", "huge", std::nullopt},
        {"3:x: not a position", "3:x: not a position", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto failure = PlaylistReader::syntaxFailure(Yaml::Error(c.text));
        EXPECT_EQ(failure.message, "This is not valid YAML: " + c.message);
        EXPECT_EQ(failure.line, c.line);
    }
}

TEST(PlaylistReader, TrackLimitCountsAliasRepeats)
{
    // 1000 sections sharing one list of 100 tracks: exactly at the limit.
    std::string list = "[";
    // One list of 100 tracks, t0.m4a to t99.m4a, anchored as &l inside the section anchored as &s.
    for (int i = 0; i < 100; ++i)
        list += std::string(i ? ", " : "") + "t" + std::to_string(i) + ".m4a";
    list += "]";
    std::string text = "sections:\n  - &s {tracks: &l " + list + "}\n";
    for (int i = 1; i < 1000; ++i)
        text += "  - *s\n";
    EXPECT_EQ(PlaylistReader::parse(text, listPath).tracks().size(), 100000u);

    text += "  - {tracks: [one-more.m4a]}\n";
    const auto failure = failureOf(text);
    EXPECT_EQ(failure.message, "A playlist holds at most 100000 tracks.");
    EXPECT_EQ(failure.line, 1);
}

TEST(PlaylistReader, NestedAliasesAreRefusedCheaply)
{
    // About 9 KB that stand for 500 sections of 500 albums of 500 tracks each.
    const auto references = [](const std::string& name) { return "[" + copies("*" + name, 500) + "]"; };
    const std::string text = "t: &t [x]\nl: &l " + references("t") + "\nalbum: &a {tracks: *l}\nm: &m " +
                             references("a") + "\ns: &s {tracks: *m}\nsections: " + references("s") + "\n";
    EXPECT_LT(text.size(), 12u * 1024);
    const auto start = std::chrono::steady_clock::now();
    // The reading must stop at the limit instead of expanding the aliases. The time bound is
    // generous and only catches a reading that builds everything first.
    const auto failure = failureOf(text);
    EXPECT_EQ(failure.message, "A playlist holds at most 100000 tracks.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // Empty albums repeated cost memory too.
    std::string albums = "e: &e [" + copies("{tracks: ~}", 1000) + "]\nsections:\n";
    for (int i = 0; i < 1000; ++i)
        albums += "  - {tracks: *e}\n";
    EXPECT_EQ(failureOf(albums).message, "A playlist holds at most 100000 tracks.");
}

TEST(PlaylistReader, AliasedLongTextsAreRefused)
{
    // One 8 KB title named by 90000 tracks would copy 720 MB of text.
    const std::string text = "t: &t " + std::string(8000, 'x') + "\nm: &m {file: a.m4a, title: *t}\nl: &l [" +
                             copies("*m", 300) + "]\ns: &s {tracks: *l}\nsections: [" + copies("*s", 300) + "]\n";
    EXPECT_LT(text.size(), 12u * 1024);
    const auto failure = failureOf(text);
    EXPECT_EQ(failure.message, "This playlist is too large to read.");
    EXPECT_EQ(failure.line, 1);

    // The same long title on a few tracks is just a long title.
    const Playlist playlist = PlaylistReader::parse(
        "t: &t " + std::string(8000, 'x') + "\ntracks:\n  - {file: a.m4a, title: *t}\n  - {file: b.m4a, title: *t}\n",
        listPath);
    EXPECT_EQ(playlist.tracks().size(), 2u);
}

TEST(PlaylistReader, OneFieldHoldsOnlySoMuch)
{
    const std::string textLimit = "A text in a playlist holds at most 65536 bytes.";
    const std::string pathLimit = "A track's path holds at most 4096 bytes.";
    const std::string atText(65536, 'x');
    const std::string pastText(65537, 'x');
    // The path is 4095 bytes plus "/" for exactly 4096 bytes. pastPath is "/" plus 4096 bytes, or
    // 4097.
    const std::string atPath = std::string(4095, 'p') + "/";
    const std::string pastPath = "/" + std::string(4096, 'p');
    const std::string longAddress = "https://example.org/" + std::string(20000, 'a');
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> message;  // none: read
        std::optional<int> line;
    } cases[] = {
        {"title at the limit", "tracks: [a.m4a]\ntitle: " + atText + "\n", std::nullopt, std::nullopt},
        {"blanks around do not count", "title: '  " + atText + "  '\n", std::nullopt, std::nullopt},
        {"title past it", "tracks: [a.m4a]\ntitle: " + pastText + "\n", textLimit, 2},
        {"headline", "headline: " + pastText + "\n", textLimit, 1},
        {"colophon", "footer: " + pastText + "\n", textLimit, 1},
        {"playlist note", "note: {label: Aside, text: " + pastText + "}\n", textLimit, 1},
        {"section title", "sections:\n  - title: A\n  - title: " + pastText + "\n", textLimit, 3},
        {"section label", "sections:\n  - label: " + pastText + "\n", textLimit, 2},
        {"album title", "tracks:\n  - title: " + pastText + "\n    tracks: [a.m4a]\n", textLimit, 2},
        {"track title", "tracks:\n  - file: a.m4a\n    title: " + pastText + "\n", textLimit, 3},
        {"track about", "tracks:\n  - file: a.m4a\n    about: " + pastText + "\n", textLimit, 3},
        {"colour quoted in a warning", "tracks:\n  - file: a.m4a\n    color: " + pastText + "\n", textLimit, 3},
        {"speed quoted in a warning", "speed: " + pastText + "\n", textLimit, 1},
        {"loose path at the limit", "- " + atPath + "\n", std::nullopt, std::nullopt},
        {"loose path past it", "- a.m4a\n- " + pastPath + "\n", pathLimit, 2},
        {"file path past it", "tracks:\n  - title: T\n    file: " + pastPath + "\n", pathLimit, 3},
        {"file URL past it", "- file://" + pastPath + "\n", pathLimit, 1},
        {"long web address", "- " + longAddress + "\n", std::nullopt, std::nullopt},
        {"web address past a text", "- " + longAddress + pastText + "\n", textLimit, 1},
        {"megabytes of title", "title: " + std::string(8 << 20, 't') + "\n", textLimit, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaylistReader::Failure failure = failureOf(c.text);
        // value_or matches the message failureOf gives when the text reads.
        EXPECT_EQ(failure.message, c.message.value_or("(no failure)"));
        EXPECT_EQ(failure.line, c.line);
    }
    // An unknown field is not kept, so it is not limited either.
    EXPECT_EQ(PlaylistReader::parse("x-notes: " + pastText + "\ntracks: [a.m4a]\n", listPath).tracks().size(), 1u);
}

// Each test gets its own new folder under /tmp, made with mkdtemp and removed with everything in
// it afterwards.
class PlaylistReaderFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dorvale-reader-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        // Binary mode writes the bytes unchanged, including CRLF and invalid UTF-8.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string folder;
};

TEST_F(PlaylistReaderFiles, ReadsRegularUtf8Files)
{
    // The file name gives the title "night songs". The space, #, ? and % in the track's name are
    // kept literally in its path, not decoded.
    const std::string path = write("night-songs.yaml", "- a b#c?d%e.m4a\n");
    const Playlist playlist = PlaylistReader::read(path);
    EXPECT_EQ(playlist.title, "night songs");
    ASSERT_EQ(playlist.tracks().size(), 1u);
    EXPECT_EQ(playlist.tracks()[0].source.key(), folder + "/a b#c?d%e.m4a");
}

// What cannot be read says so. A file over the bound is refused as too large, unread, before its
// encoding is looked at.
TEST_F(PlaylistReaderFiles, RefusesWhatCannotBeRead)
{
    const std::string fifo = folder + "/pipe.yaml";
    // A FIFO exists but is not a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // resize_file extends the file to `size` without writing the rest, so the file holds `start`
    // followed by zeros.
    const auto sparse = [this](const std::string& name, std::uintmax_t size, const std::string& start) {
        const std::string path = write(name, start);
        std::filesystem::resize_file(path, size);
        return path;
    };
    const std::uintmax_t gigabyte = std::uintmax_t(1) << 30;
    const std::string tooLarge = PlaylistReader::tooLarge().text();
    const struct {
        std::string path;
        std::string failure;  // empty: "The file could not be read: " + the path
    } cases[] = {
        {folder + "/missing.yaml", ""},
        {folder, ""},
        {fifo, ""},
        {write("latin1.yaml", "title: caf\xE9\n"), ""},
        {write("overlong.yaml", "title: \xC0\xAF\n"), ""},
        {write("surrogate.yaml", "title: \xED\xA0\x80\n"), ""},
        {sparse("gigabyte.yaml", gigabyte, ""), tooLarge},
        {sparse("one-past.yaml", PlaylistReader::largestFile + 1, "- a.m4a\n"), tooLarge},
        {sparse("latin1-gigabyte.yaml", gigabyte, "title: caf\xE9\n"), tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            PlaylistReader::read(c.path);
            ADD_FAILURE() << "read";
        } catch (const PlaylistReader::Failure& failure) {
            EXPECT_EQ(failure.text(), c.failure.empty() ? "The file could not be read: " + c.path : c.failure);
        }
    }
}

// The bound counts a text's bytes: a playlist of exactly that many reads, from its file or as a
// text; one byte more is refused either way, so no tool writes what no reading takes back.
TEST_F(PlaylistReaderFiles, TakesATextAtTheBoundAndNotOneByteMore)
{
    // A comment padded with x, followed by a newline, makes the text exactly largestFile bytes
    // while still holding one track.
    std::string text = "- a.m4a\n#";
    text.resize(PlaylistReader::largestFile - 1, 'x');
    text += '\n';
    EXPECT_EQ(PlaylistReader::read(write("at-the-bound.yaml", text)).tracks().size(), 1u);
    EXPECT_EQ(PlaylistReader::parse(text, listPath).tracks().size(), 1u);
    // One byte over the bound: parse refuses the text with the same failure that read gives for a
    // file that large.
    text += '\n';
    EXPECT_EQ(failureOf(text).text(), PlaylistReader::tooLarge().text());
}

// Visiting hands over the very tracks a reading holds, in play order, and keeps none of them:
// the rest of the playlist (title, sections, warnings, empty albums) is read as before.
TEST_F(PlaylistReaderFiles, VisitingGivesEveryTrackInPlayOrderAndKeepsNone)
{
    const std::string path = write("visited.yaml",
                                   "title: Visited\ncolor: mauve-ish\n"
                                   "tracks: [lead.m4a]\n"
                                   "sections:\n"
                                   "  - title: One\n"
                                   "    tracks:\n"
                                   "      - a.m4a\n"
                                   "      - title: An album\n"
                                   "        tracks: [b.m4a, {file: c.m4a, color: nope}]\n"
                                   "      - title: Empty\n"
                                   "        tracks: ~\n"
                                   "      - d.m4a\n"
                                   "      - https://example.org/e.mp3\n"
                                   "  - tracks: [f.m4a]\n");
    const Playlist whole = PlaylistReader::read(path);
    std::vector<Track> visited;
    // The same file is read twice. A second argument to read hands each track to the callback
    // instead of keeping it.
    const Playlist outline = PlaylistReader::read(path, [&visited](const Track& track) { visited.push_back(track); });

    EXPECT_EQ(visited, whole.tracks());
    // lead, a, b, c, d, e and f: the album's two tracks are visited, and the empty album gives
    // none.
    ASSERT_EQ(visited.size(), 7u);
    EXPECT_TRUE(outline.tracks().empty());
    EXPECT_EQ(outline.title, whole.title);
    EXPECT_EQ(outline.warnings, whole.warnings);
    // One warning for "mauve-ish" and one for the album track's "nope". Both are still gathered
    // when tracks are only visited.
    EXPECT_EQ(outline.warnings.size(), 2u);
    ASSERT_EQ(outline.sections.size(), whole.sections.size());
    for (std::size_t i = 0; i < whole.sections.size(); ++i) {
        EXPECT_EQ(outline.sections[i].id, whole.sections[i].id);
        EXPECT_EQ(outline.sections[i].title, whole.sections[i].title);
    }
    // A failure after some tracks were visited still fails the reading.
    const std::string failing = write("failing.yaml", "tracks:\n  - a.m4a\n  - title: Nothing here\n");
    std::size_t count = 0;
    EXPECT_THROW(PlaylistReader::read(failing, [&count](const Track&) { ++count; }), PlaylistReader::Failure);
    // a.m4a was visited before the track without a file threw, and the failure still reaches the
    // caller.
    EXPECT_EQ(count, 1u);

    // The playlist's own tracks, written after its sections, are visited after the sections'.
    const std::string late = write("late.yaml", "sections:\n  - tracks: [a.m4a, b.m4a]\ntracks: [c.m4a]\n");
    std::vector<std::string> ids;
    PlaylistReader::read(late, [&ids](const Track& track) { ids.push_back(track.id); });
    // Visiting follows the order of the text: section 1's tracks come before section 0's, whose
    // tracks are written last.
    EXPECT_EQ(ids, (std::vector<std::string>{"1.0", "1.1", "0.0"}));
}

namespace {

using Outcome = std::variant<Playlist, PlaylistReader::Failure>;

// Returns either the playlist or the failure, so the two ways of composing can be compared with
// one ==.
Outcome outcomeOf(const std::string& text, PlaylistReader::Composing composing)
{
    try {
        return PlaylistReader::parse(text, listPath, composing);
    } catch (const PlaylistReader::Failure& failure) {
        return failure;
    }
}

// Puts a result in one line: "title | shape | warning | …", or "failure: " and the failure's text.
std::string described(const Outcome& outcome)
{
    if (const auto* failure = std::get_if<PlaylistReader::Failure>(&outcome))
        return "failure: " + failure->text();
    const Playlist& playlist = std::get<Playlist>(outcome);
    std::string text = playlist.title + " | " + shape(playlist);
    for (const std::string& warning : playlist.warnings)
        text += " | " + warning;
    return text;
}

// The lines of an album's list of `count` tracks.
std::string heavyTracks(int count)
{
    // Each track is indented eight spaces, the depth of a list under an album inside a section.
    std::string list;
    for (int i = 0; i < count; ++i)
        list += "        - t" + std::to_string(i) + ".m4a\n";
    return list;
}

}

// Every reading builds a playlist's sections while its text is composed; composing the whole text
// first gives the very same playlist, warnings and failure, whatever order the text writes its
// fields in.
TEST(PlaylistReader, SectionsBuiltWhileComposingAgreeWithTheWholeText)
{
    const std::string longTitle(PlaylistReader::maximumText, 'x');
    // A 1000-track album under the anchor &a, named 101 times in one section after a failing
    // "plain" section, gives 101,000 tracks.
    const std::string tooMany = "a: &a {tracks: [" + copies("x.m4a", 1000, ", ") +
                                "]}\nsections:\n  - plain\n  - tracks: [" + copies("*a", 101, ", ") + "]\n";
    // The playlist's own album spends more than half the text bound; the section then passes it.
    const std::string ownAlbum = "tracks:\n  - title: " + longTitle + "\n    tracks:\n" + heavyTracks(600);
    const std::string longSection = "sections:\n  - title: " + longTitle + "\n    tracks:\n";
    const std::string heavyAlbum = "      - title: A\n        tracks:\n" + heavyTracks(600);
    const struct {
        const char* name;
        std::string text;
        std::string expected;  // what the reading gives, in short
    } cases[] = {
        {"sections before the playlist's own fields",
         "sections:\n  - tracks: [a.m4a]\n    color: teal\n    title: After\ntracks: [b.m4a, c.m4a]\n"
         "style: {pencil: nope}\ncolor: blue\ntitle: Late\n",
         "Late | 0{run-0.0(0.0,0.1)} 1{1.0} | style: the pencil \"nope\" is not one the app knows."},
        {"a section's fields after its tracks",
         "sections:\n  - tracks:\n      - {title: Al, tracks: [x.m4a, {file: y.m4a, color: nope}], color: violet}\n"
         "      - z.m4a\n    title: T\n    note: {text: N, label: NL}\n    color: also-bad\n",
         "my list | 1{1.0(1.0.0,1.0.1),1.1} | Line 7: the color \"also-bad\" is not a pencil the app knows or a hex "
         "value such as \"#818cf8\". | Line 3: the color \"nope\" is not a pencil the app knows or a hex value such as "
         "\"#818cf8\"."},
        {"anchors in one section named by the next",
         "sections:\n  - {title: A, tracks: &t [a.m4a, b.m4a]}\n  - {title: B, tracks: *t}\n"
         "  - &s {title: C, tracks: [c.m4a]}\n  - *s\n",
         "my list | 1{run-1.0(1.0,1.1)} 2{run-2.0(2.0,2.1)} 3{3.0} 4{4.0}"},
        {"an anchored list of sections", "sections: &all\n  - {tracks: [a.m4a]}\nparts: *all\n", "my list | 1{1.0}"},
        {"parts, then sections", "parts:\n  - {tracks: [p.m4a]}\nsections:\n  - {tracks: [s.m4a, t.m4a]}\n",
         "my list | 1{run-1.0(1.0,1.1)}"},
        {"sections in two cases", "Sections:\n  - {tracks: [a.m4a]}\nsections:\n  - {tracks: [b.m4a, c.m4a]}\n",
         "my list | 1{1.0}"},
        {"no sections, then sections in another case", "sections: ~\nSECTIONS: [{tracks: [a.m4a]}]\n", "my list | "},
        {"the playlist's own failure comes first", "sections:\n  - plain\ntracks: a.m4a\n",
         "failure: Line 3: tracks must be a list, each one starting with a dash."},
        {"the first failing section", "sections:\n  - {tracks: [a.m4a]}\n  - {tracks: [{title: no file}]}\n  - plain\n",
         "failure: Line 3: This track has no file. Give it one: file: path/to/track.m4a"},
        {"broken YAML after a failing section", "sections:\n  - plain\ntitle: [\n",
         "failure: Line 4: This is not valid YAML: parser: did not find expected node content"},
        {"too many tracks after a failing section", tooMany, "failure: Line 1: A playlist holds at most 100000 tracks."},
        {"the text bound passed in a section, after the playlist's own spending",
         ownAlbum + longSection + heavyAlbum + "      - [plain]\n", "failure: Line 1: This playlist is too large to read."},
        {"a section's failure before the bound is passed", ownAlbum + longSection + "      - [plain]\n" + heavyAlbum,
         "failure: Line 607: A track is an audio file's path, or a set of fields with a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome bySection = outcomeOf(c.text, PlaylistReader::Composing::bySection);
        const Outcome whole = outcomeOf(c.text, PlaylistReader::Composing::whole);
        EXPECT_EQ(described(bySection), c.expected);
        // Both compositions must agree on the whole playlist or failure, not only on the short
        // description.
        EXPECT_EQ(bySection, whole);
    }
}
