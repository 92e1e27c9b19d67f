/*
 * Runs the built program as a child process in a fresh temporary folder, with home and state
 * folders pointed inside it, and checks the exact standard output, standard error and exit status
 * of its launch modes. These are help, --check over many playlists and argument shapes, flag
 * precedence, refusing non-local playlists, and a copied program whose app library is missing or
 * broken. One test reads the usage text directly to check its columns. Every case compares whole
 * outputs, so changing any message or its order means changing these expectations.
 */
#include "app/Launch.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// The usage text line by line, without its final README line; that line depends on where the build
// folder is and is appended inside the test.
const std::string usageLines[] = {
    "Dorvale Player plays a playlist written in YAML.",
    "",
    "  dorvale-player playlist.yaml              open a playlist (the usual way)",
    "  dorvale-player --mcp                      run as an MCP server over stdio, for agents",
    "  dorvale-player --check playlist.yaml      say whether it opens, and whether its audio files are there",
    "                                            (exit 0: all is well; 1: cannot be read; 2: a file is missing)",
    "  dorvale-player --muted playlist.yaml      everything plays at no loudness",
    "  dorvale-player --selftest                 play the app's rules through",
    "",
};

class LaunchModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters with a unique name and creates the folder, so
        // every test works in its own folder and TearDown can remove it whole.
        char pattern[] = "/tmp/dorvale-launch-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directory(folder + "/home");
        write("audio/here.ogg", "not really audio");
        // A folder named like a track. good.yaml lists it and expects no missing line, so an
        // existing folder counts as present.
        std::filesystem::create_directory(folder + "/audio/a-folder.ogg");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes the bytes unchanged, making parent folders first. It returns the full path so the
    // caller can alter the file further, as the huge case does.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The working folder is the fixture folder, so relative arguments resolve inside it. HOME
    // points at a folder of its own, so ~ paths are tested without touching the real home.
    ChildProcess::Result run(const std::vector<std::string>& arguments)
    {
        ChildProcess::Options options;
        options.workingFolder = folder;
        options.environment["HOME"] = folder + "/home";
        options.environment["DORVALE_PLAYER_HOME"] = folder + "/state";
        options.environment["DORVALE_PLAYER_MUTED"] = "1";
        return ChildProcess::run(ChildProcess::program(), arguments, options);
    }

    std::string folder;
};

}

TEST_F(LaunchModes, HelpPrintsTheUsageText)
{
    // Help wins wherever it appears and alongside any other mode. Each of these argument lists
    // must print the same usage and exit 0.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--mcp", "--help"}, {"x.yaml", "--check", "--help"}}) {
        const auto result = run(arguments);
        EXPECT_EQ(result.status, 0);
        std::string expected;
        for (const std::string& line : usageLines)
            expected += line + "\n";
        const std::string readme = ChildProcess::buildFolder() + "/share/doc/dorvale-player/README.md";
        // The README path in the help is canonical, so the build folder is resolved through any
        // symlinks before comparing.
        expected += "More, and the MCP tools: " + std::filesystem::canonical(ChildProcess::buildFolder()).string() +
                    "/share/doc/dorvale-player/README.md\n";
        EXPECT_EQ(result.out, expected);
        EXPECT_TRUE(std::filesystem::exists(readme));
    }
}

TEST(Launch, UsageTextColumns)
{
    // Read directly with a fixed README path, so the last line is known without a build folder.
    const std::string text = Launch::usage("/usr/share/doc/dorvale-player/README.md");
    std::size_t start = 0;
    int line = 0;
    // Splits on newlines, keeping whatever follows the last newline as a final piece. With <= a
    // trailing newline would add an empty piece and push the count past 10.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string current = text.substr(start, end - start);
        ++line;
        SCOPED_TRACE(current);
        EXPECT_TRUE(current.empty() || current.back() != ' ');
        if (line >= 3 && line <= 8) {
            EXPECT_EQ(current.substr(0, 2), "  ");
            EXPECT_EQ(current[43], ' ');
            EXPECT_NE(current[44], ' ');
        }
        start = end + 1;
    }
    // Nine usage lines plus the README line. The text does not end in a newline, so the README
    // line is the last piece and rfind finds it.
    EXPECT_EQ(line, 10);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "More, and the MCP tools: /usr/share/doc/dorvale-player/README.md");
}

