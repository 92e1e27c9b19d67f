#pragma once

#include <sys/socket.h>

#include <cerrno>

// The next connection that a stand-in for the app takes on its listening socket; -1 once that
// socket is shut down (the stand-in is ending) or fails.
inline int nextConnection(int listening)
{
    for (;;) {
        const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0 || (errno != EINTR && errno != ECONNABORTED))
            return connection;
    }
}
