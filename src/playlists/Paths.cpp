/*
 * Turns written path text into absolute, standardized paths and takes pieces out of them, treating
 * paths as bytes and using POSIX calls for the home and current folders. expandTilde, absolute and
 * standardized can be chained to turn what a user typed into one canonical absolute path. folderOf
 * and lastComponent split such a path, isPlaylistName tests a file's name, and fileURLPath turns
 * the tail of a file URL into a path. The functions share no state, so they can be called in any
 * order.
 */
#include "playlists/Paths.h"

#include "playlists/Utf8.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Paths {

std::string userHome()
{
    // An empty $HOME counts as unset, so the password database is asked next.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // getpwuid may give null or an entry with no home folder; either case falls through to "/".
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string currentDirectory()
{
    // Starts at 4096 bytes and doubles on ERANGE, so a path of any length can be read: a 5000-byte
    // path fails at 4096 and succeeds at 8192.
    std::string buffer(4096, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Any other error, such as a removed directory, gives "/" rather than looping.
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    // getcwd writes a NUL-terminated path into the oversized buffer; cutting at the first NUL
    // drops the unused zero bytes.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

std::string expandTilde(std::string_view path)
{
    if (path.empty() || path.front() != '~')
        return std::string(path);
    const auto slash = path.find('/');
    // For "~bob/music" the slash is at 4, so user is "bob" and rest is "/music"; for "~" alone
    // both are empty.
    const std::string_view user = path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    std::string home;
    if (user.empty()) {
        home = userHome();
    } else {
        const std::string name(user);
        const passwd* entry = ::getpwnam(name.c_str());
        // An unknown user leaves the whole path as written.
        if (!entry || !entry->pw_dir)
            return std::string(path);
        home = entry->pw_dir;
    }
    // Trailing slashes go only when something follows, so a home "/home/me/" with "~/x" gives
    // "/home/me/x", while "~" alone returns the home unchanged.
    while (home.size() > 1 && home.back() == '/' && !rest.empty())
        home.pop_back();
    // A home of "/" is dropped before a rest, so "~/x" becomes "/x" and not "//x".
    if (home == "/" && !rest.empty())
        home.clear();
    return home + std::string(rest);
}

std::string absolute(std::string_view path, std::string_view base)
{
    if (!path.empty() && path.front() == '/')
        return std::string(path);
    std::string result;
    result.reserve(base.size() + 1 + path.size());
    result += base;
    // A separator is added unless base already ends in one: ("a", "/x/") gives "/x/a", ("a", "/x")
    // also "/x/a", and an empty base gives "/a".
    if (result.empty() || result.back() != '/')
        result += '/';
    result += path;
    return result;
}

namespace {

// Tells whether standardized would return the path unchanged, so that case skips splitting and
// rebuilding.
bool isStandard(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    // A trailing slash is allowed only for the root itself.
    if (path.size() > 1 && path.back() == '/')
        return false;
    // Visits index 0 and every later slash; the text after each must not start with "/", "./" or
    // "../" nor be "." or "..".
    for (std::size_t slash = 0; slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        const std::string_view rest = path.substr(slash + 1);
        if (rest.substr(0, 1) == "/" || rest == "." || rest.substr(0, 2) == "./" || rest == ".." ||
            rest.substr(0, 3) == "../")
            return false;
    }
    return true;
}

}

std::string standardized(std::string absolutePath)
{
    if (isStandard(absolutePath))
        return absolutePath;
    // The views in kept point into absolutePath, which lives until return; they are copied into
    // result first.
    const std::string_view path = absolutePath;
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    // The `<=` reads the component after the last slash. For "/a/../b" the components are "", "a",
    // "..", "b", so kept ends as ["b"] and the result is "/b".
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view component = path.substr(start, end - start);
        if (component == "..") {
            // ".." at the root is dropped, so "/.." gives "/".
            if (!kept.empty())
                kept.pop_back();
        } else if (!component.empty() && component != ".") {
            kept.push_back(component);
        }
        start = end + 1;
    }
    // Every component cancelled, as in "/a/..", leaves the root.
    if (kept.empty())
        return "/";
    std::string result;
    for (std::string_view component : kept) {
        result += '/';
        result += component;
    }
    return result;
}

std::string lastComponent(std::string_view path)
{
    // Trailing slashes are stripped but one character is kept, so "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    // A name with no slash is returned whole.
    if (slash == std::string_view::npos)
        return std::string(path);
    // Only "/" itself reaches here with size 1.
    if (path.size() == 1)
        return "/";
    return std::string(path.substr(slash + 1));
}

bool isPlaylistName(std::string_view name)
{
    const auto dot = name.rfind('.');
    // A dot at 0 means a hidden file such as ".yml"; "a.YML" passes through the case-folding
    // comparison.
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    return Utf8::lowersTo(extension, "yaml") || Utf8::lowersTo(extension, "yml");
}

std::string folderOf(std::string_view absolutePath)
{
    while (absolutePath.size() > 1 && absolutePath.back() == '/')
        absolutePath.remove_suffix(1);
    const auto slash = absolutePath.rfind('/');
    // A path with no slash has no folder part, so "." is returned.
    if (slash == std::string_view::npos)
        return ".";
    // "/file" lives at the root.
    if (slash == 0)
        return "/";
    return std::string(absolutePath.substr(0, slash));
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::optional<std::string> fileURLPath(std::string_view rest)
{
    // "localhost/x" loses nine characters and leaves "/x"; any other host fails the next check.
    if (rest.substr(0, 10) == "localhost/")
        rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    // With neither "?" nor "#" the result is npos, and substr(0, npos) keeps everything.
    const auto query = rest.find_first_of("?#");
    rest = rest.substr(0, query);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // A '%' needs two characters after it: "%4" at the end is refused.
        if (i + 2 >= rest.size())
            return std::nullopt;
        const int high = hexDigit(rest[i + 1]);
        const int low = hexDigit(rest[i + 2]);
        // "%00" would put a NUL byte into the path, so it is refused.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        // "%20" gives 2*16 + 0 = 32, a space; the two hex digits are then skipped.
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

}
