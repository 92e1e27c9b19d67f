// The playlist page on a real session and player (fake engine): what the blocks show, how the
// page follows the session and the player, where it scrolls, and a re-read in place.
#include "interface/ScreenReader.h"
#include "interface/bar/PlayerBar.h"
#include "interface/controls/GlyphView.h"
#include "interface/controls/InkText.h"
#include "interface/controls/Label13.h"
#include "interface/controls/SelectableText.h"
#include "interface/page/AlbumBlock.h"
#include "interface/page/Colophon.h"
#include "interface/page/FileLink.h"
#include "interface/page/MarginNote.h"
#include "interface/page/PartBlock.h"
#include "interface/page/PlaylistScreen.h"
#include "interface/page/TitleBlock.h"
#include "interface/row/TrackRow.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "interface/page/PageStage.h"
#include "support/Waiting.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <fstream>


namespace {

// Turns UTF-8 expected words, such as those with the middle dot, into a QString to compare with
// what the widgets show.
QString text(const std::string& words)
{
    return QString::fromStdString(words);
}

// Two sections: the first titled, with a label and a note, holding a single, an album of three and
// a single; the second without a title, holding three bare tracks, a one-track album, a bare track
// and another one-track album.
const std::string sections = R"(title: Sections and albums
style:
  section_titles: roman
sections:
  - title: Side A
    label: Part one
    note: Start here
    tracks:
      - file: a1.wav
        title: A single before
      - title: An album
        label: Album label
        about: Live
        tracks:
          - file: a2.wav
          - file: a3.wav
          - file: a4.wav
      - file: a5.wav
        title: A single after
  - label: Hidden label
    note: Hidden note
    tracks:
      - file: b1.wav
      - file: b2.wav
      - file: b3.wav
      - title: Between
        tracks:
          - file: b4.wav
      - file: b5.wav
      - title: After
        tracks:
          - file: b6.wav
)";

TEST(PlaylistScreenTest, SectionsAlbumsAndNumbers)
{
    // Every file is passed, so all eleven tracks are present.
    Page page(sections, {"a1.wav", "a2.wav", "a3.wav", "a4.wav", "a5.wav", "b1.wav", "b2.wav", "b3.wav", "b4.wav",
                         "b5.wav", "b6.wav"});
    // One part block per section, in file order.
    ASSERT_EQ(page.screen->parts().size(), 2u);

    PartBlock* first = page.screen->parts()[0];
    ASSERT_NE(first->title(), nullptr);
    EXPECT_EQ(first->title()->text(), QStringLiteral("Side A"));
    EXPECT_EQ(first->title()->textStyle().face, Face::Baskerville); // section_titles: roman
    ASSERT_NE(first->label(), nullptr);
    EXPECT_EQ(first->label()->words(), QStringLiteral("Part one"));
    ASSERT_NE(first->note(), nullptr);
    EXPECT_EQ(first->note()->text()->text(), QStringLiteral("Start here"));
    // Rule and unnumbered row, the album (head, rule, rows 1 to 3), rule and unnumbered row.
    ASSERT_EQ(first->singles().size(), 2u);
    EXPECT_EQ(first->singles()[0]->number(), std::nullopt);
    EXPECT_EQ(first->singles()[1]->number(), std::nullopt);
    ASSERT_EQ(first->albums().size(), 1u);
    AlbumBlock* album = first->albums()[0];
    EXPECT_TRUE(album->hasHead());
    EXPECT_EQ(album->aboutLine()->text(), text("Live \u00B7 3 tracks"));
    // The album label takes the album's tint from the parsed playlist, while its title stays in
    // ink.
    EXPECT_EQ(album->label()->colour(), tintColor(page.stage.session->playlist()->sections[0].items[1].album()->tint));
    EXPECT_EQ(album->title()->colour(), Lamp::ink());
    // number() is optional; every album row is expected to carry one, so it is read directly.
    std::vector<long long> numbers;
    for (TrackRow* row : album->rows())
        numbers.push_back(*row->number());
    EXPECT_EQ(numbers, (std::vector<long long>{1, 2, 3}));

    // The untitled section shows neither label nor note; the three side-by-side tracks are an
    // album of their own numbered from 1, the lone one between two albums has no number.
    PartBlock* second = page.screen->parts()[1];
    EXPECT_EQ(second->title(), nullptr);
    EXPECT_EQ(second->label(), nullptr);
    EXPECT_EQ(second->note(), nullptr);
    // Three albums: the gathered b1 to b3, Between and After; b5 alone is left as a single.
    ASSERT_EQ(second->albums().size(), 3u);
    const AlbumBlock* gathered = second->albums()[0];
    EXPECT_FALSE(gathered->hasHead());
    ASSERT_EQ(gathered->rows().size(), 3u);
    for (long long k = 0; k < 3; ++k)
        EXPECT_EQ(gathered->rows()[k]->number(), k + 1);
    // Between holds one track, yet as an album it numbers that track 1.
    EXPECT_EQ(second->albums()[1]->rows()[0]->number(), 1);
    ASSERT_EQ(second->singles().size(), 1u);
    // With no title given, the row's title is the file name without its extension.
    EXPECT_EQ(second->singles()[0]->track().title, "b5");
    EXPECT_EQ(second->singles()[0]->number(), std::nullopt);
    // Its first item sits at the top of the block: 28 points below the block before.
    EXPECT_EQ(gathered->mapTo(second, QPoint(0, 0)).y(), PartBlock::untitledTop);
}