TEST_F(LaunchModes, CheckReports)
{
    write("good.yaml", "title: Good\nsections:\n  - title: One\n    tracks: [audio/here.ogg]\n  - tracks: [audio/a-folder.ogg]\n"
                       "  - title: Three\n    tracks:\n      - https://example.org/far.mp3\n");
    write("warned.yaml", "title: Warned\ncolor: mauve-ish\nspeed: 9\ntracks: [audio/here.ogg]\n");
    write("lost.yaml", "- audio/here.ogg\n- audio/gone.ogg\n- 'audio/also gone #1.ogg'\n");
    write("web.yaml", "- https://example.org/a.mp3\n- http://example.org/b.mp3\n");
    write("scattered.yaml", "- audio/here.ogg\n- gone/one.ogg\n- gone/two.ogg\n- audio/gone.ogg\n- gone/three.ogg\n"
                            "- title: An album\n  tracks: [audio/here.ogg/inside.ogg, audio/a-folder.ogg, audio/here.ogg]\n");
    write("late.yaml", "sections:\n  - title: S\n    tracks: [gone/s.ogg]\ntracks: [gone/own.ogg, audio/gone.ogg]\n");
    write("broken.yaml", "title: One\n  tracks: [\n");
    write("twice.yaml", "title: A\ntitle: B\n");
    write("nofile.yaml", "tracks:\n  - title: Nothing here\n");
    write("upper.YAML", "- audio/here.ogg\n");
    write("home/mine.yml", "title: Mine\n");
    // A lone byte that is not valid UTF-8, which the check reports as a file that could not be
    // read.
    write("latin1.yaml", "title: caf\xE9\n");
    // The file begins with a valid playlist line, so only its size, grown to 1 << 30 bytes, can
    // make the check refuse it.
    std::filesystem::resize_file(write("huge.yaml", "- audio/here.ogg\n"), std::uintmax_t(1) << 30);  // sparse

    // Expected paths are absolute: missing tracks and unreadable playlists are reported below the
    // fixture folder.
    const std::string f = folder;
    // Each case gives a name shown on failure, the arguments, the status and the whole standard
    // output. Status 0 means a readable playlist whose local files all exist. Status 1 means no
    // playlist argument or one that cannot be read, and status 2 means a missing file. Warnings
    // never change the status. Without a title, the playlist is named after its file without the
    // extension. Missing lines follow play order, so a playlist's own tracks come before its
    // sections even when written after them.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } cases[] = {
        {"a good playlist", {"--check", "good.yaml"}, 0, "playlist: Good\nsections: 2\ntracks: 3\n"},
        {"flags after the playlist", {"good.yaml", "--muted", "--check"}, 0, "playlist: Good\nsections: 2\ntracks: 3\n"},
        {"--check before --selftest", {"--selftest", "--check", "good.yaml"}, 0, "playlist: Good\nsections: 2\ntracks: 3\n"},
        {"warnings keep status 0",
         {"--check", "warned.yaml"},
         0,
         "playlist: Warned\nsections: 0\ntracks: 1\nwarning: Line 2: the color \"mauve-ish\" is not a pencil the app "
         "knows or a hex value such as \"#818cf8\".\nwarning: speed \"9\" is not between 0.5 and 2.\n"},
        {"missing files",
         {"--check", "lost.yaml"},
         2,
         "playlist: lost\nsections: 0\ntracks: 3\nmissing: " + f + "/audio/gone.ogg\nmissing: " + f + "/audio/also gone #1.ogg\n"},
        {"missing files in folders that come and go, in playlist order",
         {"--check", "scattered.yaml"},
         2,
         "playlist: scattered\nsections: 0\ntracks: 8\nmissing: " + f + "/gone/one.ogg\nmissing: " + f +
             "/gone/two.ogg\nmissing: " + f + "/audio/gone.ogg\nmissing: " + f + "/gone/three.ogg\nmissing: " + f +
             "/audio/here.ogg/inside.ogg\n"},
        {"the playlist's own tracks written after its sections, in play order",
         {"--check", "late.yaml"},
         2,
         "playlist: late\nsections: 1\ntracks: 3\nmissing: " + f + "/gone/own.ogg\nmissing: " + f +
             "/audio/gone.ogg\nmissing: " + f + "/gone/s.ogg\n"},
        {"web addresses are never missing", {"--check", "web.yaml"}, 0, "playlist: web\nsections: 0\ntracks: 2\n"},
        {"broken YAML",
         {"--check", "broken.yaml"},
         1,
         "cannot read " + f + "/broken.yaml\nLine 2: This is not valid YAML: scanner: mapping values are not allowed in this context\n"},
        {"repeated keys have no line",
         {"--check", "twice.yaml"},
         1,
         "cannot read " + f + "/twice.yaml\nThis is not valid YAML: duplicate key \"title\": a mapping holds each key only once\n"},
        {"a reader failure",
         {"--check", "nofile.yaml"},
         1,
         "cannot read " + f + "/nofile.yaml\nLine 2: This track has no file. Give it one: file: path/to/track.m4a\n"},
        {"a missing playlist",
         {"--check", "nowhere.yaml"},
         1,
         "cannot read " + f + "/nowhere.yaml\nThe file could not be read: " + f + "/nowhere.yaml\n"},
        {"a gigabyte", {"--check", "huge.yaml"}, 1, "cannot read " + f + "/huge.yaml\nThis playlist is too large to read.\n"},
        {"not UTF-8", {"--check", "latin1.yaml"}, 1,
         "cannot read " + f + "/latin1.yaml\nThe file could not be read: " + f + "/latin1.yaml\n"},
        {"a folder", {"--check", "audio/a-folder.ogg", "d.yaml/"}, 1,
         "cannot read " + f + "/d.yaml\nThe file could not be read: " + f + "/d.yaml\n"},
        {"an upper-case extension", {"--check", "upper.YAML"}, 0, "playlist: upper\nsections: 0\ntracks: 1\n"},
        {"a path from the home folder", {"--check", "~/mine.yml"}, 0, "playlist: Mine\nsections: 0\ntracks: 0\n"},
        {"a path with .. is standardized",
         {"--check", "./audio/../sub/../nowhere.yaml"},
         1,
         "cannot read " + f + "/nowhere.yaml\nThe file could not be read: " + f + "/nowhere.yaml\n"},
        {"no playlist", {"--check"}, 1, "--check needs a playlist: --check path/to/playlist.yaml\n"},
        {"a dash is never the playlist", {"--check", "-good.yaml", "--good.yaml"}, 1,
         "--check needs a playlist: --check path/to/playlist.yaml\n"},
        {"other extensions are not playlists", {"--check", "good.yaml.txt", "yaml"}, 1,
         "--check needs a playlist: --check path/to/playlist.yaml\n"},
        {"flags are matched whole and by case", {"--check", "--HELP", "--mcp=1", "-help", "good.yaml"}, 0,
         "playlist: Good\nsections: 2\ntracks: 3\n"},
        // As a launcher hands a file over for %u: a file URI, percent-encoded.
        {"a file URI", {"--check", "file://" + f + "/good.yaml"}, 0, "playlist: Good\nsections: 2\ntracks: 3\n"},
        {"a file URI with encoded letters", {"--check", "file://localhost" + f + "/home/%6Dine.yml"}, 0,
         "playlist: Mine\nsections: 0\ntracks: 0\n"},
        {"a file URI that names no file", {"--check", "file://" + f + "/no%20where.yaml"}, 1,
         "cannot read " + f + "/no where.yaml\nThe file could not be read: " + f + "/no where.yaml\n"},
        {"a web address", {"--check", "https://example.org/good.yaml"}, 1,
         "cannot read https://example.org/good.yaml\nhttps://example.org/good.yaml is not a file on this computer: "
         "Dorvale Player opens only local playlists.\n"},
        {"a file on another computer", {"--check", "file://elsewhere" + f + "/good.yaml"}, 1,
         "cannot read file://elsewhere" + f + "/good.yaml\nfile://elsewhere" + f +
             "/good.yaml is not a file on this computer: Dorvale Player opens only local playlists.\n"},
    };
    for (const auto& c : cases) {
        // Every case shares one test, so the trace labels each failure with the case's name.
        SCOPED_TRACE(c.name);
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
    }
}

