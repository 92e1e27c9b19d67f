/*
 * Checks the vector marks against fixed coordinates: glyphs drawn from a design box, pencil lines
 * and underlines, highlighter swashes and presses, the swept-text split, the app mark's fit and
 * path trimming. Each test builds a QPainterPath from a rect and reads its elements back directly.
 * The two helpers below count subpaths and compare one element with a point, so a failure names
 * the element that moved.
 */
#include "interface/marks/AppMark.h"
#include "interface/marks/Glyph.h"
#include "interface/marks/HighlighterPress.h"
#include "interface/marks/HighlighterStroke.h"
#include "interface/marks/PencilLine.h"
#include "interface/marks/PencilUnderline.h"
#include "interface/marks/SweptText.h"
#include "interface/paint/PathTrim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Counts separate strokes by their starts: each subpath of a QPainterPath begins with a moveTo
// element, so moveTo, lineTo, moveTo, lineTo counts as 2.
int subpaths(const QPainterPath& path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).isMoveTo();
    return count;
}

// The ASSERT returns only from this helper, not from the calling test, so an index past the end is
// reported and elementAt is never called out of range.
void expectPoint(const QPainterPath& path, int element, QPointF expected)
{
    ASSERT_LT(element, path.elementCount());
    EXPECT_NEAR(path.elementAt(element).x, expected.x(), 1e-9) << "element " << element;
    EXPECT_NEAR(path.elementAt(element).y, expected.y(), 1e-9) << "element " << element;
}

// Each glyph must report its design box as its size, and when drawn into a rect of exactly that
// size no control point may fall outside it.
TEST(MarksTest, EveryGlyphStaysInsideItsDesignBox)
{
    struct Named {
        const char* name;
        Drawn drawn;
        qreal width, height;
    };
    // Glyph, expected design width and height; each directional glyph is listed once per
    // direction, because each direction is drawn separately.
    const Named glyphs[] = {
        {"tick", Glyph::tick(), 14, 16},          {"arrow", Glyph::arrow(), 23, 13},
        {"play", Glyph::play(), 12, 14},          {"pause", Glyph::pause(), 12, 14},
        {"caution", Glyph::caution(), 14, 16},    {"pointer", Glyph::pointer(), 46, 22},
        {"fifteen back", Glyph::fifteen(Direction::back), 24, 24},
        {"fifteen forward", Glyph::fifteen(Direction::forward), 24, 24},
        {"skip triangle back", Glyph::skipTriangle(Direction::back), 24, 24},
        {"skip triangle forward", Glyph::skipTriangle(Direction::forward), 24, 24},
        {"skip bar back", Glyph::skipBar(Direction::back), 24, 24},
        {"skip bar forward", Glyph::skipBar(Direction::forward), 24, 24},
    };
    for (const Named& glyph : glyphs) {
        // Names the glyph in any failure message from the checks below.
        SCOPED_TRACE(glyph.name);
        EXPECT_EQ(glyph.drawn.size(), QSizeF(glyph.width, glyph.height));
        const QPainterPath path = glyph.drawn.path(QRectF(0, 0, glyph.width, glyph.height));
        ASSERT_FALSE(path.isEmpty());
        // The control-point rect also holds Bézier handles, so it is at least as large as the
        // drawn outline and bounding it is the stricter check.
        const QRectF box = path.controlPointRect();
        EXPECT_GE(box.left(), 0);
        EXPECT_GE(box.top(), 0);
        EXPECT_LE(box.right(), glyph.width);
        EXPECT_LE(box.bottom(), glyph.height);
    }
}

