#include "interface/controls/Label13.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "interface/theme/Type.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

TEST(ThemeTest, LampHoldsTheElevenColours)
{
    struct Entry {
        const QColor& colour;
        int r, g, b;
    };
    const Entry table[] = {
        {Lamp::page(), 20, 21, 27},       {Lamp::card(), 28, 31, 40},       {Lamp::wash(), 35, 40, 55},
        {Lamp::mat(), 237, 234, 224},     {Lamp::ink(), 236, 234, 226},     {Lamp::inkSoft(), 185, 189, 201},
        {Lamp::graphite(), 155, 160, 173}, {Lamp::faint(), 95, 101, 117},    {Lamp::rule(), 38, 43, 54},
        {Lamp::pencil(), 224, 107, 84},   {Lamp::onHighlight(), 30, 32, 41},
    };
    for (const Entry& e : table) {
        EXPECT_EQ(e.colour, QColor(e.r, e.g, e.b)) << e.r << "," << e.g << "," << e.b;
        EXPECT_EQ(e.colour.alpha(), 255);
    }
    EXPECT_EQ(&Lamp::ink(), &Lamp::ink()); // made once
}

TEST(ThemeTest, TintColourTakesItsBytesAsSrgb)
{
    EXPECT_EQ(tintColor(Tint(0xE06B54)), Lamp::pencil());
    const QColor teal = tintColor(Tint(0x0A80FF));
    EXPECT_EQ(teal.red(), 0x0A);
    EXPECT_EQ(teal.green(), 0x80);
    EXPECT_EQ(teal.blue(), 0xFF);
    EXPECT_EQ(teal.alpha(), 255);
    EXPECT_DOUBLE_EQ(tintColor(Tint(0x000001)).blueF(), 1.0f / 255.0f);
}

TEST(ThemeTest, ShadedAndInvertedColours)
{
    const QColor press = shaded(QColor(200, 100, 0), 0.87, 0.65);
    EXPECT_NEAR(press.redF(), 200 / 255.0 * 0.87, 1e-4);
    EXPECT_NEAR(press.greenF(), 100 / 255.0 * 0.87, 1e-4);
    EXPECT_NEAR(press.alphaF(), 0.65, 1e-4);
    EXPECT_EQ(inverted(Lamp::onHighlight()), QColor(225, 223, 214));
}

TEST(ThemeTest, Label13ShowsItsWordsInCapitalsWhateverTheLocale)
{
    EXPECT_EQ(Label13::shown(QStringLiteral("Part two")), QStringLiteral("PART TWO"));
    EXPECT_EQ(Label13::shown(QStringLiteral("Straße 7")), QStringLiteral("STRASSE 7"));
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(Label13::shown(QStringLiteral("side i")), QStringLiteral("SIDE I"));
    QLocale::setDefault(QLocale::c());

    Label13 label(QStringLiteral("Part two"), 11, Lamp::graphite());
    EXPECT_EQ(label.words(), QStringLiteral("Part two"));
    const TextStyle style = Label13::style(11);
    EXPECT_EQ(style.face, Face::CharterRoman);
    EXPECT_DOUBLE_EQ(style.tracking, 0.13 * 11);
    EXPECT_DOUBLE_EQ(style.lineSpacing, 2);
}

TEST(ThemeTest, LabelDigitsKeepEqualWidths)
{
    const TextStyle style = Label13::style(11);
    const qreal ones = LaidText(QStringLiteral("1111"), style).size().width();
    const qreal eights = LaidText(QStringLiteral("8888"), style).size().width();
    EXPECT_NEAR(ones, eights, 0.01);
}

TEST(ThemeTest, EveryFaceIsInstalledAndResolvesToItsFamilyAtItsPixelSize)
{
    // The monospaced face too is a named family: the desktop's choice of "monospace" changes with
    // whatever fonts a machine happens to have, and the welcome screen's card with it.
    for (Face face : {Face::Baskerville, Face::BaskervilleItalic, Face::CharterRoman, Face::CharterBold,
                      Face::ZapfDingbats, Face::SystemMono}) {
        SCOPED_TRACE(Type::family(face).toStdString() + " " + Type::style(face).toStdString());
        EXPECT_TRUE(Type::isInstalled(face));
        const QFontInfo info(Type::font(face, 20));
        EXPECT_TRUE(info.family().startsWith(Type::family(face)));
        EXPECT_EQ(info.pixelSize(), 20);
        EXPECT_EQ(info.italic(), face == Face::BaskervilleItalic);
        EXPECT_EQ(info.bold(), face == Face::CharterBold);
    }
}

TEST(ThemeTest, LaidTextStacksTheDesignsLineBoxes)
{
    TextStyle style;
    style.face = Face::CharterRoman;
    style.size = 16.5;
    style.lineSpacing = 3;
    const QString title = QStringLiteral("The long walk home through the rain");
    const LaidText one(title, style);
    ASSERT_EQ(one.lineCount(), 1);
    const LaidText two(title, style, one.size().width() * 0.7);
    ASSERT_EQ(two.lineCount(), 2);

    const qreal ascent = Type::ascent(Face::CharterRoman, 16.5);
    const qreal descent = Type::descent(Face::CharterRoman, 16.5);
    EXPECT_NEAR(ascent + descent, 1.2 * 16.5, 1e-9);
    EXPECT_NEAR(two.lineBounds(0).top(), 0, 1e-9);
    EXPECT_NEAR(two.lineBounds(0).height(), ascent + descent, 1e-9);
    EXPECT_NEAR(two.lineBounds(1).top(), ascent + descent + 3, 1e-9);
    EXPECT_NEAR(two.size().height(), 2 * (ascent + descent) + 3, 1e-9);
    EXPECT_LE(two.lineBounds(0).width(), one.size().width() * 0.7);
}

TEST(ThemeTest, LaidTextStopsAtItsLastLineWithAnEllipsis)
{
    TextStyle style;
    style.face = Face::Baskerville;
    style.size = 20;
    const QString title = QStringLiteral("A title long enough to need three or four lines at this width");
    const LaidText two(title, style, 160, 2);
    EXPECT_EQ(two.lineCount(), 2);
    EXPECT_TRUE(two.isElided());
    EXPECT_TRUE(two.text().endsWith(QChar(0x2026))) << two.text().toStdString();

    const LaidText fits(QStringLiteral("Short"), style, 160, 2);
    EXPECT_EQ(fits.lineCount(), 1);
    EXPECT_FALSE(fits.isElided());

    const LaidText lines(QStringLiteral("one\ntwo\nthree"), style, 300, 2);
    EXPECT_EQ(lines.lineCount(), 2);
    EXPECT_EQ(lines.text(), QStringLiteral("one\ntwo three\u2026"));
}

}
