/*
 * These tests check FolderMaker's three makers: makePrivate, make with a requested mode, and
 * makeOwn, each returning 0 or an errno value. The fixture gives every test a fresh mkdtemp folder
 * and sets the umask to 022 so that the resulting modes are fixed, restoring the previous mask
 * afterwards. `mode` reads a path's permission bits without following links, which lets the
 * socket-folder cases tell a link apart from the folder it points to.
 */
#include "platform/FolderMaker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

class FolderMakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "dvf-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // With 022, make(..., 0777) must give 0755, as mkdir -p would; the old mask is restored in
        // TearDown.
        mask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(mask);
        fs::remove_all(folder);
    }

    // lstat does not follow a symlink; & 07777 keeps the permission and special bits and drops the
    // file type.
    static mode_t mode(const std::string& path)
    {
        struct stat attributes {};
        ::lstat(path.c_str(), &attributes);
        return attributes.st_mode & 07777;
    }

    std::string folder;
    mode_t mask = 0;
};

TEST_F(FolderMakerTest, MakesEveryMissingFolderWithTheModeAskedFor)
{
    // Every missing level is created, and each must be 0700 despite the umask.
    EXPECT_EQ(FolderMaker::makePrivate(folder + "/a/b/c"), 0);
    for (const char* made : {"/a", "/a/b", "/a/b/c"})
        EXPECT_EQ(mode(folder + made), 0700u) << made;
    // A playlist's folders are the user's documents: as mkdir -p makes them.
    EXPECT_EQ(FolderMaker::make(folder + "/x/y/", 0777), 0);
    // The trailing slash is accepted, and 0777 under umask 022 gives 0755.
    EXPECT_EQ(mode(folder + "/x/y"), 0755u);
    // A folder already there keeps its mode.
    ::chmod((folder + "/x").c_str(), 0750);
    EXPECT_EQ(FolderMaker::makePrivate(folder + "/x"), 0);
    EXPECT_EQ(mode(folder + "/x"), 0750u);
}

TEST_F(FolderMakerTest, SaysWhatStandsInTheWay)
{
    std::ofstream(folder + "/file") << "";
    // A file at the path itself, or in place of a parent, both give ENOTDIR.
    EXPECT_EQ(FolderMaker::makePrivate(folder + "/file"), ENOTDIR);
    EXPECT_EQ(FolderMaker::makePrivate(folder + "/file/below"), ENOTDIR);
    ::chmod(folder.c_str(), 0500);
    // Root passes permission checks, so EACCES is expected only for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(FolderMaker::makePrivate(folder + "/new"), EACCES);
    }
    ::chmod(folder.c_str(), 0700);
}

// The control socket's folder in a folder that every user may write to.
TEST_F(FolderMakerTest, TakesOnlyARealFolderOfTheUsersOwnForTheSocket)
{
    // `plant` prepares the path before makeOwn runs; `expected` is the return for both the bare
    // path and the slash-terminated one.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;  // what stands at the path beforehand
        int expected;
    };
    const Case cases[] = {
        {"nothing yet", [](const std::string&) { }, 0},
        {"our own closed folder", [](const std::string& path) { ::mkdir(path.c_str(), 0700); }, 0},
        {"a folder open to others", [](const std::string& path) { ::mkdir(path.c_str(), 0777), ::chmod(path.c_str(), 0777); }, EPERM},
        {"a link to a folder of ours", [this](const std::string& path) {
             ::mkdir((folder + "/elsewhere").c_str(), 0700);
             ::symlink((folder + "/elsewhere").c_str(), path.c_str());
         }, EPERM},
        {"a file", [](const std::string& path) { std::ofstream(path) << ""; }, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index in the array gives each case its own path.
        const std::string path = folder + "/socket-" + std::to_string(&c - cases);
        c.plant(path);
        EXPECT_EQ(FolderMaker::makeOwn(path), c.expected);
        // A trailing slash must not change the answer, even for a symlink.
        EXPECT_EQ(FolderMaker::makeOwn(path + "/"), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(mode(path), 0700u);
        }
    }
    // Another user's folder, as one made first by someone else in /tmp would be.
    if (::geteuid() == 0) {
        // Only root can chown, so this case runs only as root, handing the folder to another uid.
        const std::string theirs = folder + "/theirs";
        ::mkdir(theirs.c_str(), 0700);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        EXPECT_EQ(FolderMaker::makeOwn(theirs), EPERM);
    }
}

}