TEST(MarksTest, DrawnStretchesItsDesignBoxOntoTheRect)
{
    // Twice as wide as designed and as tall: the tip of the play triangle lands at (20, 7).
    const QPainterPath play = Glyph::play().path(QRectF(0, 0, 24, 14));
    expectPoint(play, 1, QPointF(20, 7));
    // Tick design box 14 by 16 drawn into 28 by 8: x doubles and y halves, so the expected points
    // come out as (14, 24.5) and (34, 21.5), each offset by the rect's corner (10, 20).
    const QPainterPath tick = Glyph::tick().path(QRectF(10, 20, 28, 8));
    expectPoint(tick, 0, QPointF(10 + 2 * 2, 20 + 9 * 0.5));
    expectPoint(tick, 2, QPointF(10 + 12 * 2, 20 + 3 * 0.5));
    // Arrow, caution and pause are each drawn as two separate strokes.
    EXPECT_EQ(subpaths(Glyph::arrow().path(QRectF(0, 0, 23, 13))), 2);
    EXPECT_EQ(subpaths(Glyph::caution().path(QRectF(0, 0, 14, 16))), 2);
    EXPECT_EQ(subpaths(Glyph::pause().path(QRectF(0, 0, 12, 14))), 2);
}

TEST(MarksTest, FifteenRunsThreeHundredDegreesAndForwardIsItsMirrorImage)
{
    const QPainterPath back = Glyph::fifteen(Direction::back).path(QRectF(0, 0, 24, 24));
    const QPainterPath forward = Glyph::fifteen(Direction::forward).path(QRectF(0, 0, 24, 24));
    // The back glyph is 65 elements of arc, ending at element 64, and then three more elements.
    ASSERT_EQ(back.elementCount(), 65 + 3);
    expectPoint(back, 0, QPointF(5.071796769724491, 9));
    expectPoint(back, 64, QPointF(12, 5));
    expectPoint(back, 65, QPointF(14.4, 2.3));
    expectPoint(back, 66, QPointF(11.6, 5));
    expectPoint(forward, 0, QPointF(18.928203230275507, 9));
    expectPoint(forward, 65, QPointF(9.6, 2.3));
    ASSERT_EQ(forward.elementCount(), back.elementCount());
    // Forward mirrors back about x = 12 in the 24-wide box: each x becomes 24 - x, so 5.0718
    // becomes 18.9282, while y and element types stay the same.
    for (int i = 0; i < back.elementCount(); ++i) {
        EXPECT_DOUBLE_EQ(forward.elementAt(i).x, 24 - back.elementAt(i).x) << i;
        EXPECT_DOUBLE_EQ(forward.elementAt(i).y, back.elementAt(i).y) << i;
        EXPECT_EQ(forward.elementAt(i).type, back.elementAt(i).type);
    }
}

TEST(MarksTest, SkipGlyphsPointTheWayTheyGo)
{
    const QRectF box(0, 0, 24, 24);
    // Triangle tips mirror about the box's centre line: 24 - 14.4 = 9.6.
    expectPoint(Glyph::skipTriangle(Direction::forward).path(box), 1, QPointF(14.4, 12));
    expectPoint(Glyph::skipTriangle(Direction::back).path(box), 1, QPointF(9.6, 12));
    expectPoint(Glyph::skipBar(Direction::forward).path(box), 0, QPointF(17.6, 6.4));
    expectPoint(Glyph::skipBar(Direction::back).path(box), 1, QPointF(6.4, 17.6));
}

TEST(MarksTest, PencilLineTilesEvery120PointsAndDrawsTheLastTileWhole)
{
    // Tiles are counted by rounding the width up to whole 120-point tiles: 250 needs 3, exactly
    // 120 needs 1, 120.5 needs 2. Zero, negative and NaN widths draw nothing.
    EXPECT_EQ(subpaths(PencilLine::path(QRectF(0, 0, 250, 3))), 3);
    EXPECT_EQ(subpaths(PencilLine::path(QRectF(0, 0, 120, 3))), 1);
    EXPECT_EQ(subpaths(PencilLine::path(QRectF(0, 0, 120.5, 3))), 2);
    EXPECT_TRUE(PencilLine::path(QRectF(0, 0, 0, 3)).isEmpty());
    EXPECT_TRUE(PencilLine::path(QRectF(0, 0, -5, 3)).isEmpty());
    EXPECT_TRUE(PencilLine::path(QRectF(0, 0, std::numeric_limits<qreal>::quiet_NaN(), 3)).isEmpty());

    const QPainterPath line = PencilLine::path(QRectF(10, 20, 250, 6));
    expectPoint(line, 0, QPointF(10, 24));
    expectPoint(line, 1, QPointF(12, 24));
    const QPainterPath::Element last = line.elementAt(line.elementCount() - 1);
    // The last tile is drawn whole, so a 250-wide line ends at three tiles, 360 past its left edge
    // at 10, not at 260.
    EXPECT_DOUBLE_EQ(last.x, 10 + 360);
    EXPECT_DOUBLE_EQ(last.y, 24);
    // Each tile ends where the next begins.
    const QPainterPath::Element secondStart = line.elementAt(line.elementCount() / 3);
    EXPECT_DOUBLE_EQ(secondStart.x, 130);
}

