/*
 * Counts the items and tracks a list would give, before anything is built. The count is remembered
 * per node, so a list shared through aliases is counted once, and sums saturate at the ceiling.
 */
#include "playlists/PlaylistCensus.h"

#include "playlists/PlaylistFields.h"

namespace PlaylistReader {

long Census::entries(const Yaml::Node* list)
{
    if (!list || list->kind != Yaml::Kind::sequence)
        return 0;
    // A list reached again through an alias returns its stored count.
    if (const auto known = m_counted.find(list); known != m_counted.end())
        return known->second;
    long total = 0;
    for (const Yaml::Node* element : list->elements()) {
        if (hasKey(element, Names::tracks)) {
            const auto fields = Fields::of(element);
            const Yaml::Node* inner = fields->value(Names::tracks);
            // An album adds itself plus its listed tracks, so an album of 3 adds 4; tracks that
            // are not a list count as 0.
            const long tracks = inner && inner->kind == Yaml::Kind::sequence ? static_cast<long>(inner->elements().size()) : 0;
            total = capped(total + 1 + tracks);
        } else {
            total = capped(total + 1);
        }
    }
    m_counted.emplace(list, total);
    return total;
}

}
