#pragma once

#include <sys/un.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The line framing of the control socket, shared by both ends: the app's control server and
// any client (the --mcp mode, a second instance asking the first one). A connection carries one
// request line and one reply line; a line is one JSON text followed by one newline byte.
namespace ControlLine {

// The socket address of a path: a zeroed record, AF_UNIX, and at most the first 103 bytes of the
// path (cut by bytes, not characters), so that a zero byte always ends it. Give `bind` and
// `connect` the whole record's size whatever the path's length.
sockaddr_un address(const std::string& path);

// Reads one line, in chunks of 64 KiB, up to the first newline (which is not returned; whatever
// follows it is dropped). No line when the peer sent nothing before ending its output, or the
// first read failed or timed out; a line that ended without its newline (end of input, an error
// or the receive time-out after some bytes) is returned as it came. No length limit of its own.
std::optional<std::string> readLine(int descriptor);

// Writes the bytes and one newline. Never raises SIGPIPE: a vanished peer makes it fail.
// True when every byte, the newline included, was written.
bool writeLine(std::string_view bytes, int descriptor);

// The user id of the process at the other end of a connected Unix socket (SO_PEERCRED).
std::optional<uid_t> peerUser(int descriptor);

// A connected client socket, closed when this goes.
class Connection {
public:
    enum class Outcome {
        connected,   // someone of this user listens; descriptor() is open
        nobody,      // nothing listens there (no socket file, a stale one, no permission)
        stranger,    // a process of another user listens there: never talk to it
    };

    Connection() = default;
    Connection(Outcome outcome, int descriptor) : m_outcome(outcome), m_descriptor(descriptor) { }
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Outcome outcome() const { return m_outcome; }
    bool isConnected() const { return m_outcome == Outcome::connected; }
    int descriptor() const { return m_descriptor; }

private:
    Outcome m_outcome = Outcome::nobody;
    int m_descriptor = -1;
};

// Connects to the control socket at `path` with the given receive time-out on every read
// (zero: none), and keeps the connection only when the listening process belongs to this user.
Connection connect(const std::string& path, std::chrono::milliseconds receiveTimeout);

// One whole exchange: connect, write the request line, read the reply line, close. No reply when
// nothing of this user listens there, the request could not be written or no line came back.
std::optional<std::string> ask(const std::string& path, std::string_view request,
                               std::chrono::milliseconds receiveTimeout);

}
