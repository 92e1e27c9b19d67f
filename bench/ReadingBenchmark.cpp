// Reading speed: a generated playlist of 10000 tracks, read by PlaylistReader::parse, beside
// libyaml's own event scan of the same text (the floor: every reading starts with that scan).
#include "GeneratedPlaylist.h"
#include "playlists/PlaylistReader.h"
#include "playlists/yaml/YamlDocument.h"

#include <yaml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

std::size_t scanEvents(const std::string& text)
{
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::size_t events = 0;
    for (;;) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event))
            break;
        const bool done = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
        ++events;
        if (done)
            break;
    }
    yaml_parser_delete(&parser);
    return events;
}

// Seconds for one run of `work`.
double timed(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}

int main()
{
    const std::string text = generatedPlaylist(10000);
    const Playlist playlist = PlaylistReader::parse(text, "/tmp/bench/ten-thousand.yaml");
    std::printf("playlist: %zu bytes, %zu tracks, %zu sections, %zu warnings, %zu libyaml events\n", text.size(),
                playlist.tracks().size(), playlist.sections.size(), playlist.warnings.size(), scanEvents(text));

    // The three take turns, many times over, and each keeps its best time: on a shared machine
    // the best of many short runs is what the code itself costs.
    volatile std::size_t sink = 0;
    double scanBest = 1e9;
    double composeBest = 1e9;
    double parseBest = 1e9;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(8); ++round) {
        scanBest = std::min(scanBest, timed([&] { sink = sink + scanEvents(text); }));
        composeBest = std::min(composeBest, timed([&] { sink = sink + (Yaml::compose(text).root() != nullptr); }));
        parseBest = std::min(parseBest, timed([&] {
            sink = sink + PlaylistReader::parse(text, "/tmp/bench/ten-thousand.yaml").sections.size();
        }));
    }
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    const double scan = megabytes / scanBest;
    const double compose = megabytes / composeBest;
    const double parse = megabytes / parseBest;
    std::printf("libyaml event scan:      %8.1f MB/s\n", scan);
    std::printf("Yaml::compose:           %8.1f MB/s  (%3.0f%% of the scan)\n", compose, 100 * compose / scan);
    std::printf("PlaylistReader::parse:   %8.1f MB/s  (%3.0f%% of the scan; goal: at least 50%%)\n", parse,
                100 * parse / scan);
    return 0;
}