// What a screen reader gets of the page: the section titles as headings, the notes' words without
// their tick, and no decoration among the elements it reaches.
TEST(PlaylistScreenTest, AssistiveTechnologyReadsHeadingsAndNoDecorations)
{
    Page page(sections, {"a1.wav", "a2.wav"});
    // Only the first section has a title, so exactly one heading is found.
    EXPECT_EQ(ScreenReader::named(page.screen.get(), QAccessible::Heading), std::vector<QString>{"Side A"});
    EXPECT_EQ(ScreenReader::unread(page.screen.get()), std::vector<std::string>{});

    MarginNote* note = page.screen->parts().at(0)->note();
    ASSERT_TRUE(note);
    QAccessibleInterface* noteElement = QAccessible::queryAccessibleInterface(note);
    // The note exposes one child, its words; the tick glyph is neither a child nor visible to
    // assistive tools.
    ASSERT_EQ(noteElement->childCount(), 1);
    EXPECT_EQ(noteElement->child(0)->text(QAccessible::Name), "Start here");
    EXPECT_EQ(noteElement->indexOfChild(QAccessible::queryAccessibleInterface(note->glyph())), -1);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(note->glyph())->state().invisible);
}

TEST(PlaylistScreenTest, SectionTitlesItalicByDefault)
{
    // No style block here, so section titles fall back to the italic face.
    Page page("title: T\nsections:\n  - title: Side A\n    tracks:\n      - file: a.wav\n", {"a.wav"});
    ASSERT_NE(page.screen->parts()[0]->title(), nullptr);
    EXPECT_EQ(page.screen->parts()[0]->title()->textStyle().face, Face::BaskervilleItalic);
}

TEST(PlaylistScreenTest, MetaLineFollowsMissingRecordingsAndLengths)
{
    // b.wav has no seconds and is not among the files present, so the meta counts it as on its
    // way.
    const std::string yaml = "title: T\ntracks:\n  - file: a.wav\n    seconds: 120\n  - file: b.wav\n";
    Page page(yaml, {"a.wav"});
    Label13* meta = page.screen->titleBlock()->metaLine();
    EXPECT_EQ(meta->words(), text("1 of 2 tracks here \u00B7 1 on its way"));

    // Writing the file makes the session see it present later, hence the wait; its unknown length
    // adds nothing to the 2 minutes.
    PlayerTestSupport::writeFile(page.stage.folder + "/b.wav");
    ASSERT_TRUE(waitUntil([&] { return page.stage.session->missing().empty(); }));
    EXPECT_EQ(meta->words(), text("2 tracks \u00B7 2 minutes"));

    // A length measured while the track plays counts at once.
    page.stage.player().choose(page.stage.track(1));
    // Choosing the second track and letting the fake engine become ready at 240 brings the total
    // to 120 + 240 = 360 seconds, that is 6 minutes; the colophon counts the same total.
    page.stage.engine->becomeReady(240);
    ASSERT_TRUE(waitUntil([&] { return meta->words() == text("2 tracks \u00B7 6 minutes"); }, 5));
    EXPECT_EQ(page.screen->colophon()->line()->text(), text("2 tracks \u00B7 6 minutes \u00B7 "));
}

