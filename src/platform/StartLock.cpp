#include "platform/StartLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

StartLock::StartLock(const std::string& path, std::chrono::milliseconds patience)
{
    m_descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_descriptor < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

StartLock::~StartLock()
{
    // Closing the descriptor drops the lock. The file stays: removing it would let a third start
    // lock a new file while a second still waits on the old one.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
