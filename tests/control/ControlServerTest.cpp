#include "control/ControlLine.h"
#include "control/ControlServer.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TestTime.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A server whose answer tells which request it got, counting the requests on the main thread.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder / "home/control.sock";
        server = ControlServer::listen(path, folder / "home", [this](std::string_view request) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++answered;
            requests.emplace_back(request);
            return "{\"got\":\"" + std::string(request) + "\"}";
        });
        ASSERT_TRUE(server);
    }

    // Runs `client` on its own thread while the main thread serves; gives its result.
    template <typename Client>
    auto whileServing(Client client) -> decltype(client())
    {
        auto result = std::async(std::launch::async, client);
        EXPECT_TRUE(waitUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 30));
        return result.get();
    }

    // Whether the client ends its output once the bytes are sent, or keeps it open.
    enum class Output { keptOpen, ended };

    // Connects, sends the bytes, ends its output when asked, and reads until the server closes.
    static std::string exchangeRaw(const std::string& path, const std::string& bytes, Output output)
    {
        ControlLine::Connection connection = ControlLine::connect(path, 20s);
        if (!connection.isConnected())
            return "(not connected)";
        if (!bytes.empty())
            ::send(connection.descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (output == Output::ended)
            ::shutdown(connection.descriptor(), SHUT_WR);
        std::string got;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(connection.descriptor(), buffer, sizeof buffer, 0)) > 0)
            got.append(buffer, n);
        return got;
    }

    // Sends `size` bytes of a request (ending in a newline when asked) for as long as the
    // server takes them, then reads until it closes: how many bytes it took, and its reply.
    struct Streamed {
        std::size_t sent = 0;
        std::string reply;
    };
    static Streamed stream(const std::string& path, std::size_t size, bool newline)
    {
        Streamed streamed;
        ControlLine::Connection connection = ControlLine::connect(path, 20s);
        if (!connection.isConnected())
            return streamed;
        std::string chunk(65536, 'x');
        while (streamed.sent < size) {
            const std::size_t length = std::min(chunk.size(), size - streamed.sent);
            if (newline && streamed.sent + length == size)
                chunk[length - 1] = '\n';
            const ssize_t n = ::send(connection.descriptor(), chunk.data(), length, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            streamed.sent += static_cast<std::size_t>(n);
        }
        char buffer[4096];
        for (ssize_t n; (n = ::recv(connection.descriptor(), buffer, sizeof buffer, 0)) > 0;)
            streamed.reply.append(buffer, n);
        return streamed;
    }

    ScratchFolder folder;
    std::string path;
    std::unique_ptr<ControlServer> server;
    const std::thread::id mainThread = std::this_thread::get_id();
    int answered = 0;
    std::vector<std::string> requests;
};

}

TEST_F(ServerTest, AnswersARequestOnTheMainThread)
{
    EXPECT_EQ(whileServing([&] { return ControlLine::ask(path, "{\"command\":\"status\"}", 20s); }),
              "{\"got\":\"{\"command\":\"status\"}\"}");
    EXPECT_EQ(answered, 1);
}

