#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dvt-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string at(const std::string& name) const { return folder + "/" + name; }

    static std::string contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static mode_t mode(const std::string& path)
    {
        struct stat attributes {};
        ::stat(path.c_str(), &attributes);
        return attributes.st_mode & 07777;
    }

    size_t entries(const std::string& path) const
    {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path))
            ++count;
        return count;
    }

    std::string folder;
};

}

TEST_F(TextFileTest, WritesANewFileMakingItsFolders)
{
    const std::string path = at("a/b/c/list.yaml");
    TextFile::writeAtomically(path, "- one.m4a\n");
    EXPECT_EQ(contents(path), "- one.m4a\n");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode(path), 0666 & ~mask);
    EXPECT_EQ(entries(at("a/b/c")), 1u);
}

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

TEST_F(TextFileTest, WritesThroughASymbolicLink)
{
    std::filesystem::create_directories(at("real"));
    std::ofstream(at("real/list.yaml")) << "old\n";
    std::filesystem::create_symlink(at("real/list.yaml"), at("link.yaml"));
    TextFile::writeAtomically(at("link.yaml"), "new\n");
    EXPECT_TRUE(std::filesystem::is_symlink(at("link.yaml")));
    EXPECT_EQ(contents(at("real/list.yaml")), "new\n");
}

TEST_F(TextFileTest, SaysWhatWentWrongInAPlainSentence)
{
    std::ofstream(at("plain")) << "";
    try {
        TextFile::writeAtomically(at("plain/list.yaml"), "x");
        FAIL() << "written under a file";
    } catch (const TextFile::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "the folder " + at("plain") + " for " + at("plain/list.yaml") + " could not be made (Not a directory).");
    }
    std::filesystem::create_directories(at("folder.yaml"));
    try {
        TextFile::writeAtomically(at("folder.yaml"), "x");
        FAIL() << "written over a folder";
    } catch (const TextFile::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "the file " + at("folder.yaml") + " could not be written (Is a directory).");
    }
    EXPECT_EQ(entries(folder), 2u);
    EXPECT_EQ(TextFile::couldNotRead("/x.yaml", ENOENT), "the file /x.yaml could not be read (No such file or directory).");
}

TEST_F(TextFileTest, ReadsAWholeFileOrSaysWhyNot)
{
    std::ofstream(at("list.yaml"), std::ios::binary) << std::string(200000, 'x');
    const TextFile::Reading whole = TextFile::read(at("list.yaml"));
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.bytes.size(), 200000u);
    EXPECT_EQ(TextFile::read(at("missing.yaml")).error, ENOENT);
    EXPECT_EQ(TextFile::read(folder).error, EISDIR);
}
