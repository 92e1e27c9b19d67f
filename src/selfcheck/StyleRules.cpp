/*
 * Checks how the reader takes a playlist's styling. One fixed text, with a line under the title, a
 * last line, a labelled note, a speed, a style block, a coloured part and album and a track with
 * its own hex colour, is read once. Each rule looks up the piece it judges and reports whether it
 * came out as written. Two short texts then check the defaults when no style is given, and that an
 * out-of-range speed becomes a warning rather than a value.
 */
#include "selfcheck/Documents.h"
#include "selfcheck/SelfTest.h"

namespace SelfTest {

using namespace Documents;

namespace {

std::string styledText()
{
    // Each pair is an indent and a line. The bare top-level track is read as section 0, and the
    // violet part as section 1, holding a gold album of two tracks and then a track alone.
    return lines({
        {0, "title: Styled"},
        {0, "meta: Six evenings"},
        {0, "colophon: Made for the road"},
        {0, "note:"},
        {2, "label: Before you start"},
        {2, "text: Say the answer out loud."},
        {0, "speed: 1.25"},
        {0, "style:"},
        {2, "pencil: teal"},
        {2, "highlighter: pink"},
        {2, "section_titles: roman"},
        {0, "tracks:"},
        {2, "- opening.m4a"},
        {0, "sections:"},
        {2, "- title: A part"},
        {4, "color: violet"},
        {4, "note: A word on this part."},
        {4, "tracks:"},
        {6, "- title: An album"},
        {8, "color: gold"},
        {8, "note: A word on this album."},
        {8, "tracks:"},
        {10, "- file: a.m4a"},
        {10, "- file: b.m4a"},
        {12, "color: \"#ff0000\""},
        {6, "- title: Alone"},
        {8, "file: c.m4a"},
    });
}

bool tinted(const Track* track, std::uint32_t hex)
{
    // A null track counts as untinted, so a rule fails instead of dereferencing nothing when the
    // reader built less than expected.
    return track && track->tint == Tint(hex);
}

}

void styleRules(const Rule& rule)
{
    const auto playlist = read(styledText());
    rule("the line under the title can be written", playlist && equals(playlist->meta, "Six evenings"));
    rule("the last line of the page can be written", playlist && equals(playlist->colophon, "Made for the road"));
    rule("a note in the margin has a label and words", playlist && playlist->note &&
                                                           equals(playlist->note->label, "Before you start") &&
                                                           playlist->note->text == "Say the answer out loud.");
    const auto* opening = section(playlist, 0);
    const auto* part = section(playlist, 1);
    rule("a note can be a plain line",
         part && part->note && !part->note->label && part->note->text == "A word on this part.");
    rule("the playlist's speed is read", playlist && playlist->speed && *playlist->speed == 1.25f);
    rule("the playlist has its own pencil",
         playlist && playlist->style.pencil == Tint(0x62BDB0) && opening && opening->tint == Tint(0x62BDB0));
    const auto pink = Tint::highlighters().find("pink");
    rule("the highlighter can be chosen",
         playlist && pink != Tint::highlighters().end() && playlist->style.highlighter == pink->second);
    rule("section titles can be set upright",
         playlist && playlist->style.sectionTitles == Playlist::TitleStyle::roman);
    const auto* anAlbum = album(item(part, 0));
    rule("an album can have its own pencil",
         anAlbum && anAlbum->tint == Tint(0xD8C36C) && tinted(track(anAlbum, 0), 0xD8C36C));
    // The two album rules are reported only when the album was found. Otherwise only the album
    // pencil rule above fails, and the summary's count is two smaller.
    if (anAlbum) {
        rule("a track can have its own pencil", tinted(track(anAlbum, 1), 0xFF0000));
        rule("an album can have a note", anAlbum->note && anAlbum->note->text == "A word on this album.");
    }
    // The part's last item is the track alone, which names no colour and so must carry the part's
    // own pencil.
    rule("a track takes its section's pencil", tinted(single(lastItem(part)), 0xB797E8));

    const auto plain = read("- a.m4a");
    rule("with no style the page is coral and yellow, in italic",
         plain && plain->style.pencil == Tint(0xE06B54) && plain->style.highlighter == Tint(0xE8D26B) &&
             plain->style.sectionTitles == Playlist::TitleStyle::italic);
    const auto fast = read("speed: 9\ntracks:\n  - a.m4a\n");
    // Speed 9 lies outside the accepted range, so the value is dropped and exactly one warning is
    // kept.
    rule("a speed out of range is a warning", fast && !fast->speed && fast->warnings.size() == 1);
}

}