TEST(PlaylistScreenTest, OwnMetaAndColophonVerbatimWithoutFileLink)
{
    // Given meta and colophon lines are shown as written, and a colophon of its own leaves out the
    // file link.
    Page page("title: T\nmeta: Seven talks\ncolophon: Set by hand\ntracks:\n  - file: a.wav\n", {"a.wav"});
    EXPECT_EQ(page.screen->titleBlock()->metaLine()->words(), QStringLiteral("Seven talks"));
    EXPECT_EQ(page.screen->colophon()->line()->text(), QStringLiteral("Set by hand"));
    EXPECT_EQ(page.screen->colophon()->link(), nullptr);
}

TEST(PlaylistScreenTest, EmptyPlaylistAndTheFileLink)
{
    // With no tracks the meta line has words of its own, while the colophon still counts zeros and
    // keeps the link to the file.
    Page page("title: Nothing yet\n", {});
    EXPECT_EQ(page.screen->titleBlock()->metaLine()->words(), QStringLiteral("No tracks yet"));
    Colophon* colophon = page.screen->colophon();
    EXPECT_EQ(colophon->line()->text(), text("0 tracks \u00B7 0 minutes \u00B7 "));
    ASSERT_NE(colophon->link(), nullptr);
    EXPECT_EQ(colophon->link()->text(), QStringLiteral("list.yaml"));
    EXPECT_EQ(colophon->link()->toolTip(), QStringLiteral("Show this playlist in the file manager"));
    EXPECT_TRUE(colophon->link()->isVisible());

    std::vector<std::string> revealed;
    // The revealer is replaced to record the call: a click passes the full path of the list file
    // in the stage's folder.
    page.stage.session->setFileRevealer([&](const std::string& path) { revealed.push_back(path); });
    colophon->link()->click();
    EXPECT_EQ(revealed, std::vector<std::string>{page.stage.folder + "/list.yaml"});

    // Squeezed, the name is cut in the middle.
    colophon->link()->resize(40, colophon->link()->height());
    // At 40 points wide the name no longer fits, so an ellipsis (U+2026) stands in its middle
    // while its first letter stays.
    EXPECT_TRUE(colophon->link()->shownText().contains(QChar(0x2026)));
    EXPECT_TRUE(colophon->link()->shownText().startsWith(QLatin1Char('l')));
}

TEST(PlaylistScreenTest, HeadlineAtItsBalancedWidthAndTheNote)
{
    // A headline this short balances to the floor width of 175, which caps the widget.
    Page page("title: T\nheadline: A short one\nnote:\n  label: Before you start\n  text: Read me first\n"
              "tracks:\n  - file: a.wav\n",
              {"a.wav"});
    TitleBlock* title = page.screen->titleBlock();
    ASSERT_NE(title->headline(), nullptr);
    EXPECT_EQ(title->headline()->maximumWidth(), 175);
    EXPECT_LE(title->headline()->width(), 175);
    ASSERT_NE(title->note(), nullptr);
    // An ordinary note, not a caution; its label and words come from the note block of the file.
    EXPECT_FALSE(title->note()->isCaution());
    EXPECT_EQ(title->note()->label()->words(), QStringLiteral("Before you start"));
    EXPECT_EQ(title->note()->text()->text(), QStringLiteral("Read me first"));
    EXPECT_EQ(title->note()->text()->colour(), QColor(0xE0, 0x6B, 0x54)); // the default pencil
}

