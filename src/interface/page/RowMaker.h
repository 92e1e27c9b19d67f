#pragma once

#include "playlists/Tint.h"
#include "playlists/Track.h"

#include <functional>
#include <optional>

class TrackRow;

// How a block gets the row of a track: the page hands out a row it already shows for the same
// track when a re-read left that track as it was, else a new one. The block places it in its
// layout, which takes it over.
using RowMaker = std::function<TrackRow*(const Track& track, std::optional<long long> number, Tint highlighter)>;
