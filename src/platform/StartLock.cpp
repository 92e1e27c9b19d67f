#include "platform/StartLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

// Whether the open file is still the one at `path`: a holder that was waiting may find that the
// file it locked was removed (by an app quitting) and another made in its place meanwhile.
bool isStillAt(int descriptor, const std::string& path)
{
    struct stat open, named;
    return ::fstat(descriptor, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

}

StartLock::StartLock(const std::string& path, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (m_descriptor < 0)
            m_descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_descriptor < 0)
            return;
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
            if (isStillAt(m_descriptor, path)) {
                m_held = true;
                return;
            }
            // Locked a file that is gone: take the one that stands there now.
            ::close(m_descriptor);
            m_descriptor = -1;
            continue;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

StartLock::~StartLock()
{
    // Closing the descriptor drops the lock. The file stays for the app's life: see removeUnused.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool StartLock::removeUnused(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return errno == ENOENT;
    // Removed only while locked by us: a start that holds it keeps it, and one that locks the
    // removed file after us sees that it is gone and takes the new one.
    bool removed = false;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && isStillAt(descriptor, path))
        removed = ::unlink(path.c_str()) == 0;
    ::close(descriptor);
    return removed;
}
