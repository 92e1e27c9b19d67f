#pragma once

#include "playlists/Track.h"

#include <cstddef>
#include <string>
#include <vector>

class Player;

// The counts and totals the page writes in its meta line, album heads and closing line.
namespace Tally {

// "1 track", else the number in decimal and " tracks" ("0 tracks" too).
std::string tracks(std::size_t count);

// The sum of the tracks' lengths in seconds, as the player knows them (measured, else listed);
// a track of unknown length counts 0. A track listed twice counts twice.
double seconds(const std::vector<Track>& tracks, const Player& player);
double seconds(const std::vector<const Track*>& tracks, const Player& player);

// " · ": a blank, a middle dot and a blank.
inline constexpr const char* separator = " \u00B7 ";

}
