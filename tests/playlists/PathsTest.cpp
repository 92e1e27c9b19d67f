/*
 * Checks the path helpers in Paths against tables of cases, each run under a gtest SCOPED_TRACE so
 * that a failure names its input. HomeVariable replaces the HOME environment variable for one
 * scope and puts the earlier value, or its absence, back when it is destroyed. That lets tilde
 * expansion be tried with HOME set, empty or missing. passwordHome and userName read the running
 * user's entry in the password database, so the expected results follow the machine that runs the
 * tests. absolute and standardized are checked together, and standardized is applied twice to show
 * that a second pass changes nothing.
 */
#include "playlists/Paths.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets HOME (or unsets it, for nullopt) for one scope.
class HomeVariable {
public:
    // Reads HOME before changing it so that the destructor can restore it; a nullopt value unsets
    // the variable rather than setting it to empty text.
    explicit HomeVariable(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("HOME"))
            saved = old;
        if (value)
            ::setenv("HOME", value->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    // Restores HOME to its state at construction: set back to the saved text, or unset when there
    // was none.
    ~HomeVariable()
    {
        if (saved)
            ::setenv("HOME", saved->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    // Stays empty when HOME was not set at construction.
    std::optional<std::string> saved;
};

// Falls back to "/" when the user has no password entry or the entry has no home folder.
std::string passwordHome()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

std::string userName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

}

TEST(Paths, ExpandTilde)
{
    // Expected results join own with "/x", so a home of "/" is first turned into "" to make the
    // expectation "/x" rather than "//x".
    const std::string own = passwordHome();
    const struct {
        std::optional<std::string> home;
        std::string path;
        std::string expanded;
    } cases[] = {
        {"/home/tester", "~", "/home/tester"},
        {"/home/tester", "~/a/b", "/home/tester/a/b"},
        {"/home/tester/", "~/a", "/home/tester/a"},
        {"/", "~/a", "/a"},
        {"/", "~", "/"},
        // Only a leading "~" is the home folder.
        {"/home/tester", "a/~/b", "a/~/b"},
        {"/home/tester", "/~", "/~"},
        {"/home/tester", "", ""},
        {"/home/tester", "~~", "~~"},
        // "~name" is that user's home folder; an unknown user is left as written.
        {"/home/tester", "~" + userName() + "/x", (own == "/" ? "" : own) + "/x"},
        {"/home/tester", "~no-such-user-of-dorvale/x", "~no-such-user-of-dorvale/x"},
        // Without HOME, or with an empty one, the password database says where home is.
        {std::nullopt, "~/x", (own == "/" ? "" : own) + "/x"},
        {"", "~/x", (own == "/" ? "" : own) + "/x"},
    };
    // Each case sets HOME for its own iteration only; the HomeVariable goes out of scope before
    // the next case starts.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.home ? "HOME=" + *c.home : "no HOME") + " " + c.path);
        HomeVariable home(c.home);
        EXPECT_EQ(Paths::expandTilde(c.path), c.expanded);
    }
}

TEST(Paths, AbsoluteAndStandardized)
{
    const struct {
        const char* path;
        const char* base;
        const char* absolute;
        const char* standardized;
    } cases[] = {
        {"a", "/b", "/b/a", "/b/a"},
        {"a", "/b/", "/b/a", "/b/a"},
        {"a", "/", "/a", "/a"},
        {"/a", "/b", "/a", "/a"},
        {"", "/b", "/b/", "/b"},
        {"./a/../c", "/b", "/b/./a/../c", "/b/c"},
        {"../../..", "/b", "/b/../../..", "/"},
        {"/..", "/b", "/..", "/"},
        {"//a//b/", "/b", "//a//b/", "/a/b"},
        {"/a/b/.", "/b", "/a/b/.", "/a/b"},
        // Names that only begin with dots are names.
        {"/a/..b/.c/...", "/b", "/a/..b/.c/...", "/a/..b/.c/..."},
        // Bytes URLs would encode come through unchanged.
        {"a b/#1?%20.yaml", "/x y", "/x y/a b/#1?%20.yaml", "/x y/a b/#1?%20.yaml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " against " + c.base);
        // absolute joins the path onto the base as text: "a" against "/b/" gives "/b/a", and "."
        // and ".." stay as written. Only standardized resolves them, so "../../.." against "/b"
        // ends at "/".
        const std::string absolute = Paths::absolute(c.path, c.base);
        EXPECT_EQ(absolute, c.absolute);
        EXPECT_EQ(Paths::standardized(absolute), c.standardized);
        // Standardizing twice changes nothing.
        EXPECT_EQ(Paths::standardized(Paths::standardized(absolute)), c.standardized);
    }
}

TEST(Paths, LastComponentAndFolder)
{
    const struct {
        const char* path;
        const char* last;
        const char* folder;
    } cases[] = {
        {"/a/b", "b", "/a"},
        {"/a/b/", "b", "/a"},
        {"/a", "a", "/"},
        {"/", "/", "/"},
        {"b", "b", "."},
        {"/a/b.yaml", "b.yaml", "/a"},
    };
    // A trailing slash is ignored ("/a/b/" gives "b" and "/a"). The root is its own last component
    // and its own folder, and a bare name's folder is ".".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Paths::lastComponent(c.path), c.last);
        EXPECT_EQ(Paths::folderOf(c.path), c.folder);
    }
}
