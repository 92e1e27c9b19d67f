#pragma once

#include "playlists/yaml/YamlNode.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PlaylistReader {

// The accepted key names of one field, highest priority first, all lower-case.
using NameList = std::span<const std::string_view>;

namespace Names {
inline constexpr std::string_view title[] = {"title", "name", "heading"};
inline constexpr std::string_view headline[] = {"headline", "tagline", "epigraph"};
inline constexpr std::string_view meta[] = {"meta"};
inline constexpr std::string_view colophon[] = {"colophon", "footer"};
inline constexpr std::string_view playsOnOpen[] = {"play_on_open", "autoplay"};
inline constexpr std::string_view playsNext[] = {"play_next"};
inline constexpr std::string_view speed[] = {"speed"};
inline constexpr std::string_view tracks[] = {"tracks", "items", "albums", "lessons", "groups"};
inline constexpr std::string_view sections[] = {"sections", "parts"};
inline constexpr std::string_view label[] = {"label", "kicker", "eyebrow"};
inline constexpr std::string_view note[] = {"note"};
inline constexpr std::string_view noteText[] = {"text", "note"};
inline constexpr std::string_view color[] = {"color", "colour", "tint", "pencil"};
inline constexpr std::string_view style[] = {"style"};
inline constexpr std::string_view pencil[] = {"pencil", "color", "colour", "tint"};
inline constexpr std::string_view highlighter[] = {"highlighter", "highlight"};
inline constexpr std::string_view sectionTitles[] = {"section_titles"};
inline constexpr std::string_view file[] = {"file", "path", "src", "audio", "url"};
inline constexpr std::string_view about[] = {"about", "subtitle", "description"};
inline constexpr std::string_view seconds[] = {"seconds", "duration", "length"};
}

// True only for a plain scalar whose text is empty, "~", "null", "Null" or "NULL" (so a quoted
// empty text or a quoted null is not null). False for no node at all.
bool isNull(const Yaml::Node* node);

// One mapping seen as named entries. Keys are matched by their text lower-cased; when two keys share a
// name (Title and title) the first in document order wins; pairs whose key is not a scalar are
// left out.
class Fields {
public:
    struct Entry {
        std::string name;  // the key's text lower-cased, not trimmed
        const Yaml::Node* key = nullptr;
        const Yaml::Node* value = nullptr;
    };

    // None unless `node` is a mapping.
    static std::optional<Fields> of(const Yaml::Node* node);

    // For each name in list order, the first entry with that name: its value node (or key node).
    const Yaml::Node* value(NameList names) const;
    const Yaml::Node* key(NameList names) const;
    // The value's text trimmed of white space and line breaks; none when there is no value, when
    // it is null, not a scalar, or empty once trimmed. Numbers, flags and dates stay texts.
    std::optional<std::string> text(NameList names) const;
    // true, yes, on / false, no, off in any case; none for anything else.
    std::optional<bool> flag(NameList names) const;

    // Every entry in document order. Lookups never build this list: they compare the keys'
    // texts case-insensitively in place, which keeps reading a large playlist cheap.
    std::vector<Entry> entries() const;

private:
    explicit Fields(const Yaml::Node* mapping) : m_mapping(mapping) { }
    const Yaml::Pair* find(NameList names) const;
    const Yaml::Node* m_mapping;
};

// Whether a mapping has a key with one of these names (any value, null included), without
// building its Fields.
bool hasKey(const Yaml::Node* mapping, NameList names);

// Whether a key's text, lower-cased, is one of these names, as fields match keys.
bool isNamed(std::string_view key, NameList names);

// White space and line breaks (Unicode's, not only ASCII's) removed from both ends.
std::string trimmed(std::string_view text);

}
