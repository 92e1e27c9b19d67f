#pragma once

#include <sys/un.h>

#include <chrono>
#include <cstddef>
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

// The longest request line the app reads: far above any real request (the longest, an "open"
// with a path of at most 4096 bytes, stays under 5 KiB), and small enough that no client can
// make the app hold much memory.
constexpr std::size_t requestLimit = std::size_t(1) << 20;  // 1 MiB
// The longest reply line a client reads: room for the status of a 100,000-track playlist with
// its track list (about 300 bytes a track).
constexpr std::size_t replyLimit = std::size_t(64) << 20;  // 64 MiB

// When an exchange on the socket must be over. A connect, a write or a read given one gives up
// then, whatever the socket's own time-outs; without one they wait as long as those allow.
using Deadline = std::chrono::steady_clock::time_point;

// Reads one line, in chunks of 64 KiB, up to the first newline (which is not returned; whatever
// follows it is dropped). No line when the peer sent nothing before ending its output, or the
// first read failed or timed out; a line that ended without its newline (end of input, an error
// or the receive time-out after some bytes) is returned as it came. No length limit of its own:
// use it only where the peer is trusted to be brief.
std::optional<std::string> readLine(int descriptor);

// What a read with a limit came to: the line or no line, as `readLine` gives them, or, when more
// than `limit` bytes came before a newline, neither: reading stopped there and the bytes read
// are dropped. The deadline, when given, ends the reading as the receive time-out does, except
// that a line it cuts short (some bytes came, then neither a newline nor the end of input before
// the deadline) is no line: the rest of it was still on its way.
struct LimitedLine {
    std::optional<std::string> line;
    bool isTooLong = false;
};
LimitedLine readLine(int descriptor, std::size_t limit, std::optional<Deadline> deadline = std::nullopt);

// Writes the bytes and one newline, without copying the bytes. Never raises SIGPIPE: a vanished
// peer makes it fail. True when every byte, the newline included, was written (by the deadline,
// when one is given).
bool writeLine(std::string_view bytes, int descriptor, std::optional<Deadline> deadline = std::nullopt);

// The user id of the process at the other end of a connected Unix socket (SO_PEERCRED).
std::optional<uid_t> peerUser(int descriptor);

// A connected client socket, closed when this goes.
class Connection {
public:
    enum class Outcome {
        connected,   // someone of this user listens; descriptor() is open
        nobody,      // nothing listens there (no socket file, a stale one, no permission)
        stranger,    // a process of another user listens there: never talk to it
        busy,        // someone listens there but took no connection by the deadline (its
                     // backlog stayed full): it is there, so nobody else may take its place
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

// Connects to the control socket at `path` by the deadline (`Deadline::max()`: whenever), and
// keeps the connection only when the listening process belongs to this user. A listener whose
// backlog is full holds a connect until it accepts; past the deadline that is `busy`.
Connection connect(const std::string& path, Deadline deadline);
// Connects within `timeout` as above and gives the socket a receive time-out of as much for
// every later read (zero: no bound on either).
Connection connect(const std::string& path, std::chrono::milliseconds timeout);

// Writes the request line on a connected socket and reads the reply line, up to `replyLimit`,
// both by the deadline. When the write fails the reply is read all the same: a server may answer
// before it has read the whole request (one over its limit is refused unread, then closed).
LimitedLine exchange(int descriptor, std::string_view request, Deadline deadline);

// One whole exchange within `bound`: connect, write the request line, read the reply line, close.
// No reply when nothing of this user took the connection, no line came back or it was longer
// than `replyLimit`.
std::optional<std::string> ask(const std::string& path, std::string_view request, std::chrono::milliseconds bound);

}