TEST(MarksTest, PencilUnderlineIsOneTileStretchedWithoutStraightEnds)
{
    // The single stretched tile starts 4 in from the left and ends 4 in from the right, 236 of
    // 240, both at y 2 in a rect 3 high.
    const QPainterPath line = PencilUnderline::path(QRectF(0, 0, 240, 3));
    EXPECT_EQ(subpaths(line), 1);
    expectPoint(line, 0, QPointF(4, 2));
    const QPainterPath::Element end = line.elementAt(line.elementCount() - 1);
    EXPECT_DOUBLE_EQ(end.x, 236);
    EXPECT_DOUBLE_EQ(end.y, 2);
}

TEST(MarksTest, HighlighterSwashFillsItsRectAndThePressKeepsItsWidth)
{
    const QRectF rect(5, 10, 200, 40);
    const QPainterPath swash = HighlighterStroke::path(rect);
    // The swash starts 7 right of and 5 below the rect's corner (5, 10), and all of its control
    // points stay inside the rect.
    expectPoint(swash, 0, QPointF(12, 15));
    const QRectF box = swash.controlPointRect();
    EXPECT_GE(box.left(), rect.left());
    EXPECT_LE(box.right(), rect.right());
    EXPECT_GE(box.top(), rect.top());
    EXPECT_LE(box.bottom(), rect.bottom());

    // The unit grows with the width up to 90 and then holds: min(width, 90) × 1.1 / 200, so 90 and
    // 300 both give 0.495 and 45 gives 0.2475.
    EXPECT_DOUBLE_EQ(HighlighterPress::unit(90), 90 * 1.1 / 200);
    EXPECT_DOUBLE_EQ(HighlighterPress::unit(300), 90 * 1.1 / 200);
    EXPECT_DOUBLE_EQ(HighlighterPress::unit(45), 45 * 1.1 / 200);
    const qreal at90 = HighlighterPress::path(QRectF(0, 0, 90, 20)).boundingRect().width();
    const qreal at300 = HighlighterPress::path(QRectF(0, 0, 300, 20)).boundingRect().width();
    const qreal at45 = HighlighterPress::path(QRectF(0, 0, 45, 20)).boundingRect().width();
    EXPECT_NEAR(at90, at300, 1e-9);
    EXPECT_NEAR(at45, at90 / 2, 1e-9);
    // The press is 14 units wide, so its width is 14 × 0.495 = 6.93 at 90 and above, and half that
    // at 45.
    EXPECT_NEAR(at90, 14 * 90 * 1.1 / 200, 1e-9);
}

