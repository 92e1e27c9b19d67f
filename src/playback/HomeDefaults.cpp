#include "playback/Home.h"

#include "playback/SettingsWriter.h"

#include <QFile>
#include <QSettings>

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

std::string settingsFile()
{
    return testFolder() ? folder() + "/settings.conf" : configFolder() + "/dorvale-player/settings.conf";
}

// "speed" is written as a float and read back through QVariant::toFloat; "recentPlaylists" as a
// list of texts (QSettings gives a one-element list back as a list).
std::unique_ptr<QSettings> defaults()
{
    return std::make_unique<QSettings>(QFile::decodeName(settingsFile().c_str()), QSettings::IniFormat);
}

std::optional<std::string> keep(const QString& key, const QVariant& value)
{
    return SettingsWriter::shared().keep(key, value);
}

std::optional<std::string> keepPending()
{
    return SettingsWriter::shared().keepPending();
}

}
