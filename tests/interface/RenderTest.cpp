// Draws the marks, the ink button, the swept title and the app mark into small images and
// compares them with the reference PNGs in tests/interface/references, allowing for the small
// differences of another rasteriser or font renderer. Every rendering is also written to
// <build>/test-scratch/interface-renders/ for review; scripts/render-references writes them over
// the references instead (DORVALE_RENDER_REFERENCES=1).
#include "interface/Pointer.h"
#include "interface/ReferenceImage.h"
#include "interface/controls/GlyphView.h"
#include "interface/controls/InkButton.h"
#include "interface/marks/AppIcon.h"
#include "interface/marks/AppMark.h"
#include "interface/marks/Glyph.h"
#include "interface/marks/HighlighterPress.h"
#include "interface/marks/HighlighterStroke.h"
#include "interface/marks/PencilLine.h"
#include "interface/marks/PencilUnderline.h"
#include "interface/marks/SweptText.h"
#include "interface/paint/PathTrim.h"
#include "interface/paint/Stroke.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The tints used in more than one test: teal for the tick and the scrubber, and yellow for the
// swashes and the swept title.
const Tint teal(0x62BDB0);
const Tint yellow(0xE8D26B);

// Strokes the glyph in a frame at `at` of the glyph's own size. The calls below that build a
// GlyphLayer themselves give their own frame size and fill the shape.
void stroke(QPainter& painter, const Drawn& drawn, QPointF at, const QColor& colour, const Stroke& style)
{
    GlyphLayer{.drawn = drawn, .stroke = style}.paint(painter, QRectF(at, drawn.size()), colour);
}

// Every mark goes on one 330 × 150 point canvas at fixed positions, compared as "marks". Moving
// any position changes the rendering, so the reference must be made again.
TEST(RenderTest, MarksAndGlyphs)
{
    QImage image = ReferenceImage::canvas(330, 150);
    QPainter painter(&image);
    const Stroke round{2.2, Qt::RoundCap, Qt::RoundJoin};

    // The margin and note glyphs.
    stroke(painter, Glyph::tick(), QPointF(12, 12), tintColor(teal), round);
    stroke(painter, Glyph::arrow(), QPointF(40, 14), Lamp::pencil(), Stroke{1.8, Qt::RoundCap, Qt::RoundJoin});
    // The play glyph is drawn twice, in ink and then in faint at x 130, each filled and outlined
    // in a 12 × 14 frame.
    GlyphLayer{.drawn = Glyph::play(), .filled = true, .stroke = Stroke{1.5, Qt::FlatCap, Qt::RoundJoin}}.paint(
        painter, QRectF(78, 12, 12, 14), Lamp::ink());
    stroke(painter, Glyph::pause(), QPointF(104, 12), Lamp::ink(), Stroke{2.6, Qt::RoundCap, Qt::MiterJoin});
    GlyphLayer{.drawn = Glyph::play(), .filled = true, .stroke = Stroke{1.5, Qt::FlatCap, Qt::RoundJoin}}.paint(
        painter, QRectF(130, 12, 12, 14), Lamp::faint());
    stroke(painter, Glyph::caution(), QPointF(156, 12), Lamp::pencil(), round);
    stroke(painter, Glyph::pointer(), QPointF(186, 8), Lamp::pencil(), Stroke{2, Qt::RoundCap, Qt::RoundJoin});

    // The player bar's jumps and skips.
    const Stroke circle{1.75, Qt::RoundCap, Qt::RoundJoin};
    stroke(painter, Glyph::fifteen(Direction::back), QPointF(12, 44), Lamp::inkSoft(), circle);
    stroke(painter, Glyph::fifteen(Direction::forward), QPointF(44, 44), Lamp::ink(), circle);
    // Back is drawn at x 84 in inkSoft and forward at x 114 (84 + 30) in ink. Each is a filled
    // triangle and a stroked bar sharing one 22 × 22 frame, so the two parts line up.
    for (Direction direction : {Direction::back, Direction::forward}) {
        const bool forward = direction == Direction::forward;
        const QRectF frame(84 + (forward ? 30 : 0), 44, 22, 22);
        const QColor colour = forward ? Lamp::ink() : Lamp::inkSoft();
        GlyphLayer{.drawn = Glyph::skipTriangle(direction), .filled = true, .stroke = Stroke{1.3, Qt::FlatCap, Qt::RoundJoin}}
            .paint(painter, frame, colour);
        GlyphLayer{.drawn = Glyph::skipBar(direction), .stroke = Stroke{1.85, Qt::RoundCap, Qt::MiterJoin}}.paint(
            painter, frame, colour);
    }

    // A scrubber: hairline, and the pencil line revealed from the left to 60%.
    painter.fillRect(QRectF(12, 89.5, 300, 1), Lamp::faint());
    // The save and restore bracket the clip, so the drawing after it is not cut off. The clip is
    // 180 points wide (300 × 0.6) over a path laid along the full 300, which shows the left 60%.
    painter.save();
    painter.setClipRect(QRectF(12, 88, 300 * 0.6, 4));
    Paint::stroke(painter, PencilLine::path(QRectF(12, 88, 300, 4)), tintColor(teal),
                  Stroke{1.4, Qt::RoundCap, Qt::MiterJoin});
    painter.restore();

    // A hover underline drawn whole and half way, and a row's lead line.
    const Stroke underline{1.2, Qt::RoundCap, Qt::MiterJoin};
    Paint::stroke(painter, PencilUnderline::path(QRectF(12, 104, 120, 3)), Lamp::pencil(), underline);
    // Trimming from 0 to 0.5 keeps the first half of the same underline path, drawn 150 points to
    // the right of the whole one.
    Paint::stroke(painter, PathTrim::trimmed(PencilUnderline::path(QRectF(150, 104, 120, 3)), 0, 0.5),
                  Lamp::pencil(), underline);

    // A highlighter swash with its nib press, as behind the current speed.
    const QRectF swash(12, 118, 90, 24);
    Paint::fill(painter, HighlighterStroke::path(swash), tintColor(yellow));
    // The nib press uses the swash's own colour scaled to 0.87 and at alpha 0.65, as the shading
    // test checks. It is filled after the swash so that it lies on top.
    Paint::fill(painter, HighlighterPress::path(swash), shaded(tintColor(yellow), 0.87, 0.65));
    const QRectF wide(120, 118, 200, 24);
    Paint::fill(painter, HighlighterStroke::path(wide), tintColor(Tint(0xF0A6C2)));
    Paint::fill(painter, HighlighterPress::path(wide), shaded(tintColor(Tint(0xF0A6C2)), 0.87, 0.65));
    // The painter is ended before the comparison, so all of its drawing has reached the image.
    painter.end();

    EXPECT_TRUE(ReferenceImage::matches(image, QStringLiteral("marks")));
}