TEST(PlaylistScreenTest, CautionAfterAFailedReReadUntilAGoodOne)
{
    const std::string good = "title: T\ntracks:\n  - file: a.wav\n";
    Page page(good, {"a.wav"});
    TitleBlock* title = page.screen->titleBlock();
    EXPECT_EQ(title->cautionNote(), nullptr);

    // A broken file: the re-read fails, yet the session keeps the playlist it had, and the title
    // block gains a caution note.
    std::ofstream(page.stage.folder + "/list.yaml") << "title: [unclosed\n";
    page.stage.session->reload();
    ASSERT_TRUE(page.stage.session->failure().has_value());
    ASSERT_TRUE(page.stage.session->playlist().has_value());
    ASSERT_NE(title->cautionNote(), nullptr);
    EXPECT_TRUE(title->cautionNote()->isCaution());
    EXPECT_EQ(title->cautionNote()->label()->words(), QStringLiteral("The file cannot be read just now"));
    // The caution text is built by TitleBlock::caution from the session's failure, drawn in pencil
    // and shown within the screen.
    EXPECT_EQ(title->cautionNote()->text()->text(), text(TitleBlock::caution(*page.stage.session->failure())));
    EXPECT_TRUE(title->cautionNote()->text()->text().endsWith(QStringLiteral(" This is the playlist as it was before.")));
    EXPECT_EQ(title->cautionNote()->text()->colour(), Lamp::pencil());
    EXPECT_TRUE(title->cautionNote()->isVisibleTo(page.screen.get()));

    // A good re-read removes the caution at once, with no wait.
    std::ofstream(page.stage.folder + "/list.yaml") << good;
    page.stage.session->reload();
    EXPECT_EQ(title->cautionNote(), nullptr);
}

TEST(PlaylistScreenTest, ScrollAwayFlagAfterSixtyTwoPoints)
{
    // The limit is exclusive: 62 stays, 62.5 is away; the two-argument form at 50 and 12.5 is away
    // too.
    EXPECT_FALSE(PlaylistScreen::isTitleAway(62));
    EXPECT_TRUE(PlaylistScreen::isTitleAway(62.5));
    EXPECT_TRUE(PlaylistScreen::isTitleAway(50, 12.5));

    // Thirty tracks make the page tall enough to scroll to 400.
    const auto files = numberedFiles(30);
    Page page(longList(files), files);
    int changes = 0;
    // Counting emissions: 62 to 63 flips to away, 400 keeps it, 10 flips back, so two changes in
    // all show the signal fires only on a change.
    QObject::connect(page.stage.session.get(), &Session::isTitleScrolledAwayChanged, [&] { ++changes; });
    page.scrollBar()->setValue(62);
    EXPECT_FALSE(page.stage.session->isTitleScrolledAway());
    page.scrollBar()->setValue(63);
    EXPECT_TRUE(page.stage.session->isTitleScrolledAway());
    page.scrollBar()->setValue(400);
    EXPECT_TRUE(page.stage.session->isTitleScrolledAway());
    page.scrollBar()->setValue(10);
    EXPECT_FALSE(page.stage.session->isTitleScrolledAway());
    EXPECT_EQ(changes, 2);
}

TEST(PlaylistScreenTest, FollowsTheMovesOfThePlayerNotClicks)
{
    const auto files = numberedFiles(30);
    Page page(longList(files), files);
    // A click never scrolls.
    TrackRow* row = page.screen->row(page.stage.track(0).id);
    ASSERT_NE(row, nullptr);
    // A click makes the first track current but must leave the scroll at 0 with no animation
    // running.
    Pointer::click(row);
    ASSERT_TRUE(page.stage.player().isCurrent(page.stage.track(0)));
    QApplication::processEvents();
    EXPECT_FALSE(page.screen->isScrolling());
    EXPECT_EQ(page.scrollBar()->value(), 0);

    // An agent's change to a track in the middle brings its row to the middle.
    page.stage.player().change(page.stage.track(15), {.playing = true, .fromTheStart = false});
    // Settled means the scroll animation has ended and the row's centre lies within 1 point of the
    // viewport's centre.
    const auto settledOn = [&](std::size_t index) {
        return !page.screen->isScrolling() &&
               std::abs(page.rowCentre(page.stage.track(index).id) - page.viewportCentre()) <= 1;
    };
    ASSERT_TRUE(waitUntil([&] { return settledOn(15); }, 10));

    // Moving on by itself at a track's end follows too.
    page.stage.engine->reachEnd();
    ASSERT_TRUE(page.stage.player().isCurrent(page.stage.track(16)));
    ASSERT_TRUE(waitUntil([&] { return settledOn(16); }, 10));

    // Play, pause and a click on another row leave the page where it is.
    const int before = page.scrollBar()->value();
    page.stage.player().pause();
    Pointer::click(page.screen->row(page.stage.track(17).id));
    ASSERT_TRUE(page.stage.player().isCurrent(page.stage.track(17)));
    QApplication::processEvents();
    EXPECT_FALSE(page.screen->isScrolling());
    EXPECT_EQ(page.scrollBar()->value(), before);
}

