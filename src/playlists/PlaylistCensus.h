#pragma once

#include "playlists/yaml/YamlNode.h"

#include <unordered_map>

namespace PlaylistReader {

// Counts what a reading would build, alias repeats included, before anything is built: a few
// kilobytes of nested aliases can stand for billions of tracks. Each list is counted once.
class Census {
public:
    // Tracks and albums of a list; saturates far above any limit.
    long entries(const Yaml::Node* list);

    static long capped(long value) { return value > ceiling ? ceiling : value; }

private:
    static constexpr long ceiling = 1L << 40;
    std::unordered_map<const Yaml::Node*, long> m_counted;
};

}
