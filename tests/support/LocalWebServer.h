#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// A web server on 127.0.0.1 for the tests that play web addresses. It serves one body at every
// address, from a thread of its own, each answer with the whole body's Content-Length; it can
// stop sending partway through and close, as a server that goes away does. It offers no byte
// ranges, so libavformat cannot ask again where the data stopped and takes the cut at once
// (against a server that offers them it retries for about 11 s).
//
// DORVALE_TEST_PORTS ("first-last") confines it to those ports, on a machine whose ports are
// shared out; otherwise the system picks a free one.
class LocalWebServer {
public:
    static constexpr std::size_t whole = std::string::npos;

    // Serves `body`, or only its first `sent` bytes.
    explicit LocalWebServer(std::string body, std::size_t sent = whole)
        : m_body(std::move(body)), m_sent(std::min(sent, m_body.size()))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0)
            return;
        int first = 0;
        int last = 0;
        const char* ports = std::getenv("DORVALE_TEST_PORTS");
        if (ports && std::sscanf(ports, "%d-%d", &first, &last) == 2) {
            for (int port = first; port <= last && !m_port; ++port)
                listenOn(port);
        } else {
            listenOn(0);
        }
        if (m_port)
            m_thread = std::thread([this] { serve(); });
    }
    ~LocalWebServer()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    bool isListening() const { return m_port != 0; }
    std::string address(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + name;
    }

private:
    void listenOn(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_socket, 8) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }

    // Until the server is destroyed, each connection in turn: its request, then the answer.
    void serve()
    {
        while (!m_stopping) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            answer(client);
            ::close(client);
        }
    }

    void answer(int client)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && !m_stopping) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n";
        if (!sendAll(client, head.data(), head.size()))
            return;
        sendAll(client, m_body.data(), m_sent);
    }

    // False when the client went away or the server is being destroyed.
    bool sendAll(int client, const char* data, std::size_t size)
    {
        while (size > 0 && !m_stopping) {
            pollfd writable{client, POLLOUT, 0};
            if (::poll(&writable, 1, 50) <= 0)
                continue;
            const ssize_t put = ::send(client, data, size, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            data += put;
            size -= static_cast<std::size_t>(put);
        }
        return size == 0;
    }

    std::string m_body;
    std::size_t m_sent;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
