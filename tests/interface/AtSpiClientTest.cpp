// The real app read by a real AT-SPI client, libatspi (what Orca reads through), as a screen
// reader on a Linux desktop reads it: under a private X server, on a private session bus that
// starts the accessibility bus as a desktop's does, with a playlist open and then playing. One
// table of the elements and what the client reads of each, then what it hears as they change and
// what their actions do.
#include "platform/SilentRecording.h"
#include "support/PrivateBus.h"
#include "support/RunningApp.h"
#include "support/Xvfb.h"

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const busLauncher = "/usr/libexec/at-spi-bus-launcher";

struct Unref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using Element = std::unique_ptr<AtspiAccessible, Unref>;

std::string taken(gchar* text)
{
    std::string made = text ? text : "";
    g_free(text);
    return made;
}

std::string roleOf(AtspiAccessible* element)
{
    return taken(atspi_accessible_get_role_name(element, nullptr));
}

std::string nameOf(AtspiAccessible* element)
{
    return taken(atspi_accessible_get_name(element, nullptr));
}

std::string descriptionOf(AtspiAccessible* element)
{
    return taken(atspi_accessible_get_description(element, nullptr));
}

std::vector<std::string> actionsOf(AtspiAccessible* element)
{
    std::vector<std::string> made;
    std::unique_ptr<AtspiAction, Unref> action(atspi_accessible_get_action_iface(element));
    if (!action)
        return made;
    const int count = atspi_action_get_n_actions(action.get(), nullptr);
    for (int i = 0; i < count; ++i)
        made.push_back(taken(atspi_action_get_action_name(action.get(), i, nullptr)));
    return made;
}

// Does the action named `name`; how long the call took, or none when it failed.
std::optional<std::chrono::milliseconds> act(AtspiAccessible* element, const std::string& name)
{
    std::unique_ptr<AtspiAction, Unref> action(atspi_accessible_get_action_iface(element));
    if (!action)
        return std::nullopt;
    const int count = atspi_action_get_n_actions(action.get(), nullptr);
    for (int i = 0; i < count; ++i) {
        if (taken(atspi_action_get_action_name(action.get(), i, nullptr)) != name)
            continue;
        GError* error = nullptr;
        const auto start = std::chrono::steady_clock::now();
        const bool done = atspi_action_do_action(action.get(), i, &error);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (error) {
            ADD_FAILURE() << name << " on " << nameOf(element) << ": " << error->message;
            g_error_free(error);
            return std::nullopt;
        }
        return done ? std::optional(took) : std::nullopt;
    }
    return std::nullopt;
}

struct Value {
    double current = -1, minimum = -1, maximum = -1;
};

std::optional<Value> valueOf(AtspiAccessible* element)
{
    std::unique_ptr<AtspiValue, Unref> value(atspi_accessible_get_value_iface(element));
    if (!value)
        return std::nullopt;
    return Value{atspi_value_get_current_value(value.get(), nullptr),
                 atspi_value_get_minimum_value(value.get(), nullptr),
                 atspi_value_get_maximum_value(value.get(), nullptr)};
}

// Every element below `root`, `root` first, as a client walks the tree.
std::vector<Element> everything(AtspiAccessible* root)
{
    std::vector<Element> made;
    made.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(root)));
    for (std::size_t i = 0; i < made.size(); ++i) {
        const int count = atspi_accessible_get_child_count(made[i].get(), nullptr);
        for (int child = 0; child < count; ++child) {
            if (AtspiAccessible* each = atspi_accessible_get_child_at_index(made[i].get(), child, nullptr))
                made.emplace_back(each);
        }
    }
    return made;
}

Element find(AtspiAccessible* root, const std::string& role, const std::function<bool(const std::string&)>& named)
{
    for (Element& element : everything(root)) {
        if (roleOf(element.get()) == role && named(nameOf(element.get())))
            return std::move(element);
    }
    return Element();
}

Element find(AtspiAccessible* root, const std::string& role, const std::string& name)
{
    return find(root, role, [&name](const std::string& each) { return each == name; });
}

// Lets the client take in what the app sent (events, replies) for a while.
void pump(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    do {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
}

bool waitFor(const std::function<bool()>& holds, std::chrono::seconds deadline = 20s)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        pump(20ms);
        if (holds())
            return true;
    }
    return false;
}

// The events the client heard: their kind and the name of the element they came from.
class Heard {
public:
    explicit Heard(const std::vector<const char*>& kinds)
        : m_listener(atspi_event_listener_new(&Heard::take, this, nullptr))
    {
        for (const char* kind : kinds)
            EXPECT_TRUE(atspi_event_listener_register(m_listener.get(), kind, nullptr)) << kind;
    }

