/*
 * Launches the app fully detached and later checks whether it still runs. start resolves and keeps
 * the running executable's path, then builds the app's environment: the inherited one, topped up
 * from `systemctl --user show-environment` when no display variable is set, and falling back to
 * offscreen Qt when there is still no display. It then forks a middle child that calls setsid and
 * forks the app, which resets its signals, points its standard streams at /dev/null, closes every
 * other descriptor and execs. The middle child reports the app's process id through a
 * close-on-exec pipe and exits, and the caller reaps it. isRunning compares /proc/<pid>/exe with
 * the path kept by rememberExecutable, so it answers false until that path is resolved.
 */
#include "platform/AppStarter.h"

#include "platform/SessionEnvironment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

// Function-local static, created on first use; an empty path means it is not resolved yet or
// readlink failed.
std::string& executable()
{
    static std::string path;
    return path;
}

bool has(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as absent, so an empty DISPLAY left by the host
    // still triggers the session lookup.
    return value && *value;
}

// Everything `descriptor` gives until its end of file, or nothing when that end has not come
// within `patience`.
std::optional<std::string> readToTheEnd(int descriptor, std::chrono::milliseconds patience)
{
    std::string output;
    // One deadline covers every poll and read, so the patience bounds the whole wait rather than
    // each call.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd watch{descriptor, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        // An interrupted poll loops back and recomputes what is left of the deadline.
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero is a timeout and any other failure is treated the same way: no output at all.
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // A read of 0 is end of file, which arrives once every write end is closed; a failed read
        // also ends with what was gathered so far.
        if (count <= 0)
            return output;
        output.append(buffer, static_cast<size_t>(count));
    }
}

// What `systemctl --user show-environment` prints, when it answers in time and succeeds.
// Fixed arguments, no shell, no input; given up after two seconds.
std::optional<std::string> showEnvironment()
{
    const char* program = nullptr;
    // Only these two fixed paths are tried, not a PATH search.
    for (const char* candidate : {"/usr/bin/systemctl", "/bin/systemctl"}) {
        if (::access(candidate, X_OK) == 0) {
            program = candidate;
            break;
        }
    }
    if (!program)
        return std::nullopt;

    int pipeEnds[2];
    // Close-on-exec keeps both ends out of any other child; the dup2 onto descriptor 1 gives
    // systemctl a copy without that flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t everything, nothing;
    sigfillset(&everything);
    sigemptyset(&nothing);
    // Every signal starts with its default disposition and an empty mask in systemctl, whatever
    // this process ignores or blocks.
    posix_spawnattr_setsigdefault(&attributes, &everything);
    posix_spawnattr_setsigmask(&attributes, &nothing);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char* const arguments[] = {const_cast<char*>(program), const_cast<char*>("--user"),
                               const_cast<char*>("show-environment"), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[1]);
    // The parent's write end was closed just above; otherwise the read would never see end of file
    // and would always run out the two seconds.
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }

    const std::optional<std::string> output = readToTheEnd(pipeEnds[0], std::chrono::seconds(2));
    ::close(pipeEnds[0]);
    // On timeout the child is killed so the waitpid below cannot block on it.
    if (!output)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // A timeout, a signal death or a non-zero exit all yield nothing.
    if (!output || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

// The user manager's environment: where the graphical session put its display and bus.
std::map<std::string, std::string> sessionEnvironment()
{
    const auto output = showEnvironment();
    // With no answer the map is empty, so appEnvironment takes nothing from the session.
    return output ? SessionEnvironment::parse(*output) : std::map<std::string, std::string>();
}

std::vector<std::string> appEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    // The host already gives a display, so its environment passes through unchanged.
    if (has("DISPLAY") || has("WAYLAND_DISPLAY"))
        return entries;

    const auto session = sessionEnvironment();
    bool display = false;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
        const auto found = session.find(name);
        // A name is taken only when the session has a non-empty value and the host has none.
        // XDG_RUNTIME_DIR, for example, is left as the host set it.
        if (found == session.end() || found->second.empty() || has(name))
            continue;
        // Only a display variable taken from the session counts; the bus or runtime-dir variables
        // alone do not.
        if (std::strcmp(name, "DISPLAY") == 0 || std::strcmp(name, "WAYLAND_DISPLAY") == 0)
            display = true;
        // Replace an empty value that the host left behind rather than adding a second entry.
        const std::string prefix = std::string(name) + "=";
        // Removes every existing NAME= entry, so the new value is the only one.
        std::erase_if(entries, [&](const std::string& entry) { return entry.compare(0, prefix.size(), prefix) == 0; });
        entries.push_back(prefix + found->second);
    }
    // No display anywhere: the app still plays and serves agents, without a window.
    if (!display && !std::getenv("QT_QPA_PLATFORM"))
        entries.emplace_back("QT_QPA_PLATFORM=offscreen");
    return entries;
}

