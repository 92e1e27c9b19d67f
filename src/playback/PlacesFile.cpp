#include "playback/PlacesFile.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool makeFolder(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat attributes;
    if (::stat(folder.c_str(), &attributes) == 0)
        return S_ISDIR(attributes.st_mode);
    const auto slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolder(folder.substr(0, slash)))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int descriptor, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}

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
    const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (!document.is_object()) {
        reading.isUnreadable = true;
        return reading;
    }
    std::vector<Entry> places;
    places.reserve(document.size());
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
    if (::rename(path.c_str(), (path + ".unreadable").c_str()) == 0)
        return true;
    return errno == ENOENT;
}

bool write(const std::string& folder, const std::string& path, const std::vector<Entry>& entries)
{
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, place] : entries) {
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
    std::string text;
    try {
        text = document.dump();
    } catch (const nlohmann::json::exception&) {
        return false;
    }

    makeFolder(folder);
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, text) && ::fsync(descriptor) == 0;
    if (::close(descriptor) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself last across a power cut.
    const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return true;
}

}
