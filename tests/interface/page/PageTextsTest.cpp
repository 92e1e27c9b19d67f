// The words the page writes: the meta line, the album's about line, the closing line and the
// caution after a failed re-read, and the balanced headline width.
#include "interface/page/AlbumBlock.h"
#include "interface/page/Colophon.h"
#include "interface/page/TitleBlock.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Type.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each case gives own meta, tracks in all, tracks present, total seconds and the line expected:
// own words win whatever the counts, no tracks gives a line of its own, and when some are missing
// the line counts those here and those on their way in place of the length; 125 seconds shows as 2
// minutes, 3840 as 1 h 4 min.
TEST(PageTextsTest, MetaLineForms)
{
    struct Case {
        std::optional<std::string> own;
        std::size_t tracks;
        std::size_t here;
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        {"Seven talks, one summer", 3, 1, 600, "Seven talks, one summer"},
        {std::nullopt, 0, 0, 0, "No tracks yet"},
        {std::nullopt, 3, 3, 0, "3 tracks \u00B7 0 minutes"},
        {std::nullopt, 1, 1, 125, "1 track \u00B7 2 minutes"},
        {std::nullopt, 12, 12, 3840, "12 tracks \u00B7 1 h 4 min"},
        {std::nullopt, 1, 0, 0, "0 of 1 track here \u00B7 1 on its way"},
        {std::nullopt, 5, 3, 900, "3 of 5 tracks here \u00B7 2 on their way"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleBlock::meta(c.own, c.tracks, c.here, c.seconds), c.expected) << c.expected;
}

// The about words come first, then the count, singular for one; the length joins only when it is
// not zero, as 47 times 60 seconds gives 47 minutes.
TEST(PageTextsTest, AboutLineOfAnAlbum)
{
    Playlist::Album album;
    album.tracks.resize(1);
    EXPECT_EQ(AlbumBlock::about(album, 0), "1 track");
    album.about = "Live";
    EXPECT_EQ(AlbumBlock::about(album, 0), "Live \u00B7 1 track");
    album.about = "Recorded in one take";
    album.tracks.resize(9);
    EXPECT_EQ(AlbumBlock::about(album, 47 * 60), "Recorded in one take \u00B7 9 tracks \u00B7 47 minutes");
    album.about.reset();
    album.tracks.clear();
    EXPECT_EQ(AlbumBlock::about(album, 0), "0 tracks");
}

TEST(PageTextsTest, ClosingLine)
{
    // Without words of its own the line ends in a separator, even for an empty list; words of its
    // own replace the whole line.
    EXPECT_EQ(Colophon::closingLine(std::nullopt, 0, 0), "0 tracks \u00B7 0 minutes \u00B7 ");
    EXPECT_EQ(Colophon::closingLine(std::nullopt, 2, 3700), "2 tracks \u00B7 1 h 2 min \u00B7 ");
    EXPECT_EQ(Colophon::closingLine("Set in Baskerville", 2, 3700), "Set in Baskerville");
}

TEST(PageTextsTest, CautionWithAndWithoutLine)
{
    // A known line number leads the message; the closing sentence is appended in both forms.
    EXPECT_EQ(TitleBlock::caution({"The file is not valid YAML.", 4}),
              "Line 4: The file is not valid YAML. This is the playlist as it was before.");
    EXPECT_EQ(TitleBlock::caution({"The file could not be read: /tmp/a.yaml", std::nullopt}),
              "The file could not be read: /tmp/a.yaml This is the playlist as it was before.");
}

TEST(PageTextsTest, BalancedWidthSearchTakesEightMeasurements)
{
    // A text of a given advance, set in lines 20 high.
    int measured = 0;
    // Each call of the measuring function adds one to the counter, and the height is 20 per line
    // at that width: 100 points at width 60 gives 2 lines, 40 high.
    const auto lines = [&](double advance) {
        return [&measured, advance](qreal width) {
            ++measured;
            return 20.0 * std::ceil(advance / width);
        };
    };
    // One line even at 171.
    EXPECT_EQ(TitleBlock::balancedWidth(lines(100)), 175);
    // The same eight calls for 100 and for 300 points, so the number of measurements does not grow
    // with the text.
    EXPECT_EQ(measured, 8);
    // 300 points: one line from 300 up; the search ends within 2 points above it.
    measured = 0;
    int width = TitleBlock::balancedWidth(lines(300));
    EXPECT_EQ(measured, 8);
    EXPECT_GE(width - 2, 300);
    EXPECT_LE(width - 2, 302);
    // 500 points: two lines from 250 up.
    width = TitleBlock::balancedWidth(lines(500));
    EXPECT_GE(width - 2, 250);
    EXPECT_LE(width - 2, 252);
}

TEST(PageTextsTest, BalancedWidthOfRealHeadlines)
{
    // The real search lays the headline out in this face, so the test needs it installed; a
    // headline short enough for one line gets the floor of 175.
    ASSERT_TRUE(Type::isInstalled(Face::BaskervilleItalic));
    EXPECT_EQ(TitleBlock::balancedWidth(QStringLiteral("A short one")), 175);

    const QString headline = QStringLiteral("Seven conversations about the old town, recorded over one summer");
    TextStyle face;
    face.face = Face::BaskervilleItalic;
    face.size = 18;
    const auto linesAt = [&](qreal width) { return LaidText(headline, face, width).lineCount(); };
    // Two lines at the widest width, so balancing may narrow the block only as long as it stays at
    // two lines.
    ASSERT_EQ(linesAt(TitleBlock::widest), 2);
    const int width = TitleBlock::balancedWidth(headline);
    EXPECT_LT(width, 342);
    EXPECT_EQ(linesAt(width - 2), 2);  // still two lines at the width found
    EXPECT_GT(linesAt(width - 5), 2);  // and no longer a little narrower
}

}