TEST(PlaylistScreenTest, ThePersonsOwnScrollingTakesOver)
{
    const auto files = numberedFiles(30);
    Page page(longList(files), files);
    // The wheel turns at the scroll's first step, however slowly the machine runs.
    QWidget* viewport = page.screen->scrollArea()->viewport();
    bool turned = false;
    // Sent from inside the first valueChanged of the animated scroll; the flag makes it happen
    // once, and the isScrolling check skips changes the animation did not make.
    QObject::connect(page.scrollBar(), &QScrollBar::valueChanged, viewport, [&] {
        if (turned || !page.screen->isScrolling())
            return;
        turned = true;
        const QPointF at(100, 100);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    });
    page.stage.player().change(page.stage.track(20), {.playing = true, .fromTheStart = false});
    ASSERT_TRUE(waitUntil([&] { return turned; }, 10));
    // The animation must have stopped, and the row of the track at index 20 stays more than 50
    // points from the centre, so the wheel won over the player's scroll.
    EXPECT_FALSE(page.screen->isScrolling());
    QApplication::processEvents();
    EXPECT_GT(std::abs(page.rowCentre(page.stage.track(20).id) - page.viewportCentre()), 50);
}

TEST(PlaylistScreenTest, AFileListedTwiceScrollsToItsFirstRow)
{
    // The track at index 25 lists t12.wav again; all thirty files are still passed as present.
    auto files = numberedFiles(30);
    files[25] = files[12];
    Page page(longList(files), numberedFiles(30));
    // Starting at the bottom, the page must move up to reach the first listing's row.
    page.scrollBar()->setValue(page.scrollBar()->maximum());
    page.stage.player().change(page.stage.track(25), {.playing = true, .fromTheStart = false});
    // The row looked up under the id of the track at index 12 is the one that must come to the
    // centre.
    ASSERT_TRUE(waitUntil([&] { return std::abs(page.rowCentre(page.stage.track(12).id) - page.viewportCentre()) <= 1; }, 10));
}

