/*
 * Checks RecentDocuments::add against the shared recently-used bookmark list, read back with
 * GLib's GBookmarkFile. Each test points XDG_DATA_HOME into a temporary folder and adds a playlist
 * written there. It then inspects the entry's URI, application, command, MIME type and open count.
 * Lists that cannot be read, and data folders that cannot be made, must be left as found.
 */
#include "platform/RecentDocuments.h"

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& file)
{
    // The whole file is read as raw bytes, so a byte-for-byte comparison catches any change.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string uriOf(const std::string& path)
{
    // GLib turns the absolute path into a file URI with unsafe bytes percent-encoded. The copy is
    // taken before the GLib string is freed.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri;
    g_free(uri);
    return text;
}

// Owns one GBookmarkFile and frees it at scope exit. loaded tells whether reading the file at the
// path succeeded.
struct Bookmarks {
    GBookmarkFile* file = g_bookmark_file_new();
    bool loaded = false;
    explicit Bookmarks(const std::string& path) { loaded = g_bookmark_file_load_from_file(file, path.c_str(), nullptr); }
    ~Bookmarks() { g_bookmark_file_free(file); }
};

// Each test gets its own XDG_DATA_HOME, so the user's list is never touched.
class RecentDocumentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dorvale-recent-XXXXXX";
        // mkdtemp fills in the X's in place, giving each test a folder of its own.
        folder = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string playlist(const std::string& name)
    {
        const fs::path file = folder / name;
        std::ofstream(file) << "- a.mp3\n";
        return file.string();
    }

    fs::path folder;
};

}

TEST_F(RecentDocumentsTest, StartsTheListInTheDataFolderWhenThereIsNone)
{
    // The space and the non-ASCII letter make the URI need encoding.
    const std::string file = playlist("evening walk é.yaml");
    RecentDocuments::add(file);

    // With no list yet, add makes the data folder and recently-used.xbel inside it.
    ASSERT_EQ(RecentDocuments::listPath(), (folder / "data" / "recently-used.xbel").string());
    Bookmarks list(RecentDocuments::listPath());
    ASSERT_TRUE(list.loaded);
    const std::string uri = uriOf(file);
    EXPECT_TRUE(g_bookmark_file_has_item(list.file, uri.c_str()));
    EXPECT_TRUE(g_bookmark_file_has_application(list.file, uri.c_str(), "dorvale-player", nullptr));
}

// The entry reopens the playlist: its command, as GLib expands it for a launcher, runs this
// program by its absolute path with the file's URI, and its MIME type is the one the system's
// MIME database registers for YAML (application/x-yaml on Debian 12), so the desktop offers it.
TEST_F(RecentDocumentsTest, TheEntryReopensThePlaylistWithThisProgramAndTheSystemsYamlType)
{
    const std::string file = playlist("it is late é.yaml");
    RecentDocuments::add(file);

    Bookmarks list(RecentDocuments::listPath());
    ASSERT_TRUE(list.loaded);
    const std::string uri = uriOf(file);
    gchar* exec = nullptr;
    ASSERT_TRUE(g_bookmark_file_get_application_info(list.file, uri.c_str(), "dorvale-player", &exec, nullptr,
                                                     nullptr, nullptr));
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(exec, nullptr, &argv, nullptr)) << exec;
    ASSERT_EQ(g_strv_length(argv), 2u) << exec;
    // The program is the running binary's absolute path, read from /proc/self/exe, and the one
    // argument is the URI.
    EXPECT_EQ(std::string(argv[0]), fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(std::string(argv[1]), uri);
    // The space is encoded, so the URI stays a single argument when the command is split.
    EXPECT_EQ(uri.find(' '), std::string::npos);
    g_strfreev(argv);
    g_free(exec);

    gchar* mime = g_bookmark_file_get_mime_type(list.file, uri.c_str(), nullptr);
    ASSERT_NE(mime, nullptr);
    // The type must match what the system's MIME database guesses for a .yaml name.
    gchar* known = g_content_type_guess("list.yaml", nullptr, 0, nullptr);
    EXPECT_STREQ(mime, known);
    EXPECT_TRUE(std::string(mime) == "application/x-yaml" || std::string(mime) == "application/yaml") << mime;
    g_free(known);
    g_free(mime);

    // An entry an earlier version recorded with a bare program name gets the command that works.
    GDateTime* then = g_date_time_new_now_utc();
    // An entry with a bare program name is saved over the list before the playlist is added again.
    ASSERT_TRUE(g_bookmark_file_set_application_info(list.file, uri.c_str(), "dorvale-player", "dorvale-player %u", 1,
                                                     then, nullptr));
    g_date_time_unref(then);
    ASSERT_TRUE(g_bookmark_file_to_file(list.file, RecentDocuments::listPath().c_str(), nullptr));
    RecentDocuments::add(file);
    Bookmarks again(RecentDocuments::listPath());
    ASSERT_TRUE(g_bookmark_file_get_application_info(again.file, uri.c_str(), "dorvale-player", &exec, nullptr,
                                                     nullptr, nullptr));
    // The command must now be command() with its last two characters replaced by the URI, as the
    // entry's placeholder is expanded.
    EXPECT_EQ(std::string(exec), RecentDocuments::command().substr(0, RecentDocuments::command().size() - 2) + uri);
    g_free(exec);
}

TEST_F(RecentDocumentsTest, KeepsOtherApplicationsEntriesAndCountsRepeatedOpens)
{
    fs::create_directories(folder / "data");
    {
        GBookmarkFile* other = g_bookmark_file_new();
        g_bookmark_file_add_application(other, "file:///home/someone/letter.odt", "writer", "writer %u");
        g_bookmark_file_set_mime_type(other, "file:///home/someone/letter.odt", "application/vnd.oasis.opendocument.text");
        // Another application's entry is saved first, so add must extend the list, not replace it.
        ASSERT_TRUE(g_bookmark_file_to_file(other, RecentDocuments::listPath().c_str(), nullptr));
        g_bookmark_file_free(other);
    }

    const std::string file = playlist("mix.yml");
    RecentDocuments::add(file);
    RecentDocuments::add(file);

    Bookmarks list(RecentDocuments::listPath());
    ASSERT_TRUE(list.loaded);
    // Two adds give one entry beside the other application's, with its count raised to 2.
    EXPECT_EQ(g_bookmark_file_get_size(list.file), 2);
    EXPECT_TRUE(g_bookmark_file_has_application(list.file, "file:///home/someone/letter.odt", "writer", nullptr));
    guint count = 0;
    ASSERT_TRUE(g_bookmark_file_get_application_info(list.file, uriOf(file).c_str(), "dorvale-player", nullptr,
                                                     &count, nullptr, nullptr));
    EXPECT_EQ(count, 2u);
}

TEST_F(RecentDocumentsTest, LeavesAListItCannotUnderstandAsItIs)
{
    fs::create_directories(folder / "data");
    const std::string garbage = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookmark href=";
    std::ofstream(RecentDocuments::listPath()) << garbage;

    RecentDocuments::add(playlist("mix.yaml"));

    // A list that cannot be parsed is left byte for byte as found.
    EXPECT_EQ(slurp(RecentDocuments::listPath()), garbage);
}

TEST_F(RecentDocumentsTest, SkipsSilentlyWhenTheDataFolderCannotBeMade)
{
    // A plain file where the data folder should be.
    std::ofstream(folder / "data") << "not a folder";
    RecentDocuments::add(playlist("mix.yaml"));
    // The plain file in the folder's place is neither removed nor written to.
    EXPECT_EQ(slurp(folder / "data"), "not a folder");
}
