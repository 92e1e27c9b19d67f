/*
 * Reads all of a row's facts in one call from the player and the missing set, looking the track up
 * by its source key.
 */
#include "interface/row/RowFacts.h"

#include "playback/Player.h"
#include "playlists/Track.h"

RowFacts RowFacts::read(const Track& track, const Player& player, const std::set<std::string>& missing)
{
    const std::string& key = track.sourceKey();
    RowFacts facts;
    facts.ready = missing.count(key) == 0;
    facts.current = player.isCurrent(track);
    // `playing` is set only for the current track, so a player that is playing marks no other row
    // as playing.
    facts.playing = facts.current && player.isPlaying();
    facts.heard = player.isHeard(track);
    facts.broken = player.broken().count(key) > 0;
    facts.length = player.length(track);
    facts.progress = player.progress(track);
    return facts;
}