TEST_F(ServerTest, FramesEachConnectionAsOneRequestAndOneReply)
{
    struct Case {
        const char* name;
        std::string sent;
        Output output;
        std::string reply;
    };
    const Case cases[] = {
        {"two lines get one reply, then the close", "one\ntwo\n", Output::keptOpen, "{\"got\":\"one\"}\n"},
        {"an empty line is passed on", "\n", Output::keptOpen, "{\"got\":\"\"}\n"},
        {"a line without its newline", "[1,2]", Output::ended, "{\"got\":\"[1,2]\"}\n"},
        {"nothing at all gets nothing", "", Output::ended, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(whileServing([&] { return exchangeRaw(path, c.sent, c.output); }), c.reply) << c.name;
    EXPECT_EQ(requests, (std::vector<std::string>{"one", "", "[1,2]"}));
}

TEST_F(ServerTest, ReadsARequestLongerThanOneChunk)
{
    const std::string request(200000, 'r');
    const std::string reply = whileServing([&] { return exchangeRaw(path, request + "\n", Output::keptOpen); });
    EXPECT_EQ(reply, "{\"got\":\"" + request + "\"}\n");
}

TEST_F(ServerTest, GivesTwoHundredConcurrentClientsEachItsOwnReply)
{
    constexpr int clients = 200;
    std::atomic<int> right = 0;
    std::atomic<int> done = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            const std::string request = "{\"n\":" + std::to_string(i) + "}";
            if (ControlLine::ask(path, request, 30s) == "{\"got\":\"" + request + "\"}")
                ++right;
            ++done;
        });
    }
    EXPECT_TRUE(waitUntil([&] { return done == clients; }, 60));
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(right, clients);
    EXPECT_EQ(answered, clients);
}

TEST_F(ServerTest, ASilentClientHoldsUpNobody)
{
    ControlLine::Connection silent = ControlLine::connect(path, 20s);
    ASSERT_TRUE(silent.isConnected());
    ControlLine::Connection halfway = ControlLine::connect(path, 20s);
    ASSERT_TRUE(halfway.isConnected());
    ::send(halfway.descriptor(), "{\"comm", 6, MSG_NOSIGNAL);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(whileServing([&] { return ControlLine::ask(path, "x", 20s); }), "{\"got\":\"x\"}");
    // The server still ends with both waiting.
}

TEST_F(ServerTest, TheSocketFileIsTheOwnersOnly)
{
    struct stat attributes;
    ASSERT_EQ(::stat(path.c_str(), &attributes), 0);
    EXPECT_TRUE(S_ISSOCK(attributes.st_mode));
    EXPECT_EQ(attributes.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((folder / "home").c_str(), &attributes), 0);
    EXPECT_EQ(attributes.st_mode & 0777, 0700u);
}

TEST_F(ServerTest, ALiveSocketIsNeverTakenOver)
{
    EXPECT_EQ(ControlServer::listen(path, folder / "home", [](std::string_view) { return std::string("second"); }), nullptr);
    EXPECT_EQ(whileServing([&] { return ControlLine::ask(path, "first?", 20s); }), "{\"got\":\"first?\"}");
}

TEST_F(ServerTest, ItsEndLeavesNoThreadWaiting)
{
    ControlLine::Connection silent = ControlLine::connect(path, 20s);
    ASSERT_TRUE(silent.isConnected());
    // A request that reaches the server but never the main thread: the client gets no reply.
    auto pending = std::async(std::launch::async, [&] { return ControlLine::ask(path, "late", 20s); });
    std::this_thread::sleep_for(100ms);
    server.reset();
    EXPECT_EQ(pending.get(), std::nullopt);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(ControlLine::connect(path, 1s).outcome(), ControlLine::Connection::Outcome::nobody);
}

TEST(ControlServer, ReplacesASocketFileLeftBehind)
{
    ScratchFolder folder;
    const std::string path = folder / "control.sock";
    std::ofstream(path) << "left behind";
    auto server = ControlServer::listen(path, folder.path(), [](std::string_view) { return std::string("{}"); });
    ASSERT_TRUE(server);
    auto reply = std::async(std::launch::async, [&] { return ControlServer::isAnswering(path); });
    EXPECT_TRUE(waitUntil([&] { return reply.wait_for(0s) == std::future_status::ready; }, 30));
    EXPECT_TRUE(reply.get());
}

TEST(ControlServer, CannotListenWhereNoFolderCanBeMade)
{
    ScratchFolder folder;
    std::ofstream(folder / "file") << "not a folder";
    EXPECT_EQ(ControlServer::listen(folder / "file/control.sock", folder / "file", [](std::string_view) { return std::string(); }),
              nullptr);
}

