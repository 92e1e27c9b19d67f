// One start of the real app on the X11 platform, under a private Xvfb server: it shows its
// window with the welcome screen, answers on its socket and quits in order.
#include "support/RunningApp.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// What the X server shows: its top-level windows' names and the screen's pixels.
class ScreenShot {
public:
    explicit ScreenShot(const std::string& display)
        : m_display(XOpenDisplay(display.c_str()))
    {
    }
    ~ScreenShot()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool isOpen() const { return m_display; }

    std::vector<std::string> windowNames() const
    {
        std::vector<std::string> names;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return names;
        for (unsigned int i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(m_display, children[i], &name) && name) {
                names.emplace_back(name);
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return names;
    }

    // The top-level windows named `name` that are on the screen.
    std::vector<Window> mapped(const std::string& name) const
    {
        std::vector<Window> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return found;
        for (unsigned int i = 0; i < count; ++i) {
            char* title = nullptr;
            const bool named = XFetchName(m_display, children[i], &title) && title && name == title;
            if (title)
                XFree(title);
            XWindowAttributes attributes;
            if (named && XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable)
                found.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return found;
    }

    // Whether a window named `name` is on the screen, and whether it was shown without being
    // activated: Qt marks such a window with a last user time of 0 (_NET_WM_USER_TIME), which
    // tells the window manager not to give it the focus.
    struct Shown {
        bool mapped = false;
        bool withoutActivation = false;
    };
    Shown shown(const std::string& name) const
    {
        Shown result;
        const Atom userTime = XInternAtom(m_display, "_NET_WM_USER_TIME", False);
        for (Window window : mapped(name)) {
            result.mapped = true;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, window, userTime, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &left, &data) == Success && data) {
                if (format == 32 && items == 1 && *reinterpret_cast<unsigned long*>(data) == 0)
                    result.withoutActivation = true;
                XFree(data);
            }
        }
        return result;
    }

    // The size limits that the window named `name` gives the window manager (WM_NORMAL_HINTS);
    // absent while no such window is mapped or it gives none.
    struct Limits {
        bool hasMinimum = false;
        bool hasMaximum = false;
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };
    std::optional<Limits> limits(const std::string& name) const
    {
        for (Window window : mapped(name)) {
            XSizeHints hints{};
            long supplied = 0;
            if (!XGetWMNormalHints(m_display, window, &hints, &supplied))
                continue;
            Limits found;
            found.hasMinimum = hints.flags & PMinSize;
            found.hasMaximum = hints.flags & PMaxSize;
            found.minWidth = hints.min_width;
            found.minHeight = hints.min_height;
            found.maxWidth = hints.max_width;
            found.maxHeight = hints.max_height;
            return found;
        }
        return std::nullopt;
    }

    // The whole screen as 0xRRGGBB values, row by row; also written as a PPM file to `keep`.
    std::vector<unsigned> pixels(const std::string& keep, int* width, int* height) const
    {
        const int screen = DefaultScreen(m_display);
        *width = DisplayWidth(m_display, screen);
        *height = DisplayHeight(m_display, screen);
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, *width, *height, AllPlanes, ZPixmap);
        std::vector<unsigned> result;
        if (!image)
            return result;
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            unsigned shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return unsigned((pixel >> shift) & mask);
        };
        std::ofstream ppm(keep, std::ios::binary);
        ppm << "P6\n" << *width << " " << *height << "\n255\n";
        result.reserve(std::size_t(*width) * *height);
        for (int y = 0; y < *height; ++y) {
            for (int x = 0; x < *width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const unsigned r = channel(pixel, image->red_mask);
                const unsigned g = channel(pixel, image->green_mask);
                const unsigned b = channel(pixel, image->blue_mask);
                result.push_back(r << 16 | g << 8 | b);
                ppm << char(r) << char(g) << char(b);
            }
        }
        XDestroyImage(image);
        return result;
    }

private:
    Display* m_display;
};

