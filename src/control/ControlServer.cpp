#include "control/ControlServer.h"

#include "control/Control.h"
#include "control/ControlLine.h"
#include "control/ControlSocket.h"
#include "platform/JsonText.h"

#include <QObject>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

// What the server shares with its threads. The mutex guards the fields below it; the main-thread
// context is only posted to, under the mutex, while the server is not stopping.
struct ControlServer::Shared {
    Answer answer;
    int listening = -1;
    std::unique_ptr<QObject> mainThread;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::set<int> connections;  // accepted and not yet closed
    int threads = 0;            // server threads still running
    int accepting = 0;          // of them, those waiting in accept()
};

namespace {

const std::string tooLong = "The request is too long: a request line holds at most 1 MiB (1048576 bytes).";

bool isObject(const std::optional<nlohmann::json>& value)
{
    return value && value->is_object();
}

void setTimeOut(int descriptor, int option, int seconds)
{
    timeval timeout{};
    timeout.tv_sec = seconds;
    ::setsockopt(descriptor, SOL_SOCKET, option, &timeout, sizeof timeout);
}

}

std::unique_ptr<ControlServer> ControlServer::listen(const std::string& path, const std::string& folder, Answer answer,
                                                     std::string* failure)
{
    auto fail = [failure](std::string why) -> std::unique_ptr<ControlServer> {
        if (failure)
            *failure = std::move(why);
        return nullptr;
    };
    if (auto obstacle = ControlSocket::prepare(path, folder))
        return fail(std::move(*obstacle));

    // A second instance must never take the socket from under a running one, not even one too
    // busy to take the connection; a socket file that nobody listens on is what an earlier run
    // left behind.
    const auto outcome = ControlLine::connect(path, std::chrono::seconds(1)).outcome();
    if (outcome == ControlLine::Connection::Outcome::connected || outcome == ControlLine::Connection::Outcome::busy)
        return fail("another Dorvale Player already answers on " + path + ".");
    // A path past the address's 103 bytes is bound cut short: the file is the cut path's.
    const std::string bound = ControlSocket::boundPath(path);
    ::unlink(bound.c_str());

    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0)
        return fail(ControlSocket::couldNotMake(bound, errno));
    const sockaddr_un record = ControlLine::address(path);
    // The socket file is born 0600: no moment in which another user could connect.
    const mode_t previous = ::umask(0177);
    const int bindResult = ::bind(listening, reinterpret_cast<const sockaddr*>(&record), sizeof record);
    const int bindError = errno;
    ::umask(previous);
    if (bindResult != 0 || ::listen(listening, backlog) != 0) {
        const int error = bindResult != 0 ? bindError : errno;
        ::close(listening);
        if (bindResult == 0)
            ::unlink(bound.c_str());
        return fail(ControlSocket::couldNotMake(bound, error));
    }
    ::chmod(bound.c_str(), 0600);
    return std::unique_ptr<ControlServer>(new ControlServer(bound, listening, std::move(answer)));
}

ControlServer::ControlServer(std::string path, int listening, Answer answer)
    : m_path(std::move(path)), m_shared(std::make_shared<Shared>())
{
    m_shared->answer = std::move(answer);
    m_shared->listening = listening;
    m_shared->mainThread = std::make_unique<QObject>();
    std::lock_guard lock(m_shared->mutex);
    startThread(m_shared);
}

ControlServer::~ControlServer()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->changed.notify_all();
        for (const int descriptor : m_shared->connections)
            ::shutdown(descriptor, SHUT_RDWR);
    }
    // Wakes every thread waiting in accept(); later calls fail at once.
    ::shutdown(m_shared->listening, SHUT_RDWR);
    // Drops the requests still queued for the main thread; their threads see a broken promise.
    m_shared->mainThread.reset();
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait(lock, [this] { return m_shared->threads == 0; });
    ::close(m_shared->listening);
}

const std::string& ControlServer::path() const
{
    return m_path;
}

