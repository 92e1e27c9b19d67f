#include "playlists/PlaylistEditor.h"

#include "playlists/PlaylistFields.h"
#include "playlists/PlaylistLines.h"
#include "playlists/PlaylistReader.h"
#include "playlists/Utf8.h"
#include "playlists/yaml/YamlDocument.h"

#include <algorithm>

namespace PlaylistEditor {

namespace {

using PlaylistReader::Failure;
using PlaylistReader::Fields;
using PlaylistReader::NameList;
namespace Names = PlaylistReader::Names;
using Yaml::Node;

const char* const notYaml = "The playlist is not valid YAML, so nothing was added to it.";
const char* const plainList = "This playlist is a plain list of files, with no sections or albums to add to.";
const char* const notFields = "A playlist is a set of fields, such as title, tracks and sections.";
const char* const wouldBreak =
    "The track could not be added without breaking the playlist. Use update_playlist to rewrite it.";
const std::string tooLargeWithTrack = "The track would make this playlist too large to read: a playlist holds at most "
                                      + std::to_string(PlaylistReader::largestFile >> 20) + " MiB ("
                                      + std::to_string(PlaylistReader::largestFile) + " bytes).";
const char* const layoutDefeats =
    "The track could not be added in this playlist's layout. Use update_playlist to rewrite it.";
const char* const placeNotFields = "The place for this track is not a set of fields.";
const char* const inBrackets =
    "This playlist writes its tracks on one line, in brackets. Use update_playlist to rewrite it.";

[[noreturn]] void refuse(const char* message)
{
    throw Failure{message, std::nullopt};
}

// The title of a mapping: its trimmed, non-empty, non-null text under the first title name.
std::optional<std::string> titleOf(const Node* node)
{
    const auto fields = Fields::of(node);
    return fields ? fields->text(Names::title) : std::nullopt;
}

bool titled(const Node* node, std::string_view title)
{
    const auto own = titleOf(node);
    return own && Utf8::equalIgnoringCase(*own, title);
}

// The list under a mapping's `tracks` names, when that is a sequence.
const Node* listOf(const Node* node)
{
    const auto fields = Fields::of(node);
    const Node* list = fields ? fields->value(Names::tracks) : nullptr;
    return list && list->isSequence() ? list : nullptr;
}

std::vector<std::string> concat(std::vector<std::string> lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// A new album holding the block: a list element at indentation 0.
std::vector<std::string> albumEntry(std::string_view album, const std::vector<std::string>& block)
{
    return concat({"- title: " + scalar(album), "  tracks:"}, indented(block, 4));
}

int lastLine(const Node* node)
{
    return node ? std::max(node->lastLine, 0) : 0;
}

std::size_t indentationOf(const Node* node)
{
    return static_cast<std::size_t>(std::max(node->column - 1, 0));
}

// The steps of one addition, all working on the same lines.
class Edit {
public:
    explicit Edit(PlaylistLines& lines) : m_lines(lines) { }

    // Chooses the place in a playlist written as a mapping and puts the block there.
    void place(const std::vector<std::string>& block, const std::optional<std::string>& section,
               const std::optional<std::string>& sectionColor, const std::optional<std::string>& album,
               const Node* root, const Fields& fields)
    {
        const Node* sectionList = fields.value(Names::sections);
        if (sectionList && !sectionList->isSequence())
            sectionList = nullptr;
        const std::vector<const Node*> sections = sectionList ? sectionList->elements() : std::vector<const Node*>{};

        const Node* target = root;
        if (section) {
            const auto matched = std::find_if(sections.begin(), sections.end(), [&](const Node* element) {
                return element->isMapping() && titled(element, *section);
            });
            if (matched == sections.end()) {
                std::vector<std::string> entry = {"- title: " + scalar(*section)};
                if (sectionColor)
                    entry.push_back("  color: " + scalar(*sectionColor));
                entry.push_back("  tracks:");
                entry = concat(entry, indented(album ? albumEntry(*album, block) : block, 4));
                add(entry, Names::sections, "sections", root);
                return;
            }
            target = *matched;
        } else if (!sections.empty()) {
            target = sections.back();
        }

        if (album) {
            std::vector<const Node*> candidates;
            if (section) {
                candidates.push_back(target);
            } else {
                candidates.push_back(root);
                candidates.insert(candidates.end(), sections.begin(), sections.end());
            }
            for (const Node* candidate : candidates) {
                const Node* list = candidate->isMapping() ? listOf(candidate) : nullptr;
                if (!list)
                    continue;
                for (const Node* element : list->elements()) {
                    if (element->isMapping() && titled(element, *album) && PlaylistReader::hasKey(element, Names::tracks)) {
                        add(block, Names::tracks, "tracks", element);
                        return;
                    }
                }
            }
            add(albumEntry(*album, block), Names::tracks, "tracks", target);
            return;
        }

        if (!section && target->isMapping()) {
            // With no place named, the track goes at the very end: into the last album of the
            // last list when that list ends with an album.
            const Node* list = listOf(target);
            if (list && !list->elements().empty()) {
                const Node* last = list->elements().back();
                if (last->isMapping() && PlaylistReader::hasKey(last, Names::tracks))
                    target = last;
            }
        }
        add(block, Names::tracks, "tracks", target);
    }

    // Puts the lines into the list under one of the names of a mapping, making the key when it
    // is missing.
    void add(const std::vector<std::string>& entry, NameList names, std::string_view keyWhenNew, const Node* node)
    {
        const auto fields = Fields::of(node);
        if (!fields)
            refuse(placeNotFields);
        const Node* list = fields->value(names);
        if (list && list->isSequence() && !list->elements().empty()) {
            append(entry, list);
            return;
        }
        const std::size_t keys = indentationOf(node);
        if (const Node* key = fields->key(names)) {
            // An empty list, a null or a comment after the key gives way to the new elements.
            const auto line = static_cast<std::size_t>(std::max(key->line, 0));
            m_lines.cutAfterColon(line);
            m_lines.insert(line, indented(entry, keys + 2));
            return;
        }
        const std::vector<std::string> keyLine = {std::string(keys, ' ') + std::string(keyWhenNew) + ":"};
        m_lines.insert(std::min<std::size_t>(lastLine(node), m_lines.count()), concat(keyLine, indented(entry, keys + 2)));
    }

    // Puts the lines after the last element of a list, at the indentation of its dashes.
    void append(const std::vector<std::string>& entry, const Node* list)
    {
        if (list->style == Yaml::CollectionStyle::flow || list->elements().empty())
            refuse(inBrackets);
        // The list's own last line, rather than its last element's: an element that is an alias
        // carries the lines of the node it names, which may stand anywhere in the text.
        m_lines.insert(std::min<std::size_t>(lastLine(list), m_lines.count()), indented(entry, indentationOf(list)));
    }

private:
    PlaylistLines& m_lines;
};

// Why the track itself could not be in any playlist (a path or a text longer than a reading
// takes), as the reader says it of the track read alone; none when it reads. The line is left
// out: it would be one of a text never written.
std::optional<Failure> faultOf(const std::vector<std::string>& block, const std::string& playlistPath)
{
    std::string alone;
    for (const std::string& line : block)
        alone += line + "\n";
    try {
        PlaylistReader::parse(alone, playlistPath);
    } catch (const Failure& failure) {
        return Failure{failure.message, std::nullopt};
    }
    return std::nullopt;
}

// The new playlist holds every track of the old one, unchanged and in the same order, and one
// track more, whose source is the new track's.
bool provesOneMore(const std::vector<Track>& before, const std::vector<Track>& after, const Source& source)
{
    if (after.size() != before.size() + 1)
        return false;
    const auto mismatch = std::mismatch(before.begin(), before.end(), after.begin());
    const auto added = mismatch.second;
    return added->source == source && std::equal(added + 1, after.end(), mismatch.first, before.end());
}

}

std::string adding(const NewTrack& track, const std::optional<std::string>& section,
                   const std::optional<std::string>& sectionColor, const std::optional<std::string>& album,
                   std::string_view text, const std::string& playlistPath)
{
    const Playlist before = PlaylistReader::parse(text, playlistPath);
    PlaylistLines lines(text);

    Yaml::Document document;
    try {
        document = Yaml::compose(text);
    } catch (const Yaml::Error&) {
        refuse(notYaml);
    }
    const Node* root = document.root();
    const std::vector<std::string> block = trackBlock(track);
    Edit edit(lines);

    if (!root || PlaylistReader::isNull(root)) {
        // A playlist written as "~" or "null" is empty, like an empty text; the word gives way
        // to the list, or the new key would read as more of it.
        if (root && !root->text().empty())
            lines.erase(static_cast<std::size_t>(std::max(root->line, 0)), static_cast<std::size_t>(std::max(root->column, 0)),
                        root->text().size());
        const std::vector<std::string> entry = album ? albumEntry(*album, block) : block;
        lines.insert(lines.count(), concat({"tracks:"}, indented(entry, 2)));
    } else if (root->isSequence()) {
        if (section || album)
            refuse(plainList);
        edit.append(block, root);
    } else if (const auto fields = Fields::of(root)) {
        edit.place(block, section, sectionColor, album, root, *fields);
    } else {
        refuse(notFields);
    }

    std::string changed = lines.joined();
    Playlist after;
    try {
        after = PlaylistReader::parse(changed, playlistPath);
    } catch (const Failure&) {
        if (std::optional<Failure> fault = faultOf(block, playlistPath))
            throw std::move(*fault);
        // Rewriting would not help either: no text past the bound is read back.
        if (changed.size() > PlaylistReader::largestFile)
            refuse(tooLargeWithTrack.c_str());
        refuse(wouldBreak);
    }
    const Source source = PlaylistReader::source(track.file, PlaylistReader::folderOf(playlistPath));
    if (!provesOneMore(before.tracks(), after.tracks(), source))
        refuse(layoutDefeats);
    return changed;
}

}