TEST(MarksTest, SweptTextSplitsEachLineAtTheSameFraction)
{
    const QRectF bounds(10, 20, 100, 18);
    SweptText none{0, Tint(0xE8D26B)};
    SweptText half{0.5, Tint(0xE8D26B)};
    SweptText full{1, Tint(0xE8D26B)};

    const SweptText::LineSweep start = none.sweep(bounds);
    // Bounds (10, 20, 100, 18) widen to a swash 5.6 wider on each side and 1.2 taller at top and
    // bottom.
    EXPECT_EQ(start.swash, QRectF(4.4, 18.8, 111.2, 20.4));
    EXPECT_DOUBLE_EQ(start.edge, 4.4);
    EXPECT_DOUBLE_EQ(start.swept.width(), 2); // nothing of the swash or the text lies there
    EXPECT_DOUBLE_EQ(start.unswept.left(), 4.4);
    // At fraction 0 the edge is the swash's left side and the unswept part runs 4 past the swash's
    // right side.
    EXPECT_DOUBLE_EQ(start.unswept.right(), 115.6 + 4);

    const SweptText::LineSweep middle = half.sweep(bounds);
    EXPECT_DOUBLE_EQ(middle.edge, middle.swash.center().x());
    EXPECT_DOUBLE_EQ(middle.swept.right(), middle.edge);
    EXPECT_DOUBLE_EQ(middle.unswept.left(), middle.edge);
    // The swept part extends 3 above and 3 below the swash.
    EXPECT_DOUBLE_EQ(middle.swept.top(), middle.swash.top() - 3);
    EXPECT_DOUBLE_EQ(middle.swept.height(), middle.swash.height() + 6);

    const SweptText::LineSweep end = full.sweep(bounds);
    EXPECT_DOUBLE_EQ(end.edge, end.swash.right());
    EXPECT_TRUE(end.unswept.isEmpty());

    SweptText wild{std::numeric_limits<double>::quiet_NaN(), Tint()};
    // The fraction is held within 0 to 1: NaN sweeps like 0 and 3 sweeps like 1.
    EXPECT_DOUBLE_EQ(wild.sweep(bounds).edge, start.edge);
    SweptText beyond{3, Tint()};
    EXPECT_DOUBLE_EQ(beyond.sweep(bounds).edge, end.edge);
    EXPECT_EQ(SweptText::displayPadding(), QMarginsF(7, 4, 7, 4));
}

TEST(MarksTest, AppMarkFitsTheArtWholeAndCentred)
{
    const QTransform fit = AppMark::fit(QSizeF(31, 28));
    // The art spans (150, 198) to (874, 850), 724 by 652; the smaller ratio wins so the whole art
    // fits, here 31/724 ≈ 0.0428 against 28/652 ≈ 0.0429.
    const qreal s = std::min(28.0 / 652, 31.0 / 724);
    EXPECT_DOUBLE_EQ(fit.m11(), s);
    EXPECT_DOUBLE_EQ(fit.m22(), s);
    const QPointF topLeft = fit.map(QPointF(150, 198));
    const QPointF bottomRight = fit.map(QPointF(874, 850));
    // Centring means the same margin on both sides: the left gap equals 31 minus the right edge,
    // and likewise vertically.
    EXPECT_NEAR(topLeft.x(), 31 - bottomRight.x(), 1e-9);
    EXPECT_NEAR(topLeft.y(), 28 - bottomRight.y(), 1e-9);
    EXPECT_GE(topLeft.x(), -1e-9);
    EXPECT_GE(topLeft.y(), -1e-9);
    EXPECT_LE(bottomRight.x(), 31 + 1e-9);
    EXPECT_LE(bottomRight.y(), 28 + 1e-9);
}

TEST(MarksTest, TrimmedPathKeepsTheStretchAskedFor)
{
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    // Trimming keeps the stretch between two fractions of the path's length, so 0.25 to 0.75 of a
    // 100-long line runs from 25 to 75.
    const QPainterPath middle = PathTrim::trimmed(line, 0.25, 0.75);
    EXPECT_NEAR(middle.pointAtPercent(0).x(), 25, 1e-6);
    EXPECT_NEAR(middle.pointAtPercent(1).x(), 75, 1e-6);
    // An empty range, a reversed range and an empty path all give an empty path.
    EXPECT_TRUE(PathTrim::trimmed(line, 0, 0).isEmpty());
    EXPECT_TRUE(PathTrim::trimmed(line, 0.6, 0.4).isEmpty());
    EXPECT_TRUE(PathTrim::trimmed(QPainterPath(), 0, 1).isEmpty());

    const QPainterPath wave = PencilUnderline::path(QRectF(0, 0, 120, 3));
    const QPainterPath whole = PathTrim::trimmed(wave, 0, 1);
    // Trimming the whole curved wave must keep its length within 0.2% and its end point, and half
    // the range must give half the length.
    EXPECT_NEAR(whole.length(), wave.length(), wave.length() * 0.002);
    EXPECT_NEAR(QLineF(whole.pointAtPercent(1), wave.pointAtPercent(1)).length(), 0, 1e-6);
    const QPainterPath half = PathTrim::trimmed(wave, 0, 0.5);
    EXPECT_NEAR(half.length(), wave.length() / 2, wave.length() * 0.002);
}

}
