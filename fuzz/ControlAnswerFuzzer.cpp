// Random request lines for the control socket's answering function, against a session holding
// a small playlist and a player on a fake engine. Whatever the bytes, the reply must be one
// JSON object with a boolean "ok", written compact on one line in the control reply's form.
//
// Needs the app half: the fuzz build is configured with -DDORVALE_BUILD_APP=ON.
#include "control/Control.h"
#include "platform/JsonText.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "support/FakeAudioEngine.h"

#include <QCoreApplication>

#include <stdlib.h>
#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::string folder;

void writeAged(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
    const timeval past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimes(path.c_str(), past);
}

Session& session()
{
    static Session* made = [] {
        char pattern[] = "/tmp/dorvale-control-fuzz-XXXXXX";
        folder = ::mkdtemp(pattern);
        // libFuzzer ends the run with exit(): the folder goes with it.
        std::atexit([] { std::filesystem::remove_all(folder); });
        ::setenv("DORVALE_PLAYER_HOME", folder.c_str(), 1);
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        static int argc = 1;
        static char name[] = "control-answer-fuzzer";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        for (const char* track : {"/a.mp3", "/b.mp3", "/c.mp3"})
            writeAged(folder + track, "bytes");
        writeAged(folder + "/list.yaml",
                  "title: Fuzz\nsections:\n  - title: One\n    tracks:\n      - file: a.mp3\n        title: Same\n"
                  "      - title: Album\n        tracks:\n          - b.mp3\n          - file: c.mp3\n            title: Same\n"
                  "      - file: soon.mp3\n");
        auto* session = new Session(std::make_unique<Player>(Keeping::nothing, std::make_unique<FakeAudioEngine>(),
                                                             [](const std::string&) { return std::optional<double>(61.25); }));
        session->open(folder + "/list.yaml");
        return session;
    }();
    return *made;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Session& held = session();
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    // "open" reads whatever file it is given: keep it to this run's own folder, so that a path
    // such as /dev/zero cannot hang the run.
    if (const auto parsed = JsonText::read(request); parsed && parsed->is_object()) {
        const auto command = parsed->find("command");
        const auto path = parsed->find("path");
        if (command != parsed->end() && *command == "open" && path != parsed->end() && path->is_string()
            && path->get<std::string>().rfind(folder + "/", 0) != 0)
            return -1;
    }
    const std::string reply = Control::answer(request, held);
    if (reply.find('\n') != std::string::npos)
        std::abort();
    const auto value = JsonText::read(reply);
    if (!value || !value->is_object() || !value->contains("ok") || !(*value)["ok"].is_boolean())
        std::abort();
    // Written straight from the session, the reply is still in the one fixed form of a reply.
    if (JsonText::controlReply(*value) != reply)
        std::abort();
    return 0;
}
