/*
 * Works out where the program keeps its lasting files and its control socket. Every answer comes
 * from the environment and the uid alone, so separate processes reach the same paths. `socketPath`
 * builds on `folder`, and falls back to `temporaryFolder` plus a hash of the home path from
 * `fnv1aBase36`.
 */
#include "playback/Home.h"

#include "playlists/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character, so "/" or "///" stays "/" instead of becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}

namespace Home {

const std::optional<std::string>& testFolder()
{
    // Read at the first call only, so later changes to the environment are not seen. A variable
    // that is set but empty gives an empty string, not nothing.
    static const std::optional<std::string> value = []() -> std::optional<std::string> {
        if (const char* text = std::getenv("DORVALE_PLAYER_HOME"))
            return std::string(text);
        return std::nullopt;
    }();
    return value;
}

std::string folder()
{
    if (const auto& test = testFolder())
        return withoutTrailingSlashes(Paths::absolute(*test, Paths::currentDirectory()));
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative or empty XDG_STATE_HOME is ignored, as if it were unset.
    const std::string base = state && *state == '/' ? std::string(state) : Paths::userHome() + "/.local/state";
    return withoutTrailingSlashes(base) + "/dorvale-player";
}

std::string temporaryFolder()
{
    const std::string runtime = "/run/user/" + std::to_string(::getuid());
    struct stat attributes;
    // Used only when it is a folder owned by this uid.
    if (::stat(runtime.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode) && attributes.st_uid == ::getuid())
        return runtime + "/";
    // A shared folder such as /tmp gets a folder of the user's own inside it: a bare socket name
    // there could be taken, or its lock held, by anyone.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? std::string(tmp) : std::string("/tmp");
    // `folder` is never empty here, so `back()` is valid.
    if (folder.back() != '/')
        folder += '/';
    return folder + "dorvale-player-" + std::to_string(::getuid()) + "/";
}

std::string fnv1aBase36(const std::string& bytes)
{
    // These are the 64-bit FNV-1a offset basis and prime. Each byte is XORed in before the
    // multiply.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    do {
        // Digits are put in front, so the most significant comes first. A hash of 0 still gives
        // "0".
        text.insert(text.begin(), digits[hash % 36]);
        hash /= 36;
    } while (hash != 0);
    return text;
}

std::string socketPath()
{
    const std::string home = folder();
    // A home of "/" gives "/control.sock", not "//control.sock".
    std::string inHome = (home == "/" ? std::string() : home) + "/control.sock";
    // The limit keeps the path within the 108 bytes that a Linux Unix-socket address can hold.
    if (inHome.size() < 100)
        return inHome;
    return temporaryFolder() + "dorvale-player-" + fnv1aBase36(home) + ".sock";
}

}
