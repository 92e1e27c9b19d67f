/*
 * Tells whether a track's recording is complete by looking up its file's size and modification
 * time on disk.
 */
#include "playlists/Track.h"

#include "playlists/FileStamp.h"

bool Track::isFinished() const
{
    if (!source.isFile())
        return true;
    const auto stamp = FileStamp::of(source.path());
    if (!stamp || stamp->size <= 0)
        return false;
    return std::chrono::system_clock::now() - stamp->modified > std::chrono::milliseconds(1200);
}
