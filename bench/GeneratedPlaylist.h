#pragma once

// A generated playlist with every kind of entry, many times over: sections with notes, albums
// of tracks written as mappings, loose tracks gathered into runs and web addresses. Without
// albums, the albums' tracks stand in the sections' lists themselves: the reader counts albums
// against its limit of 100000, so only a playlist without them can hold that many tracks.
#include <string>

inline std::string generatedPlaylist(int tracks, bool withAlbums = true)
{
    std::string text = "# A generated playlist for the reading benchmarks.\n"
                       "title: Ten Thousand Tracks\n"
                       "headline: Every kind of entry, many times over.\n"
                       "style:\n  pencil: teal\n  highlighter: yellow\n  section_titles: roman\n"
                       "speed: 1.25x\n"
                       "sections:\n";
    int written = 0;
    for (int section = 0; written < tracks; ++section) {
        text += "  - title: Part " + std::to_string(section + 1) + "\n";
        text += "    label: Side " + std::string(1, static_cast<char>('A' + section % 2)) + "\n";
        text += "    note:\n      label: Aside\n      text: Something to keep in mind while listening.\n";
        text += "    tracks:\n";
        // An album of eight tracks written as mappings, then loose tracks gathered into a run.
        const std::string indent = withAlbums ? "          " : "      ";
        if (withAlbums) {
            text += "      - title: \"Album " + std::to_string(section) + ": the long one\"\n";
            text += "        color: \"#818cf8\"\n        about: Recorded live\n        tracks:\n";
        }
        for (int k = 0; k < 8 && written < tracks; ++k, ++written) {
            text += indent + "- title: Movement " + std::to_string(k + 1) + "\n";
            text += indent + "  file: music/album-" + std::to_string(section) + "/" + std::to_string(k + 1) +
                    " - movement.m4a\n";
            text += indent + "  seconds: \"" + std::to_string(3 + k) + ":" + std::to_string(10 + k) + "\"\n";
            text += indent + "  about: 'A line under the title, quoted'\n";
        }
        for (int k = 0; k < 12 && written < tracks; ++k, ++written)
            text += "      - ../loose/track_" + std::to_string(written) + ".mp3\n";
        if (written < tracks) {
            text += "      - file: https://example.org/stream/" + std::to_string(written) + ".mp3\n";
            text += "        color: violet\n        duration: 254.4\n";
            ++written;
        }
    }
    return text;
}
