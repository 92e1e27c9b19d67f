#pragma once

#include <optional>
#include <set>
#include <string>

class Player;
struct Track;

// What a track row knows about its track at one moment, read from the player and the session.
// Every decision of the row (mark, title ink, time word, lead line, spoken value) is a function
// of these facts, so each is tested without painting.
struct RowFacts {
    bool ready = true;    // the file is a finished recording (not in Session::missing)
    bool current = false;
    bool playing = false; // current and the player plays
    bool heard = false;
    bool broken = false;  // its media failed to load
    std::optional<double> length = std::nullopt;
    double progress = 0;  // the player's time when current, else the remembered place

    bool paused() const { return current && !playing; }
    // Begun: current, or not heard and more than a second in. A place of exactly 1 s is not.
    bool begun() const { return current || (!heard && progress > 1); }

    static RowFacts read(const Track& track, const Player& player, const std::set<std::string>& missing);
};