TEST(RenderTest, InkButtonClosedOpenAndHovered)
{
    // The buttons side by side on a stage, as a screen holds them: their shadows fall on the
    // stage, outside the buttons.
    QWidget stage;
    // The stage parents the buttons and deletes them with itself; the vector only points at them.
    std::vector<InkButton*> buttons;
    for (int i = 0; i < 3; ++i)
        buttons.push_back(InkButton::captioned(QStringLiteral("Open playlist…"), {}, &stage));
    const QSize size = buttons[0]->sizeHint();
    // Each button sits 14 points from the top, and each next one is the button's width plus 16
    // further right.
    for (int i = 0; i < 3; ++i)
        buttons[i]->setGeometry(QRect(QPoint(14 + i * (size.width() + 16), 14), size));
    // The extra 4 × 14 + 6 = 62 points give a 14 margin on the left, two gaps of 16 and 16 on the
    // right. The added 30 in height gives 14 above and 16 below.
    stage.resize(3 * size.width() + 4 * 14 + 6, size.height() + 30);
    // The three states, left to right: closed, open (button 1) and hovered (button 2).
    buttons[1]->setOpen(true);
    // It is declared before restOn, so its destructor moves the pointer away even when the
    // assertion below returns early.
    Pointer::AwayAfter away;
    Pointer::restOn(buttons[2]);
    // Without hover arriving, the rendering would differ from the reference for a reason the image
    // would not show.
    ASSERT_TRUE(buttons[2]->isHovered());

    QImage image = ReferenceImage::canvas(stage.width(), stage.height());
    QPainter painter(&image);
    // Only DrawChildren is passed, so the stage paints no background of its own and the canvas's
    // page colour shows around the buttons.
    stage.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();

    EXPECT_TRUE(ReferenceImage::matches(image, QStringLiteral("ink-buttons")));
}

TEST(RenderTest, SweptTitleAtTheStartHalfWayAndDone)
{
    TextStyle style;
    style.face = Face::CharterRoman;
    style.size = 16.5;
    style.lineSpacing = 3;
    // At 170 points the title wraps, and the reference shows it on exactly two lines.
    const LaidText title(QStringLiteral("The long walk home through the rain"), style, 170);
    ASSERT_EQ(title.lineCount(), 2);

    // Each row is the title's height plus a 20 point gap. The canvas holds three rows and 10
    // points more.
    const qreal step = title.size().height() + 20;
    QImage image = ReferenceImage::canvas(200, int(3 * step + 10));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    int row = 0;
    for (double progress : {0.0, 0.5, 1.0}) {
        // Progress 0, 0.5 and 1 give the start, half way and done, each one row lower.
        SweptText{progress, yellow}.draw(painter, title, QPointF(14, 14 + row * step), Lamp::onHighlight());
        ++row;
    }
    painter.end();

    EXPECT_TRUE(ReferenceImage::matches(image, QStringLiteral("swept-title")));
}

TEST(RenderTest, AppMarkAndIcon)
{
    QImage image = ReferenceImage::canvas(230, 124);
    QPainter painter(&image);
    // The masthead widget is rendered at 31 × 28 at (12, 12). The static paint then draws the mark
    // into a 124 × 112 rect, and the 64 pixel icon is drawn into 32 × 32 points, which is 64
    // pixels at scale 2.
    AppMark masthead;
    masthead.resize(31, 28);
    masthead.render(&painter, QPoint(12, 12), QRegion(), QWidget::DrawChildren);
    AppMark::paint(painter, QRectF(56, 6, 124, 112));
    painter.drawImage(QRectF(190, 12, 32, 32), AppIcon::image(64));
    painter.end();

    EXPECT_TRUE(ReferenceImage::matches(image, QStringLiteral("app-mark")));
    // The separate 48 pixel icon is checked apart from the reference: a clear corner at (0, 0) and
    // an opaque centre at (24, 24).
    const QImage icon = AppIcon::image(48);
    EXPECT_EQ(icon.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0); // transparent around the tile
    EXPECT_EQ(qAlpha(icon.pixel(24, 24)), 255);
}

}
