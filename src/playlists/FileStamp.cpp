/*
 * Takes a file's size and modification time from stat without opening it; an empty path or a
 * failed stat gives none.
 */
#include "playlists/FileStamp.h"

#include <sys/stat.h>

std::optional<FileStamp> FileStamp::of(const std::string& path)
{
    struct stat attributes;
    if (path.empty() || ::stat(path.c_str(), &attributes) != 0)
        return std::nullopt;
    return of(attributes);
}

FileStamp FileStamp::of(const struct stat& attributes)
{
    // Nanoseconds are added before the cast to the clock's own tick.
    const auto sinceEpoch = std::chrono::seconds(attributes.st_mtim.tv_sec) +
                            std::chrono::nanoseconds(attributes.st_mtim.tv_nsec);
    return FileStamp{static_cast<std::int64_t>(attributes.st_size),
                     std::chrono::system_clock::time_point(
                         std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch))};
}
