/*
 * Tests the self-check's parts in process rather than through the program. Covered are the three
 * document rule groups, the rule line and summary formats, the check that the app's share folder
 * holds no recordings or playlists, the page's fonts, and the temporary folder a run works in.
 * Report collects each sentence and result a group passes to its Rule, so counts, order and broken
 * sentences can be checked.
 */
#include "selfcheck/SelfTest.h"
#include "selfcheck/TestFolder.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Report {
    std::vector<std::pair<std::string, bool>> lines;
    // The callback captures this, so the Report must outlive every call to it; here each group
    // runs while its Report is in scope.
    SelfTest::Rule rule()
    {
        return [this](const std::string& sentence, bool holds) { lines.emplace_back(sentence, holds); };
    }
    std::vector<std::string> broken() const
    {
        std::vector<std::string> sentences;
        for (const auto& [sentence, holds] : lines)
            if (!holds)
                sentences.push_back(sentence);
        return sentences;
    }
};

TEST(SelfTestDocumentRules, EveryGroupReportsAllItsRulesAndAllHold)
{
    // 26 + 14 + 13 = 53 of the 76 rules the full self-check reports.
    const std::vector<std::pair<void (*)(const SelfTest::Rule&), std::size_t>> groups{
        {SelfTest::readerRules, 26}, {SelfTest::styleRules, 14}, {SelfTest::editorRules, 13}};
    for (const auto& [group, count] : groups) {
        Report report;
        group(report.rule());
        EXPECT_EQ(report.lines.size(), count);
        EXPECT_EQ(report.broken(), std::vector<std::string>());
    }
}

TEST(SelfTestDocumentRules, SentencesComeInTheirOrder)
{
    Report reader;
    SelfTest::readerRules(reader.rule());
    ASSERT_EQ(reader.lines.size(), 26u);
    EXPECT_EQ(reader.lines.front().first, "a plain list of files is a playlist");
    // Index 14 is the fifteenth sentence, so inserting or moving an earlier reader rule shifts it.
    EXPECT_EQ(reader.lines[14].first, "a length can be written 5:32");
    EXPECT_EQ(reader.lines.back().first, "YAML that cannot be read is refused, and the line is named");
    Report editor;
    SelfTest::editorRules(editor.rule());
    ASSERT_EQ(editor.lines.size(), 13u);
    EXPECT_EQ(editor.lines.back().first, "a list written in brackets is refused, not broken");
}

TEST(SelfTestDocumentRules, FailureIsTheReadersOwnAndNothingWhenTheTextReads)
{
    const auto refused = SelfTest::failure("tracks:\n  - title: Nothing here\n");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->line, 2);
    EXPECT_FALSE(SelfTest::failure("- a.m4a\n"));
    EXPECT_EQ(SelfTest::place(), "/tmp/series/playlist.yaml");
}

TEST(SelfTestReport, LinesAndSummary)
{
    EXPECT_EQ(SelfTest::ruleLine("a rule", true), "ok    a rule");
    EXPECT_EQ(SelfTest::ruleLine("a rule", false), "FAIL  a rule");
    EXPECT_EQ(SelfTest::summary(0, 76), "ALL RULES HOLD (76)");
    EXPECT_EQ(SelfTest::summary(2, 76), "2 OF 76 RULES BROKE");
    EXPECT_EQ(SelfTest::summary(1, 56), "1 OF 56 RULES BROKE");
}

class SelfTestBundle : public ::testing::Test {
protected:
    // Builds a prefix that holds only the program and one icon, so that holdsNoMedia starts out
    // true and each test adds one file.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dvs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "share" / "dorvale-player" / "icons");
        touch(root / "bin" / "dorvale-player");
        touch(root / "share" / "dorvale-player" / "icons" / "mark.png");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    static void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }
    // The check is given the program's path; the tests show that only files under
    // share/dorvale-player beside its bin folder count.
    bool holds() const { return SelfTest::holdsNoMedia((root / "bin" / "dorvale-player").string()); }

    std::filesystem::path root;
};

