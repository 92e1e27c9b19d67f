/*
 * Holds the process's command line and works out the muted flag and the first playlist argument
 * from it. The list is the one given to `keepArguments`, or /proc/self/cmdline when none was kept.
 * `arguments()` settles this once, so `keepArguments` must come before its first call.
 * `firstPlaylist` scans the arguments after the program path. A URI is opened through `LocalURI`,
 * and a plain name through `Paths`. `playlistArgument` returns the path found, while
 * `playlistRefusal` returns the reason when the named playlist has no path.
 */
#include "playback/LaunchArguments.h"

#include "playlists/LocalURI.h"
#include "playlists/Paths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Launch {

namespace {

std::vector<std::string>& saved()
{
    static std::vector<std::string> list;
    return list;
}

std::vector<std::string> commandLineOfThisProcess()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    // If the file cannot be opened, this is empty and so is the list.
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> list;
    std::size_t start = 0;
    // Splits on NUL bytes: "a\0b\0" gives {"a", "b"}. The trailing NUL adds no empty element,
    // because the loop ends once `start` reaches the size.
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        list.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return list;
}

// The first argument that names a playlist: its local path, or why it cannot be opened.
struct Named {
    std::string argument;
    std::optional<std::string> path;
    std::string refusal;
};

std::optional<Named> firstPlaylist(const std::vector<std::string>& list)
{
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::string& argument = list[i];
        // Options and empty arguments never name a playlist.
        if (argument.empty() || argument.front() == '-')
            continue;
        if (LocalURI::isURI(argument)) {
            LocalURI::Reading reading = LocalURI::read(argument);
            // A URI that names a playlist ends the scan even when it has no local path; its
            // refusal is kept. Any other URI is passed over.
            if (Paths::isPlaylistName(reading.name))
                return Named{argument, std::move(reading.path), std::move(reading.refusal)};
            continue;
        }
        if (Paths::isPlaylistName(Paths::lastComponent(argument))) {
            const std::string expanded = Paths::expandTilde(argument);
            // A plain name is always taken as a path and is never refused.
            return Named{argument, Paths::standardized(Paths::absolute(expanded, Paths::currentDirectory())), {}};
        }
    }
    return std::nullopt;
}

}

void keepArguments(int argc, char** argv)
{
    saved().assign(argv, argv + argc);
}

const std::vector<std::string>& arguments()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Only the first call decides, from any thread.
        if (saved().empty())
            saved() = commandLineOfThisProcess();
    });
    return saved();
}

bool isMuted(const std::vector<std::string>& arguments, const char* mutedVariable)
{
    for (const std::string& argument : arguments) {
        if (argument == "--muted")
            return true;
    }
    // Only exactly "1" mutes; "true" or "yes" does not.
    return mutedVariable && std::string(mutedVariable) == "1";
}

bool isMuted()
{
    // A function-local static is initialized once, safely from any thread.
    static const bool muted = isMuted(arguments(), std::getenv("DORVALE_PLAYER_MUTED"));
    return muted;
}

std::optional<std::string> playlistArgument()
{
    return playlistArgument(arguments());
}

std::optional<std::string> playlistArgument(const std::vector<std::string>& list)
{
    auto named = firstPlaylist(list);
    return named ? std::move(named->path) : std::nullopt;
}

std::optional<Refusal> playlistRefusal(const std::vector<std::string>& list)
{
    auto named = firstPlaylist(list);
    // Nothing when no playlist is named, or when the first one has a path.
    if (!named || named->path)
        return std::nullopt;
    return Refusal{std::move(named->argument), std::move(named->refusal)};
}

}
