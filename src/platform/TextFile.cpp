#include "platform/TextFile.h"

#include "platform/FolderMaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::string reason(int error)
{
    return error == TextFile::notRegular ? "not a regular file" : std::strerror(error);
}

TextFile::Stamp stampFrom(const struct stat& attributes)
{
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return {static_cast<std::uint64_t>(attributes.st_dev), static_cast<std::uint64_t>(attributes.st_ino),
            static_cast<std::int64_t>(attributes.st_size), nanoseconds(attributes.st_mtim), nanoseconds(attributes.st_ctim)};
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

mode_t newFileMode(TextFile::Reach reach)
{
    if (reach == TextFile::Reach::ownerOnly)
        return 0600;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The characters mkostemp puts in place of its six X's; our scratch names use the same.
constexpr std::string_view scratchLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t scratchLength = 6;

std::string scratchSuffix()
{
    unsigned char random[scratchLength];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static std::atomic<unsigned> counter{0};
        const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + counter++;
        for (size_t i = 0; i < scratchLength; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string suffix;
    for (const unsigned char byte : random)
        suffix.push_back(scratchLetters[byte % scratchLetters.size()]);
    return suffix;
}

bool isScratchSuffix(std::string_view text)
{
    return text.size() == scratchLength && text.find_first_not_of(scratchLetters) == std::string_view::npos;
}

// Gives the unnamed file a scratch name beside the target: linkat through /proc, which needs no
// privilege (AT_EMPTY_PATH would). The name exists only until the rename that follows. errno, or 0.
int nameUnnamedFile(int descriptor, const std::string& prefix, std::string& scratch)
{
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    for (int attempt = 0; attempt < 100; ++attempt) {
        scratch = prefix + scratchSuffix();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, scratch.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// A file that nothing names yet, in `folder`: it vanishes with the process, however the process
// ends. -1 where the kernel or the file system cannot make one, or it could not be named later
// (no /proc).
int openUnnamedFile(const std::string& folder, mode_t mode)
{
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

bool writeAll(int descriptor, std::string_view bytes)
{
    size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + offset, bytes.size() - offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        offset += static_cast<size_t>(written);
    }
    return true;
}

}

namespace TextFile {

Reading read(const std::string& path, std::size_t limit)
{
    Reading reading;
    // Looked at before opening: opening a FIFO waits for a writer, opening a device may act.
    struct stat attributes;
    if (::stat(path.c_str(), &attributes) != 0) {
        reading.error = errno;
        return reading;
    }
    const int descriptor = S_ISREG(attributes.st_mode) ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (descriptor < 0) {
        reading.error = S_ISDIR(attributes.st_mode) ? EISDIR : S_ISREG(attributes.st_mode) ? errno : notRegular;
        return reading;
    }
    // The stamp is taken before the bytes, so that a write during the reading shows as a change.
    if (::fstat(descriptor, &attributes) != 0 || !S_ISREG(attributes.st_mode)) {
        reading.error = notRegular;
    } else if (static_cast<std::uint64_t>(attributes.st_size) > limit) {
        reading.error = EFBIG;
    } else {
        reading.stamp = stampFrom(attributes);
        std::vector<char> buffer(65536);
        for (;;) {
            // No more than one byte past the limit is asked for: that byte tells a file that grew.
            const std::size_t room = limit - reading.bytes.size();
            const ssize_t count = ::read(descriptor, buffer.data(), room < buffer.size() ? room + 1 : buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                reading.error = errno;
                break;
            }
            if (count == 0)
                break;
            if (static_cast<std::size_t>(count) > room) {
                reading.error = EFBIG;  // grew past the limit while being read
                break;
            }
            reading.bytes.append(buffer.data(), static_cast<std::size_t>(count));
        }
    }
    ::close(descriptor);
    if (reading.error != 0) {
        reading.bytes.clear();
        reading.stamp.reset();
    }
    return reading;
}

std::optional<Stamp> stampOf(const std::string& path)
{
    struct stat attributes;
    if (::stat(path.c_str(), &attributes) != 0)
        return std::nullopt;
    return stampFrom(attributes);
}

std::string linkTarget(const std::string& path)
{
    std::string current = path;
    // As many links as the system itself follows in one path (MAXSYMLINKS).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat attributes;
        if (::lstat(current.c_str(), &attributes) != 0 || !S_ISLNK(attributes.st_mode))
            return current;
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= text.size())
            return current;
        const std::string next(text.data(), static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : folderOf(current) + "/" + next;
    }
    return current;
}

std::string couldNotRead(const std::string& path, int error)
{
    return "the file " + path + " could not be read (" + reason(error) + ").";
}

void writeAtomically(const std::string& path, std::string_view bytes, const std::optional<Expected>& expected, Reach reach)
{
    // Written through a symbolic link, so that a linked playlist stays linked, and a dangling
    // link makes the file it names.
    const std::string target = linkTarget(path);

    const std::string folder = folderOf(target);
    const int folderError = reach == Reach::ownerOnly ? FolderMaker::makePrivate(folder) : FolderMaker::make(folder, 0777);
    if (folderError)
        throw Failure("the folder " + folder + " for " + path + " could not be made (" + reason(folderError) + ").");

    auto failed = [&](int error) {
        return Failure("the file " + path + " could not be written (" + reason(error) + ").");
    };
    auto leftAlone = [&](const std::string& why) {
        return Failure("the file " + path + " " + why + ", so it was left as it is.");
    };
    struct stat existing;
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISLNK(existing.st_mode))
            throw failed(ELOOP);
        if (S_ISDIR(existing.st_mode))
            throw failed(EISDIR);
        if (!S_ISREG(existing.st_mode))
            throw failed(notRegular);
        // Root may write any file, but a file that nobody may write was made so on purpose.
        if ((existing.st_mode & 0222) == 0 || (::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)))
            throw leftAlone("is read-only");
        if (existing.st_nlink > 1)
            throw leftAlone("has other hard links, which a new file would split from it");
    }
    const mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode(reach);

    const std::string prefix = scratchPrefix(target);
    // The new text goes first into a file without a name, so a process killed while it writes
    // leaves nothing behind; only a file system without such files gets a named one at once.
    std::string scratch;
    int descriptor = openUnnamedFile(folder, mode);
    const bool unnamed = descriptor >= 0;
    if (!unnamed) {
        scratch = prefix + "XXXXXX";
        descriptor = ::mkostemp(scratch.data(), O_CLOEXEC);
        if (descriptor < 0)
            throw failed(errno);
    }
    auto removeScratch = [&] {
        if (!scratch.empty())
            ::unlink(scratch.c_str());
    };
    bool written = writeAll(descriptor, bytes) && ::fchmod(descriptor, mode) == 0 && ::fsync(descriptor) == 0;
    int error = written ? 0 : errno;
    if (written && unnamed) {
        error = nameUnnamedFile(descriptor, prefix, scratch);
        written = error == 0;
        if (!written)
            scratch.clear();
    }
    if (::close(descriptor) != 0 && written) {
        error = errno;
        written = false;
    }
    if (!written) {
        removeScratch();
        throw failed(error);
    }
    // As late as can be: what another writer does between this look and the rename is lost.
    if (expected && stampOf(target) != expected->stamp) {
        removeScratch();
        throw Changed("the file " + path + " was changed by another program meanwhile, so it was left as it is.");
    }
    if (::rename(scratch.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        removeScratch();
        throw failed(renameError);
    }
    // The rename lasts only once the folder's entry is on disk too.
    if (const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
}

std::string scratchPrefix(const std::string& path)
{
    const std::string folder = folderOf(path);
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return (folder == "/" ? "" : folder) + "/." + name + ".";
}

void removeScratchFiles(const std::string& prefix)
{
    const std::string folder = folderOf(prefix);
    const std::string start = prefix.substr(prefix.rfind('/') + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() != start.size() + scratchLength || name.compare(0, start.size(), start) != 0
            || !isScratchSuffix(name.substr(start.size())))
            continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat attributes;
        if (::lstat(path.c_str(), &attributes) == 0 && S_ISREG(attributes.st_mode) && attributes.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
    ::closedir(listing);
}

}
