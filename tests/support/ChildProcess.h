/*
 * Spawns a program with posix_spawn, with /dev/null as its standard input, and collects its
 * standard output and error through pipes until both close or a deadline passes; it then reaps the
 * child and reports its exit status. Environment builds the child's environment from this
 * process's own with changes applied, buildFolder and program locate the binary, and run ties
 * these together.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// Runs a program as a child process and collects what it writes, for tests of whole modes.
namespace ChildProcess {

struct Result {
    int status = -1;  // exit status, or -1 when it did not exit normally (or timed out)
    std::string out;
    std::string err;
};

struct Options {
    // Set (or, with no value, remove) these variables; the rest of the environment is kept.
    std::map<std::string, std::optional<std::string>> environment;
    std::string workingFolder;
    std::chrono::seconds deadline{60};
};

// This process's environment with some variables set (those with a value) or removed (those
// without), in the form exec and posix_spawn take. Keep it alive while the pointers are used.
class Environment {
public:
    using Changes = std::map<std::string, std::optional<std::string>>;

    explicit Environment(const Changes& changes)
    {
        std::map<std::string, std::string> variables;
        // Entries without '=' are skipped, and the map keeps one value per name.
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        // Changes apply after the copy, so a value overrides and an empty optional removes;
        // removing an absent name does nothing.
        for (const auto& [name, value] : changes) {
            if (value)
                variables[name] = *value;
            else
                variables.erase(name);
        }
        for (const auto& [name, value] : variables)
            m_texts.push_back(name + "=" + value);
        // Pointers are taken only once m_texts is complete, since a push_back could reallocate and
        // move the strings; m_texts must not change afterwards, and copying is deleted for the
        // same reason.
        for (std::string& text : m_texts)
            m_pointers.push_back(text.data());
        // The array must end in a null pointer for posix_spawn.
        m_pointers.push_back(nullptr);
    }

    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    char** entries() { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

// The build folder: DORVALE_BINARY_DIR as ctest sets it, else the folder above the test's own.
inline std::string buildFolder()
{
    if (const char* binary = std::getenv("DORVALE_BINARY_DIR"))
        return binary;
    char path[4096];
    // readlink writes no terminator, so its length is used. If it fails, "./tests/x" gives "."
    // after both cuts; "/b/tests/t" gives "/b".
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("./tests/x");
    self = self.substr(0, self.rfind('/'));
    return self.substr(0, self.rfind('/'));
}

// The built dorvale-player.
inline std::string program()
{
    return buildFolder() + "/bin/dorvale-player";
}

inline Result run(const std::string& path, const std::vector<std::string>& arguments, const Options& options = {})
{
    Environment environment(options.environment);
    // The path doubles as argv[0].
    std::vector<std::string> argumentTexts{path};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentTexts)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    Result result;
    // If a pipe cannot be made, the result keeps status -1 and empty output.
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as input, a child that reads sees end of input at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    if (!options.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environment.entries());
    // The parent closes its own write ends next; while it held them, the reads below would never
    // see end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + options.deadline;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    bool timedOut = false;
    while (open > 0) {
        // Recomputed on each pass so that poll never waits past the deadline: with 60 s allowed
        // and 59.5 s gone, poll waits 500 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // A failed poll, such as one interrupted by a signal, is retried; the deadline is still
        // checked at the top.
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR are read as well, so that the read returns 0 or -1 and the
            // stream is closed. A closed entry has fd -1, which poll ignores.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Only reached with streams still open after a timeout.
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0)
            ::close(fd.fd);
    }
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    // waitpid is retried when interrupted, so the child is always reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // -1 stands for a timeout or an end by signal; otherwise this is the child's own exit code.
    result.status = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}
