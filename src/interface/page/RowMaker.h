#pragma once

#include "interface/page/SharedPlaylist.h"
#include "playlists/Track.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class RowRun;
class TrackRow;

// What the page tells the blocks that hold its rows: the playlist their tracks belong to (a block
// and its runs point into it, and keep it), the view the rows are seen through (a block
// makes the rows of its tracks only as they come near it), the row it already shows for a track
// whose id a re-read kept (taking the track's new fields and number; none when there is none),
// and each run of rows the blocks make, so the page can find a row by its track's id.
struct RowMaker {
    std::shared_ptr<const SharedPlaylist> playlist;
    QWidget* view = nullptr;
    std::function<TrackRow*(const Track& track, std::optional<long long> number)> kept;
    std::function<void(RowRun* run)> made;
};