TEST(PlaylistScreenTest, AReReadKeepsTheScrollPositionAndTheRows)
{
    auto files = numberedFiles(30);
    Page page(longList(files), files);
    // The page takes a changed playlist in place, as the window does.
    QObject::connect(page.stage.session.get(), &Session::playlistChanged, page.screen.get(), [&] {
        if (page.stage.session->playlist())
            page.screen->setPlaylist(*page.stage.session->playlist());
    });
    // Waiting for the current row's sweep to finish lets the end checks show that a re-read does
    // not start it again.
    page.stage.player().choose(page.stage.track(20));
    TrackRow* current = page.screen->row(page.stage.track(20).id);
    ASSERT_TRUE(waitUntil([&] { return current->sweepProgress() >= 1; }, 5));
    // Rows kept before the re-read; after it the page must hand back these same widgets, not new
    // ones.
    TrackRow* other = page.screen->row(page.stage.track(3).id);
    TrackRow* renamed = page.screen->row(page.stage.track(4).id);
    // 500 is far past 62, so the title counts as scrolled away before the re-read.
    page.scrollBar()->setValue(500);
    ASSERT_TRUE(page.stage.session->isTitleScrolledAway());

    // The file changes: a new title for the page and for one track, and the current track's file
    // is listed with a title of its own.
    std::string yaml = longList(files);
    // The counts are the lengths replaced: 11 for the old title, 6 for t4.wav, 7 for t20.wav; each
    // title line is indented to sit under its file key.
    yaml.replace(yaml.find("A long page"), 11, "A longer page");
    yaml.replace(yaml.find("t4.wav"), 6, "t4.wav\n        title: Renamed");
    yaml.replace(yaml.find("t20.wav"), 7, "t20.wav\n        title: Still current");
    std::ofstream(page.stage.folder + "/list.yaml") << yaml;
    // Connected only now, so zero flips shows the re-read never let the away flag drop and come
    // back.
    int flips = 0;
    QObject::connect(page.stage.session.get(), &Session::isTitleScrolledAwayChanged, [&] { ++flips; });
    page.stage.session->reload();
    // The playlistChanged handler above has already passed the new playlist to the page during
    // reload.
    ASSERT_EQ(page.screen->playlist().title, "A longer page");
    QApplication::processEvents();
    EXPECT_EQ(flips, 0);

    EXPECT_EQ(page.screen->titleBlock()->title()->text(), QStringLiteral("A longer page"));
    EXPECT_EQ(page.scrollBar()->value(), 500);
    EXPECT_TRUE(page.stage.session->isTitleScrolledAway());
    // The same widgets as before, still shown, with the new titles taken in.
    EXPECT_EQ(page.screen->row(page.stage.track(20).id), current);
    EXPECT_EQ(page.screen->row(page.stage.track(3).id), other);
    EXPECT_EQ(page.screen->row(page.stage.track(4).id), renamed);
    EXPECT_EQ(renamed->track().title, "Renamed");
    EXPECT_TRUE(current->isVisible());
    EXPECT_TRUE(page.screen->row(page.stage.track(4).id)->isVisible());
    // The current row shows its new title and did not sweep again.
    EXPECT_EQ(current->track().title, "Still current");
    // Swept and at full progress: the new title appears without the sweep running again.
    EXPECT_TRUE(current->isTitleSwept());
    EXPECT_EQ(current->sweepProgress(), 1);
}

TEST(PlaylistScreenTest, NoteWordsCanBeSelectedAndCopied)
{
    Page page("title: T\nnote: Listen in order\ntracks:\n  - file: a.wav\n", {"a.wav"});
    SelectableText* words = page.screen->titleBlock()->note()->text();
    ASSERT_NE(words, nullptr);
    // Click focus lets a click give the words focus for copying, while tabbing passes them by.
    EXPECT_EQ(words->focusPolicy(), Qt::ClickFocus);
    // A drag from 1 point inside the left edge to 1 inside the right, at mid-height, selects the
    // whole note.
    const QPointF start(1, words->height() / 2.0);
    const QPointF end(words->width() - 1, words->height() / 2.0);
    Pointer::press(words, start);
    Pointer::move(words, end);
    Pointer::release(words, end);
    EXPECT_EQ(words->selectedText(), QStringLiteral("Listen in order"));

    // Copy belongs to the text; Space stays the window's play-or-pause key.
    QKeyEvent copyOverride(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    // Each override starts ignored, so acceptance afterward means the words claimed the key:
    // Ctrl+C is theirs, Space is left to the window's shortcut.
    copyOverride.ignore();
    QApplication::sendEvent(words, &copyOverride);
    EXPECT_TRUE(copyOverride.isAccepted());
    QKeyEvent spaceOverride(QEvent::ShortcutOverride, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    spaceOverride.ignore();
    QApplication::sendEvent(words, &spaceOverride);
    EXPECT_FALSE(spaceOverride.isAccepted());

    // The copy itself puts the selection on the clipboard.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(words, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Listen in order"));

    // A double click takes the word under the pointer.
    const int at = words->offsetAt(start);
    EXPECT_EQ(at, 0);
    QMouseEvent twice(QEvent::MouseButtonDblClick, start, words->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(words, &twice);
    EXPECT_EQ(words->selectedText(), QStringLiteral("Listen"));
}

}
