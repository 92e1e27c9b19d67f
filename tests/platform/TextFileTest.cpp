/*
 * Checks the text-file helper against a fresh temporary folder for each test. It covers atomic
 * writes that create missing folders, keep permissions and follow symbolic links, and that refuse
 * read-only, hard-linked, non-regular or changed targets with failures worded as plain sentences.
 * It also covers bounded reads that report an errno-style code instead of throwing, and the
 * clearing of scratch files named from a prefix. SetUp makes each test's folder and TearDown
 * removes it. Most tests end by counting the folder's entries, so a write that left any extra file
 * beside its target fails.
 */
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Owns one unique temporary folder per test, with helpers that inspect results through the file
// system and the standard library, not through TextFile's own reading.
class TextFileTest : public ::testing::Test {
protected:
    // mkdtemp replaces the six X's in place, so the pattern string is the very buffer it edits; a
    // null return stops the test before any case runs in a folder that does not exist.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dvt-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // remove_all takes everything a test left, including links, FIFOs and folders, whether the
    // test passed or failed.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string at(const std::string& name) const { return folder + "/" + name; }

    // Reads in binary mode so the bytes compared are exactly those on disk, with no newline
    // translation.
    static std::string contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Masks with 07777 to keep the permission, set-id and sticky bits and drop the file-type bits;
    // if stat fails, the zeroed attributes give 0.
    static mode_t mode(const std::string& path)
    {
        struct stat attributes {};
        ::stat(path.c_str(), &attributes);
        return attributes.st_mode & 07777;
    }

    // Counts every entry, hidden names included, so a leftover scratch file beside the target
    // raises the count.
    size_t entries(const std::string& path) const
    {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path))
            ++count;
        return count;
    }

    // Collects entry names, for tests that must say exactly which files remain rather than only
    // how many.
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }

    // Absolute path of this test's temporary folder, set in SetUp.
    std::string folder;
};

}

// The target is three folders deep under an empty folder, so the write must create a/b/c and leave
// nothing in it but the file.
TEST_F(TextFileTest, WritesANewFileMakingItsFolders)
{
    const std::string path = at("a/b/c/list.yaml");
    TextFile::writeAtomically(path, "- one.m4a\n");
    EXPECT_EQ(contents(path), "- one.m4a\n");
    // umask can only be read by setting it, so it is set to 0 and restored at once; a new file's
    // mode is then 0666 less the mask, e.g. 0644 under a mask of 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode(path), 0666 & ~mask);
    EXPECT_EQ(entries(at("a/b/c")), 1u);
}

// The old text is longer than the new, so any of its tail left behind would show in the contents;
// 0640 must survive the replacement.
TEST_F(TextFileTest, ReplacesAFileKeepingItsPermissions)
{
    const std::string path = at("list.yaml");
    std::ofstream(path) << "old, and longer than the new text\n";
    ::chmod(path.c_str(), 0640);
    TextFile::writeAtomically(path, "new\n");
    EXPECT_EQ(contents(path), "new\n");
    EXPECT_EQ(mode(path), 0640u);
    EXPECT_EQ(entries(folder), 1u);
}

// The link must still be a link afterwards, and the file it names must hold the new text.
TEST_F(TextFileTest, WritesThroughASymbolicLink)
{
    std::filesystem::create_directories(at("real"));
    std::ofstream(at("real/list.yaml")) << "old\n";
    std::filesystem::create_symlink(at("real/list.yaml"), at("link.yaml"));
    TextFile::writeAtomically(at("link.yaml"), "new\n");
    EXPECT_TRUE(std::filesystem::is_symlink(at("link.yaml")));
    EXPECT_EQ(contents(at("real/list.yaml")), "new\n");
}

// Failures read as sentences that name the path and end with the system's description of the errno
// value in brackets.
TEST_F(TextFileTest, SaysWhatWentWrongInAPlainSentence)
{
    // An empty regular file named plain, so making plain as a folder fails with ENOTDIR.
    std::ofstream(at("plain")) << "";
    try {
        TextFile::writeAtomically(at("plain/list.yaml"), "x");
        FAIL() << "written under a file";
    } catch (const TextFile::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "the folder " + at("plain") + " for " + at("plain/list.yaml") + " could not be made (Not a directory).");
    }
    // A folder sits at the target path, so the write fails with EISDIR and the folder stays.
    std::filesystem::create_directories(at("folder.yaml"));
    try {
        TextFile::writeAtomically(at("folder.yaml"), "x");
        FAIL() << "written over a folder";
    } catch (const TextFile::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "the file " + at("folder.yaml") + " could not be written (Is a directory).");
    }
    // Two entries: the file plain and the folder folder.yaml; a third would be something a failed
    // write left behind.
    EXPECT_EQ(entries(folder), 2u);
    // couldNotRead builds the same kind of sentence for reading, from a path and an errno value.
    EXPECT_EQ(TextFile::couldNotRead("/x.yaml", ENOENT), "the file /x.yaml could not be read (No such file or directory).");
}