// What the desktop's launchers hear: the start-up notification messages sent to the root window,
// put together from their 20-byte pieces.
class StartupMessages {
public:
    explicit StartupMessages(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
    {
        if (!m_display)
            return;
        m_begin = XInternAtom(m_display, "_NET_STARTUP_INFO_BEGIN", False);
        m_more = XInternAtom(m_display, "_NET_STARTUP_INFO", False);
        XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
        XSync(m_display, False);
    }
    ~StartupMessages()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // Every whole message received until `deadline` passes or one is complete.
    std::vector<std::string> receive(std::chrono::steady_clock::duration wait)
    {
        std::vector<std::string> whole;
        std::map<Window, std::string> partial;
        for (const auto deadline = std::chrono::steady_clock::now() + wait;
             whole.empty() && std::chrono::steady_clock::now() < deadline;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != ClientMessage || event.xclient.format != 8 ||
                    (event.xclient.message_type != m_begin && event.xclient.message_type != m_more))
                    continue;
                std::string& text = partial[event.xclient.window];
                if (event.xclient.message_type == m_begin)
                    text.clear();
                const char* bytes = event.xclient.data.b;
                const std::size_t length = strnlen(bytes, 20);
                text.append(bytes, length);
                if (length < 20) {
                    whole.push_back(text);
                    partial.erase(event.xclient.window);
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return whole;
    }

private:
    Display* m_display;
    Atom m_begin = 0;
    Atom m_more = 0;
};

// How many pixels lie within `tolerance` of `colour` in every channel.
std::size_t near(const std::vector<unsigned>& pixels, unsigned colour, int tolerance)
{
    std::size_t count = 0;
    for (unsigned pixel : pixels) {
        bool close = true;
        for (int shift : {16, 8, 0})
            close = close && std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= tolerance;
        count += close;
    }
    return count;
}

// Each test has a private X server and a fresh home of its own, both gone after it.
class X11Smoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Xvfb::program().empty())
            GTEST_SKIP() << "Xvfb is not installed";
        m_server = std::make_unique<Xvfb>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        home = RunningApp::temporaryHome();
        ASSERT_FALSE(home.empty());
    }

    void TearDown() override
    {
        std::error_code ignored;
        if (!home.empty())
            fs::remove_all(home, ignored);
    }

    std::string display() const { return m_server->display(); }

    std::string home;

private:
    std::unique_ptr<Xvfb> m_server;
};

TEST_F(X11Smoke, theAppStartsOnARealXServerAnswersAndQuitsInOrder)
{
    {
        RunningApp app({home, {}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display()}, {"WAYLAND_DISPLAY", std::nullopt}}});
        const auto status = app.waitForStatus(60s);
        ASSERT_TRUE(status) << app.log();
        EXPECT_EQ((*status)["playlist"]["open"], false);

        // The window, named for the desktop's window lists, shows the welcome screen on the page:
        // the page colour, the ink of the name and the masthead's rule, the icon's yellow and
        // the pencilled note.
        ScreenShot shot(display());
        ASSERT_TRUE(shot.isOpen());
        const std::string keep = std::string(DORVALE_TEST_SCRATCH) + "/x11-smoke-welcome.ppm";
        fs::create_directories(DORVALE_TEST_SCRATCH);
        bool shown = false;
        std::size_t page = 0, ink = 0, yellow = 0, pencil = 0;
        for (auto deadline = std::chrono::steady_clock::now() + 30s; !shown && std::chrono::steady_clock::now() < deadline;) {
            const auto names = shot.windowNames();
            int width = 0, height = 0;
            const std::vector<unsigned> pixels = shot.pixels(keep, &width, &height);
            page = near(pixels, 0x14151B, 0);
            ink = near(pixels, 0xECEAE2, 6);
            yellow = near(pixels, 0xE8D26B, 6);
            pencil = near(pixels, 0xE06B54, 6);
            shown = std::find(names.begin(), names.end(), "Dorvale Player") != names.end() && page > 360u * 500u &&
                    ink > 500 && yellow > 300 && pencil > 100;
            if (!shown)
                std::this_thread::sleep_for(200ms);
        }
        EXPECT_TRUE(shown) << "page " << page << ", ink " << ink << ", yellow " << yellow << ", pencil " << pencil
                           << "; see " << keep;
        app.signal(SIGTERM);
        EXPECT_EQ(app.waitForExit(), 0) << app.log();
        EXPECT_FALSE(fs::exists(app.socketPath()));
        EXPECT_EQ(app.log().find("could not connect to display"), std::string::npos) << app.log();
    }
}

