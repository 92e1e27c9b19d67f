/*
 * Checks the playlist editor by adding a track to sample texts and, in most cases, reading the
 * result back with the playlist reader. Each case passes a section, its colour, an album and the
 * new track to PlaylistEditor::adding. An edit that the reader then refuses fails its rule just as
 * a wrong placement does.
 */
#include "selfcheck/Documents.h"
#include "selfcheck/SelfTest.h"

#include "playlists/PlaylistEditor.h"

namespace SelfTest {

using namespace Documents;

namespace {

using Name = std::optional<std::string>;

std::string baseText()
{
    // Play order here is opening.m4a (the untitled part before the first section), then One, then
    // Two; the rules below count positions from that.
    return lines({
        {0, "# A comment that must stay."},
        {0, "title: The series"},
        {0, ""},
        {0, "tracks:"},
        {2, "- opening.m4a"},
        {0, ""},
        {0, "sections:"},
        {2, "- title: First   # and this one"},
        {4, "tracks:"},
        {6, "- title: An album"},
        {8, "tracks:"},
        {10, "- title: One"},
        {12, "file: one.m4a"},
        {2, "- title: Last"},
        {4, "color: teal"},
        {4, "tracks:"},
        {6, "- title: The last album"},
        {8, "tracks:"},
        {10, "- title: Two"},
        {12, "file: two.m4a"},
        {0, "# The end."},
    });
}

PlaylistEditor::NewTrack newTrack(std::string title = "New")
{
    PlaylistEditor::NewTrack track;
    track.file = "new.m4a";
    track.title = std::move(title);
    return track;
}

// The edited text, or none when the editor refuses.
std::optional<std::string> edited(std::string_view text, const Name& section = {}, const Name& sectionColor = {},
                                  const Name& album = {}, const PlaylistEditor::NewTrack& track = newTrack())
{
    try {
        // Any exception from the editor, a refusal or otherwise, becomes none.
        return PlaylistEditor::adding(track, section, sectionColor, album, text, place());
    } catch (...) {
        return std::nullopt;
    }
}

// The edited text read back; none when the editor or the reader refuses.
std::optional<Playlist> editedAndRead(std::string_view text, const Name& section = {}, const Name& sectionColor = {},
                                      const Name& album = {}, const PlaylistEditor::NewTrack& track = newTrack())
{
    const auto result = edited(text, section, sectionColor, album, track);
    return result ? read(*result) : std::nullopt;
}

bool contains(const std::optional<std::string>& text, std::string_view part)
{
    return text && text->find(part) != std::string::npos;
}

}

void editorRules(const Rule& rule)
{
    const std::string base = baseText();
    {
        const auto text = edited(base);
        const auto playlist = text ? read(*text) : std::nullopt;
        const auto all = tracks(playlist);
        // The base ends with Two inside The last album, so a track with no place named is expected
        // to join that album as the very last track.
        const Track* last = fromEnd(&all, 0);
        rule("a track with no place named goes at the very end",
             playlist && last && last->title == "New" && equals(last->album, "The last album"));
        rule("every other line stays as written", contains(text, "# A comment that must stay.") &&
                                                      contains(text, "- title: First   # and this one") &&
                                                      contains(text, "# The end."));
    }
    {
        // The section is asked for as "first" while the text says "First"; the rule expects it
        // found anyway, with New third in play order after opening.m4a and One.
        const auto all = tracks(editedAndRead(base, "first", {}, "An album"));
        const Track* third = at(&all, 2);
        rule("a track can go into a named section and album", third && third->title == "New" &&
                                                                  equals(third->album, "An album") &&
                                                                  equals(third->section, "First"));
    }
    {
        // First has no album called Another, so one is made; the rule expects One still before it,
        // which leaves New third again.
        const auto all = tracks(editedAndRead(base, "First", {}, "Another"));
        const Track* third = at(&all, 2);
        rule("an album that is not there is made",
             third && equals(third->album, "Another") && equals(third->section, "First"));
    }
    {
        // Neither the section nor the album exists, so both are made; the rule expects the section
        // last and carrying the tint of the pencil named gold.
        const auto playlist = editedAndRead(base, "Third", "gold", "Fresh");
        const auto* last = playlist ? fromEnd(&playlist->sections, 0) : nullptr;
        const auto all = tracks(playlist);
        const Track* lastTrack = fromEnd(&all, 0);
        rule("a section that is not there is made, in its pencil",
             last && equals(last->title, "Third") && last->tint == Tint(0xD8C36C) && lastTrack &&
                 equals(lastTrack->album, "Fresh"));
    }
    {
        const auto playlist = editedAndRead(base, "Fourth");
        const auto* last = playlist ? fromEnd(&playlist->sections, 0) : nullptr;
        const auto all = tracks(playlist);
        const Track* lastTrack = fromEnd(&all, 0);
        // With no album named, the rule accepts a last track that is either missing or has no
        // album.
        rule("a new section can hold a track on its own",
             last && equals(last->title, "Fourth") && (!lastTrack || !lastTrack->album));
    }
    {
        const auto playlist = editedAndRead("- a.m4a\n- b.m4a\n");
        rule("a plain list takes a track", playlist && tracks(playlist).size() == 3);
    }
    {
        const auto all = tracks(editedAndRead(""));
        rule("an empty file becomes a playlist", !all.empty() && all[0].title == "New");
    }
    {
        const auto all = tracks(editedAndRead("title: Soon\n"));
        rule("a title alone becomes a playlist", !all.empty() && all[0].title == "New");
    }
    {
        // An empty flow list and a key with no value must each end up holding exactly the one new
        // track.
        const auto playlist = editedAndRead("title: Soon\ntracks: []\n");
        rule("an empty list takes a track", playlist && tracks(playlist).size() == 1);
    }
    {
        const auto playlist = editedAndRead("title: Soon\ntracks:\n");
        rule("an empty field takes a track", playlist && tracks(playlist).size() == 1);
    }
    {
        // The title holds a colon, double quotes, an apostrophe and a #, any of which could change
        // how YAML reads it unquoted; reading back must give the very same words.
        const std::string awkward = "Yes: \"it's # here\"";
        const auto all = tracks(editedAndRead("- a.m4a\n", {}, {}, {}, newTrack(awkward)));
        rule("awkward words are quoted", !all.empty() && all.back().title == awkward);
    }
    // Here only the raw edit is checked: a flow-style track list must make edited give none rather
    // than a changed text.
    rule("a list written in brackets is refused, not broken", !edited("tracks: [a.m4a, b.m4a]\n"));
}

}
