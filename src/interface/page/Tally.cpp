/*
 * Produces the words and totals for the page's tallies. Both `seconds` overloads share one
 * template, which reads each track either directly or through a pointer.
 */
#include "interface/page/Tally.h"

#include "playback/Player.h"

namespace Tally {

std::string tracks(std::size_t count)
{
    return count == 1 ? std::string("1 track") : std::to_string(count) + " tracks";
}

namespace {

// These two overloads let `sum` walk a vector of tracks and a vector of pointers with the same
// code.
const Track& track(const Track& track)
{
    return track;
}

const Track& track(const Track* track)
{
    return *track;
}

template <class Tracks>
double sum(const Tracks& tracks, const Player& player)
{
    double total = 0;
    for (const auto& each : tracks)
        total += player.length(track(each)).value_or(0);
    return total;
}

}

double seconds(const std::vector<Track>& tracks, const Player& player)
{
    return sum(tracks, player);
}

double seconds(const std::vector<const Track*>& tracks, const Player& player)
{
    return sum(tracks, player);
}

}
