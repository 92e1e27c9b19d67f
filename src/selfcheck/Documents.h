#pragma once

#include "playlists/Playlist.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What the document groups share: reading a text at the self-check's place, and reaching into
// the result without stepping past its end (a missing entry makes the rule that wants it fail).
namespace SelfTest::Documents {

// The playlist that the text reads as at `SelfTest::place()`; none when the reader refuses it.
std::optional<Playlist> read(std::string_view text);

// A text given as its lines, each with its number of leading blanks, joined by line feeds,
// with no line feed after the last.
std::string lines(std::initializer_list<std::pair<int, std::string_view>> table);

// Entry `index` of a list, or null when the list is absent or too short. `fromEnd` counts
// back from the last entry (0 is the last).
template <typename List>
auto at(const List* list, std::size_t index) -> decltype(&(*list)[0])
{
    return list && index < list->size() ? &(*list)[index] : nullptr;
}
template <typename List>
auto fromEnd(const List* list, std::size_t index) -> decltype(&(*list)[0])
{
    return list && index < list->size() ? &(*list)[list->size() - 1 - index] : nullptr;
}

inline const Playlist::Section* section(const std::optional<Playlist>& playlist, std::size_t index)
{
    return playlist ? at(&playlist->sections, index) : nullptr;
}
inline const Playlist::Item* item(const Playlist::Section* section, std::size_t index)
{
    return section ? at(&section->items, index) : nullptr;
}
inline const Playlist::Item* lastItem(const Playlist::Section* section)
{
    return section ? fromEnd(&section->items, 0) : nullptr;
}
inline const Playlist::Album* album(const Playlist::Item* item)
{
    return item ? item->album() : nullptr;
}
inline const Track* single(const Playlist::Item* item)
{
    return item ? item->single() : nullptr;
}
inline const Track* track(const Playlist::Album* album, std::size_t index)
{
    return album ? at(&album->tracks, index) : nullptr;
}

// The playlist's tracks in play order; empty when there is no playlist.
std::vector<Track> tracks(const std::optional<Playlist>& playlist);

inline bool equals(const std::optional<std::string>& text, std::string_view expected)
{
    return text && *text == expected;
}

}
