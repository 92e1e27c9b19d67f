#include "control/ControlLine.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace ControlLine {

namespace {

constexpr size_t chunkSize = 65536;

// A read that a signal interrupted is tried again: a signal is no reason to lose a request.
ssize_t readSome(int descriptor, char* buffer, size_t size)
{
    ssize_t result;
    do
        result = ::recv(descriptor, buffer, size, 0);
    while (result < 0 && errno == EINTR);
    return result;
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

LimitedLine readLine(int descriptor, std::size_t limit)
{
    std::vector<char> buffer(chunkSize);
    ssize_t count = readSome(descriptor, buffer.data(), buffer.size());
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
        count = readSome(descriptor, buffer.data(), buffer.size());
    }
    return {std::move(collected), false};
}

bool writeLine(std::string_view bytes, int descriptor)
{
    std::string line;
    line.reserve(bytes.size() + 1);
    line.append(bytes);
    line.push_back('\n');
    size_t offset = 0;
    while (offset < line.size()) {
        const ssize_t written = ::send(descriptor, line.data() + offset, line.size() - offset, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        offset += static_cast<size_t>(written);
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

Connection connect(const std::string& path, std::chrono::milliseconds receiveTimeout)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return {};
    if (receiveTimeout.count() > 0) {
        timeval timeout{};
        timeout.tv_sec = static_cast<time_t>(receiveTimeout.count() / 1000);
        timeout.tv_usec = static_cast<suseconds_t>(receiveTimeout.count() % 1000 * 1000);
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    const sockaddr_un record = address(path);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0) {
        ::close(descriptor);
        return {};
    }
    // The socket file's mode keeps other users out of our server; this keeps us from handing
    // an agent's requests to a server that another user put at our path.
    const std::optional<uid_t> owner = peerUser(descriptor);
    if (!owner || *owner != ::geteuid()) {
        ::close(descriptor);
        return {Connection::Outcome::stranger, -1};
    }
    return {Connection::Outcome::connected, descriptor};
}

std::optional<std::string> ask(const std::string& path, std::string_view request,
                               std::chrono::milliseconds receiveTimeout)
{
    Connection connection = connect(path, receiveTimeout);
    if (!connection.isConnected() || !writeLine(request, connection.descriptor()))
        return std::nullopt;
    return readLine(connection.descriptor(), replyLimit).line;
}

}
