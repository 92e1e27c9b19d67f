#include "interface/Pointer.h"
#include "interface/controls/GlyphView.h"
#include "interface/controls/InkButton.h"
#include "interface/controls/InkText.h"
#include "interface/marks/AppMark.h"
#include "interface/marks/Glyph.h"
#include "interface/paint/Accessibility.h"
#include "interface/theme/Lamp.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(ControlsTest, InkButtonHoversAndTakesClicksOnItsWholeCardOnly)
{
    int pressed = 0;
    // On a stage, as a screen holds it, so its shadow falls beside it.
    QWidget stage;
    stage.resize(300, 100);
    InkButton* button = InkButton::captioned(QStringLiteral("Open playlist…"), [&pressed] { ++pressed; }, &stage);
    button->setGeometry(QRect(QPoint(20, 20), button->sizeHint()));
    // The button is its card: the shadow beside and below it takes no room.
    const QRect card = button->cardRect();
    EXPECT_EQ(card, button->rect());
    EXPECT_FALSE(button->isOpen());
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Open playlist…"));

    // The caption is padded 16 and 7 points: a corner of the padding is still the button; the
    // shadow is not.
    Pointer::AwayAfter away;
    const QPoint corner = card.topLeft() + QPoint(2, 2);
    const QPoint shadow(card.right() + 2, card.bottom() + 2);
    Pointer::restOn(button, corner);
    EXPECT_TRUE(button->isHovered());
    Pointer::restOn(button, card.center());
    EXPECT_TRUE(button->isHovered());
    Pointer::restOn(button, shadow);
    EXPECT_FALSE(button->isHovered());
    Pointer::restOn(button, corner);
    Pointer::away();
    EXPECT_FALSE(button->isHovered());

    Pointer::click(button, corner);
    EXPECT_EQ(pressed, 1);
    Pointer::click(button, shadow);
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

// Qt makes a widget's accessible object the first time anything asks for it (a listening screen
// reader asks while the widget is still being built, as its name is set) and keeps it for the
// widget's life: a role or a hiding given after that must still be what a screen reader reads.
TEST(ControlsTest, ARoleOrHidingGivenAfterTheAccessibleObjectWasMadeIsRead)
{
    TextStyle style;
    InkText title(QStringLiteral("Part one"), style, Lamp::ink());
    ASSERT_EQ(QAccessible::queryAccessibleInterface(&title)->role(), QAccessible::StaticText);
    Accessibility::describe(&title, QAccessible::Heading, QStringLiteral("Part one"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&title)->role(), QAccessible::Heading);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&title)->text(QAccessible::Name), QStringLiteral("Part one"));

    QWidget note;
    auto* tick = new GlyphView({GlyphLayer{.drawn = Glyph::tick(), .stroke = Stroke{2.2, Qt::RoundCap, Qt::RoundJoin}}},
                               QSizeF(14, 16), Lamp::pencil(), QString(), &note);
    auto* words = new InkText(QStringLiteral("Slow ones first."), style, Lamp::pencil(), &note);
    ASSERT_EQ(QAccessible::queryAccessibleInterface(tick)->role(), QAccessible::Graphic);
    Accessibility::hide(tick);
    QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(tick);
    EXPECT_EQ(hidden->role(), QAccessible::NoRole);
    EXPECT_TRUE(hidden->state().invisible);
    // Its parent no longer counts it among its children.
    QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(&note);
    ASSERT_EQ(parent->childCount(), 1);
    EXPECT_EQ(parent->child(0)->object(), words);
    EXPECT_EQ(parent->indexOfChild(hidden), -1);
    EXPECT_EQ(parent->indexOfChild(QAccessible::queryAccessibleInterface(words)), 0);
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