// The window tells the window manager how far it may be sized: 360 to 560 wide, at least 560
// high (the menu bar comes on top of that), and as high as the person likes. Without a maximum
// the frame could be dragged wider than the page, leaving an empty strip beside it.
TEST_F(X11Smoke, theWindowManagerIsToldTheWindowsNarrowestWidestAndLowestSize)
{
    RunningApp app({home, {}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display()}, {"WAYLAND_DISPLAY", std::nullopt}}});
    ASSERT_TRUE(app.waitForStatus(60s)) << app.log();
    ScreenShot screen(display());
    ASSERT_TRUE(screen.isOpen());
    std::optional<ScreenShot::Limits> limits;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; !limits && std::chrono::steady_clock::now() < deadline;) {
        limits = screen.limits("Dorvale Player");
        if (!limits)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(limits) << "no window with size hints";
    EXPECT_TRUE(limits->hasMinimum);
    EXPECT_EQ(limits->minWidth, 360);
    EXPECT_GE(limits->minHeight, 560);
    EXPECT_TRUE(limits->hasMaximum);
    EXPECT_EQ(limits->maxWidth, 560);
    EXPECT_GE(limits->maxHeight, 32767);

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(), 0) << app.log();
}

// Started without a terminal, the app is either an agent's (the --mcp mode starts it so) and must
// not take the focus, or the desktop's, which hands it a start-up token (X11's DESKTOP_STARTUP_ID,
// Wayland's XDG_ACTIVATION_TOKEN): then its window comes up as usual.
TEST_F(X11Smoke, onlyAStartWithoutTerminalOrDesktopTokenShowsTheWindowWithoutActivation)
{
    struct Start {
        const char* token;  // the variable the desktop sets, or none
        bool withoutActivation;
    };
    for (const Start& start : {Start{nullptr, true}, Start{"DESKTOP_STARTUP_ID", false}, Start{"XDG_ACTIVATION_TOKEN", false}}) {
        const std::string what = start.token ? start.token : "no token";
        std::map<std::string, std::optional<std::string>> environment{
            {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display()}, {"WAYLAND_DISPLAY", std::nullopt},
            {"DESKTOP_STARTUP_ID", std::nullopt}, {"XDG_ACTIVATION_TOKEN", std::nullopt}};
        if (start.token)
            environment[start.token] = "dorvale-test_TIME1000";
        RunningApp app({home, {}, environment, true});
        ASSERT_TRUE(app.waitForStatus(60s)) << what << "\n" << app.log();

        ScreenShot screen(display());
        ASSERT_TRUE(screen.isOpen());
        ScreenShot::Shown shown;
        for (auto deadline = std::chrono::steady_clock::now() + 30s; !shown.mapped && std::chrono::steady_clock::now() < deadline;) {
            shown = screen.shown("Dorvale Player");
            if (!shown.mapped)
                std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(shown.mapped) << what;
        EXPECT_EQ(shown.withoutActivation, start.withoutActivation) << what;

        app.signal(SIGTERM);
        EXPECT_EQ(app.waitForExit(), 0) << what << "\n" << app.log();
    }
}

// A start from the desktop that hands its playlist to the running app shows no window, so it
// tells the launcher itself that it is over; otherwise the busy pointer stays until its timeout.
TEST_F(X11Smoke, aStartThatHandsItsPlaylistOverEndsTheLaunchersFeedback)
{
    const std::map<std::string, std::optional<std::string>> x11{
        {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display()}, {"WAYLAND_DISPLAY", std::nullopt},
        {"DESKTOP_STARTUP_ID", std::nullopt}, {"XDG_ACTIVATION_TOKEN", std::nullopt}};
    {
        RunningApp first({home, {}, x11});
        ASSERT_TRUE(first.waitForStatus(60s)) << first.log();

        StartupMessages messages(display());
        ASSERT_TRUE(messages.isOpen());
        auto fromTheDesktop = x11;
        fromTheDesktop["DESKTOP_STARTUP_ID"] = "dorvale-test-2_TIME2000";
        RunningApp second({home, {}, fromTheDesktop, true});
        EXPECT_EQ(second.waitForExit(), 0) << second.log();
        EXPECT_EQ(messages.receive(10s), std::vector<std::string>{"remove: ID=dorvale-test-2_TIME2000"});

        first.signal(SIGTERM);
        EXPECT_EQ(first.waitForExit(), 0) << first.log();
    }
}

}
