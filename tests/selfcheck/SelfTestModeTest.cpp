/*
 * Runs the built program with --selftest as a child process and checks its report: one line per
 * rule, starting "ok    " or "FAIL  ", then a summary line, with status 0 when all 76 rules hold
 * and 1 when one breaks. Each test gets a scratch folder whose tmp and home subfolders become
 * TMPDIR and DORVALE_PLAYER_HOME, and both must be empty after the run. Runs come from the build
 * tree and from a tree installed with cmake --install. Other runs break one thing on purpose, a
 * font rejected through a fontconfig file or a stray playlist in a copied tree, or stop the run
 * with SIGTERM midway.
 */
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Must agree with the literal 76 in the summaries checked below; a full report has ruleCount + 1 =
// 77 lines.
constexpr int ruleCount = 76;

// getline drops each newline, and a trailing newline adds no empty last line, so "a\nb\n" gives
// two lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A scratch folder that serves as the run's temporary folder, so that whatever the run leaves
// behind can be seen; removed with everything in it at the end.
class SelfTestMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern string
        // becomes the folder's path.
        std::string pattern = (fs::temp_directory_path() / "dvm-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        fs::create_directories(scratch / "tmp");
        fs::create_directories(scratch / "home");
    }
    void TearDown() override { fs::remove_all(scratch); }

    // The self-check as a user starts it on a machine with no display, no session bus and no
    // sound: only the environment it is meant to need.
    ChildProcess::Result selftest(const std::string& program,
                                  std::map<std::string, std::optional<std::string>> extra = {}) const
    {
        ChildProcess::Options options;
        options.environment = {
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt},
            {"DORVALE_PLAYER_MUTED", std::nullopt},
            {"TMPDIR", (scratch / "tmp").string()},
            {"DORVALE_PLAYER_HOME", (scratch / "home").string()},
        };
        // extra is applied after the defaults, so a test can add a variable, as FONTCONFIG_FILE
        // below, or override one.
        for (auto& [name, value] : extra)
            options.environment[name] = value;
        options.deadline = std::chrono::seconds(240);
        return ChildProcess::run(program, {"--selftest"}, options);
    }

    // Installs the build into a prefix of the scratch folder, as a packager would.
    fs::path install(const std::string& name) const
    {
        const fs::path prefix = scratch / name;
        const auto result = ChildProcess::run(
            DORVALE_CMAKE_COMMAND, {"--install", ChildProcess::buildFolder(), "--prefix", prefix.string()});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return prefix;
    }

    // Both folders are empty after SetUp, so any file or folder the run left in either makes this
    // false.
    bool leftNothingBehind() const { return fs::is_empty(scratch / "tmp") && fs::is_empty(scratch / "home"); }

    // Requires 77 lines, exactly one FAIL line with this sentence, 75 ok lines and status 1, so a
    // second broken rule or a missing line also fails.
    static void expectOneBroken(const ChildProcess::Result& result, const std::string& sentence)
    {
        const auto lines = linesOf(result.out);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(ruleCount + 1)) << result.out << result.err;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "FAIL  " + sentence), 1) << result.out;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("ok    "); }),
                  ruleCount - 1)
            << result.out;
        EXPECT_EQ(lines.back(), "1 OF 76 RULES BROKE");
        EXPECT_EQ(result.status, 1);
    }

    fs::path scratch;
};

// Besides every rule line being ok, the output must end with a newline and nothing may be written
// to stderr.
void expectAllHold(const ChildProcess::Result& result)
{
    const auto lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(ruleCount + 1)) << result.out << result.err;
    for (int i = 0; i < ruleCount; ++i)
        EXPECT_TRUE(lines[static_cast<std::size_t>(i)].starts_with("ok    ")) << lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(lines.back(), "ALL RULES HOLD (76)");
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(SelfTestMode, EveryRuleHoldsFromTheBuildTree)
{
    expectAllHold(selftest(ChildProcess::program()));
    EXPECT_TRUE(leftNothingBehind());
}

TEST_F(SelfTestMode, EveryRuleHoldsFromAnInstalledTree)
{
    const fs::path prefix = install("prefix");
    expectAllHold(selftest((prefix / "bin" / "dorvale-player").string()));
    EXPECT_TRUE(leftNothingBehind());
}

TEST_F(SelfTestMode, AMissingFontBreaksTheFontsRuleAlone)
{
    // Everything the system has, except one of the page's families.
    const fs::path config = scratch / "fonts.conf";
    // Includes the system configuration, skipped if it is missing, then rejects the Charis SIL
    // family, so only the fonts rule is expected to break.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                             "<fontconfig>\n"
                             "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                             "  <selectfont><rejectfont><pattern>\n"
                             "    <patelt name=\"family\"><string>Charis SIL</string></patelt>\n"
                             "  </pattern></rejectfont></selectfont>\n"
                             "</fontconfig>\n";
    const auto result = selftest(ChildProcess::program(), {{"FONTCONFIG_FILE", config.string()}});
    expectOneBroken(result, "the system has the page's fonts");
    EXPECT_TRUE(leftNothingBehind());
}

TEST_F(SelfTestMode, AStrayPlaylistInTheAppsFolderBreaksTheBundleRuleAlone)
{
    // A copy of an installed tree: never the build tree that everything else runs from.
    const fs::path prefix = install("prefix");
    const fs::path copy = scratch / "copy";
    // The stray file is written into a copy, so the installed prefix stays as installed; symlinks
    // are copied as links.
    fs::copy(prefix, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::ofstream(copy / "share" / "dorvale-player" / "stray.yml") << "- a.m4a\n";
    const auto result = selftest((copy / "bin" / "dorvale-player").string());
    expectOneBroken(result, "the app holds no recording and no playlist");
    EXPECT_TRUE(leftNothingBehind());
}

}

namespace {

// The child is started directly with posix_spawn so that its pid is known and it can be sent
// SIGTERM while it runs.
TEST_F(SelfTestMode, AnInterruptedRunLeavesNoFolderBehind)
{
    const fs::path temporary = scratch / "tmp";
    const std::string tmpdir = "TMPDIR=" + temporary.string();
    const std::string home = "DORVALE_PLAYER_HOME=" + (scratch / "home").string();
    std::vector<std::string> environment{tmpdir, home};
    // The child inherits this process's environment minus TMPDIR, DORVALE_PLAYER_HOME and DISPLAY,
    // with the scratch values put in first.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("TMPDIR=") && !text.starts_with("DORVALE_PLAYER_HOME=") && !text.starts_with("DISPLAY="))
            environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = ChildProcess::program();
    std::string flag = "--selftest";
    char* argv[] = {program.data(), flag.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdout goes to /dev/null, so the report does not mix with the test's own output; stderr is
    // left as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Interrupted in the middle of the playback group, a player playing and every recording there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool recording = false;
    // Polls every 20 ms, for at most 120 s, for a folder in tmp that holds four.wav, the sign that
    // the run has reached its recordings.
    while (!recording && std::chrono::steady_clock::now() < deadline) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(temporary, ignored))
            recording = recording || fs::exists(entry.path() / "four.wav");
        if (!recording)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(recording);
    ::kill(child, SIGTERM);
    int status = 0;
    // waitpid is retried when a signal interrupts it, so status is read from the child's end.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The child must end by the SIGTERM itself, not by exiting, and must still have removed what
    // it made.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(leftNothingBehind());
}

}
