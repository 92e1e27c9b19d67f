#include "playback/Home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

namespace {

// Home reads DORVALE_PLAYER_HOME once per process, so each environment gets a process of its own.
std::string inChild(const std::map<std::string, std::optional<std::string>>& environment,
                    const std::function<std::string()>& work, const std::string& folder = {})
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        for (const auto& [name, value] : environment) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(2);
        const std::string answer = work();
        const bool written = ::write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

// An absolute home path of exactly `bytes` bytes, under /tmp.
std::string homeOfLength(std::size_t bytes, const std::string& filler = "h")
{
    std::string path = "/tmp/";
    while (path.size() + filler.size() <= bytes)
        path += filler;
    while (path.size() < bytes)
        path += "x";
    return path;
}

}

TEST(Home, FolderFromTheEnvironment)
{
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", "/tmp/some home/"}}, [] { return Home::folder(); }), "/tmp/some home");
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", "relative"}}, [] { return Home::folder(); }, "/tmp"), "/tmp/relative");
    // Present but empty still counts: it names the current directory, never the root.
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", ""}}, [] { return Home::folder(); }, "/tmp"), "/tmp");
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", ""}}, [] { return std::string(Home::testFolder() ? "set" : "unset"); }),
              "set");
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", std::nullopt}, {"XDG_STATE_HOME", "/state"}},
                      [] { return Home::folder(); }),
              "/state/dorvale-player");
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", std::nullopt}, {"XDG_STATE_HOME", std::nullopt}, {"HOME", "/home/someone"}},
                      [] { return Home::folder(); }),
              "/home/someone/.local/state/dorvale-player");
}

TEST(Home, TheEnvironmentIsReadOnce)
{
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", "/tmp/first"}},
                      [] {
                          const std::string first = Home::folder();
                          ::setenv("DORVALE_PLAYER_HOME", "/tmp/second", 1);
                          return first + " " + Home::folder();
                      }),
              "/tmp/first /tmp/first");
}

TEST(Home, SocketPathThreshold)
{
    // "/control.sock" is 13 bytes: a 86-byte home gives a 99-byte socket path, an 87-byte one 100.
    const std::string short86 = homeOfLength(86);
    const std::string long87 = homeOfLength(87);
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", short86}}, [] { return Home::socketPath(); }), short86 + "/control.sock");
    const std::string hashed = inChild({{"DORVALE_PLAYER_HOME", long87}}, [] { return Home::socketPath(); });
    EXPECT_EQ(hashed, Home::temporaryFolder() + "dorvale-player-" + Home::fnv1aBase36(long87) + ".sock");

    // Bytes, not characters: 43 two-byte letters make 86 bytes of home.
    const std::string wide = homeOfLength(87, "\xC3\xA9");
    ASSERT_EQ(wide.size(), 87u);
    EXPECT_EQ(inChild({{"DORVALE_PLAYER_HOME", wide}}, [] { return Home::socketPath(); }),
              Home::temporaryFolder() + "dorvale-player-" + Home::fnv1aBase36(wide) + ".sock");

    // Two homes that differ only far along get different sockets; the same home always the same.
    const std::string other = long87.substr(0, 86) + "y";
    EXPECT_NE(Home::fnv1aBase36(long87), Home::fnv1aBase36(other));
    EXPECT_EQ(hashed, inChild({{"DORVALE_PLAYER_HOME", long87}}, [] { return Home::socketPath(); }));
}

TEST(Home, Fnv1aInBase36)
{
    const struct {
        const char* bytes;
        const char* hash;
    } cases[] = {
        {"", "33niihzj4ux45"},  // 0xcbf29ce484222325, the offset basis itself
        {"a", "2o0ongoiv4rrg"},  // 0xaf63dc4c8601ec8c
        {"foobar", "214ng2xt5fmco"},  // 0x85944171f73967e8
    };
    for (const auto& c : cases)
        EXPECT_EQ(Home::fnv1aBase36(c.bytes), c.hash) << c.bytes;
}

TEST(Home, TemporaryFolderEndsInASlash)
{
    const std::string folder = Home::temporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(inChild({{"TMPDIR", "/var/tmp"}}, [] { return Home::temporaryFolder(); }).back(), '/');
}

// Without a runtime folder of the user's own, the socket goes into a folder named for the user
// inside the shared temporary folder, never straight into it.
TEST(Home, TheSharedTemporaryFolderGetsAFolderOfTheUsersOwn)
{
    const std::string runtime = "/run/user/" + std::to_string(::getuid());
    struct stat attributes;
    if (::stat(runtime.c_str(), &attributes) == 0 && attributes.st_uid == ::getuid())
        GTEST_SKIP() << "this machine gives the user " << runtime;
    const std::string own = "dorvale-player-" + std::to_string(::getuid()) + "/";
    EXPECT_EQ(inChild({{"TMPDIR", "/var/tmp"}}, [] { return Home::temporaryFolder(); }), "/var/tmp/" + own);
    EXPECT_EQ(inChild({{"TMPDIR", std::nullopt}}, [] { return Home::temporaryFolder(); }), "/tmp/" + own);
}
