#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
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

// The file is no longer the one that was read: another program wrote, replaced, made or removed
// it meanwhile. Nothing was written.
class Changed : public Failure {
public:
    using Failure::Failure;
};

// One version of a file: which file it is (device and inode) and when it last changed. Another
// writer that replaces the file gives another inode; one that writes in place moves the times.
struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t changed = 0;   // of the attributes (links, permissions), nanoseconds since the epoch

    friend bool operator==(const Stamp&, const Stamp&) = default;
};

// `Reading::error` for a FIFO, device or socket, which is never opened to read: a FIFO would
// wait for a writer for ever, a device such as /dev/zero never ends.
inline constexpr int notRegular = -1;

struct Reading {
    std::string bytes;
    int error = 0;                // errno of the failure, `notRegular`, or EFBIG past the limit; 0 when read whole
    std::optional<Stamp> stamp;  // the version read; none when there is no file
};

// Reads the whole file, following symbolic links, when it is a regular file of at most `limit`
// bytes. A folder counts as a file that cannot be read (EISDIR).
[[nodiscard]] Reading read(const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

// The version of the file at `path` now (following links); none when there is none.
std::optional<Stamp> stampOf(const std::string& path);

// The file that writing to `path` changes: the end of its chain of symbolic links, which need
// not exist (a dangling link names the file it would make), or `path` itself when it is no link.
std::string linkTarget(const std::string& path);

// What a write expects to replace: the version that was read, or nothing (`stamp` none) when
// there was no file.
struct Expected {
    std::optional<Stamp> stamp;
};

// Who a new file and its new folders are for: `shared`, the user's own documents (such as a
// playlist), made as `mkdir -p` and an editor would make them, under the umask; `ownerOnly`, what
// the app keeps for itself (folders 0700, files 0600).
enum class Reach { shared, ownerOnly };

// Writes the bytes so that readers see either the old file or the whole new one, never a part:
// the text goes into a file without a name in the same folder (O_TMPFILE), flushed to disk, which
// is then named and renamed over the old one at once, so a process killed meanwhile leaves
// nothing behind. Where the file system cannot make a file without a name, a scratch file named
// `scratchPrefix(path)` + six letters is used instead; `removeScratchFiles` clears those that a
// killed process left. Missing folders are made first. An existing file keeps its permissions; a
// symbolic link is written through, not replaced, a dangling one included. What a new file would
// betray is refused and left as it is: a file that is not a regular file, a read-only file, and a
// file with other hard links (a new file would split them). With `expected`, a file that is no
// longer that version is left as it is too, and `Changed` is thrown. Throws `Failure`.
void writeAtomically(const std::string& path, std::string_view bytes, const std::optional<Expected>& expected = std::nullopt,
                     Reach reach = Reach::shared);

// The start of the scratch names that `writeAtomically(path, ...)` uses: "/a/.b.yaml." for
// "/a/b.yaml".
std::string scratchPrefix(const std::string& path);

// Removes the regular files of this user whose names are `prefix` (a path) followed by exactly
// six letters or digits: the scratch files of writers that were killed. Only for folders this
// program alone writes into, when no writer of that file runs.
void removeScratchFiles(const std::string& prefix);

// "the file /a/b.yaml could not be read (Permission denied)."
std::string couldNotRead(const std::string& path, int error);

}
