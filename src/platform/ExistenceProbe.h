#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Tells whether anything exists at a path, and reads its attributes, as stat(2) on the whole path
// would (a folder counts; a symbolic link counts when what it names exists), for many paths in a
// row. A path in a folder the probe holds costs one lookup in that folder instead of a walk of
// the whole path, and a folder that is not there answers for every path in it without another
// system call. It holds the last four folders it used (tracks often take turns between an
// album's folder and loose files'), each open or known missing as it was when first used:
// within one pass over a playlist, as a folder held open would be.
class ExistenceProbe {
public:
    ExistenceProbe() = default;
    ~ExistenceProbe();
    ExistenceProbe(const ExistenceProbe&) = delete;
    ExistenceProbe& operator=(const ExistenceProbe&) = delete;

    bool exists(const std::string& path);
    // What stat(2) of the whole path reads; none where it would fail.
    std::optional<struct stat> attributes(const std::string& path);

private:
    struct Held {
        std::string folder;
        int descriptor = -1;  // -1: the folder is not there
        std::uint64_t lastUse = 0;
    };

    // The held folder, opened unless it is held already; none when it cannot be held and each
    // path is left to a stat of its own.
    const Held* hold(std::string_view folder);

    std::vector<Held> m_held;
    std::uint64_t m_uses = 0;
};
