#include "interface/page/Tally.h"

#include "playback/Player.h"

namespace Tally {

std::string tracks(std::size_t count)
{
    return count == 1 ? std::string("1 track") : std::to_string(count) + " tracks";
}

double seconds(const std::vector<Track>& tracks, const Player& player)
{
    double total = 0;
    for (const Track& track : tracks)
        total += player.length(track).value_or(0);
    return total;
}

}