TEST(ControlServer, NobodyAnswersWhereNoServerIs)
{
    ScratchFolder folder;
    EXPECT_FALSE(ControlServer::isAnswering(folder / "control.sock"));
    EXPECT_FALSE(ControlServer::handOver(folder / "control.sock", "/tmp/a.yaml"));
}

// What a client of another user gets: 0 connected and answered, 1 refused at connect, 2 connected
// and closed without a reply. Runs in a forked child as `uid`; only async-signal-safe calls.
static int tryAsAnotherUser(const std::string& path, uid_t uid)
{
    const sockaddr_un record = ControlLine::address(path);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(9);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0)
            ::_exit(1);
        const char request[] = "{\"command\":\"status\"}\n";
        // The server may have closed already: no SIGPIPE for that.
        (void)!::send(descriptor, request, sizeof request - 1, MSG_NOSIGNAL);
        char buffer[64];
        ::_exit(::read(descriptor, buffer, sizeof buffer) > 0 ? 0 : 2);
    }
    int status = -1;
    waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ServerTest, AnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    ::chmod(folder.path().c_str(), 0755);
    ::chmod((folder / "home").c_str(), 0755);
    // The file's mode keeps the other user out...
    EXPECT_EQ(tryAsAnotherUser(path, 65534), 1);
    // ...and were it opened, the peer check would close the connection without a reply.
    ::chmod(path.c_str(), 0666);
    EXPECT_EQ(tryAsAnotherUser(path, 65534), 2);
    EXPECT_EQ(answered, 0);
    // The owner is still served.
    EXPECT_EQ(whileServing([&] { return ControlLine::ask(path, "me", 20s); }), "{\"got\":\"me\"}");
}

