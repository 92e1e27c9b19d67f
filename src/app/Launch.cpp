/*
 * Picks one mode from the command line and runs it, and ends the process in every branch through
 * finish, which flushes stdout and stderr before exiting with the mode's status. The kept
 * arguments must be stored first, since every flag test and the playlist lookups read them. Help
 * and check print to stdout, and check reports a playlist's title, titled sections, track count,
 * warnings and missing local files. The self-test and the windowed app are reached through
 * AppLibrary::run, by the name of an exported entry function.
 */
#include "app/Launch.h"

#include "app/MissingFiles.h"

#include "control/MCPServer.h"
#include "playlists/Paths.h"
#include "playlists/PlaylistReader.h"
#include "platform/AppLibrary.h"
#include "platform/ExistenceProbe.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace Launch {

namespace {

// Starts at 1 to skip the program path, and matches whole arguments only, so "--check=list.yaml"
// is not taken for --check.
bool hasFlag(const std::string& flag)
{
    const auto& list = arguments();
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i] == flag)
            return true;
    }
    return false;
}

void printLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

[[noreturn]] void finish(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

std::string executablePath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so only its n bytes are used; a failure gives an empty
    // path, which readmePath replaces with a default.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}

std::string usage(const std::string& readme)
{
    // Every description starts at the 45th character of its line.
    const auto line = [](const std::string& command, const std::string& description) {
        std::string text = "  " + command;
        // Two blanks plus the command, padded with blanks to 44 characters, so the description
        // begins at the 45th.
        text.resize(44, ' ');
        return text + description + "\n";
    };
    return "Dorvale Player plays a playlist written in YAML.\n"
           "\n" +
           line("dorvale-player playlist.yaml", "open a playlist (the usual way)") +
           line("dorvale-player --mcp", "run as an MCP server over stdio, for agents") +
           line("dorvale-player --check playlist.yaml", "say whether it opens, and whether its audio files are there") +
           std::string(44, ' ') + "(exit 0: all is well; 1: cannot be read; 2: a file is missing)\n" +
           line("dorvale-player --muted playlist.yaml", "everything plays at no loudness") +
           line("dorvale-player --selftest", "play the app's rules through") +
           "\n"
           "More, and the MCP tools: " +
           readme;
}

std::string readmePath()
{
    std::string executable = executablePath();
    char resolved[PATH_MAX];
    if (!executable.empty() && ::realpath(executable.c_str(), resolved))
        executable = resolved;
    const std::string prefix = Paths::folderOf(Paths::folderOf(executable.empty() ? "/usr/bin/dorvale-player" : executable));
    // A prefix of "/" becomes empty, so the path reads "/share/doc/dorvale-player/README.md"
    // rather than beginning with "//".
    return (prefix == "/" ? std::string() : prefix) + "/share/doc/dorvale-player/README.md";
}

int check(const std::string& path)
{
    // Each track is looked at as the reader makes it and then let go, so a long playlist's tracks
    // are never held at once: only the paths of the missing ones are kept.
    std::size_t tracks = 0;
    ExistenceProbe probe;
    MissingFiles missing;
    Playlist playlist;
    try {
        playlist = PlaylistReader::read(path, [&](const Track& track) {
            ++tracks;
            // Only file sources are probed, so a track played from a web address is never reported
            // missing; ids beginning "0." go in as the playlist's own tracks, listed first.
            if (track.source.isFile() && !probe.exists(track.source.path()))
                missing.add(track.source.path(), track.id.starts_with("0."));
        });
    } catch (const PlaylistReader::Failure& failure) {
        printLine("cannot read " + path);
        printLine(failure.text());
        return 1;
    } catch (const std::exception&) {
        printLine("cannot read " + path);
        return 1;
    }
    std::size_t titled = 0;
    // Sections without a title are not counted.
    for (const Playlist::Section& section : playlist.sections)
        titled += section.title ? 1 : 0;
    printLine("playlist: " + playlist.title);
    printLine("sections: " + std::to_string(titled));
    printLine("tracks: " + std::to_string(tracks));
    for (const std::string& warning : playlist.warnings)
        printLine("warning: " + warning);
    missing.forEach([](const std::string& file) { printLine("missing: " + file); });
    // Warnings alone keep the status at 0; only a missing file gives 2.
    return missing.empty() ? 0 : 2;
}

void main(int argc, char** argv)
{
    keepArguments(argc, argv);
    if (hasFlag("--help")) {
        printLine(usage(readmePath()));
        finish(0);
    }
    if (hasFlag("--mcp"))
        MCPServer::run();
    // A playlist that names no file on this computer is refused before any mode reads it, and
    // before a running app is handed something it could only show as trouble.
    const auto refusal = playlistRefusal(arguments());
    if (hasFlag("--check")) {
        if (refusal) {
            printLine("cannot read " + refusal->argument);
            printLine(refusal->reason);
            finish(1);
        }
        const auto playlist = playlistArgument();
        if (!playlist) {
            printLine("--check needs a playlist: --check path/to/playlist.yaml");
            finish(1);
        }
        finish(check(*playlist));
    }
    if (hasFlag("--selftest"))
        finish(AppLibrary::run("dorvale_selftest_main", argc, argv));
    if (refusal) {
        std::fprintf(stderr, "%s\n", refusal->reason.c_str());
        finish(1);
    }
    finish(AppLibrary::run("dorvale_app_main", argc, argv));
}

}