// A 200000-byte file must come back whole; errors arrive in the error field rather than as
// exceptions.
TEST_F(TextFileTest, ReadsAWholeFileOrSaysWhyNot)
{
    std::ofstream(at("list.yaml"), std::ios::binary) << std::string(200000, 'x');
    const TextFile::Reading whole = TextFile::read(at("list.yaml"));
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.bytes.size(), 200000u);
    EXPECT_EQ(TextFile::read(at("missing.yaml")).error, ENOENT);
    // Reading the fixture's folder itself gives EISDIR.
    EXPECT_EQ(TextFile::read(folder).error, EISDIR);
}

// Each link points at a file that does not exist yet; the write creates that file where the link
// leads, and the link stays a link.
TEST_F(TextFileTest, WritesThroughADanglingLinkWhichStaysALink)
{
    struct Case {
        const char* link;
        std::string target;  // as written in the link
        const char* made;    // the file the write makes
    };
    std::filesystem::create_directories(at("real"));
    // An absolute target, a target relative to the link's folder, and a link to another relative
    // link; linkTarget must resolve each one to the absolute path of the file made.
    const Case cases[] = {
        {"absolute.yaml", at("real/a.yaml"), "real/a.yaml"},
        {"relative.yaml", "real/b.yaml", "real/b.yaml"},
        {"chain.yaml", "relative-c.yaml", "real/c.yaml"},
    };
    // relative-c.yaml is itself a dangling link to real/c.yaml, so chain.yaml resolves in two
    // steps.
    std::filesystem::create_symlink("real/c.yaml", at("relative-c.yaml"));
    for (const Case& c : cases) {
        std::filesystem::create_symlink(c.target, at(c.link));
        TextFile::writeAtomically(at(c.link), "new\n");
        EXPECT_TRUE(std::filesystem::is_symlink(at(c.link))) << c.link;
        EXPECT_EQ(contents(at(c.made)), "new\n") << c.link;
        EXPECT_EQ(TextFile::linkTarget(at(c.link)), at(c.made)) << c.link;
    }
    // Three files in real, a, b and c, one per case, and nothing else.
    EXPECT_EQ(entries(at("real")), 3u);
}

// A new file put in place of the old one would lose the old file's read-only mode or split it from
// its other hard links, so the write is refused and the file is left as it was.
TEST_F(TextFileTest, LeavesAloneWhatANewFileWouldBetray)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string why;
    };
    const Case cases[] = {
        {"read-only.yaml", [](const std::string& path) { ::chmod(path.c_str(), 0444); }, " is read-only, so it was left as it is."},
        {"linked.yaml", [this](const std::string& path) { std::filesystem::create_hard_link(path, at("other-name")); },
         " has other hard links, which a new file would split from it, so it was left as it is."},
    };
    // Each case makes the file, alters it with make, and records its mode, so the test can show
    // that the refused write changed nothing.
    for (const Case& c : cases) {
        const std::string path = at(c.name);
        std::ofstream(path) << "old\n";
        c.make(path);
        const mode_t before = mode(path);
        try {
            TextFile::writeAtomically(path, "new\n");
            ADD_FAILURE() << c.name << " was replaced";
        } catch (const TextFile::Failure& failure) {
            EXPECT_EQ(std::string(failure.what()), "the file " + path + c.why);
        }
        EXPECT_EQ(contents(path), "old\n") << c.name;
        EXPECT_EQ(mode(path), before) << c.name;
    }
    // The second name still shows the old text and both names remain linked, so the refused write
    // did not split them.
    EXPECT_EQ(contents(at("other-name")), "old\n");
    EXPECT_EQ(std::filesystem::hard_link_count(at("other-name")), 2u);

    // A FIFO at the target is refused as not a regular file, and it stays a FIFO.
    ASSERT_EQ(::mkfifo(at("fifo.yaml").c_str(), 0644), 0);
    try {
        TextFile::writeAtomically(at("fifo.yaml"), "new\n");
        ADD_FAILURE() << "a FIFO was replaced";
    } catch (const TextFile::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "the file " + at("fifo.yaml") + " could not be written (not a regular file).");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(at("fifo.yaml")));
    // Four entries: read-only.yaml, linked.yaml, other-name and fifo.yaml, with nothing else
    // beside them.
    EXPECT_EQ(entries(folder), 4u);
}