    bool any(const std::string& kind, const std::string& from) const
    {
        for (const auto& [type, source] : m_events) {
            if (type == kind && source == from)
                return true;
        }
        return false;
    }
    void clear() { m_events.clear(); }

private:
    static void take(AtspiEvent* event, void* self)
    {
        static_cast<Heard*>(self)->m_events.emplace_back(event->type, nameOf(event->source));
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    std::unique_ptr<AtspiEventListener, Unref> m_listener;
    std::vector<std::pair<std::string, std::string>> m_events;
};

class AtSpiClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing here is optional: a machine without them fails this test, it is not skipped.
        ASSERT_FALSE(Xvfb::program().empty()) << "Xvfb is not installed (scripts/install-deps --test)";
        ASSERT_EQ(::access(busLauncher, X_OK), 0) << busLauncher << " is missing (at-spi2-core)";
        ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
        m_server = std::make_unique<Xvfb>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", m_server->display().c_str(), 1);
        // The client's first call asks the session bus for the accessibility bus, which starts
        // it as a desktop session does (the launcher, its bus and the registry).
        ASSERT_EQ(atspi_init(), 0);
        // Replies may be slow on a loaded machine; a call that waits for a dialog to close
        // would still end in a timeout.
        atspi_set_timeout(10000, 30000);