TEST_F(LaunchModes, McpComesBeforeCheck)
{
    write("good.yaml", "title: Good\n");
    // --mcp takes precedence over --check even when it comes last: the check's report must never
    // appear.
    const auto result = run({"--check", "good.yaml", "--mcp"});
    EXPECT_EQ(result.out.find("playlist:"), std::string::npos);
}

TEST_F(LaunchModes, AFifoDoesNotHangTheCheck)
{
    const std::string fifo = folder + "/pipe.yaml";
    // A FIFO with no writer could block a plain open for reading. The check must still return,
    // with status 1 and the usual unreadable-file message.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto result = run({"--check", "pipe.yaml"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "cannot read " + fifo + "\nThe file could not be read: " + fifo + "\n");
}

// A playlist that names no file on this computer is refused before the app would start or hand
// it to a running one.
TEST_F(LaunchModes, TheWindowRefusesAPlaylistThatIsNotALocalFile)
{
    for (const std::string uri : {"https://example.org/list.yaml", "file://elsewhere/list.yaml"}) {
        SCOPED_TRACE(uri);
        const auto result = run({"--muted", uri});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, uri + " is not a file on this computer: Dorvale Player opens only local playlists.\n");
        // The state folder must not exist afterwards, so nothing was written under
        // DORVALE_PLAYER_HOME before the refusal.
        EXPECT_FALSE(std::filesystem::exists(folder + "/state"));
    }
}

