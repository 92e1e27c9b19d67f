// What one client can make the app hold: the growth of this process's peak resident memory
// while its control server takes a 100 MB request line, and a line that never ends (bytes
// streamed with no newline, up to 400 MB offered), beside the same figure for an ordinary
// request. Also how many bytes the server took before it closed the connection.
//
//   bench/control_line_limit_bench
#include "control/ControlLine.h"
#include "control/ControlServer.h"

#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The peak resident size in KiB since the last reset.
long peakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Figures {
    double peakGrowthMB = 0;
    double takenMB = 0;
    std::size_t replyBytes = 0;
};

enum class Ending { newline, none };

// Streams `size` bytes (a newline last when asked) while the main thread serves, then reads
// the reply.
Figures offer(const std::string& path, std::size_t size, Ending ending)
{
    resetPeak();
    const long before = peakKiB();
    Figures figures;
    std::thread client([&] {
        ControlLine::Connection connection = ControlLine::connect(path, std::chrono::seconds(60));
        std::string chunk(65536, 'x');
        std::size_t sent = 0;
        while (connection.isConnected() && sent < size) {
            const std::size_t length = std::min(chunk.size(), size - sent);
            if (ending == Ending::newline && sent + length == size)
                chunk[length - 1] = '\n';
            const ssize_t n = ::send(connection.descriptor(), chunk.data(), length, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(connection.descriptor(), SHUT_WR);
        char buffer[65536];
        for (ssize_t n; (n = ::recv(connection.descriptor(), buffer, sizeof buffer, 0)) > 0;)
            figures.replyBytes += static_cast<std::size_t>(n);
        figures.takenMB = static_cast<double>(sent) / 1e6;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    client.join();
    figures.peakGrowthMB = static_cast<double>(peakKiB() - before) / 1024;
    return figures;
}

void print(const char* what, const Figures& figures)
{
    std::printf("%-40s peak RSS growth %8.1f MB   bytes taken %8.1f MB   reply %zu bytes\n", what, figures.peakGrowthMB,
                figures.takenMB, figures.replyBytes);
}

}

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/dorvale-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    QCoreApplication application(argc, argv);
    {
        // Echoes the length of what it got, so that the request's bytes are really used.
        auto server = ControlServer::listen(folder + "/control.sock", folder, [](std::string_view request) {
            return "{\"length\":" + std::to_string(request.size()) + "}";
        });
        if (!server)
            return 1;
        const std::string path = folder + "/control.sock";
        print("ordinary request (the yardstick)", offer(path, 30, Ending::newline));
        print("a line of 100 MB", offer(path, 100'000'000, Ending::newline));
        print("an endless line (400 MB offered)", offer(path, 400'000'000, Ending::none));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
