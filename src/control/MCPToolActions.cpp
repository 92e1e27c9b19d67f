#include "control/MCPServer.h"

#include "control/MCPRelay.h"
#include "platform/FolderLock.h"
#include "platform/TextFile.h"
#include "playlists/PlaylistEditor.h"
#include "playlists/Paths.h"
#include "playlists/PlaylistReader.h"
#include "playlists/Utf8.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

// The tool actions: each tool becomes one control request relayed to the app, or a file action
// done here (check, read, write or extend a playlist) followed by asking the app to open or
// reload the file. Nothing is written unless the new text reads without failure.

using Json = nlohmann::json;

namespace {

// How long an addition waits for another of our writers to finish with the same playlist.
constexpr std::chrono::seconds lockPatience{10};

const Json* argument(const Json& arguments, const char* key)
{
    const auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : &*found;
}

std::optional<std::string> text(const Json& arguments, const char* key)
{
    const Json* value = argument(arguments, key);
    if (value && value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

std::optional<bool> flag(const Json& arguments, const char* key)
{
    const Json* value = argument(arguments, key);
    if (value && value->is_boolean())
        return value->get<bool>();
    return std::nullopt;
}

std::optional<double> number(const Json& arguments, const char* key)
{
    const Json* value = argument(arguments, key);
    if (value && value->is_number())
        return value->get<double>();
    return std::nullopt;
}

// "~" expanded, made absolute against the current folder, "." and ".." taken out. Symbolic
// links are left alone: the path stays the one the agent gave.
std::string standardized(const std::string& given)
{
    return Paths::standardized(Paths::absolute(Paths::expandTilde(given), Paths::currentDirectory()));
}

// The playlist file an argument names: a non-empty text ending in .yaml or .yml. Need not exist.
std::string path(const Json* value)
{
    if (!value || !value->is_string() || value->get<std::string>().empty())
        throw MCPServer::Refusal{"Say which playlist: the full path of its YAML file."};
    const std::string file = standardized(value->get<std::string>());
    if (!Paths::isPlaylistName(Paths::lastComponent(file)))
        throw MCPServer::Refusal{"A playlist is a .yaml or .yml file: " + file};
    return file;
}

// The playlist the app has open (asking may start the app).
std::string openPlaylist()
{
    const Json status = MCPServer::ask({{"command", "status"}});
    const auto playlist = status.find("playlist");
    if (playlist != status.end() && playlist->is_object()) {
        const auto file = playlist->find("path");
        if (file != playlist->end() && file->is_string())
            return file->get<std::string>();
    }
    throw MCPServer::Refusal{"No playlist is open. Open one with open_playlist, or say which file with path."};
}

// The file an update or an addition is for: `path` when the key is there at all, whatever its
// value, else the playlist the app has open.
std::string targetFile(const Json& arguments)
{
    if (arguments.contains("path"))
        return path(argument(arguments, "path"));
    return openPlaylist();
}

// Has the app show a playlist just written: reload it when it is the one open, else open it.
Json show(const std::string& file, const Playlist& playlist)
{
    const Json status = MCPServer::ask({{"command", "status"}});
    bool isOpen = false;
    if (const auto open = status.find("playlist"); open != status.end() && open->is_object()) {
        const auto openPath = open->find("path");
        isOpen = openPath != open->end() && openPath->is_string() && openPath->get<std::string>() == standardized(file);
    }
    Json result = MCPServer::ask({{"command", isOpen ? "reload" : "open"}, {"path", file}});
    result["written_to"] = file;
    result["warnings"] = playlist.warnings;
    return result;
}

Json update(const Json& arguments)
{
    const Json* yaml = argument(arguments, "yaml");
    if (!yaml || !yaml->is_string())
        throw MCPServer::Refusal{"Give the playlist's whole text as yaml."};
    // Read where it stands: the text may be the size of the largest playlist.
    const std::string& text = yaml->get_ref<const std::string&>();
    const std::string file = targetFile(arguments);
    // A text larger than any reading takes is refused here as too large, so it is never written.
    const Playlist playlist = PlaylistReader::parse(text, file);
    TextFile::writeAtomically(file, text);
    return show(file, playlist);
}

// Adds the track to the playlist's file and gives the playlist read from the new text.
Playlist addTo(const std::string& file, const Json& arguments, const std::string& trackFile)
{
    // From reading to replacing, no other of our writers may start from the same old text; a
    // program that does not take the lock is caught by the stamp check when the file is replaced.
    const FolderLock lock(file, lockPatience);
    if (lock.outcome() == FolderLock::Outcome::busy)
        throw MCPServer::Refusal{"Another program kept " + file + " busy for " + std::to_string(lockPatience.count()) +
                                 " seconds, so the track was not added. Try again."};

    // Only a playlist that is not there yet starts from nothing. One that is there but cannot be
    // read is refused and left alone: writing over it would lose it.
    TextFile::Reading old = TextFile::read(file, PlaylistReader::largestFile);
    if (old.error == ENOENT)
        old.bytes.clear();
    else if (old.error == EFBIG)
        throw PlaylistReader::tooLarge();
    else if (old.error != 0 || !Utf8::isValid(old.bytes))
        throw PlaylistReader::Failure{"The file could not be read: " + file, std::nullopt};

    PlaylistEditor::NewTrack track;
    track.file = trackFile;
    track.title = text(arguments, "title");
    track.about = text(arguments, "about");
    track.seconds = number(arguments, "seconds");
    track.color = text(arguments, "color");
    const std::string newText = PlaylistEditor::adding(track, text(arguments, "section"),
                                                       text(arguments, "section_color"), text(arguments, "album"),
                                                       old.bytes, file);
    Playlist playlist = PlaylistReader::parse(newText, file);
    try {
        TextFile::writeAtomically(file, newText, TextFile::Expected{old.stamp});
    } catch (const TextFile::Changed&) {
        throw MCPServer::Refusal{"Another program changed " + file +
                                 " while the track was being added, so nothing was written. Add the track again."};
    }
    return playlist;
}

Json addTrack(const Json& arguments)
{
    const std::optional<std::string> trackFile = text(arguments, "file");
    if (!trackFile || trackFile->empty())
        throw MCPServer::Refusal{"Give the track's file."};
    const std::string file = targetFile(arguments);
    const Playlist playlist = addTo(file, arguments, *trackFile);
    Json result = show(file, playlist);
    result["added_track_number"] = playlist.tracks().size();
    return result;
}

Json readPlaylist()
{
    const std::string file = openPlaylist();
    const TextFile::Reading reading = TextFile::read(file, PlaylistReader::largestFile);
    if (reading.error == EFBIG)
        throw PlaylistReader::tooLarge();
    if (reading.error != 0)
        throw std::runtime_error(TextFile::couldNotRead(file, reading.error));
    if (!Utf8::isValid(reading.bytes))
        throw std::runtime_error("the file " + file + " is not UTF-8 text.");
    return Json{{"path", file}, {"yaml", reading.bytes}};
}

}

namespace MCPServer {

Json perform(const std::string& name, const Json& arguments)
{
    if (name == "open_playlist") {
        const std::string file = path(argument(arguments, "path"));
        PlaylistReader::read(file);  // a playlist that does not read never reaches the app
        return ask({{"command", "open"}, {"path", file}, {"tracks", true}});
    }
    if (name == "get_status")
        return ask({{"command", "status"}, {"tracks", flag(arguments, "include_tracks").value_or(true)}});
    if (name == "read_playlist")
        return readPlaylist();
    if (name == "update_playlist")
        return update(arguments);
    if (name == "add_track")
        return addTrack(arguments);
    if (name == "play")
        return ask({{"command", "play"}});
    if (name == "pause")
        return ask({{"command", "pause"}});
    if (name == "stop")
        return ask({{"command", "stop"}});
    if (name == "change_track") {
        const Json* track = argument(arguments, "track");
        if (!track)
            throw Refusal{"Say which track: its number in the playlist, its title, or its file."};
        return ask({{"command", "change_track"},
                    {"track", *track},
                    {"play", flag(arguments, "play").value_or(true)},
                    {"from_start", flag(arguments, "from_start").value_or(false)}});
    }
    if (name == "next_track")
        return ask({{"command", "next"}});
    if (name == "previous_track")
        return ask({{"command", "previous"}});
    if (name == "seek") {
        const std::optional<double> seconds = number(arguments, "seconds");
        if (!seconds)
            throw Refusal{"Say where to go, in seconds from the start of the track."};
        return ask({{"command", "seek"}, {"seconds", *seconds}});
    }
    if (name == "set_speed") {
        const std::optional<double> speed = number(arguments, "speed");
        if (!speed)
            throw Refusal{"Say the speed, a number from 0.5 to 2."};
        return ask({{"command", "speed"}, {"speed", *speed}});
    }
    throw Refusal{"There is no tool called " + name + "."};
}

}