// In the app's process, before exec: nothing of ours may leak into it.
[[noreturn]] void becomeTheApp(const char* program, char* const* arguments, char* const* environment)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    // SIGKILL and SIGSTOP cannot be changed; sigaction failures for other numbers are ignored.
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &standard, nullptr);
    }
    sigset_t nothing;
    sigemptyset(&nothing);
    ::sigprocmask(SIG_SETMASK, &nothing, nullptr);

    // Without /dev/null the child exits with 127 before exec.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
        ::_exit(127);
    // If `null` is above 2, the close_range below closes it.
    for (int stream = 0; stream < 3; ++stream)
        ::dup2(null, stream);
    // Falls back to closing each descriptor up to the open-file limit (or 1024 when that is
    // unknown) when close_range fails.
    if (::close_range(3, ~0U, 0) != 0) {
        const long limit = ::sysconf(_SC_OPEN_MAX);
        for (long descriptor = 3; descriptor < (limit > 0 ? limit : 1024); ++descriptor)
            ::close(static_cast<int>(descriptor));
    }
    ::execve(program, arguments, environment);
    ::_exit(127);
}

}

namespace AppStarter {

void rememberExecutable()
{
    // Resolved once; later calls keep the first path even if the file is replaced.
    if (!executable().empty())
        return;
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // A length equal to the buffer may be truncated, so it is rejected and the path stays empty.
    if (length > 0 && static_cast<size_t>(length) < buffer.size())
        executable().assign(buffer.data(), static_cast<size_t>(length));
}

pid_t start()
{
    rememberExecutable();
    if (executable().empty())
        return 0;

    // Everything the children need is made before fork: they only call async-signal-safe functions.
    std::vector<std::string> environment = appEnvironment();
    // The pointers point into `environment`. It lives in this frame and fork copies it, so the
    // children use it without allocating.
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    std::string program = executable();
    char* const arguments[] = {program.data(), nullptr};

    // The middle child tells the app's process id through a pipe that the app does not keep.
    int told[2];
    // Without a pipe the app still starts, but its process id is not learnt and start returns 0.
    if (::pipe2(told, O_CLOEXEC) != 0)
        told[0] = told[1] = -1;
    const pid_t middle = ::fork();
    if (middle < 0) {
        if (told[0] >= 0) {
            ::close(told[0]);
            ::close(told[1]);
        }
        return 0;
    }
    // The middle child starts a new session, so the app leaves the caller's session and process
    // group. The middle child then exits at once, the app is reparented, and the caller never
    // holds it as a zombie.
    if (middle == 0) {
        ::setsid();
        const pid_t app = ::fork();
        if (app == 0)
            becomeTheApp(program.c_str(), arguments, environmentPointers.data());
        if (told[1] >= 0 && app > 0)
            (void)!::write(told[1], &app, sizeof app);
        ::_exit(0);
    }
    pid_t app = 0;
    // The parent closes its write end before reading, so a middle child that exits without writing
    // gives end of file and app stays 0.
    if (told[1] >= 0) {
        ::close(told[1]);
        while (::read(told[0], &app, sizeof app) < 0 && errno == EINTR) { }
        ::close(told[0]);
    }
    int status = 0;
    // Reaps the middle child, which exits right after the second fork.
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    return app;
}

bool isRunning(pid_t app)
{
    if (app <= 0 || executable().empty())
        return false;
    // The same number may have gone to another program since: only our own executable counts.
    std::string buffer(4096, '\0');
    const std::string link = "/proc/" + std::to_string(app) + "/exe";
    // Fails for a process that is gone or cannot be inspected, and then the answer is false.
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    return length > 0 && std::string_view(buffer.data(), static_cast<size_t>(length)) == executable();
}

}