void ControlServer::startThread(const std::shared_ptr<Shared>& shared)
{
    try {
        std::thread([shared] { work(shared); }).detach();
        ++shared->threads;
    } catch (const std::system_error&) {
        // No thread to spare now: the threads there are take the connections as they free up.
    }
}

// Each server thread takes a connection and serves it itself, so a request passes through no
// other thread than the main one. Before serving, a thread that leaves nobody waiting in accept()
// starts another, so a connection that never sends its line holds up nobody; after serving, it
// ends when enough others already wait.
void ControlServer::work(const std::shared_ptr<Shared>& shared)
{
    for (;;) {
        {
            // Connections beyond the bound wait in the listening backlog (and, once it is full,
            // their clients wait in connect), so the app never runs short of descriptors for
            // its own files.
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] {
                return shared->stopping || shared->connections.size() + shared->accepting < maximumConnections;
            });
            if (shared->stopping)
                break;
            ++shared->accepting;
        }
        const int descriptor = ::accept4(shared->listening, nullptr, nullptr, SOCK_CLOEXEC);
        const int error = errno;
        {
            std::lock_guard lock(shared->mutex);
            --shared->accepting;
            if (shared->stopping) {
                if (descriptor >= 0)
                    ::close(descriptor);
                break;
            }
            if (descriptor >= 0) {
                shared->connections.insert(descriptor);
                if (shared->accepting == 0 && shared->connections.size() < maximumConnections)
                    startThread(shared);
            }
        }
        if (descriptor < 0) {
            // Out of descriptors: give the connections in flight a moment to end.
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        serve(shared, descriptor);
        std::lock_guard lock(shared->mutex);
        if (shared->accepting >= spareThreads)
            break;
    }
    std::lock_guard lock(shared->mutex);
    --shared->threads;
    shared->changed.notify_all();
}

void ControlServer::serve(const std::shared_ptr<Shared>& shared, int descriptor)
{
    // Another user's program is closed without a word.
    if (ControlLine::peerUser(descriptor) == ::geteuid()) {
        setTimeOut(descriptor, SO_RCVTIMEO, idleSeconds);
        setTimeOut(descriptor, SO_SNDTIMEO, idleSeconds);
        const ControlLine::LimitedLine read = ControlLine::readLine(descriptor, ControlLine::requestLimit);
        if (read.isTooLong) {
            // Nothing more is read: the client is told why and the connection closed.
            ControlLine::writeLine(Control::refusal(tooLong), descriptor);
        } else if (const std::optional<std::string>& request = read.line) {
            auto reply = std::make_shared<std::promise<std::string>>();
            std::future<std::string> replied = reply->get_future();
            bool asked = false;
            {
                std::lock_guard lock(shared->mutex);
                if (!shared->stopping) {
                    asked = QMetaObject::invokeMethod(
                        shared->mainThread.get(),
                        [reply = std::move(reply), answer = shared->answer, request = *request] {
                            reply->set_value(answer(request));
                        },
                        Qt::QueuedConnection);
                }
            }
            if (asked) {
                try {
                    ControlLine::writeLine(replied.get(), descriptor);
                } catch (const std::future_error&) {
                    // The server stopped before the main thread came to this request.
                }
            }
        }
    }
    std::lock_guard lock(shared->mutex);
    shared->connections.erase(descriptor);
    ::close(descriptor);
    shared->changed.notify_all();
}

bool ControlServer::isAnswering(const std::string& path)
{
    const std::optional<std::string> reply = ControlLine::ask(path, R"({"command":"status"})", std::chrono::seconds(5));
    return reply && isObject(JsonText::read(*reply));
}

bool ControlServer::handOver(const std::string& path, const std::string& playlist)
{
    const std::string request = JsonText::compact(nlohmann::json{{"command", "open"}, {"path", playlist}});
    const std::optional<std::string> reply = ControlLine::ask(path, request, std::chrono::seconds(20));
    if (!reply)
        return false;
    const std::optional<nlohmann::json> value = JsonText::read(*reply);
    if (!isObject(value))
        return false;
    const auto ok = value->find("ok");
    return ok != value->end() && ok->is_boolean() && ok->get<bool>();
}
