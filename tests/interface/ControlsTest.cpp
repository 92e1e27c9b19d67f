#include "interface/controls/GlyphView.h"
#include "interface/controls/InkButton.h"
#include "interface/controls/InkText.h"
#include "interface/marks/AppMark.h"
#include "interface/marks/Glyph.h"
#include "interface/theme/Lamp.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

void moveTo(QWidget& widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void click(QWidget& widget, QPoint at)
{
    const QPointF global = widget.mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

TEST(ControlsTest, InkButtonHoversAndTakesClicksOnItsWholeCardOnly)
{
    int pressed = 0;
    InkButton* button = InkButton::captioned(QStringLiteral("Open playlist…"), [&pressed] { ++pressed; });
    std::unique_ptr<InkButton> owner(button);
    button->resize(button->sizeHint());
    // The button is its card: the shadow beside and below it takes no room.
    const QRect card = button->cardRect();
    EXPECT_EQ(card, button->rect());
    EXPECT_FALSE(button->isOpen());
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Open playlist…"));

    // The caption is padded 16 and 7 points: a corner of the padding is still the button.
    const QPoint corner = card.topLeft() + QPoint(2, 2);
    QEnterEvent enter(corner, button->mapToGlobal(QPointF(corner)), button->mapToGlobal(QPointF(corner)));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->isHovered());
    moveTo(*button, card.center());
    EXPECT_TRUE(button->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->isHovered());

    click(*button, corner);
    EXPECT_EQ(pressed, 1);
    click(*button, QPoint(card.right() + 2, card.bottom() + 2)); // on the shadow
    EXPECT_EQ(pressed, 1);

    button->setOpen(true);
    EXPECT_TRUE(button->isOpen());
}

TEST(ControlsTest, GlyphOnlyWidgetsCarryANameAndTheAppMarkIsHidden)
{
    GlyphView tick({GlyphLayer{.drawn = Glyph::tick(), .stroke = Stroke{2.2, Qt::RoundCap, Qt::RoundJoin}}},
                   QSizeF(14, 16), Lamp::pencil(), QStringLiteral("Heard"));
    QAccessibleInterface* glyph = QAccessible::queryAccessibleInterface(&tick);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->role(), QAccessible::Graphic);
    EXPECT_EQ(glyph->text(QAccessible::Name), QStringLiteral("Heard"));
    EXPECT_EQ(tick.sizeHint(), QSize(14, 16));

    AppMark mark;
    QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(&mark);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->state().invisible);
    EXPECT_TRUE(hidden->text(QAccessible::Name).isEmpty());

    TextStyle style;
    InkText text(QStringLiteral("Dorvale Player"), style, Lamp::ink());
    QAccessibleInterface* words = QAccessible::queryAccessibleInterface(&text);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->role(), QAccessible::StaticText);
    EXPECT_EQ(words->text(QAccessible::Name), QStringLiteral("Dorvale Player"));
}

TEST(ControlsTest, FlowingTextGrowsDownwardsAsItNarrows)
{
    TextStyle style;
    style.face = Face::BaskervilleItalic;
    style.size = 18;
    style.lineSpacing = 5;
    InkText text(QStringLiteral("Songs for a long evening, gathered over many years of listening"), style,
                 Lamp::inkSoft());
    const QSize natural = text.sizeHint();
    EXPECT_EQ(text.heightForWidth(natural.width() + 1), natural.height());
    EXPECT_GT(text.heightForWidth(natural.width() / 3), 2 * natural.height());

    text.setWraps(false);
    EXPECT_FALSE(text.hasHeightForWidth());
    EXPECT_EQ(text.minimumSizeHint(), natural);
}

}
