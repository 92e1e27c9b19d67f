#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QObject;

// The app's control socket: a Unix-domain stream socket, mode 0600, on which any program of the
// same user sends one JSON request line per connection and gets one reply line back.
//
// Server threads take the connections; each connection is read, and later answered, on the
// thread that accepted it, and there is always a thread waiting for the next connection, so a
// client that never sends its line holds up nobody else. Only the answering function runs on
// the thread that started the server (the app's main thread, which must run a Qt event loop),
// one request at a time.
//
// At most `maximumConnections` connections are served at once. A request line longer than
// `ControlLine::requestLimit` is not read to its end: the client gets a refusal naming the
// limit, and the connection is closed.
//
// Peers of another user are closed without a reply. A socket left behind by an earlier run is
// replaced; one on which another instance still listens is left alone.
class ControlServer {
public:
    // Turns the bytes of one request line (without its newline) into the bytes of the reply.
    using Answer = std::function<std::string(std::string_view request)>;

    // The app's server: at `Home::socketPath()`, answering with `Control::answer`, kept until
    // `stop()` or the end of the process. Call once, on the main thread, after launch. False
    // when the socket cannot be set up: the app then runs without agent control, and the reason
    // is logged once (dorvale.control).
    [[nodiscard]] static bool start();
    // The file of the app's server socket (`path()`), empty without a server.
    static std::string servedPath();
    // Ends the app's server, if any: call before the app object goes, so that no thread of the
    // server outlives it. The socket file is left for the caller to remove.
    static void stop();

    // A server at `path`. Makes the home `folder` and the socket's folder first
    // (`ControlSocket::prepare`). None when a socket cannot be made there, another instance of
    // this user answers at `path`, or socket, bind or listen fails; `failure`, when given, then
    // says why in a sentence.
    [[nodiscard]] static std::unique_ptr<ControlServer> listen(const std::string& path, const std::string& folder, Answer answer,
                                                 std::string* failure = nullptr);

    // Stops accepting, drops the connections not yet answered (their clients get no reply) and
    // waits for the server's threads. Call on the thread that started the server.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // The socket file this server bound: the path it was given, cut to the address's 103 bytes.
    const std::string& path() const;

    // Single instance: whether a server of this user answers at `path` right now (its reply to
    // a "status" request is a JSON object).
    [[nodiscard]] static bool isAnswering(const std::string& path);
    // Hands a playlist over to the instance at `path` (the request "open"); false when that
    // instance could not be asked or refused.
    [[nodiscard]] static bool handOver(const std::string& path, const std::string& playlist);

    // How long a connection may wait for its request line, or for its reply to be taken, before
    // it is dropped.
    static constexpr int idleSeconds = 60;
    // The listening socket's backlog.
    static constexpr int backlog = 16;
    // How many idle threads wait in accept() at most; more end once their connection is served.
    static constexpr int spareThreads = 2;
    // How many connections are served at once (a thread and a descriptor each); the rest wait
    // in the backlog until one ends.
    static constexpr std::size_t maximumConnections = 64;

private:
    struct Shared;
    ControlServer(std::string path, int listening, Answer answer);
    static void startThread(const std::shared_ptr<Shared>& shared);
    static void work(const std::shared_ptr<Shared>& shared);
    static void serve(const std::shared_ptr<Shared>& shared, int descriptor);

    std::string m_path;
    std::shared_ptr<Shared> m_shared;
};