// A broken install: the program copied into a prefix of its own, with its app library missing
// or unusable there, names the library and the loader's reason instead of starting.
TEST_F(LaunchModes, ABrokenInstallSaysTheAppLibraryCouldNotBeLoaded)
{
    const std::string prefix = folder + "/prefix";
    std::filesystem::create_directories(prefix + "/bin");
    std::filesystem::copy_file(ChildProcess::program(), prefix + "/bin/dorvale-player");
    // The path the copied program is expected to name: lib/dorvale-player below its own prefix,
    // the folder it was copied into.
    const std::string library = prefix + "/lib/dorvale-player/libdorvale-app.so";

    const struct {
        const char* name;
        const char* libraryText;  // null: no library at all
        const char* reason;
    } installs[] = {
        {"no library", nullptr, "cannot open shared object file: No such file or directory"},
        {"cut short", "not a shared object", "file too short"},
        {"not a library",
         "A text file where the app library should be, long enough to hold an ELF header were it one, "
         "which it is not.",
         "invalid ELF header"},
    };
    for (const auto& install : installs) {
        // The library folder is cleared before each install, so a file left by the previous case
        // cannot mask this one.
        std::filesystem::remove_all(prefix + "/lib");
        if (install.libraryText)
            write("prefix/lib/dorvale-player/libdorvale-app.so", install.libraryText);
        // Each install is tried with no arguments, with --selftest and with a playlist, since
        // every one of these modes needs the library. All must exit 1 with nothing on standard
        // output.
        for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--selftest"}, {"good.yaml"}}) {
            SCOPED_TRACE(std::string(install.name) + (arguments.empty() ? "" : " " + arguments.front()));
            ChildProcess::Options options;
            options.workingFolder = folder;
            // Unlike run(), only the state folder is redirected here. HOME is left as it is, and
            // nothing forces muting.
            options.environment["DORVALE_PLAYER_HOME"] = folder + "/state";
            const auto result = ChildProcess::run(prefix + "/bin/dorvale-player", arguments, options);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            // The message names the full library path and then the loader's reason, matched
            // exactly for each kind of broken install.
            EXPECT_EQ(result.err, "The app library could not be loaded from " + library + ": " + install.reason + "\n");
        }
    }
}