        m_home = RunningApp::temporaryHome();
        ASSERT_FALSE(m_home.empty());
        const fs::path music = fs::path(m_home) / "music";
        fs::create_directories(music);
        for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
            const fs::path recording = music / name;
            ASSERT_TRUE(SilentRecording::write(recording.string(), 60));
            const timeval past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
            ::utimes(recording.c_str(), past);
        }
        m_playlist = (music / "list.yaml").string();
        std::ofstream(m_playlist) << "title: Evening walks\n"
                                     "sections:\n"
                                     "  - title: Part one\n"
                                     "    note: Slow ones first.\n"
                                     "    tracks:\n"
                                     "      - file: one.wav\n        title: One\n"
                                     "      - file: two.wav\n        title: Two\n"
                                     "  - title: Part two\n"
                                     "    tracks:\n"
                                     "      - file: three.wav\n        title: Three\n";
        std::ofstream(fs::path(m_home) / "places.json")
            << "{\"" << (music / "two.wav").string() << "\": {\"at\": 0, \"heard\": true}}";

        m_app = std::make_unique<RunningApp>(RunningApp::Options{
            m_home, {m_playlist},
            {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", m_server->display()}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}}});
        ASSERT_TRUE(m_app->waitFor([](const nlohmann::json& status) { return status["playlist"].contains("title"); }))
            << m_app->log();
        ASSERT_TRUE(waitFor([this] {
            m_root = findApp();
            return m_root && element("push button", "One");
        }, 60s)) << "the client never found the app's rows\n" << m_app->log();
    }

    void TearDown() override
    {
        m_root.reset();
        m_app.reset();
        m_server.reset();
        std::error_code ignored;
        if (!m_home.empty())
            fs::remove_all(m_home, ignored);
    }

    Element findApp() const
    {
        Element desktop(atspi_get_desktop(0));
        const int count = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (int i = 0; i < count; ++i) {
            Element app(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
            if (app && nameOf(app.get()) == "dorvale-player")
                return app;
        }
        return Element();
    }

    Element element(const std::string& role, const std::string& name) const { return find(m_root.get(), role, name); }

    std::string playback() const
    {
        const auto status = m_app->waitForStatus();
        return status ? (*status)["playback"].value("state", "") : "";
    }

    std::unique_ptr<Xvfb> m_server;
    std::string m_home;
    std::string m_playlist;
    std::unique_ptr<RunningApp> m_app;
    Element m_root;
};

TEST_F(AtSpiClient, readsTheAppAsAScreenReaderNeedsItAndActsThroughIt)
{
    Heard heard({"object:property-change:accessible-description", "object:property-change:accessible-name",
                 "object:property-change:accessible-value"});

    // What the client reads of each element, once a track plays.
    Element one = element("push button", "One");
    ASSERT_TRUE(one);
    ASSERT_TRUE(act(one.get(), "Press"));
    ASSERT_TRUE(waitFor([&] { return descriptionOf(one.get()) == "playing"; })) << descriptionOf(one.get());
    EXPECT_EQ(playback(), "playing");

    struct Row {
        const char* role;
        std::function<bool(const std::string&)> name;
        const char* description;
        std::vector<std::string> actions;
    };
    const auto is = [](const char* text) { return [text](const std::string& name) { return name == text; }; };
    const char* const times = R"(\d:\d\d, \d:\d\d left)"; // played, and left
    const Row table[] = {
        {"push button", is("One"), "playing", {"Press"}},
        {"push button", is("Two"), "heard", {"Press"}},
        {"push button", is("Three"), "", {"Press"}},
        {"heading", is("Part one"), "", {}},
        {"heading", is("Part two"), "", {}},
        {"label", [times](const std::string& name) { return std::regex_match(name, std::regex(times)); }, "", {}},
        {"slider", is("Where the track is"), "", {"Increase", "Decrease"}},
        {"push button", is("Pause"), "", {"Press"}},
        {"push button", is("Back 15 seconds"), "", {"Press"}},
        {"push button", is("Forward 15 seconds"), "", {"Press"}},
        {"push button", is("Previous track"), "", {"Press"}},
        {"push button", is("Next track"), "", {"Press"}},
        {"push button", is("Speed"), "", {"Press"}},
        {"menu item", is("Open Playlist…"), "", {"Press"}},
    };
    for (const Row& row : table) {
        Element found = find(m_root.get(), row.role, row.name);
        ASSERT_TRUE(found) << "no " << row.role << " as expected, row " << (&row - table);
        SCOPED_TRACE(row.role + std::string(" ") + nameOf(found.get()));
        EXPECT_EQ(descriptionOf(found.get()), row.description);
        EXPECT_EQ(actionsOf(found.get()), row.actions);
    }
    // The note's tick, the rules and the buttons' shadows are not there at all.
    for (Element& each : everything(m_root.get())) {
        const std::string role = roleOf(each.get());
        EXPECT_NE(role, "invalid");
        EXPECT_FALSE(role == "image" && nameOf(each.get()).empty());
    }

    // The place in the track follows the time, as a value from 0 to 100 that tells of its
    // changes.
    Element scrubber = element("slider", "Where the track is");
    ASSERT_TRUE(scrubber);
    ASSERT_TRUE(valueOf(scrubber.get()));
    EXPECT_EQ(valueOf(scrubber.get())->minimum, 0);
    EXPECT_EQ(valueOf(scrubber.get())->maximum, 100);
    EXPECT_TRUE(waitFor([&] { return heard.any("object:property-change:accessible-value", "Where the track is"); }));
    EXPECT_GT(valueOf(scrubber.get())->current, 0);

    // Pressed again, the row pauses: its description and the bar's button say so, and tell.
    heard.clear();
    ASSERT_TRUE(act(one.get(), "Press"));
    EXPECT_TRUE(waitFor([&] { return descriptionOf(one.get()) == "paused"; })) << descriptionOf(one.get());
    EXPECT_TRUE(waitFor([&] { return heard.any("object:property-change:accessible-description", "One"); }));
    EXPECT_TRUE(waitFor([&] { return heard.any("object:property-change:accessible-name", "Play"); }));
    EXPECT_EQ(playback(), "paused");

    // The value set from outside seeks there.
    {
        std::unique_ptr<AtspiValue, Unref> value(atspi_accessible_get_value_iface(scrubber.get()));
        ASSERT_TRUE(atspi_value_set_current_value(value.get(), 50, nullptr));
    }
    EXPECT_TRUE(waitFor([&] { return valueOf(scrubber.get())->current == 50; }));
    const auto status = m_app->waitForStatus();
    ASSERT_TRUE(status);
    EXPECT_NEAR((*status)["playback"].value("position", 0.0), 30, 0.2);

    // Another row pressed starts its track.
    Element three = element("push button", "Three");
    ASSERT_TRUE(act(three.get(), "Press"));
    EXPECT_TRUE(waitFor([&] { return descriptionOf(three.get()) == "playing"; })) << descriptionOf(three.get());
    EXPECT_TRUE(waitFor([&] { return descriptionOf(one.get()).empty(); })) << descriptionOf(one.get());

    // "Open Playlist…" answers at once and opens its dialog after; the dialog's Cancel closes it.
    Element open = element("menu item", "Open Playlist…");
    const auto took = act(open.get(), "Press");
    ASSERT_TRUE(took);
    EXPECT_LT(took->count(), 5000);
    Element dialog;
    ASSERT_TRUE(waitFor([&] {
        dialog = find(m_root.get(), "dialog", [](const std::string&) { return true; });
        return bool(dialog);
    })) << "no file dialog";
    Element cancel = find(dialog.get(), "push button", "Cancel");
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(act(cancel.get(), "Press"));
    EXPECT_TRUE(waitFor([&] { return !find(m_root.get(), "dialog", [](const std::string&) { return true; }); }));
}

}

int main(int argc, char** argv)
{
    return PrivateBus::runTests(argc, argv);
}
