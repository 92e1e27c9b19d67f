#include "control/ControlLine.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace ControlLine {

namespace {

constexpr size_t chunkSize = 65536;

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for `events` or the deadline has passed (false then).
bool waitFor(int descriptor, short events, Deadline deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watch{descriptor, events, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// A read that a signal interrupted is tried again: a signal is no reason to lose a request.
ssize_t readSome(int descriptor, char* buffer, size_t size, const std::optional<Deadline>& deadline)
{
    for (;;) {
        if (deadline && !waitFor(descriptor, POLLIN, *deadline))
            return -1;
        const ssize_t result = ::recv(descriptor, buffer, size, deadline ? MSG_DONTWAIT : 0);
        if (result >= 0 || (errno != EINTR && !(deadline && (errno == EAGAIN || errno == EWOULDBLOCK))))
            return result;
    }
}

// Sets a send or receive time-out; zero is none.
void setTimeOut(int descriptor, int option, std::chrono::microseconds timeout)
{
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000000);
    ::setsockopt(descriptor, SOL_SOCKET, option, &value, sizeof value);
}

}

sockaddr_un address(const std::string& path)
{
    sockaddr_un record;
    std::memset(&record, 0, sizeof record);
    record.sun_family = AF_UNIX;
    const size_t length = std::min(path.size(), sizeof record.sun_path - 5);  // 103 bytes
    std::memcpy(record.sun_path, path.data(), length);
    return record;
}

std::optional<std::string> readLine(int descriptor)
{
    return readLine(descriptor, std::string().max_size()).line;
}

LimitedLine readLine(int descriptor, std::size_t limit, std::optional<Deadline> deadline)
{
    std::vector<char> buffer(chunkSize);
    ssize_t count = readSome(descriptor, buffer.data(), buffer.size(), deadline);
    if (count <= 0)
        return {};
    std::string collected;
    while (count > 0) {
        const char* begin = buffer.data();
        const char* end = begin + count;
        const char* newline = std::find(begin, end, '\n');
        if (static_cast<std::size_t>(newline - begin) > limit - collected.size())
            return {std::nullopt, true};
        collected.append(begin, newline);
        if (newline != end)
            return {std::move(collected), false};
        count = readSome(descriptor, buffer.data(), buffer.size(), deadline);
    }
    // The deadline came while the line was still arriving: what came is only a part of it.
    if (count < 0 && deadline && Clock::now() >= *deadline)
        return {};
    return {std::move(collected), false};
}

bool writeLine(std::string_view bytes, int descriptor, std::optional<Deadline> deadline)
{
    // The bytes and the newline go out as two parts of one message, so a long request is never
    // copied just to add its newline.
    char newline = '\n';
    iovec parts[2] = {{const_cast<char*>(bytes.data()), bytes.size()}, {&newline, 1}};
    iovec* next = parts;
    std::size_t partsLeft = 2;
    const int flags = MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0);
    while (partsLeft > 0) {
        if (next->iov_len == 0) {
            ++next;
            --partsLeft;
            continue;
        }
        if (deadline && !waitFor(descriptor, POLLOUT, *deadline))
            return false;
        msghdr message{};
        message.msg_iov = next;
        message.msg_iovlen = partsLeft;
        const ssize_t written = ::sendmsg(descriptor, &message, flags);
        if (written < 0 && (errno == EINTR || (deadline && (errno == EAGAIN || errno == EWOULDBLOCK))))
            continue;
        if (written <= 0)
            return false;
        for (auto sent = static_cast<std::size_t>(written); sent > 0;) {
            const std::size_t taken = std::min(sent, next->iov_len);
            next->iov_base = static_cast<char*>(next->iov_base) + taken;
            next->iov_len -= taken;
            sent -= taken;
            if (next->iov_len == 0 && sent > 0) {
                ++next;
                --partsLeft;
            }
        }
    }
    return true;
}

std::optional<uid_t> peerUser(int descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

Connection::Connection(Connection&& other) noexcept
    : m_outcome(other.m_outcome), m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_outcome = other.m_outcome;
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

Connection::~Connection()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Connection connect(const std::string& path, Deadline deadline)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return {};
    const sockaddr_un record = address(path);
    // A connect to a listener whose backlog is full waits until it accepts; the send time-out
    // bounds that wait (a non-blocking connect on a Unix socket would only fail at once, and
    // poll cannot tell when the backlog has room).
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            ::close(descriptor);
            return {Connection::Outcome::busy, -1};
        }
        setTimeOut(descriptor, SO_SNDTIMEO, deadline == Deadline::max() ? std::chrono::microseconds(0) : left);
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&record), sizeof record) == 0)
            break;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        ::close(descriptor);
        return {};
    }
    setTimeOut(descriptor, SO_SNDTIMEO, std::chrono::microseconds(0));
    // The socket file's mode keeps other users out of our server; this keeps us from handing
    // an agent's requests to a server that another user put at our path.
    const std::optional<uid_t> owner = peerUser(descriptor);
    if (!owner || *owner != ::geteuid()) {
        ::close(descriptor);
        return {Connection::Outcome::stranger, -1};
    }
    return {Connection::Outcome::connected, descriptor};
}

Connection connect(const std::string& path, std::chrono::milliseconds timeout)
{
    Connection connection = connect(path, timeout.count() > 0 ? Clock::now() + timeout : Deadline::max());
    if (connection.isConnected() && timeout.count() > 0)
        setTimeOut(connection.descriptor(), SO_RCVTIMEO, timeout);
    return connection;
}

LimitedLine exchange(int descriptor, std::string_view request, Deadline deadline)
{
    // A failed write is not the end: the reply, when one came, says why.
    writeLine(request, descriptor, deadline);
    return readLine(descriptor, replyLimit, deadline);
}

std::optional<std::string> ask(const std::string& path, std::string_view request, std::chrono::milliseconds bound)
{
    const Deadline deadline = Clock::now() + bound;
    Connection connection = connect(path, deadline);
    if (!connection.isConnected())
        return std::nullopt;
    return exchange(connection.descriptor(), request, deadline).line;
}

}
