#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string reason(int error)
{
    return std::strerror(error);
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

// Makes the folder and every missing folder above it; errno of the first failure, or 0.
int makeFolders(const std::string& folder)
{
    struct stat attributes;
    if (::stat(folder.c_str(), &attributes) == 0)
        return S_ISDIR(attributes.st_mode) ? 0 : ENOTDIR;
    size_t position = 0;
    while (position != std::string::npos) {
        position = folder.find('/', position + 1);
        const std::string step = folder.substr(0, position);
        if (step.empty() || ::mkdir(step.c_str(), 0777) == 0)
            continue;
        const int error = errno;
        if (error != EEXIST)
            return error;
        if (::stat(step.c_str(), &attributes) != 0)
            return errno;
        if (!S_ISDIR(attributes.st_mode))
            return ENOTDIR;
    }
    return 0;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

Reading read(const std::string& path)
{
    Reading reading;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        reading.error = errno;
        return reading;
    }
    struct stat attributes;
    if (::fstat(descriptor, &attributes) == 0 && S_ISDIR(attributes.st_mode)) {
        ::close(descriptor);
        reading.error = EISDIR;
        return reading;
    }
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            reading.error = errno;
            reading.bytes.clear();
            break;
        }
        if (count == 0)
            break;
        reading.bytes.append(buffer.data(), static_cast<size_t>(count));
    }
    ::close(descriptor);
    return reading;
}

std::string couldNotRead(const std::string& path, int error)
{
    return "the file " + path + " could not be read (" + reason(error) + ").";
}

void writeAtomically(const std::string& path, std::string_view bytes)
{
    // Write through a symbolic link, so that a linked playlist stays linked.
    std::string target = path;
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    const std::string folder = folderOf(target);
    if (const int error = makeFolders(folder))
        throw Failure("the folder " + folder + " for " + path + " could not be made (" + reason(error) + ").");

    auto failed = [&](int error) {
        return Failure("the file " + path + " could not be written (" + reason(error) + ").");
    };
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw failed(EISDIR);
    const mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode();

    const size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string scratch = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    const int descriptor = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (descriptor < 0)
        throw failed(errno);
    const bool written = writeAll(descriptor, bytes) && ::fchmod(descriptor, mode) == 0 && ::fsync(descriptor) == 0;
    const int writeError = errno;
    if (::close(descriptor) != 0 && written) {
        const int error = errno;
        ::unlink(scratch.c_str());
        throw failed(error);
    }
    if (!written) {
        ::unlink(scratch.c_str());
        throw failed(writeError);
    }
    if (::rename(scratch.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(scratch.c_str());
        throw failed(error);
    }
    // The rename lasts only once the folder's entry is on disk too.
    if (const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
}

}