// Another program's work between our reading and our replacing is never lost: the write is
// refused with Changed, the other program's file stays, and nothing of ours is left beside it.
TEST_F(TextFileTest, RefusesToReplaceAFileThatChangedSinceItWasRead)
{
    // Each case reads the file, or finds it absent, lets another party change it, then writes with
    // the stamp from that reading passed as Expected.
    struct Case {
        const char* what;
        const char* before;  // none: no file when read
        std::function<void(const std::string&)> change;
        const char* after;   // none: no file left
    };
    // Appending keeps the same file but changes its content and size.
    const auto writeInPlace = [](const std::string& path) { std::ofstream(path, std::ios::app) << "theirs\n"; };
    // The rename puts a different file at the path with the same text, so only the file's identity
    // differs from what was read.
    const auto replace = [this](const std::string& path) {
        std::ofstream(at("theirs")) << "old\n";
        std::filesystem::rename(at("theirs"), path);
    };
    // Sets the modification time to 1000 s after the epoch and leaves the access time alone with
    // UTIME_OMIT, changing nothing else.
    const auto touch = [](const std::string& path) {
        const timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    // Makes a file where the reading found none, so an expectation of no file must be checked as
    // well.
    const auto create = [](const std::string& path) { std::ofstream(path) << "theirs\n"; };
    const auto remove = [](const std::string& path) { std::filesystem::remove(path); };
    const Case cases[] = {
        {"written in place", "old\n", writeInPlace, "old\ntheirs\n"},
        {"replaced by another file with the same text", "old\n", replace, "old\n"},
        {"given another modification time", "old\n", touch, "old\n"},
        {"made where there was none", nullptr, create, "theirs\n"},
        {"removed", "old\n", remove, nullptr},
    };
    // The path is cleared before each case, so no case sees another's file.
    for (const Case& c : cases) {
        const std::string path = at("list.yaml");
        std::filesystem::remove(path);
        if (c.before)
            std::ofstream(path) << c.before;
        const TextFile::Reading reading = TextFile::read(path);
        // A missing file reads with no stamp, and Expected then carries that absence.
        EXPECT_EQ(reading.stamp.has_value(), c.before != nullptr) << c.what;
        c.change(path);
        // The write must throw TextFile::Changed specifically.
        EXPECT_THROW(TextFile::writeAtomically(path, "ours\n", TextFile::Expected{reading.stamp}), TextFile::Changed) << c.what;
        EXPECT_EQ(std::filesystem::exists(path), c.after != nullptr) << c.what;
        if (c.after) {
            EXPECT_EQ(contents(path), c.after) << c.what;
        }
        // One entry if the other party's file remains, none after a removal; a scratch file of
        // ours would add one.
        EXPECT_EQ(entries(folder), c.after ? 1u : 0u) << c.what;
    }

    // Unchanged, the same write goes through.
    const TextFile::Reading reading = TextFile::read(at("list.yaml"));
    // With no change since the reading, the stamp still matches and the write replaces the file.
    TextFile::writeAtomically(at("list.yaml"), "ours\n", TextFile::Expected{reading.stamp});
    EXPECT_EQ(contents(at("list.yaml")), "ours\n");
}

// Reads accept only a regular file, judged after following a link, and only if it is no longer
// than the given limit.
TEST_F(TextFileTest, ReadsOnlyRegularFilesOfAtMostTheLimit)
{
    ASSERT_EQ(::mkfifo(at("fifo.yaml").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", at("zero.yaml"));
    EXPECT_EQ(TextFile::read(at("fifo.yaml")).error, TextFile::notRegular);  // would wait for a writer
    EXPECT_EQ(TextFile::read(at("zero.yaml")).error, TextFile::notRegular);  // would never end
    EXPECT_EQ(TextFile::couldNotRead("/x.yaml", TextFile::notRegular), "the file /x.yaml could not be read (not a regular file).");

    // 1000 bytes read with a limit of 1000 succeeds; with 999 the read fails with EFBIG and
    // returns no bytes and no stamp.
    std::ofstream(at("list.yaml"), std::ios::binary) << std::string(1000, 'x');
    EXPECT_EQ(TextFile::read(at("list.yaml"), 1000).bytes.size(), 1000u);
    const TextFile::Reading tooLong = TextFile::read(at("list.yaml"), 999);
    EXPECT_EQ(tooLong.error, EFBIG);
    EXPECT_TRUE(tooLong.bytes.empty());
    EXPECT_FALSE(tooLong.stamp);
    // Without a limit argument, the read's stamp equals the one stampOf takes from the file
    // directly.
    EXPECT_EQ(TextFile::read(at("list.yaml")).stamp, TextFile::stampOf(at("list.yaml")));
}

// Reach::ownerOnly must give each folder the write creates the mode 0700 and the file itself 0600.
TEST_F(TextFileTest, WhatTheAppKeepsForItselfIsTheUsersAlone)
{
    const std::string path = at("state/deeper/places.json");
    TextFile::writeAtomically(path, "{}", std::nullopt, TextFile::Reach::ownerOnly);
    EXPECT_EQ(mode(at("state")), 0700u);
    EXPECT_EQ(mode(at("state/deeper")), 0700u);
    EXPECT_EQ(mode(path), 0600u);
}

// A process killed in the middle of a save (here by its file-size limit, SIGXFSZ, at a point
// that does not depend on timing) must leave the old file as it was and nothing beside it.
TEST_F(TextFileTest, AWriterKilledInTheMiddleLeavesNothingBehind)
{
    // Runs once with no file and once replacing a file; the write happens in a forked child so
    // that the kill ends only the child.
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        std::filesystem::remove_all(at("list.yaml"));
        if (replacing)
            std::ofstream(at("list.yaml")) << "old\n";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A 4096-byte size limit makes the 1 MiB write exceed it partway, so the kernel sends
            // SIGXFSZ, whose default action ends the process; a core limit of 0 means no core file
            // is written.
            const rlimit size{4096, 4096};
            const rlimit core{0, 0};
            ::setrlimit(RLIMIT_CORE, &core);
            ::setrlimit(RLIMIT_FSIZE, &size);
            // If the write returned or threw instead of being killed, the child would exit
            // normally and the WIFSIGNALED check would fail.
            try {
                TextFile::writeAtomically(at("list.yaml"), std::string(1 << 20, 'x'));
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        // Afterwards only the old file may remain, or nothing at all; a partial scratch file left
        // beside it fails the test.
        EXPECT_EQ(names(), replacing ? std::set<std::string>{"list.yaml"} : std::set<std::string>{});
        if (replacing) {
            EXPECT_EQ(contents(at("list.yaml")), "old\n");
        }
    }
}

// A scratch file's name is a dot, the target's name and a dot, followed by exactly six ASCII
// letters or digits; only regular files with such names are removed.
TEST_F(TextFileTest, ClearsOnlyItsOwnScratchFiles)
{
    const std::string prefix = TextFile::scratchPrefix(at("places.json"));
    EXPECT_EQ(prefix, at(".places.json."));
    struct Case {
        const char* name;
        bool isScratch;
    };
    const Case cases[] = {
        {".places.json.Ab3dE9", true},
        {".places.json.zzzzzz", true},
        {".places.json.Ab3dE", false},     // five letters
        {".places.json.Ab3dE9x", false},   // seven
        {".places.json.Ab-dE9", false},    // not a letter or digit
        {"places.json.Ab3dE9", false},     // another prefix
        {".places.json.bak123", true},
        {"places.json", false},
    };
    // Each case becomes a one-byte regular file in the folder.
    for (const Case& c : cases)
        std::ofstream(at(c.name)) << "x";
    // A folder with a scratch name is not a scratch file.
    std::filesystem::create_directory(at(".places.json.Dir001"));
    TextFile::removeScratchFiles(prefix);
    const std::set<std::string> left = names();
    for (const Case& c : cases)
        EXPECT_EQ(left.count(c.name), c.isScratch ? 0u : 1u) << c.name;
    EXPECT_EQ(left.count(".places.json.Dir001"), 1u);
    // For a file at the root, the prefix keeps the single slash.
    EXPECT_EQ(TextFile::scratchPrefix("/list.yaml"), "/.list.yaml.");
}
