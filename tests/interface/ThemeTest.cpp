/*
 * Checks the theme by what a wrong value would break, not by the exact values: the lamp colours'
 * opacity, distinctness and contrast, the conversion of tints, shading, the capitals of labels,
 * digit widths, font resolution, and LaidText's line boxes, elision and line breaks around paths.
 * Contrast is measured with the two helpers defined at the top. The locale test changes the
 * process-wide default locale and sets it back to C before it goes on.
 */
#include "interface/controls/Label13.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "interface/theme/Type.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(const QColor& colour)
{
    // Turns an sRGB channel from 0 to 1 into linear light, straight below 0.04045 and a power
    // curve above; 0.5 gives about 0.214.
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double one = luminance(a), other = luminance(b);
    // The ratio runs from 1, for equal colours, to 21, for white on black ((1 + 0.05) / (0 +
    // 0.05)). The order of the arguments does not matter.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The exact values are held by the reference renderings; here, what a wrong value would break.
TEST(ThemeTest, LampColoursAreOpaqueDistinctAndReadableWhereTheyAreUsed)
{
    // Pointers let the loop below tell the same entry apart from a different entry that happens to
    // have the same value.
    const QColor* all[] = {&Lamp::page(), &Lamp::card(),    &Lamp::wash(),  &Lamp::mat(),
                           &Lamp::ink(),  &Lamp::inkSoft(), &Lamp::graphite(), &Lamp::faint(),
                           &Lamp::rule(), &Lamp::pencil(),  &Lamp::onHighlight()};
    for (const QColor* colour : all) {
        SCOPED_TRACE(colour->name().toStdString());
        EXPECT_EQ(colour->alpha(), 255);
        EXPECT_EQ(colour->spec(), QColor::Rgb);
        for (const QColor* other : all)
            EXPECT_TRUE(colour == other || *colour != *other) << "the same as " << other->name().toStdString();
    }
    EXPECT_EQ(&Lamp::ink(), &Lamp::ink());  // made once

    // The surfaces rise from the page: card, then an open button's wash.
    EXPECT_LT(luminance(Lamp::page()), luminance(Lamp::card()));
    EXPECT_LT(luminance(Lamp::card()), luminance(Lamp::wash()));
    EXPECT_LT(luminance(Lamp::page()), luminance(Lamp::rule()));

    // The rows hold references to the lamp colours, not copies.
    const struct {
        const char* pair;
        const QColor& text;
        const QColor& ground;
        double atLeast;
    } readable[] = {
        // Text: 4.5 to 1 at least.
        {"ink on page", Lamp::ink(), Lamp::page(), 4.5},
        {"ink on card", Lamp::ink(), Lamp::card(), 4.5},
        {"ink on wash", Lamp::ink(), Lamp::wash(), 4.5},
        {"inkSoft on page", Lamp::inkSoft(), Lamp::page(), 4.5},
        {"inkSoft on card", Lamp::inkSoft(), Lamp::card(), 4.5},
        {"graphite on page", Lamp::graphite(), Lamp::page(), 4.5},
        {"graphite on card", Lamp::graphite(), Lamp::card(), 4.5},
        {"onHighlight on mat", Lamp::onHighlight(), Lamp::mat(), 4.5},
        {"onHighlight on pencil", Lamp::onHighlight(), Lamp::pencil(), 4.5},
        // Marks: 3 to 1 at least.
        {"pencil on page", Lamp::pencil(), Lamp::page(), 3},
        {"pencil on card", Lamp::pencil(), Lamp::card(), 3},
        {"faint on page", Lamp::faint(), Lamp::page(), 3},
    };
    for (const auto& r : readable)
        EXPECT_GE(contrast(r.text, r.ground), r.atLeast) << r.pair;
}

TEST(ThemeTest, TintColourTakesItsBytesAsSrgb)
{
    // The tint of the pencil's bytes must give exactly the pencil colour, spec included, since
    // QColor equality compares both.
    EXPECT_EQ(tintColor(Tint(0xE06B54)), Lamp::pencil());
    const QColor teal = tintColor(Tint(0x0A80FF));
    EXPECT_EQ(teal.red(), 0x0A);
    EXPECT_EQ(teal.green(), 0x80);
    EXPECT_EQ(teal.blue(), 0xFF);
    EXPECT_EQ(teal.alpha(), 255);
    // One step of a byte, 1/255, must come through in the blue channel as it is.
    EXPECT_DOUBLE_EQ(tintColor(Tint(0x000001)).blueF(), 1.0f / 255.0f);
}

TEST(ThemeTest, ShadedAndInvertedColours)
{
    const QColor press = shaded(QColor(200, 100, 0), 0.87, 0.65);
    // shaded scales red, green and blue by its first factor and sets alpha to its second; 200 /
    // 255 × 0.87 ≈ 0.682.
    EXPECT_NEAR(press.redF(), 200 / 255.0 * 0.87, 1e-4);
    EXPECT_NEAR(press.greenF(), 100 / 255.0 * 0.87, 1e-4);
    EXPECT_NEAR(press.alphaF(), 0.65, 1e-4);
    EXPECT_EQ(inverted(Lamp::onHighlight()), QColor(225, 223, 214));
}

TEST(ThemeTest, Label13ShowsItsWordsInCapitalsWhateverTheLocale)
{
    EXPECT_EQ(Label13::shown(QStringLiteral("Part two")), QStringLiteral("PART TWO"));
    // ß becomes SS, so the shown text is one character longer than the words.
    EXPECT_EQ(Label13::shown(QStringLiteral("Straße 7")), QStringLiteral("STRASSE 7"));
    // Under a Turkish locale a plain upper-casing would turn i into a dotted capital I. The EXPECT
    // does not return on failure, so the reset below always runs and no later test inherits the
    // locale.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(Label13::shown(QStringLiteral("side i")), QStringLiteral("SIDE I"));
    QLocale::setDefault(QLocale::c());

    Label13 label(QStringLiteral("Part two"), 11, Lamp::graphite());
    EXPECT_EQ(label.words(), QStringLiteral("Part two"));
    const TextStyle style = Label13::style(11);
    EXPECT_EQ(style.face, Face::CharterRoman);
    // Tracking is 0.13 of the size, so 1.43 at 11.
    EXPECT_DOUBLE_EQ(style.tracking, 0.13 * 11);
    EXPECT_DOUBLE_EQ(style.lineSpacing, 2);
}

TEST(ThemeTest, LabelDigitsKeepEqualWidths)
{
    const TextStyle style = Label13::style(11);
    // Four ones and four eights must be equally wide to within 0.01, so figures in a label do not
    // shift as their digits change.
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
        // startsWith lets a family that resolves with a longer name still pass.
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
    // 70% of the one-line width forces a wrap, and the assertion makes sure it gives exactly two
    // lines.
    const LaidText two(title, style, one.size().width() * 0.7);
    ASSERT_EQ(two.lineCount(), 2);

    // A line box is 1.2 × size high, so 19.8 at 16.5, whatever split between ascent and descent
    // the face has.
    const qreal ascent = Type::ascent(Face::CharterRoman, 16.5);
    const qreal descent = Type::descent(Face::CharterRoman, 16.5);
    EXPECT_NEAR(ascent + descent, 1.2 * 16.5, 1e-9);
    EXPECT_NEAR(two.lineBounds(0).top(), 0, 1e-9);
    EXPECT_NEAR(two.lineBounds(0).height(), ascent + descent, 1e-9);
    // The second line starts one box and the 3 point spacing down, at 22.8, and the whole text is
    // 2 × 19.8 + 3 = 42.6 high.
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
    // At 160 points and at most two lines the title is cut, and its second line ends with an
    // ellipsis.
    const LaidText two(title, style, 160, 2);
    EXPECT_EQ(two.lineCount(), 2);
    EXPECT_TRUE(two.isElided());
    EXPECT_TRUE(two.text().endsWith(QChar(0x2026))) << two.text().toStdString();

    const LaidText fits(QStringLiteral("Short"), style, 160, 2);
    EXPECT_EQ(fits.lineCount(), 1);
    EXPECT_FALSE(fits.isElided());

    const LaidText lines(QStringLiteral("one\ntwo\nthree"), style, 300, 2);
    EXPECT_EQ(lines.lineCount(), 2);
    // Lines past the limit join the last kept one with a space and an ellipsis, so "two" and
    // "three" share line two.
    EXPECT_EQ(lines.text(), QStringLiteral("one\ntwo three\u2026"));
}

}

