#include "platform/FolderLock.h"

#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

// The deepest existing folder on the way to `file`, opened; -1 when none opens.
int deepestFolder(const std::string& file, std::string& folder)
{
    size_t end = file.size();
    for (;;) {
        const size_t slash = file.rfind('/', end - 1);
        folder = slash == std::string::npos ? std::string(".") : std::string(file, 0, slash == 0 ? 1 : slash);
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0 || slash == std::string::npos || slash == 0 || (errno != ENOENT && errno != ENOTDIR))
            return descriptor;
        end = slash;
    }
}

bool sameFile(int one, int other)
{
    struct stat first, second;
    return ::fstat(one, &first) == 0 && ::fstat(other, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// 0, or errno of the failure: EWOULDBLOCK when another holder kept the lock past the deadline.
int lockBy(int descriptor, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR)
            return error;
        if (std::chrono::steady_clock::now() >= deadline)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}

FolderLock::FolderLock(const std::string& file, std::chrono::milliseconds patience)
{
    const std::string target = TextFile::linkTarget(file);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::string folder;
        m_descriptor = deepestFolder(target, folder);
        if (m_descriptor < 0)
            return;
        if (const int error = lockBy(m_descriptor, deadline)) {
            m_outcome = error == EWOULDBLOCK ? Outcome::busy : Outcome::unusable;
            ::close(m_descriptor);
            m_descriptor = -1;
            return;
        }
        // Another writer may have made a deeper folder while we waited: lock that one instead.
        std::string deepest;
        const int again = deepestFolder(target, deepest);
        const bool same = again >= 0 && deepest == folder && sameFile(again, m_descriptor);
        if (again >= 0)
            ::close(again);
        if (same) {
            m_outcome = Outcome::held;
            return;
        }
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

FolderLock::~FolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);  // closing the last descriptor releases the lock
}
