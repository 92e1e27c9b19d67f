#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct stat;

// A file's size and last modification time, read from its attributes (never its contents).
// Used by the finished-recording rule, the session's file watch and the player's length cache.
struct FileStamp {
    std::int64_t size = 0;
    std::chrono::system_clock::time_point modified;

    // None when the attributes of `path` cannot be read.
    static std::optional<FileStamp> of(const std::string& path);
    // The stamp in attributes read already.
    static FileStamp of(const struct stat& attributes);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