TEST_F(SelfTestBundle, HoldsForTheAppsOwnFilesOnly)
{
    EXPECT_TRUE(holds());
    // Whatever else lives under the prefix is not the app's.
    std::filesystem::create_directories(root / "share" / "music");
    touch(root / "share" / "music" / "song.mp3");
    touch(root / "bin" / "list.yaml");
    EXPECT_TRUE(holds());
}

TEST_F(SelfTestBundle, ARecordingOrPlaylistAnywhereInsideBreaksIt)
{
    // Hidden folders, nested folders and any letter case of the extension are searched. .M4A,
    // .yml, .Wav and .aif each break the rule, and removing the file restores it.
    for (const char* name : {"icons/.hidden/take.M4A", "stray.yml", "icons/deep/er/Sample.Wav", "x.aif"}) {
        const auto path = root / "share" / "dorvale-player" / name;
        std::filesystem::create_directories(path.parent_path());
        touch(path);
        EXPECT_FALSE(holds()) << name;
        std::filesystem::remove(path);
        EXPECT_TRUE(holds()) << name;
    }
}

// The windowed app's locale decides nothing: in Turkish the C library leaves "I" as it is.
TEST_F(SelfTestBundle, CapitalsInANameBreakItUnderATurkishLocaleToo)
{
    const ProcessLocale turkish("tr_TR.UTF-8");
    ASSERT_TRUE(turkish.isSet()) << "no tr_TR.UTF-8 locale here: scripts/install-deps --test generates it";
    // Both spellings must break the rule, so the extension's case has to be folded without
    // depending on the process locale.
    for (const char* name : {"TAKE.AIFF", "TAKE.AIF"}) {
        const auto path = root / "share" / "dorvale-player" / name;
        touch(path);
        EXPECT_FALSE(holds()) << name;
        std::filesystem::remove(path);
    }
}

TEST_F(SelfTestBundle, AMissingShareFolderDoesNotHold)
{
    std::filesystem::remove_all(root / "share");
    EXPECT_FALSE(holds());
    // An empty program path does not hold either.
    EXPECT_FALSE(SelfTest::holdsNoMedia(""));
}

TEST(SelfTestFonts, ThePagesFacesAreInstalledHere)
{
    int argc = 1;
    char name[] = "selfcheck_tests";
    char* argv[] = {name, nullptr};
    // The offscreen platform lets QGuiApplication start without a display, and the font lookup
    // needs that application to exist.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    EXPECT_TRUE(SelfTest::hasThePagesFonts());
}

}

namespace {

TEST(SelfTestFolder, IsTheRunsOwnAndGoesWithEverythingInIt)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dvf-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path temporary = pattern;
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    std::string path;
    {
        const SelfTest::TestFolder folder;
        path = folder.path();
        EXPECT_EQ(std::filesystem::path(path).parent_path(), temporary);
        // The folder name is dorvale-player-selftest- followed by a 36-character upper-case UUID.
        EXPECT_EQ(std::filesystem::path(path).filename().string(), "dorvale-player-selftest-" + folder.uuid());
        EXPECT_EQ(folder.uuid().size(), 36u);
        EXPECT_EQ(folder.uuid(), QString::fromStdString(folder.uuid()).toUpper().toStdString());
        EXPECT_TRUE(std::filesystem::is_directory(path));
        EXPECT_FALSE(folder.makeRuntimeFolder().empty());
        // A file in the folder and one in its runtime subfolder must both go when the folder is
        // destroyed.
        std::ofstream(folder.file("one.wav")) << "x";
        std::ofstream(folder.file("runtime") + "/left.sock") << "x";
        // A second folder in the same process gets its own path.
        const SelfTest::TestFolder other;
        EXPECT_NE(other.path(), path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    // The old TMPDIR is restored, or unset if there was none, before the scratch folder is
    // removed.
    before ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    std::filesystem::remove_all(temporary);
}

}