TEST(ThemeTest, LaidTextNeverBreaksAPathRightAfterItsOpeningSlash)
{
    struct Case {
        QString text;
        TextStyle style;
    };
    const QString path = QStringLiteral("/home/ada/lists/badutf.yaml");
    const Case cases[] = {
        // The trouble screen's headline, and a caution note that quotes a path mid-sentence.
        {QStringLiteral("The file could not be read: ") + path, TextStyle::of(Face::Baskerville, 28, 4)},
        {QStringLiteral("Line 3: ") + path + QStringLiteral(" is not there. This is the playlist as it was before."),
         TextStyle::of(Face::BaskervilleItalic, 15.5, 4)},
        // A path whose first folder is wider than some of the widths.
        {QStringLiteral("Open /averyveryverylongfoldernamethatfillsaline/x.yaml"), TextStyle::of(Face::Baskerville, 28)},
    };
    for (const Case& c : cases) {
        // The path runs from its first slash up to the next space, or to the end of the text, as
        // in the first case.
        const int pathStart = c.text.indexOf(u'/');
        const int pathEnd = c.text.indexOf(u' ', pathStart) < 0 ? c.text.size() : c.text.indexOf(u' ', pathStart);
        // Each case is laid out at 121 widths, from 80 to 560 in steps of 4.
        for (int width = 80; width <= 560; width += 4) {
            const LaidText laid(c.text, c.style, width);
            for (int i = 0; i < laid.lineCount(); ++i) {
                const QTextLine line = laid.layout().lineAt(i);
                const int start = line.textStart(), end = start + line.textLength();
                SCOPED_TRACE(c.text.mid(start, end - start).toStdString() + " at " + std::to_string(width));
                // A line may run at most half a point past the width.
                EXPECT_LE(line.naturalTextWidth(), width + 0.5);
                // Never a lone "/" at a line's end, and a path that does not fit after the words
                // before it starts a line of its own.
                EXPECT_NE(end, pathStart + 1);
                // A line that starts before the path and reaches into it must hold the whole path.
                // In the third case, where the first folder is wider than the line, the path may
                // only break on lines that it starts.
                if (start < pathStart && pathStart < end) {
                    EXPECT_GE(end, pathEnd);
                }
            }
        }
    }
}
