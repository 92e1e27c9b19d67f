#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The paths of a playlist's missing files, as --check meets them, told back in play order. A
// folder's text is kept once for the nearby paths that share it, so a long playlist whose
// recordings are all missing holds little more than their names; nothing held moves as the
// list grows.
class MissingFiles {
public:
    // `path` is absolute; `ownTrack` says whether the track is one of the playlist's own, which
    // play before every section's.
    void add(std::string_view path, bool ownTrack);

    bool empty() const { return m_entries.empty(); }

    // Each path whole: the playlist's own tracks' first, then the sections', each in the order
    // added.
    void forEach(const std::function<void(const std::string&)>& each) const;

private:
    struct Entry {
        std::uint32_t folder;  // in m_folders
        std::uint32_t name;    // block in m_names
        std::uint32_t start;
        std::uint32_t size : 31;
        std::uint32_t ownTrack : 1;
    };

    std::deque<std::string> m_folders;
    std::deque<std::string> m_names;  // blocks that are never reallocated once full
    std::deque<Entry> m_entries;
};
