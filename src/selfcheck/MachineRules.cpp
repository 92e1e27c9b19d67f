#include "selfcheck/SelfTest.h"

#include "playlists/Utf8.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace SelfTest {

namespace {

struct Face {
    const char* family;
    const char* style;
};

// The page's five faces, as installed on Linux: Baskerville and its italic, Charter in roman
// and bold, and the dingbats of the marks.
constexpr std::array<Face, 5> pageFaces{{
    {"Baskervald ADF Std", "Regular"},
    {"Baskervald ADF Std", "Italic"},
    {"Charis SIL", "Regular"},
    {"Charis SIL", "Bold"},
    {"D050000L", "Regular"},
}};

constexpr std::array<std::string_view, 11> mediaExtensions{"m4a", "mp3", "wav", "aiff", "aif", "flac",
                                                           "caf", "aac", "ogg", "yaml", "yml"};

bool isMedia(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    if (extension.empty())
        return false;
    extension = Utf8::lowerCased(std::string_view(extension).substr(1));
    return std::find(mediaExtensions.begin(), mediaExtensions.end(), extension) != mediaExtensions.end();
}

std::string runningExecutable()
{
    std::error_code error;
    const auto path = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

}

bool hasThePagesFonts()
{
    // Exact family and style: a QFont would quietly stand in another face for a missing one.
    for (const Face& face : pageFaces) {
        const QString family = QString::fromUtf8(face.family);
        if (!QFontDatabase::styles(family).contains(QString::fromUtf8(face.style)))
            return false;
    }
    return true;
}

bool holdsNoMedia(const std::string& executable)
{
    namespace fs = std::filesystem;
    if (executable.empty())
        return false;
    const fs::path program(executable);
    if (isMedia(program))
        return false;
    // The app's own files: the executable and <prefix>/share/dorvale-player, never the whole
    // prefix, which is shared with every other program installed there.
    const fs::path share = program.parent_path().parent_path() / "share" / "dorvale-player";
    std::error_code error;
    fs::recursive_directory_iterator walk(share, fs::directory_options::skip_permission_denied, error);
    if (error)
        return false;
    // A folder that cannot be read through leaves the question open, and the rule does not hold.
    for (const fs::recursive_directory_iterator end; walk != end;) {
        if (isMedia(walk->path()))
            return false;
        walk.increment(error);
        if (error)
            return false;
    }
    return true;
}

bool holdsNoMedia()
{
    return holdsNoMedia(runningExecutable());
}

}
