#pragma once

#include "control/ControlLine.h"
#include "control/StandInConnections.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

// A stand-in for an app that never answers: it listens at a socket path and never accepts, so a
// client's request sits in the connection's buffers and no reply comes. Filled, its backlog
// holds as many connections of its own as it takes, so a further connect waits, as it does at
// an app whose served connections and backlog are all taken. A client that writes more than the
// buffers hold waits in its write. Asked to begin its replies, it takes each connection, reads
// the request line and sends the first part of a reply whose rest never comes.
class SilentApp {
public:
    enum class Backlog { room, filled };
    enum class Reply { none, begun };

    SilentApp(const std::string& path, Backlog backlog, Reply reply = Reply::none) : m_path(path)
    {
        m_listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un record = ControlLine::address(path);
        if (::bind(m_listening, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0 ||
            ::listen(m_listening, backlog == Backlog::filled ? 0 : 16) != 0) {
            ::close(m_listening);
            m_listening = -1;
            return;
        }
        if (backlog == Backlog::filled)
            fill(record);
        if (reply == Reply::begun)
            m_replying = std::thread([this] { beginReplies(); });
    }

    ~SilentApp()
    {
        if (m_replying.joinable()) {
            ::shutdown(m_listening, SHUT_RDWR);
            m_replying.join();
        }
        for (const int waiting : m_waiting)
            ::close(waiting);
        if (m_listening >= 0) {
            ::close(m_listening);
            ::unlink(m_path.c_str());
        }
    }

    SilentApp(const SilentApp&) = delete;
    SilentApp& operator=(const SilentApp&) = delete;

    // Listening, and, when asked, with a backlog that takes no further connection.
    bool ready() const { return m_listening >= 0 && m_filled == m_wantsFilled; }

private:
    // Each connection stays open, its reply begun, until the stand-in ends.
    void beginReplies()
    {
        for (;;) {
            const int connection = nextConnection(m_listening);
            if (connection < 0)
                return;
            m_waiting.push_back(connection);
            if (ControlLine::readLine(connection, ControlLine::requestLimit).line) {
                const std::string part = R"({"ok":true,"status":{"playback":{"speed":1,)";
                (void)!::send(connection, part.data(), part.size(), MSG_NOSIGNAL);
            }
        }
    }

    // Non-blocking connects fail with EAGAIN, instead of waiting, once the backlog is full.
    void fill(const sockaddr_un& record)
    {
        m_wantsFilled = true;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect(client, reinterpret_cast<const sockaddr*>(&record), sizeof record) == 0) {
                m_waiting.push_back(client);
                continue;
            }
            const int error = errno;
            ::close(client);
            m_filled = error == EAGAIN;
            return;
        }
    }

    std::string m_path;
    int m_listening = -1;
    // Connections of its own in a filled backlog, or those whose replies it began.
    std::vector<int> m_waiting;
    bool m_wantsFilled = false;
    bool m_filled = false;
    std::thread m_replying;
};
