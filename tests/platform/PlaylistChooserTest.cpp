/*
 * Drives the real playlist file dialog through Qt. PlaylistChooser::choose blocks in the dialog's
 * modal loop, so each test first arms whenTheDialogIsUp. Its timer finds the dialog from inside
 * that loop and types a name, accepts or cancels. The test then checks what choose returned and
 * what the dialog listed.
 */
#include "platform/PlaylistChooser.h"

#include "support/Waiting.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Runs `step` on the dialog once it is up, from inside its own modal loop.
void whenTheDialogIsUp(std::function<void(QFileDialog&)> step)
{
    // The timer polls every 20 ms until a QFileDialog is the active modal widget. It then stops,
    // schedules its own deletion and runs the step once.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            step(*dialog);
        }
    });
    poll->start();
}

// Types the name as a person would and presses Open; never leaves the dialog hanging.
void choose(QFileDialog& dialog, const QString& name)
{
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(edit, nullptr);
    if (edit)
        edit->setText(name);
    static_cast<QDialog&>(dialog).accept();
    // A dialog that refused the name stays visible. Rejecting it then ends the modal loop, so
    // choose returns and the test cannot hang.
    if (dialog.isVisible()) {
        ADD_FAILURE() << "the dialog did not take " << name.toStdString();
        dialog.reject();
    }
}

QStringList shownNames(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!list)
        return {};
    QStringList names;
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row)
        names << list->model()->index(row, 0, root).data().toString();
    // The sort is case-sensitive, so "B.YML" comes before "a.yaml".
    names.sort();
    return names;
}

class PlaylistChooserTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dorvale-chooser-XXXXXX";
        folder = ::mkdtemp(pattern);
        // Three of these names pass isPlaylistName, and the text and audio files must stay hidden.
        for (const char* name : {"a.yaml", "B.YML", "c.Yaml", "notes.txt", "song.mp3"})
            std::ofstream(folder / name) << "x\n";
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

}

TEST(PlaylistChooserNames, AcceptYamlAndYmlInAnyCase)
{
    for (const char* yes : {"/a/b.yaml", "/a/b.YAML", "/a/b.Yml", "b.yml", "/a.b/c.yAmL"})
        EXPECT_TRUE(PlaylistChooser::isPlaylistName(yes)) << yes;
    // Only the file name's last dot counts, so "b.yaml.txt", a folder named "a.yaml" and a bare
    // "b." are all refused.
    for (const char* no : {"/a/b.txt", "/a/b.yaml.txt", "/a/yaml", "/a.yaml/b", "/a/b.", "/a/b.ya ml"})
        EXPECT_FALSE(PlaylistChooser::isPlaylistName(no)) << no;
}

TEST_F(PlaylistChooserTest, ShowsOnlyPlaylistsAndGivesTheChosenOne)
{
    QStringList shown;
    QString title;
    QString button;
    whenTheDialogIsUp([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        button = dialog.labelText(QFileDialog::Accept);
        // The folder is listed in the background.
        (void)waitUntil([&] { return shownNames(dialog).size() >= 3; }, 30);
        shown = shownNames(dialog);
        choose(dialog, QStringLiteral("B.YML"));
    });
    const auto chosen = PlaylistChooser::choose(folder.string());

    EXPECT_EQ(title, QStringLiteral("Choose a playlist"));
    EXPECT_EQ(button, QStringLiteral("Open"));
    EXPECT_EQ(shown, (QStringList{"B.YML", "a.yaml", "c.Yaml"}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (folder / "B.YML").string());
}

TEST_F(PlaylistChooserTest, GivesNothingWhenCancelledOrWhenTheChoiceIsNoPlaylist)
{
    whenTheDialogIsUp([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(PlaylistChooser::choose(folder.string()));

    // A name typed by hand gets past the list's filter.
    whenTheDialogIsUp([](QFileDialog& dialog) {
        choose(dialog, QStringLiteral("notes.txt"));
        // The dialog accepts the typed name, yet choose still returns nothing.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_FALSE(PlaylistChooser::choose(folder.string()));
}
