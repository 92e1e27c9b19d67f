#include "platform/ExistenceProbe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool statExists(const std::string& path)
{
    struct stat attributes;
    return ::stat(path.c_str(), &attributes) == 0;
}

}

// One probe answers a run of paths exactly as a stat of each whole path does, whatever the
// order in which folders come and go: a held folder must never answer for a path in another.
TEST(ExistenceProbe, AnswersAsStatDoesForEveryPathInARow)
{
    std::string pattern = (fs::temp_directory_path() / "dvp-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string f = pattern;
    fs::create_directories(f + "/audio/inner");
    std::ofstream(f + "/audio/here.ogg") << "x";
    std::ofstream(f + "/audio/inner/deep.ogg") << "x";
    std::ofstream(f + "/audio/empty.ogg");
    fs::create_symlink(f + "/audio", f + "/linked");
    fs::create_symlink(f + "/audio/gone.ogg", f + "/audio/dangling.ogg");

    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {f + "/audio/here.ogg", true},
        {f + "/audio/gone.ogg", false},
        {f + "/audio/empty.ogg", true},           // existence is all that counts
        {f + "/audio/inner", true},               // a folder counts
        {f + "/audio/dangling.ogg", false},       // a link to nothing
        {f + "/nowhere/one.ogg", false},          // a folder that is not there
        {f + "/nowhere/two.ogg", false},
        {f + "/audio/here.ogg", true},            // back to a folder seen before
        {f + "/audio/here.ogg/inside.ogg", false},  // a file in the way of a folder
        {f + "/linked/here.ogg", true},           // a folder reached through a link
        {f + "/audio/inner/deep.ogg", true},
        {f + "/audio/inner/../here.ogg", true},   // not standardized: the kernel walks ".."
        {f + "/audio/", true},                    // no last name: the whole path
        {f + "/audio/.", true},
        {f + "/audio/..", true},
        {"/", true},
        {"relative/name.ogg", false},
        {f + "/nowhere", false},
        {f + "/audio/here.ogg" + std::string("\0tail", 5), true},  // stat reads up to the NUL
    };
    ExistenceProbe probe;
    for (const auto& one : cases) {
        SCOPED_TRACE(one.path);
        ASSERT_EQ(statExists(one.path), one.exists);
        EXPECT_EQ(probe.exists(one.path), one.exists);
        // And the attributes read are the whole path's own.
        struct stat whole {};
        ::stat(one.path.c_str(), &whole);
        const auto read = probe.attributes(one.path);
        ASSERT_EQ(read.has_value(), one.exists);
        if (read) {
            EXPECT_EQ(read->st_ino, whole.st_ino);
            EXPECT_EQ(read->st_size, whole.st_size);
            EXPECT_EQ(read->st_mtim.tv_sec, whole.st_mtim.tv_sec);
            EXPECT_EQ(read->st_mtim.tv_nsec, whole.st_mtim.tv_nsec);
        }
    }
    // A folder that appears after the probe found it missing is seen once the probe let go of
    // it: it holds the last four folders it used, and asks again when it comes back to another.
    EXPECT_FALSE(probe.exists(f + "/later/one.ogg"));
    fs::create_directory(f + "/later");
    std::ofstream(f + "/later/one.ogg") << "x";
    for (const std::string& other : {f + "/audio/here.ogg", f + "/audio/inner/deep.ogg", f + "/linked/here.ogg", f + "/audio"})
        EXPECT_TRUE(probe.exists(other));
    EXPECT_TRUE(probe.exists(f + "/later/one.ogg"));
    fs::remove_all(f);
}
