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
#include <string>
#include <vector>

extern char** environ;

// A private X server on a free display, ended when this goes. DORVALE_TEST_DISPLAY (":52", say)
// names the display to take instead, for machines where several people share the numbers.
class Xvfb {
public:
    static std::string program()
    {
        for (const char* candidate : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
            if (::access(candidate, X_OK) == 0)
                return candidate;
        }
        return {};
    }

    Xvfb()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        // The server picks a free display itself (or takes the one named) and writes its number
        // on the given descriptor once it is ready.
        const std::string fd = std::to_string(ends[1]);
        std::string path = program();
        std::vector<std::string> texts{path, "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
        if (const char* named = std::getenv("DORVALE_TEST_DISPLAY"); named && *named)
            texts.insert(texts.begin() + 1, named);
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        if (::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);

        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{ends[0], POLLIN, 0};
            if (::poll(&waiting, 1, 200) <= 0)
                continue;
            char c;
            if (::read(ends[0], &c, 1) != 1)
                break;
            if (c == '\n') {
                m_display = ":" + number;
                break;
            }
            number.push_back(c);
        }
        ::close(ends[0]);
    }

    ~Xvfb()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};
