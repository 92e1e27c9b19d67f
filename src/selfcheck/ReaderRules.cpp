/*
 * Checks the playlist reader against short texts read at the self-check's fixed place,
 * /tmp/series/playlist.yaml. Each group reads one or more texts and reaches into the result
 * through the Documents helpers, which give null instead of stepping past an end, so a missing
 * section, item or track fails the rule that wanted it. readerRules runs the four groups in turn
 * with the same rule callback.
 */
#include "selfcheck/Documents.h"
#include "selfcheck/SelfTest.h"

#include "playlists/Paths.h"

#include <cmath>

namespace SelfTest {

using namespace Documents;

namespace {

constexpr std::string_view webAddress = "https://example.com/far.mp3";

// Holds only for a file source whose resolved path is exactly expected; a web source or a null
// track fails.
bool sourcePath(const Track* track, std::string_view expected)
{
    return track && track->source.isFile() && track->source.path() == expected;
}

bool listed(const Track* track, double seconds)
{
    // Lengths are compared within 1e-9 seconds, so 5:32 must come out as 332 up to rounding.
    return track && track->listedSeconds && std::abs(*track->listedSeconds - seconds) < 1e-9;
}

void plainList(const Rule& rule)
{
    const auto playlist = read("- one.m4a\n- two-parts.mp3\n");
    const auto all = tracks(playlist);
    rule("a plain list of files is a playlist", playlist && all.size() == 2);
    const Track* last = fromEnd(&all, 0);
    // two-parts.mp3 gives "two parts": the extension is dropped and the hyphen becomes a space.
    rule("a track with no title is named after its file", last && last->title == "two parts");
    // The list place ends in playlist.yaml, so the title is "playlist".
    rule("a playlist with no title is named after its file", playlist && playlist->title == "playlist");
}

void paths(const Rule& rule)
{
    const std::string webLine = "- file: " + std::string(webAddress);
    const auto playlist = read(lines({
        {0, "tracks:"},
        {2, "- file: here.m4a"},
        {2, "- file: ../beside.m4a"},
        {2, "- file: /Users/someone/full.m4a"},
        {2, "- file: ~/home.m4a"},
        {2, webLine},
    }));
    const auto all = tracks(playlist);
    // From /tmp/series/playlist.yaml, here.m4a resolves to /tmp/series/here.m4a and ../beside.m4a
    // climbs one folder to /tmp/beside.m4a.
    rule("a path is read from the playlist's own folder", sourcePath(at(&all, 0), "/tmp/series/here.m4a"));
    rule("a path can climb out of that folder", sourcePath(at(&all, 1), "/tmp/beside.m4a"));
    rule("a full path stays as it is", sourcePath(at(&all, 2), "/Users/someone/full.m4a"));
    // The expected path is built through Paths too, so the rule holds whatever home folder it runs
    // under.
    rule("a path can start from the home folder",
         sourcePath(at(&all, 3), Paths::standardized(Paths::userHome() + "/home.m4a")));
    const Track* web = at(&all, 4);
    rule("a web address stays as it is", web && !web->source.isFile() && web->source.url() == webAddress);
}

void series(const Rule& rule)
{
    // Sections, in order: the untitled part holding Getting started, Modern Tavel, Hex and Chosen
    // for it; the rules below index them 0 to 3.
    const auto playlist = read(lines({
        {0, "title: The series"},
        {0, "headline: Say it out loud."},
        {0, "tracks:"},
        {2, "- title: Getting started"},
        {4, "about: How it works"},
        {4, "file: start.m4a"},
        {0, "sections:"},
        {2, "- title: Modern Tavel"},
        {4, "label: Part two"},
        {4, "color: coral"},
        {4, "tracks:"},
        {6, "- title: Sizing"},
        {8, "label: A kicker"},
        {8, "about: Layout"},
        {8, "tracks:"},
        {10, "- title: One"},
        {12, "file: a.m4a"},
        {12, "seconds: 5:32"},
        {10, "- file: b.m4a"},
        {6, "- title: Alone"},
        {8, "file: c.m4a"},
        {2, "- title: Hex"},
        {4, "color: \"#88f\""},
        {4, "tracks:"},
        {6, "- d.m4a"},
        {6, "- e.m4a"},
        {2, "- title: Chosen for it"},
        {4, "tracks:"},
        {6, "- f.m4a"},
    }));
    rule("the playlist's title and headline are read",
         playlist && playlist->title == "The series" && equals(playlist->headline, "Say it out loud."));
    const auto* before = section(playlist, 0);
    rule("what comes before the first section has no title", before && !before->title && before->items.size() == 1);
    const auto* second = section(playlist, 1);
    rule("a section has its title, label and named pencil", second && equals(second->title, "Modern Tavel") &&
                                                                equals(second->label, "Part two") &&
                                                                second->tint == Tint(0xE06B54));
    const auto* third = section(playlist, 2);
    rule("a section can have a hex colour", third && third->tint == Tint(0x8888FF));
    const auto* fourth = section(playlist, 3);
    // Chosen for it names no colour, so it takes the next colour in the reader's turn; the rule
    // pins that tint.
    rule("a section with no colour takes the next in turn", fourth && fourth->tint == Tint(0x7FC08B));
    // In Modern Tavel, Sizing lists tracks of its own, so it reads as an album of two: One and the
    // untitled b.m4a.
    const auto* sizing = album(item(second, 0));
    rule("a track list inside a track is an album", sizing && equals(sizing->title, "Sizing") &&
                                                        equals(sizing->label, "A kicker") &&
                                                        sizing->tracks.size() == 2);
    if (sizing)
        rule("a length can be written 5:32", listed(track(sizing, 0), 332));
    // Alone has a file and no track list, so it is the section's last item and a single.
    const Track* alone = single(lastItem(second));
    rule("a track on its own is a single", alone && alone->title == "Alone");
    const auto* gathered = album(item(third, 0));
    // Under Hex, d.m4a and e.m4a stand side by side with no album around them; they are gathered
    // into one untitled album of two.
    rule("tracks side by side share one numbered list", gathered && !gathered->title && gathered->tracks.size() == 2);
}

void shortTexts(const Rule& rule)
{
    {
        // name, subtitle and duration stand for title, about and seconds; duration 90 must give a
        // listed length of 90 s.
        const auto playlist =
            read("name: Other names\ntracks:\n  - heading: Words\n    subtitle: Under it\n    path: a.m4a\n    duration: 90");
        const auto all = tracks(playlist);
        const Track* first = at(&all, 0);
        rule("the usual other names for a field are taken", playlist && playlist->title == "Other names" && first &&
                                                                equals(first->about, "Under it") && listed(first, 90));
    }
    {
        const auto playlist = read(lines({
            {0, "kind: lesson"},
            {0, "title: Property wrappers"},
            {0, "lesson: wrappers"},
            {0, "section: modern_tavel"},
            {0, "tracks:"},
            {2, "- title: \"Inside Binding and @State\""},
            {4, "file: Inside.m4a"},
            {4, "seconds: 254.4"},
            {2, "- title: Review"},
            {4, "file: Review.m4a"},
            {4, "seconds: 160.3"},
        }));
        const auto all = tracks(playlist);
        // kind, lesson and section at the top are passed over, and the quoted title keeps its @
        // unchanged.
        rule("fields the app does not know are passed over", playlist && playlist->title == "Property wrappers" &&
                                                                 all.size() == 2 &&
                                                                 all[0].title == "Inside Binding and @State");
    }
    {
        const auto playlist = read("title: Yes\ntracks:\n  - title: 1984\n    file: a.m4a\n");
        const auto all = tracks(playlist);
        // Yes and 1984 are kept as the text written, not read as a boolean or a number.
        rule("a title is the words as written",
             playlist && playlist->title == "Yes" && !all.empty() && all[0].title == "1984");
    }
    {
        const auto plain = read("- a.m4a");
        const auto says = read("play_on_open: true\ntracks:\n  - a.m4a\n");
        rule("a playlist does not start by itself unless it says so",
             plain && !plain->playsOnOpen && says && says->playsOnOpen);
    }
    {
        const auto plain = read("- a.m4a");
        const auto says = read("play_next: false\ntracks:\n  - a.m4a\n");
        rule("one track plays after the next unless the playlist says not",
             plain && plain->playsNextTrack && says && !says->playsNextTrack);
    }
    {
        const auto playlist = read("color: mauve-ish\ntracks:\n  - a.m4a\n");
        rule("an unknown colour is a warning, and the playlist opens", playlist && playlist->warnings.size() == 1);
    }
    {
        const auto playlist = read("title: Soon\n");
        rule("a playlist with no tracks yet opens", playlist && playlist->tracks().empty());
    }
    {
        const auto refused = failure("tracks:\n  - title: Nothing here\n");
        rule("a track with no file is refused, and the line is named",
             refused && refused->line == 2 && refused->message.find("no file") != std::string::npos);
    }
    {
        // The indented tracks key and the unclosed bracket cannot be parsed; any line number is
        // accepted here, not a particular one.
        const auto refused = failure("title: One\n  tracks: [\n");
        rule("YAML that cannot be read is refused, and the line is named",
             refused && refused->line && refused->message.find("not valid YAML") != std::string::npos);
    }
}

}

void readerRules(const Rule& rule)
{
    plainList(rule);
    paths(rule);
    series(rule);
    shortTexts(rule);
}

}
