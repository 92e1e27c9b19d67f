/*
 * Builds playlist parts from parsed YAML nodes. Problems of structure throw Failure, carrying the
 * node's line; values that are present but unusable add a warning and fall back to a default.
 * section calls items, items calls album and track, and every track passes through keep, which
 * either stores it or only hands it to the visitor. Every text copied into the result is charged
 * through spend, so a bound set by limitText stops documents that aliases have expanded. Loose
 * tracks standing side by side in a list are gathered into one album item.
 */
#include "playlists/PlaylistBuilder.h"

#include "playlists/PlaylistReader.h"
#include "playlists/PlaylistReaderFailure.h"
#include "playlists/PlaylistValues.h"
#include "playlists/Utf8.h"

namespace PlaylistReader {

namespace {

const char* const notASection = "A section is a set of fields, such as title, color and tracks.";
const char* const tracksNotAList = "tracks must be a list, each one starting with a dash.";
const char* const notATrack = "A track is an audio file's path, or a set of fields with a file.";
const char* const trackWithoutFile = "This track has no file. Give it one: file: path/to/track.m4a";
const char* const albumInAlbum = "An album holds tracks, not other albums.";
const char* const textTooLong = "A text in a playlist holds at most 65536 bytes.";
const char* const pathTooLong = "A track's path holds at most 4096 bytes.";

// Ties the failure texts above to the limits they name, so changing a limit breaks the build until
// the text is updated.
static_assert(maximumText == 65536 && maximumPath == 4096, "the failure texts name the limits");

// The line is left unset when there is no node or the node has no positive line.
[[noreturn]] void fail(const char* message, const Yaml::Node* node)
{
    Failure failure{message, std::nullopt};
    if (node && node->line > 0)
        failure.line = node->line;
    throw failure;
}

// Any element with a tracks key counts as an album, whatever else it holds.
bool isAlbum(const Yaml::Node* element)
{
    return hasKey(element, Names::tracks);
}

// A track's file as written (`written` already within `maximumText`): a local path no longer than
// the system takes in one path; a web address may be as long as any text.
Source sourceOf(std::string_view written, const std::string& folder, const Yaml::Node* node)
{
    Source made = source(written, folder);
    // Only local files are held to maximumPath; a web source may be as long as any text.
    if (made.isFile() && written.size() > maximumPath)
        fail(pathTooLong, node);
    return made;
}

std::size_t sizeOf(const std::optional<std::string>& text)
{
    return text ? text->size() : 0;
}

}

void Builder::spend(std::size_t bytes)
{
    // Checking before subtracting keeps m_textLeft from wrapping. m_overspent is set before the
    // throw so a caller can tell this failure apart. m_textLeft starts at the largest size_t, so
    // without limitText the bound is never reached.
    if (bytes > m_textLeft) {
        m_overspent = true;
        throw tooLarge(m_limitLine);
    }
    m_textLeft -= bytes;
    m_spent += bytes;
}

void Builder::spend(const Track& track)
{
    // Charges every text a track copies, including its source key; the tint and listed seconds are
    // not counted.
    spend(track.id.size() + track.title.size() + sizeOf(track.about) + track.source.key().size() +
          sizeOf(track.section) + sizeOf(track.album));
}

void Builder::keep(Track&& track, std::vector<Track>& list)
{
    // In visiting mode the track is not stored, so `list` stays empty.
    if (m_visit) {
        m_visit(track);
        ++m_visited;
    } else
        list.push_back(std::move(track));
}

std::optional<std::string> Builder::text(const Fields& fields, NameList names)
{
    auto written = fields.text(names);
    // The failure points at the line of the field's value.
    if (written && written->size() > maximumText)
        fail(textTooLong, fields.value(names));
    return written;
}

std::optional<Playlist::Note> Builder::note(const Fields& fields)
{
    const Yaml::Node* value = fields.value(Names::note);
    // A null note means no note.
    if (!value || isNull(value))
        return std::nullopt;
    // Mapping form: the text sits under the noteText names and the label is optional; a mapping
    // without text gives no note at all, even when it has a label.
    if (const auto inner = Fields::of(value)) {
        auto words = text(*inner, Names::noteText);
        if (!words)
            return std::nullopt;
        return Playlist::Note{text(*inner, Names::label), std::move(*words)};
    }
    // Otherwise the note's value is itself the text.
    auto words = text(fields, Names::note);
    if (!words)
        return std::nullopt;
    return Playlist::Note{std::nullopt, std::move(*words)};
}

Tint Builder::pencil(const Fields& fields, Tint otherwise)
{
    const auto written = text(fields, Names::color);
    if (!written)
        return otherwise;
    // An unknown color is not a failure: it warns and keeps `otherwise`.
    if (const auto tint = Tint::pencil(*written))
        return *tint;
    const Yaml::Node* value = fields.value(Names::color);
    // The warning copies the written color, so it is charged against the bound; the line is 0 when
    // the value is missing.
    spend(written->size());
    m_warnings.push_back("Line " + std::to_string(value ? value->line : 0) + ": the color \"" + *written +
                         "\" is not a pencil the app knows or a hex value such as \"#818cf8\".");
    return otherwise;
}

Playlist::Style Builder::style(const Fields& playlist)
{
    Playlist::Style style;
    // The top-level color sets the pencil first, and a valid style pencil then overrides it.
    style.pencil = pencil(playlist, Tint(0xE06B54));
    const auto inner = Fields::of(playlist.value(Names::style));
    if (!inner)
        return style;
    // An invalid style value keeps its default and adds a warning that carries no line number.
    if (const auto written = text(*inner, Names::pencil)) {
        if (const auto tint = Tint::pencil(*written))
            style.pencil = *tint;
        else
            m_warnings.push_back("style: the pencil \"" + *written + "\" is not one the app knows.");
    }
    if (const auto written = text(*inner, Names::highlighter)) {
        if (const auto tint = Tint::highlighter(*written))
            style.highlighter = *tint;
        else
            m_warnings.push_back("style: the highlighter \"" + *written + "\" is not one the app knows.");
    }
    if (const auto written = text(*inner, Names::sectionTitles)) {
        // Compared lower-cased, with "upright" accepted for roman; anything other than italic
        // warns, and italic stays the default.
        const std::string word = Utf8::lowerCased(*written);
        if (word == "roman" || word == "upright")
            style.sectionTitles = Playlist::TitleStyle::roman;
        else if (word != "italic")
            m_warnings.push_back("style: section_titles is italic or roman, not \"" + word + "\".");
    }
    return style;
}

std::optional<float> Builder::speed(const Fields& playlist)
{
    const auto written = text(playlist, Names::speed);
    if (!written)
        return std::nullopt;
    // PlaylistReader::speed both parses and range-checks the text; a refused value gives no speed
    // and a warning.
    if (const auto value = PlaylistReader::speed(*written))
        return value;
    m_warnings.push_back("speed \"" + *written + "\" is not between 0.5 and 2.");
    return std::nullopt;
}

Track Builder::track(const Yaml::Node* element, const std::string& id, Tint tint,
                     const std::optional<std::string>& section, const std::optional<std::string>& album)
{
    // A non-empty scalar is a loose track; any other kind of node must be a set of fields.
    if (element->kind == Yaml::Kind::scalar && !element->text().empty()) {
        // A loose track: the text is the path exactly as written (not trimmed, ~ and null are names).
        if (element->text().size() > maximumText)
            fail(textTooLong, element);
        // The title comes from the file's name; a loose track has no about text and no listed
        // length.
        Track track{id, fileTitle(element->text()), std::nullopt, sourceOf(element->text(), m_folder, element),
                    std::nullopt, tint, section, album};
        spend(track);
        return track;
    }
    const auto fields = Fields::of(element);
    if (!fields)
        fail(notATrack, element);
    const auto file = text(*fields, Names::file);
    if (!file)
        fail(trackWithoutFile, element);
    Track track;
    track.id = id;
    // Without a title, the title is made from the file's name.
    if (auto title = text(*fields, Names::title))
        track.title = std::move(*title);
    else
        track.title = fileTitle(*file);
    track.about = text(*fields, Names::about);
    // A path that is too long is reported at the file field's own line.
    track.source = sourceOf(*file, m_folder, fields->value(Names::file));
    if (const auto length = text(*fields, Names::seconds))
        track.listedSeconds = seconds(*length);
    // The track's own color may override the tint it inherits.
    track.tint = pencil(*fields, tint);
    track.section = section;
    track.album = album;
    // The charge comes only after every field is set, so all copied texts count.
    spend(track);
    return track;
}

Playlist::Section Builder::section(const Yaml::Node* element, std::size_t index)
{
    const auto inner = Fields::of(element);
    if (!inner)
        fail(notASection, element);
    Playlist::Section section;
    // Ids count from 1, because "0" is kept for tracks before the sections: index 2 gives "3".
    section.id = std::to_string(index + 1);
    // Default tints cycle through eight, so index 9 takes Tint::inTurn()[1].
    section.tint = pencil(*inner, Tint::inTurn()[index % 8]);
    section.title = text(*inner, Names::title);
    // The tracks are built before the label and note are read, and they record the section's
    // title.
    section.items = items(inner->value(Names::tracks), section.id, section.tint, section.title);
    section.label = text(*inner, Names::label);
    section.note = note(*inner);
    return section;
}

std::vector<Playlist::Item> Builder::items(const Yaml::Node* list, const std::string& part, Tint tint,
                                           const std::optional<std::string>& section)
{
    std::vector<Playlist::Item> items;
    // A missing or null tracks field gives an empty list, not an error.
    if (!list || isNull(list))
        return items;
    if (list->kind != Yaml::Kind::sequence)
        fail(tracksNotAList, list);

    std::vector<Track> run;
    // Room is reserved only when tracks are kept.
    if (!m_visit)
        run.reserve(list->elements().size());
    // One track becomes a single item; two or more become an album with id "run-" plus the first
    // id. Tracks "1.0" and "1.1" make "run-1.0". In visiting mode the run stays empty, so nothing
    // is added.
    const auto closeRun = [&] {
        if (run.size() == 1) {
            items.push_back({std::move(run.front())});
        } else if (run.size() > 1) {
            Playlist::Album gathered;
            gathered.id = "run-" + run.front().id;
            gathered.tint = tint;
            gathered.tracks = std::move(run);
            items.push_back({std::move(gathered)});
        }
        run.clear();
    };

    // No room is set aside for an item per element: a run of any length is one item.
    for (std::size_t k = 0; k < list->elements().size(); ++k) {
        const Yaml::Node* element = list->elements()[k];
        // Element 3 of part "2" gets id "2.3", and that album's tracks get "2.3.0", "2.3.1" and so
        // on.
        const std::string id = part + "." + std::to_string(k);
        if (isAlbum(element)) {
            // Closing the run first keeps the items in written order around the album.
            closeRun();
            const auto fields = Fields::of(element);
            items.push_back({album(*fields, fields->value(Names::tracks), id, tint, section)});
        } else {
            keep(track(element, id, tint, section, std::nullopt), run);
        }
    }
    closeRun();
    return items;
}

Playlist::Album Builder::album(const Fields& fields, const Yaml::Node* list, const std::string& id, Tint tint,
                               const std::optional<std::string>& section)
{
    Playlist::Album album;
    album.id = id;
    album.title = text(fields, Names::title);
    album.tint = pencil(fields, tint);
    // A missing or null tracks field gives an album with no tracks.
    if (list && !isNull(list)) {
        if (list->kind != Yaml::Kind::sequence)
            fail(tracksNotAList, list);
        if (!m_visit)
            album.tracks.reserve(list->elements().size());
        for (std::size_t k = 0; k < list->elements().size(); ++k) {
            const Yaml::Node* element = list->elements()[k];
            // Albums nest one level only.
            if (isAlbum(element))
                fail(albumInAlbum, element);
            // The tracks take the album's tint and record its title.
            keep(track(element, id + "." + std::to_string(k), album.tint, section, album.title), album.tracks);
        }
    }
    album.label = text(fields, Names::label);
    album.about = text(fields, Names::about);
    album.note = note(fields);
    // The album's own texts are charged here; its tracks were charged one by one in track.
    spend(album.id.size() + sizeOf(album.title) + sizeOf(album.label) + sizeOf(album.about) +
          (album.note ? sizeOf(album.note->label) + album.note->text.size() : 0));
    return album;
}

}