namespace {

// What stands in the way of the socket is said in a sentence that names the socket file and the
// system's reason, for the app's log and for an agent.
TEST(ControlServer, SaysWhyItCannotListen)
{
    struct Case {
        const char* name;
        std::function<void(const ScratchFolder&)> plant;
        std::string socket;  // inside the scratch folder
        std::string reason;
    };
    const Case cases[] = {
        {"a folder at the socket's path",
         [](const ScratchFolder& folder) { std::filesystem::create_directories(folder / "home/control.sock"); },
         "home/control.sock", "Is a directory"},
        {"a file where the home folder should be",
         [](const ScratchFolder& folder) { std::ofstream(folder / "home") << "x"; },
         "home/control.sock", "Not a directory"},
        {"a socket folder outside the home that others may enter",
         [](const ScratchFolder& folder) {
             ::mkdir((folder / "shared").c_str(), 0777);
             ::chmod((folder / "shared").c_str(), 0777);
         },
         "shared/dorvale-player-x.sock", "Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        c.plant(folder);
        std::string failure;
        EXPECT_EQ(ControlServer::listen(folder / c.socket, folder / "home", [](std::string_view) { return std::string(); },
                                        &failure),
                  nullptr);
        EXPECT_EQ(failure, "the control socket " + (folder / c.socket) + " could not be made (" + c.reason + ").");
    }
}

// A path past the address's 103 bytes binds the cut path: that is the file the server names, so
// that the app removes exactly the file it made.
TEST(ControlServer, NamesTheFileItBoundForAPathPastTheAddressLimit)
{
    ScratchFolder folder;
    const std::string home = folder / "home";
    std::string path = home + "/";
    path += std::string(120 - path.size(), 'n') + ".sock";
    auto server = ControlServer::listen(path, home, [](std::string_view) { return std::string("{}"); });
    ASSERT_TRUE(server);
    EXPECT_EQ(server->path(), path.substr(0, 103));
    struct stat attributes {};
    ASSERT_EQ(::lstat(server->path().c_str(), &attributes), 0);
    EXPECT_TRUE(S_ISSOCK(attributes.st_mode));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}

namespace {

// The app's own server: one that cannot start says why, once, under dorvale.control.
TEST(ControlServer, TheAppsServerSaysWhyItCannotStart)
{
    ScratchFolder folder;
    // Each test runs in a process of its own, and nothing here asked for the home before.
    ::setenv("DORVALE_PLAYER_HOME", (folder / "home").c_str(), 1);
    std::filesystem::create_directories(folder / "home/control.sock");
    LogCapture log;
    EXPECT_FALSE(ControlServer::start());
    EXPECT_EQ(ControlServer::servedPath(), "");
    const auto said = log.of("dorvale.control");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].type, QtWarningMsg);
    EXPECT_EQ(said[0].text, "Agents cannot reach this app: the control socket " + (folder / "home/control.sock")
                                + " could not be made (Is a directory).");
}

// A client cannot make the app hold more than about one request line's limit: past it the
// server stops reading, says why, and closes.
TEST_F(ServerTest, ARequestLineOverItsLimitIsRefusedUnread)
{
    const std::size_t limit = ControlLine::requestLimit;
    const std::string refused = R"({"error":"The request is too long: a request line holds at most 1 MiB (1048576 bytes).","ok":false})" "\n";
    struct Case {
        const char* name;
        std::size_t size;
        bool newline;
    };
    const Case cases[] = {
        {"one byte over", limit + 2, true},
        {"a line of 100 MB", 100'000'000, true},
        {"an endless line (400 MB offered)", 400'000'000, false},
    };
    for (const Case& c : cases) {
        const Streamed streamed = whileServing([&] { return stream(path, c.size, c.newline); });
        EXPECT_EQ(streamed.reply, refused) << c.name;
        // What the server read, and what the socket buffers held when it closed.
        EXPECT_LT(streamed.sent, limit + (16u << 20)) << c.name;
    }
    EXPECT_EQ(answered, 0);

    // A line of the limit itself is read whole and answered.
    const std::string longest(limit, 'r');
    const std::string reply = whileServing([&] { return exchangeRaw(path, longest + "\n", Output::keptOpen); });
    EXPECT_EQ(reply, "{\"got\":\"" + longest + "\"}\n");
}

// However many clients connect and say nothing, the app serves a bounded number at once and
// keeps descriptors for its own files; the rest wait until there is room.
TEST_F(ServerTest, ServesABoundedNumberOfConnectionsAtOnce)
{
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    const auto before = openDescriptors();
    constexpr int idle = 300;
    const sockaddr_un record = ControlLine::address(path);

    // The idle clients live in a child process, so that only the server's descriptors are
    // counted here. For three seconds (more in a slower, checked build) it opens what it can (a
    // connect finds the backlog full until the server accepts), holds it until told, and exits.
    int toldToEnd[2];
    ASSERT_EQ(::pipe(toldToEnd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(toldToEnd[1]);
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const time_t end = now.tv_sec + 3 * TestTime::scale;
        for (int opened = 0; opened < idle && now.tv_sec < end; ::clock_gettime(CLOCK_MONOTONIC, &now)) {
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (descriptor < 0)
                break;
            if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&record), sizeof record) == 0) {
                ++opened;
            } else {
                ::close(descriptor);
                const timespec pause{0, 1'000'000};
                ::nanosleep(&pause, nullptr);
            }
        }
        char byte;
        (void)!::read(toldToEnd[0], &byte, 1);
        ::_exit(0);
    }
    ::close(toldToEnd[0]);

    const std::size_t bound = ControlServer::maximumConnections;
    EXPECT_TRUE(waitUntil([&] { return openDescriptors() - before >= static_cast<long>(bound); }, 20));
    letPass(0.5);
    EXPECT_LE(openDescriptors() - before, static_cast<long>(bound) + 1);

    ::close(toldToEnd[1]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(whileServing([&] { return ControlLine::ask(path, "after", 20s); }), "{\"got\":\"after\"}");
    EXPECT_TRUE(waitUntil([&] { return openDescriptors() <= before + 3; }, 20));
}

}
