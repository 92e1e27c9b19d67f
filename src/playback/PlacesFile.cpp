/*
 * Reads, writes and sets aside the places file, all or nothing. read gives either every entry or
 * none: any missing file, failed read, failed parse or malformed member ends early with no places.
 * write drops entries that JSON cannot hold, then hands the whole text to
 * TextFile::writeAtomically. removeLeftovers clears scratch files left by interrupted saves.
 */
#include "playback/PlacesFile.h"

#include "platform/TextFile.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace PlacesFile {

Reading read(const std::string& path)
{
    Reading reading;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        struct stat attributes;
        // Missing is the ordinary first start; anything else that is there but unreadable
        // holds someone's places.
        reading.isUnreadable = ::stat(path.c_str(), &attributes) == 0;
        return reading;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        reading.isUnreadable = true;
        return reading;
    }
    // Parsing without exceptions yields a discarded value on malformed text, which is not an
    // object, so a garbled file lands in the unreadable branch instead of throwing.
    const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (!document.is_object()) {
        reading.isUnreadable = true;
        return reading;
    }
    std::vector<Entry> places;
    places.reserve(document.size());
    // One bad member drops the whole list: {"a":{"at":5,"heard":false},"b":{"at":"x"}} gives no
    // places and isUnreadable.
    for (const auto& [key, value] : document.items()) {
        if (!value.is_object()) {
            reading.isUnreadable = true;
            return reading;
        }
        const auto at = value.find("at");
        const auto heard = value.find("heard");
        if (at == value.end() || heard == value.end() || !at->is_number() || !heard->is_boolean()) {
            reading.isUnreadable = true;
            return reading;
        }
        places.push_back({key, Place{at->get<double>(), heard->get<bool>()}});
    }
    reading.places = std::move(places);
    return reading;
}

bool setAside(const std::string& path)
{
    // On POSIX, rename replaces any existing ".unreadable" file.
    if (::rename(path.c_str(), (path + ".unreadable").c_str()) == 0)
        return true;
    // A file already gone counts as set aside; any other error leaves it and returns false.
    return errno == ENOENT;
}

std::optional<std::string> write(const std::string& path, const std::vector<Entry>& entries)
{
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, place] : entries) {
        // NaN and infinity have no JSON number form.
        if (!std::isfinite(place.at))
            continue;
        try {
            // Throws for a key that is not valid UTF-8 (a file name is bytes on Linux).
            (void)nlohmann::json(key).dump();
        } catch (const nlohmann::json::exception&) {
            continue;
        }
        document[key] = {{"at", place.at}, {"heard", place.heard}};
    }
    try {
        TextFile::writeAtomically(path, document.dump(), std::nullopt, TextFile::Reach::ownerOnly);
    } catch (const nlohmann::json::exception& failure) {
        return std::string("the places could not be written as JSON (") + failure.what() + ").";
    } catch (const TextFile::Failure& failure) {
        return failure.what();
    }
    // No reason means the file was written.
    return std::nullopt;
}

void removeLeftovers(const std::string& path)
{
    TextFile::removeScratchFiles(TextFile::scratchPrefix(path));
    // Earlier versions wrote through "places.json.XXXXXX" beside the file.
    TextFile::removeScratchFiles(path + ".");
}

}
