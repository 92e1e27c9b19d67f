#include "playback/Home.h"

#include <QSettings>
#include <QFile>

#include <cstdlib>

namespace {

std::string configFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

}

namespace Home {

// Writers set a value and sync at once, so a crash or a second process never loses it.
// "speed" is written as a float and read back through QVariant::toFloat; "recentPlaylists" as
// a list of texts (QSettings gives a one-element list back as a list).
std::unique_ptr<QSettings> defaults()
{
    const std::string path = testFolder() ? folder() + "/settings.conf"
                                          : configFolder() + "/dorvale-player/settings.conf";
    return std::make_unique<QSettings>(QFile::decodeName(path.c_str()), QSettings::IniFormat);
}

}
