#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The positions file, places.json: one JSON object whose every member maps a source key to
// {"at": seconds, "heard": true/false}. Written whole and atomically, so a reader (or a crash)
// sees the old file or the new one, never a torn one.
namespace PlacesFile {

struct Place {
    double at = 0;
    bool heard = false;
};
using Entry = std::pair<std::string, Place>;

struct Reading {
    std::vector<Entry> places;
    // The file is there but could not be read or decoded: it holds places we could not take
    // in, so it must not be overwritten unseen.
    bool isUnreadable = false;
};

// All of the file's places, or none: one bad entry makes the whole file count as unreadable.
// A missing file is simply empty.
Reading read(const std::string& path);

// Moves an unreadable file out of the way, to `path` + ".unreadable". True when it is gone.
[[nodiscard]] bool setAside(const std::string& path);

// Writes every entry whose position is finite and whose key is valid UTF-8 (others cannot be
// written as JSON and stay in memory only), making its folder (0700, with its parents) first;
// the file is the user's alone (0600). Nothing is returned when the file was written; else the
// reason why not, a sentence, and the old file is untouched.
[[nodiscard]] std::optional<std::string> write(const std::string& path, const std::vector<Entry>& entries);

// Removes what writers killed in the middle of a save left beside the file: only the scratch
// names of this program's writers (today's and those of earlier versions). Call before the
// first save of a run, while no other writer of this file runs.
void removeLeftovers(const std::string& path);

}
