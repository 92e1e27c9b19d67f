/*
 * Tests ControlLine's socket helpers over real Unix-domain sockets. They cover building the
 * address, reading one newline-framed line with and without a byte limit, and writing a line. They
 * also cover connecting, naming why a connect fails, and the deadline-bound ask exchange.
 * SocketPair gives each case a connected pair: the code under test reads or writes the near end
 * while the test works the far end. listenAt stands up a bare listener at a path. A writer runs on
 * its own thread wherever a large send could block before the reader starts draining it.
 */
#include "control/ControlLine.h"
#include "control/SilentApp.h"
#include "support/ScratchFolder.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace {

// Owns both ends of a connected stream pair. If socketpair fails both stay -1, so send fails its
// assertion instead of writing to some other descriptor.
struct SocketPair {
    int near = -1;
    int far = -1;
    SocketPair()
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) {
            near = pair[0];
            far = pair[1];
        }
    }
    ~SocketPair()
    {
        closeFar();
        if (near >= 0)
            ::close(near);
    }
    // Resetting far to -1 makes a second call and the destructor skip it, so the descriptor is
    // closed only once.
    void closeFar()
    {
        if (far >= 0)
            ::close(far);
        far = -1;
    }
    // One write call with no retry: a short write fails the test. ASSERT inside a void member
    // returns only from send, so the calling test goes on after a failure.
    void send(const std::string& bytes) const { ASSERT_EQ(::write(far, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
};

// A listening socket at a path, as the server makes it.
int listenAt(const std::string& path)
{
    // On a bind or listen failure the socket is closed and -1 returned. The address comes from
    // ControlLine::address, so an over-long path binds its cut form.
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un record = ControlLine::address(path);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0 || ::listen(descriptor, 16) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

}

// The cut is by bytes, not characters. The long path is 1 + 101 = 102 ASCII bytes followed by two
// 2-byte "é". Keeping 103 bytes therefore keeps only the first byte (0xc3) of the first "é", and
// every byte of sun_path from index 103 on must stay zero.
TEST(ControlLine, AddressHoldsAtMost103BytesOfThePath)
{
    const sockaddr_un shortOne = ControlLine::address("/run/user/1000/dorvale-player/control.sock");
    EXPECT_EQ(shortOne.sun_family, AF_UNIX);
    EXPECT_STREQ(shortOne.sun_path, "/run/user/1000/dorvale-player/control.sock");
    for (size_t i = std::strlen(shortOne.sun_path); i < sizeof shortOne.sun_path; ++i)
        EXPECT_EQ(shortOne.sun_path[i], 0);

    // Cut by bytes, even inside a character: 102 ASCII bytes, then "é" (2 bytes) twice.
    const std::string longOne = "/" + std::string(101, 'a') + "\xc3\xa9\xc3\xa9";
    const sockaddr_un cut = ControlLine::address(longOne);
    EXPECT_EQ(std::string(cut.sun_path), longOne.substr(0, 103));
    EXPECT_EQ(static_cast<unsigned char>(cut.sun_path[102]), 0xc3);
    for (size_t i = 103; i < sizeof cut.sun_path; ++i)
        EXPECT_EQ(cut.sun_path[i], 0);
}

// readLine without a limit gives the bytes before the first newline, or whatever arrived before
// end of stream when no newline came. It gives nullopt only when the stream ends with nothing
// read.
TEST(ControlLine, ReadsOneLine)
{
    struct Case {
        const char* name;
        std::string sent;
        bool endOutput;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {"a line", "{\"command\":\"status\"}\n", false, "{\"command\":\"status\"}"},
        {"an empty line is a line", "\n", false, ""},
        {"what follows the newline is dropped", "one\ntwo\n", false, "one"},
        {"no newline before the end", "{\"command\"", true, "{\"command\""},
        {"nothing before the end", "", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SocketPair pair;
        pair.send(c.sent);
        // Only shutdown on the far end gives the reader end of stream; without it the cases
        // lacking a newline would block forever.
        if (c.endOutput)
            ::shutdown(pair.far, SHUT_WR);
        EXPECT_EQ(ControlLine::readLine(pair.near), c.line) << c.name;
    }
}

// The limit counts only bytes before the newline. A line of exactly the limit passes; one byte
// more gives isTooLong and no line. When there is nothing at all, the result is neither a line nor
// too long.
TEST(ControlLine, ALimitedReadStopsPastItsLimit)
{
    struct Case {
        const char* name;
        std::string sent;
        std::size_t limit;
        std::optional<std::string> line;
        bool isTooLong;
    };
    // 65546 bytes run past 65536, so the overflow can only be seen after more than 65536 bytes are
    // read. A limit of 65545 is one under the line's length; a limit of 65546 matches it exactly.
    const std::string chunkAndMore(65536 + 10, 'c');
    const Case cases[] = {
        {"a line of the limit", "0123456789\n", 10, "0123456789", false},
        {"one byte over", "0123456789a\n", 10, std::nullopt, true},
        {"the limit without a newline", "0123456789", 10, "0123456789", false},
        {"over it without a newline", "0123456789a", 10, std::nullopt, true},
        {"only what comes before the newline counts", "0123456789\nabcdef", 10, "0123456789", false},
        {"nothing", "", 10, std::nullopt, false},
        {"over it in a later chunk", chunkAndMore + "\n", 65536 + 9, std::nullopt, true},
        {"at it in a later chunk", chunkAndMore + "\n", 65536 + 10, chunkAndMore, false},
    };
    for (const Case& c : cases) {
        SocketPair pair;
        // The send runs on its own thread because a payload this large may not fit the socket
        // buffers until readLine drains them. Joining after the read keeps pair alive until the
        // writer is done.
        std::thread writer([&] {
            pair.send(c.sent);
            ::shutdown(pair.far, SHUT_WR);
        });
        const ControlLine::LimitedLine read = ControlLine::readLine(pair.near, c.limit);
        writer.join();
        EXPECT_EQ(read.line, c.line) << c.name;
        EXPECT_EQ(read.isTooLong, c.isTooLong) << c.name;
    }
}

TEST(ControlLine, ReadsALineLongerThanOneChunkWhole)
{
    SocketPair pair;
    // A 300000-byte line is written from a thread while readLine collects it whole on this one.
    const std::string request = "{\"command\":\"status\",\"x\":\"" + std::string(300000, 'x') + "\"}";
    std::thread writer([&] { ControlLine::writeLine(request, pair.far); });
    EXPECT_EQ(ControlLine::readLine(pair.near), request);
    writer.join();
}

TEST(ControlLine, WritesTheBytesAndOneNewline)
{
    SocketPair pair;
    // Each writeLine appends exactly one newline, even to an empty string, so the two calls give
    // "{\"ok\":false}\n\n".
    EXPECT_TRUE(ControlLine::writeLine("{\"ok\":false}", pair.near));
    EXPECT_TRUE(ControlLine::writeLine("", pair.near));
    char buffer[64] = {};
    ::shutdown(pair.near, SHUT_WR);
    std::string got;
    ssize_t n;
    while ((n = ::read(pair.far, buffer, sizeof buffer)) > 0)
        got.append(buffer, n);
    EXPECT_EQ(got, "{\"ok\":false}\n\n");
}

// The far end is closed first, so writes on the near end fail. writeLine must report that by
// returning false.
TEST(ControlLine, WritingToAVanishedPeerFailsWithoutASignal)
{
    SocketPair pair;
    pair.closeFar();
    // SIGPIPE would end this test process.
    EXPECT_FALSE(ControlLine::writeLine("{\"ok\":true}", pair.near));
}

// A missing socket file and a socket file whose listener has closed both count as nobody. Closing
// the listener leaves the file in place, which is the second case.
TEST(ControlLine, ConnectsOnlyWhereSomeoneListens)
{
    ScratchFolder folder;
    const std::string path = folder / "control.sock";
    EXPECT_EQ(ControlLine::connect(path, std::chrono::seconds(1)).outcome(), ControlLine::Connection::Outcome::nobody);

    const int listening = listenAt(path);
    ASSERT_GE(listening, 0);
    ControlLine::Connection connection = ControlLine::connect(path, std::chrono::seconds(1));
    EXPECT_TRUE(connection.isConnected());
    EXPECT_GE(connection.descriptor(), 0);
    ::close(listening);

    // A socket file nobody listens on any more.
    EXPECT_EQ(ControlLine::connect(path, std::chrono::seconds(1)).outcome(), ControlLine::Connection::Outcome::nobody);
}

// Every step of an exchange ends by its deadline, whatever holds it up: a connect that a full
// backlog keeps waiting, a write into buffers that nobody empties, a read of a reply that never
// comes or never ends.
TEST(ControlLine, EachStepOfAnExchangeEndsByItsDeadline)
{
    using namespace std::chrono_literals;
    // Each case stalls a different step. A filled backlog holds up the connect. Eight MiB of
    // padding (8 << 20 bytes) fills the write. A reply that is none or only begun holds up the
    // read.
    struct Case {
        const char* step;
        SilentApp::Backlog backlog;
        std::size_t padding;
        SilentApp::Reply reply = SilentApp::Reply::none;
    };
    const Case cases[] = {
        {"connect", SilentApp::Backlog::filled, 0},
        {"write", SilentApp::Backlog::room, std::size_t(8) << 20},
        {"read", SilentApp::Backlog::room, 0},
        // A reply cut short by the deadline is none.
        {"reply", SilentApp::Backlog::room, 0, SilentApp::Reply::begun},
    };
    // Each case must return nullopt no sooner than this bound, and well before the scaled
    // ten-second wait runs out.
    constexpr auto bound = 300ms;
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::string path = folder / "control.sock";
        const std::string request = R"({"command":"status","pad":")" + std::string(c.padding, 'x') + "\"}";
        // Declared before the stand-in, so that a call still waiting when an assertion fails is
        // freed by the stand-in's end before the future waits for it.
        std::future<std::optional<std::string>> asked;
        SilentApp app(path, c.backlog, c.reply);
        ASSERT_TRUE(app.ready()) << c.step;
        const auto start = std::chrono::steady_clock::now();
        // ask runs through std::async, so an unbounded call fails the wait_for check instead of
        // hanging the test.
        asked = std::async(std::launch::async, [&] { return ControlLine::ask(path, request, bound); });
        ASSERT_EQ(asked.wait_for(TestTime::scaled(10s)), std::future_status::ready) << c.step << " was not bounded";
        EXPECT_EQ(asked.get(), std::nullopt) << c.step;
        // Checking that the whole bound passed shows that the deadline, not an early error, ended
        // the call.
        EXPECT_GE(std::chrono::steady_clock::now() - start, bound) << c.step;
        // This connect takes a steady_clock time point rather than a duration.
        if (c.backlog == SilentApp::Backlog::filled) {
            // Someone is there, only too busy: never taken for a socket left behind.
            EXPECT_EQ(ControlLine::connect(path, std::chrono::steady_clock::now() + 50ms).outcome(),
                      ControlLine::Connection::Outcome::busy);
        }
    }
}

// Runs only as root. A forked child drops to group and user 65534 and listens in the folder, which
// chmod made writable by everyone. The child reports over the pipe whether listenAt succeeded
// (byte 1) and exits with 2 if it cannot drop privileges. connect must then name the peer a
// stranger, and ask must give no reply. The child is killed and reaped at the end.
TEST(ControlLine, NeverTalksToAServerOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    ScratchFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const std::string path = folder / "control.sock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        const int listening = listenAt(path);
        const char byte = listening >= 0 ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(ControlLine::connect(path, std::chrono::seconds(1)).outcome(), ControlLine::Connection::Outcome::stranger);
    EXPECT_EQ(ControlLine::ask(path, "{\"command\":\"status\"}", std::chrono::seconds(1)), std::nullopt);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}
