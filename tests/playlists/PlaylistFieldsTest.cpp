/*
 * Checks the lower layer of PlaylistReader. Fields looks up a YAML mapping's keys by lists of
 * names regardless of case, and the free functions seconds, speed, source and fileTitle read
 * single values. Builder turns fields into notes, styles and speeds while collecting warnings.
 * Parsed composes a text with Yaml::compose and keeps the Document, so the Fields taken from its
 * root stay usable. The Builder tests finish by draining takeWarnings, which pins down which
 * inputs warn and in what words.
 */
#include "playlists/PlaylistBuilder.h"
#include "playlists/PlaylistFields.h"
#include "playlists/PlaylistValues.h"
#include "playlists/yaml/YamlDocument.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using namespace PlaylistReader;

namespace {

// Fields of the root mapping of a text; the document stays alive with the fixture.
struct Parsed {
    // fields() dereferences whatever Fields::of returns, so each text given here has a mapping at
    // its root.
    explicit Parsed(const char* text) : document(Yaml::compose(text)) { }
    Fields fields() const { return *Fields::of(document.root()); }
    Yaml::Document document;
};

}

TEST(PlaylistFields, IsNull)
{
    const struct {
        const char* text;
        bool null;
    } cases[] = {
        {"a:\n", true},        {"a: ~\n", true},      {"a: null\n", true}, {"a: Null\n", true},
        {"a: NULL\n", true},   {"a: nULL\n", false},  {"a: ''\n", false},  {"a: \"~\"\n", false},
        {"a: 'null'\n", false}, {"a: []\n", false},   {"a: x\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed parsed(c.text);
        static constexpr std::string_view a[] = {"a"};
        // Only an empty value, "~", and null in lower case, title case or capitals count as null.
        // "nULL", quoted texts and an empty list do not, and a missing node (nullptr) is not null
        // either.
        EXPECT_EQ(isNull(parsed.fields().value(a)), c.null);
    }
    EXPECT_FALSE(isNull(nullptr));
}

TEST(PlaylistFields, LookupByAliasesAndCase)
{
    const Parsed parsed("name: By name\ntitle: By title\nTitle: Later\n[x]: 1\nHeadline: Up\n");
    const Fields fields = parsed.fields();
    EXPECT_EQ(fields.entries().size(), 4u);  // the list key is left out
    EXPECT_EQ(fields.text(Names::title), "By title");
    EXPECT_EQ(fields.key(Names::title)->line, 2);
    EXPECT_EQ(fields.text(Names::headline), "Up");
    // No key here is one of the meta names, so value gives nullptr.
    EXPECT_EQ(fields.value(Names::meta), nullptr);

    const Parsed cased("Title: First\ntitle: Second\n");
    EXPECT_EQ(cased.fields().text(Names::title), "First");
}

TEST(PlaylistFields, TextsAndFlags)
{
    const struct {
        const char* text;
        std::optional<std::string> title;
        std::optional<bool> flag;
    } cases[] = {
        {"title:\n", std::nullopt, std::nullopt},
        {"title: ~\n", std::nullopt, std::nullopt},
        {"title: ''\n", std::nullopt, std::nullopt},
        {"title: '   '\n", std::nullopt, std::nullopt},
        {"title: \"~\"\n", "~", std::nullopt},
        {"title: 1984\n", "1984", std::nullopt},
        {"title: [a]\n", std::nullopt, std::nullopt},
        {"title: {a: b}\n", std::nullopt, std::nullopt},
        {"title: \"\\u00A0 Padded \\t\\n\"\n", "Padded", std::nullopt},
        {"title: Yes\n", "Yes", true},
        {"title: ON\n", "ON", true},
        {"title: TRUE\n", "TRUE", true},
        {"title: off\n", "off", false},
        {"title: No\n", "No", false},
        {"title: maybe\n", "maybe", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed parsed(c.text);
        // text trims surrounding whitespace, including a no-break space. It gives nullopt for
        // null, empty or blank values and for lists and mappings, and numbers come back as their
        // text. flag reads yes/no, on/off and true/false regardless of case, and nullopt
        // otherwise.
        EXPECT_EQ(parsed.fields().text(Names::title), c.title);
        EXPECT_EQ(parsed.fields().flag(Names::title), c.flag);
    }
}

TEST(PlaylistFields, Notes)
{
    const struct {
        const char* text;
        std::optional<Playlist::Note> note;
    } cases[] = {
        {"note: A word on this part.\n", Playlist::Note{std::nullopt, "A word on this part."}},
        {"note:\n  label: Aside\n  text: Words\n", Playlist::Note{"Aside", "Words"}},
        {"note:\n  note: Inner\n", Playlist::Note{std::nullopt, "Inner"}},
        {"note:\n  label: Only a label\n", std::nullopt},
        {"note: [a, b]\n", std::nullopt},
        {"note: ~\n", std::nullopt},
        {"other: 1\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed parsed(c.text);
        Builder builder("/tmp");
        // A note is either plain text or a mapping with text under "text" or "note". A label
        // alone, a list or null gives no note, and none of these inputs warn.
        EXPECT_EQ(builder.note(parsed.fields()), c.note);
        EXPECT_TRUE(builder.takeWarnings().empty());
    }
}

TEST(PlaylistFields, ColoursAndStyle)
{
    const struct {
        const char* text;
        Playlist::Style style;
        std::vector<std::string> warnings;
    } cases[] = {
        {"title: x\n", {}, {}},
        {"color: teal\n", {Tint(0x62BDB0), Tint(0xE8D26B), Playlist::TitleStyle::italic}, {}},
        {"color: mauve-ish\n",
         {},
         {"Line 1: the color \"mauve-ish\" is not a pencil the app knows or a hex value such as \"#818cf8\"."}},
        {"style:\n  pencil: teal\n  highlighter: pink\n  section_titles: roman\n",
         {Tint(0x62BDB0), Tint(0xF0A6C2), Playlist::TitleStyle::roman},
         {}},
        {"style:\n  section_titles: Upright\n", {Tint(0xE06B54), Tint(0xE8D26B), Playlist::TitleStyle::roman}, {}},
        {"style:\n  section_titles: Bold\n", {}, {"style: section_titles is italic or roman, not \"bold\"."}},
        {"color: blue\nstyle: plain words\n", {Tint(0x7CA8E8), Tint(0xE8D26B), Playlist::TitleStyle::italic}, {}},
        {"color: blue\nstyle:\n  pencil: nope\n  highlighter: '#ff0000'\n",
         {Tint(0x7CA8E8), Tint(0xFF0000), Playlist::TitleStyle::italic},
         {"style: the pencil \"nope\" is not one the app knows."}},
        {"color: zz\nstyle:\n  colour: teal\n  highlight: nah\n",
         {Tint(0x62BDB0), Tint(0xE8D26B), Playlist::TitleStyle::italic},
         {"Line 1: the color \"zz\" is not a pencil the app knows or a hex value such as \"#818cf8\".",
          "style: the highlighter \"nah\" is not one the app knows."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed parsed(c.text);
        Builder builder("/tmp");
        // A top-level color sets the pencil, while style's pencil, highlighter and section_titles
        // override their parts, with "colour" and "highlight" read as the same keys. An unknown
        // color keeps the earlier value and adds one warning; only the top-level color's warning
        // names its line. section_titles matches regardless of case and reports a bad value in
        // lower case. A style given as plain text is ignored without a warning.
        EXPECT_EQ(builder.style(parsed.fields()), c.style);
        EXPECT_EQ(builder.takeWarnings(), c.warnings);
    }
}

TEST(PlaylistFields, Speed)
{
    const struct {
        const char* text;
        std::optional<float> speed;
        const char* warning;
    } cases[] = {
        {"speed: 1.5\n", 1.5f, nullptr},     {"speed: 1.5x\n", 1.5f, nullptr},
        {"speed: ×1.25\n", 1.25f, nullptr},  {"speed: 2\n", 2.0f, nullptr},
        {"speed: 0.5\n", 0.5f, nullptr},     {"speed: 1.25x\n", 1.25f, nullptr},
        {"other: 1\n", std::nullopt, nullptr},
        {"speed: 9\n", std::nullopt, "speed \"9\" is not between 0.5 and 2."},
        {"speed: fast\n", std::nullopt, "speed \"fast\" is not between 0.5 and 2."},
        {"speed: 1.5X\n", std::nullopt, "speed \"1.5X\" is not between 0.5 and 2."},
        {"speed: 0.25\n", std::nullopt, "speed \"0.25\" is not between 0.5 and 2."},
        {"speed: nan\n", std::nullopt, "speed \"nan\" is not between 0.5 and 2."},
        {"speed: '1,5'\n", std::nullopt, "speed \"1,5\" is not between 0.5 and 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed parsed(c.text);
        Builder builder("/tmp");
        // speed accepts a number with an optional lowercase "x" after it or "×" before it, from
        // 0.5 to 2 inclusive. Anything else, including "X", a decimal comma and nan, gives nullopt
        // and one warning that quotes the text as written.
        EXPECT_EQ(builder.speed(parsed.fields()), c.speed);
        const auto warnings = builder.takeWarnings();
        if (c.warning) {
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST(PlaylistFields, Lengths)
{
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"90", 90},        {"254.4", 254.4},  {"1e3", 1000},       {"5:32", 332},      {"1:02:03", 3723},
        {"1:30.5", 90.5},  {"1::30", 90},     {"-5", -5},          {"1:2:3:4", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e400", std::nullopt}, {"5:", std::nullopt}, {"1,5", std::nullopt}, {" 90", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Reads a plain number, or two or three parts split by colons, so "1:02:03" is 3600 + 120
        // + 3 = 3723, and "1::30" reads as 90, the same as "1:30". Four parts, a missing last
        // part, inf, nan, overflow, a comma and a leading space give nullopt; negative numbers
        // pass.
        EXPECT_EQ(seconds(c.text), c.seconds);
    }
}

TEST(PlaylistFields, NumbersIgnoreTheProcessLocale)
{
    // Copies the locale name at once, because the pointer setlocale returns may be overwritten by
    // the next setlocale call.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(seconds("254.4"), 254.4);
    EXPECT_EQ(seconds("254,4"), std::nullopt);
    EXPECT_EQ(speed("1.25"), 1.25f);
    // Restores the locale afterwards; EXPECT failures do not stop the test, so this line still
    // runs.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PlaylistFields, Sources)
{
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    const struct {
        const char* text;
        bool isFile;
        std::string key;
    } cases[] = {
        {"here.m4a", true, "/tmp/series/here.m4a"},
        {"../beside.m4a", true, "/tmp/beside.m4a"},
        {"./a/./b/../c.m4a", true, "/tmp/series/a/c.m4a"},
        {"/Users/someone/full.m4a", true, "/Users/someone/full.m4a"},
        {"/../../x.m4a", true, "/x.m4a"},
        {"~/home.m4a", true, home + "/home.m4a"},
        {"~", true, home},
        {"a~/b.m4a", true, "/tmp/series/a~/b.m4a"},
        {"sub/dir/", true, "/tmp/series/sub/dir"},
        {"# odd ?name %41 .m4a", true, "/tmp/series/# odd ?name %41 .m4a"},
        {"https://example.org/a b?c=%20#f", false, "https://example.org/a b?c=%20#f"},
        {"http://example.org/far.mp3", false, "http://example.org/far.mp3"},
        {"HTTP://example.org/x.mp3", true, "/tmp/series/HTTP:/example.org/x.mp3"},
        {"https://", true, "/tmp/series/https:"},
        {"file:///music/a%20b%23c.m4a", true, "/music/a b#c.m4a"},
        {"file://localhost/music/x.m4a", true, "/music/x.m4a"},
        {"file:///music/../x.m4a", true, "/music/../x.m4a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Relative files resolve against the base folder and are standardized, and a leading "~"
        // uses HOME. Only lowercase http and https followed by more text are web sources, kept
        // exactly as written. file URLs are percent-decoded, take localhost as a host and keep
        // their ".." segments.
        const Source found = source(c.text, "/tmp/series");
        EXPECT_EQ(found.isFile(), c.isFile);
        EXPECT_EQ(found.key(), c.key);
    }
}

TEST(PlaylistFields, FileTitles)
{
    const struct {
        const char* text;
        const char* title;
    } cases[] = {
        {"two-parts.mp3", "two parts"},
        {"../my_track.m4a", "my track"},
        {"https://example.org/music/far.mp3", "far"},
        {"folder/name.with.dots.ogg", "name.with.dots"},
        {"noextension", "noextension"},
        {"dir/sub/", "sub"},
        {".hidden", ".hidden"},
        {"~", "~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The title is the last path component without its final extension, with dashes and
        // underscores turned into spaces; a name starting with a dot keeps its whole text.
        EXPECT_EQ(fileTitle(c.text), c.title);
    }
}
