#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Whole-file reading and writing of small text files, such as playlists an agent writes.
// Failures are plain sentences that name the file and the system's reason, for people and agents.
namespace TextFile {

// Why a file could not be written. `what()` is a sentence starting in lower case, made to follow
// a lead-in such as "That could not be done: ".
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Reading {
    std::string bytes;
    int error = 0;  // errno of the failure; 0 when the whole file was read
};

// Reads the whole file. A folder counts as a file that cannot be read (EISDIR).
Reading read(const std::string& path);

// Writes the bytes so that readers see either the old file or the whole new one, never a part:
// a new file beside it, flushed to disk, then renamed over it. Missing folders are made first.
// An existing file keeps its permissions; a symbolic link is written through, not replaced.
// Throws `Failure`.
void writeAtomically(const std::string& path, std::string_view bytes);

// "the file /a/b.yaml could not be read (Permission denied)."
std::string couldNotRead(const std::string& path, int error);

}
