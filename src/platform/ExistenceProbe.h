#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

// Tells whether anything exists at a path, and reads its attributes, as stat(2) on the whole path
// would (a folder counts; a symbolic link counts when what it names exists), for many paths in a
// row. Consecutive paths
// in one folder cost one lookup each in that folder, held open, instead of a walk of the whole
// path; and a folder that is not there answers for every path in it without another system
// call. Holds at most one open folder.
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
    // Opens `folder` unless it is the one held.
    void hold(std::string_view folder);
    void release();

    std::string m_folder;
    bool m_holding = false;
    int m_descriptor = -1;  // -1 while holding: the folder is not there
};
