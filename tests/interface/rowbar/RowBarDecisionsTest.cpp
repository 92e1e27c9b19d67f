// The decisions of the track row and the player bar, as functions of plain facts: which mark,
// which title ink and time word, whether the lead shows, the scrubber's fractions, the speed texts.
#include "interface/bar/PlayerBar.h"
#include "interface/bar/Scrubber.h"
#include "interface/bar/SpeedList.h"
#include "interface/bar/SpeedText.h"
#include "interface/row/RowLead.h"
#include "interface/row/RowMark.h"
#include "interface/row/TimeWord.h"
#include "interface/row/TrackRow.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Kind = RowMark::Kind;
using Word = TimeWord::Kind;

// RowMark::decide is checked against a table of rows. The order of the cases shows the precedence:
// hovering wins only on a ready row, current beats heard, and heard beats both the single-track
// and the numbered marks.
TEST(RowMarkTest, FirstRuleThatHoldsWins)
{
    struct Case {
        const char* what;
        RowFacts facts;
        // The row's number. It is absent in the single-track cases, which fall back to faintPlay
        // instead of a number.
        std::optional<long long> number;
        bool hovered;
        Kind mark;
    };
    // A hovered row that isn't ready gets the mark it would have unhovered: arrow when current,
    // number when numbered. Readiness therefore gates every hover mark.
    const Case cases[] = {
        {"hovered, current and playing", {.current = true, .playing = true, .length = 60, .progress = 5},
         1, true, Kind::hoverPause},
        {"hovered, current and paused", {.current = true, .length = 60, .progress = 5}, 1, true, Kind::hoverPlay},
        {"hovered, not current", {.heard = true, .length = 60}, 3, true, Kind::hoverPlay},
        {"hovered but not ready, current", {.ready = false, .current = true, .playing = true, .length = 60, .progress = 5},
         1, true, Kind::arrow},
        {"hovered but not ready, numbered", {.ready = false, .length = 60}, 4, true, Kind::number},
        {"current and heard", {.current = true, .playing = true, .heard = true, .length = 60, .progress = 5},
         2, false, Kind::arrow},
        {"heard", {.heard = true, .length = 60}, 2, false, Kind::tick},
        {"heard single", {.heard = true, .length = 60}, std::nullopt, false, Kind::tick},
        {"single track", {.length = 60}, std::nullopt, false, Kind::faintPlay},
        {"numbered", {.length = 60}, 7, false, Kind::number},
    };
    // The case's label goes into the failure message, so a broken rule is named.
    for (const Case& c : cases)
        EXPECT_EQ(RowMark::decide(c.facts, c.number, c.hovered), c.mark) << c.what;
}

// The row's margin (30 × 22 below the row's top padding) with what `draw` puts there, on nothing.
QImage margin(const std::function<void(QPainter&, const QRectF&)>& draw)
{
    // The canvas reaches past the frame on the right and at the bottom, so ink that spills over
    // the margin's edge still shows up in the comparisons and in ink().
    QImage image(40, 44, QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent means only painted pixels carry alpha. Both the exact image
    // equality and ink() rely on this.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The frame starts below the row's top padding, so the mark lands where it would sit inside a
    // real row.
    draw(painter, QRectF(0, TrackRow::topPadding, TrackRow::marginWidth, 22));
    return image;
}

// The box of the pixels inked more than faintly.
QRect ink(const QImage& image)
{
    // The box starts null and grows by each qualifying pixel. An image with nothing above the
    // alpha threshold gives back a null rect.
    QRect box;
    // Pixels at or below the alpha threshold are skipped, so faint antialiased fringes don't widen
    // the box.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 48)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(RowMarkTest, EveryNumberStaysClearOfTheTitleAndShortOnesKeepTheirLook)
{
    const auto number = [](long long n) {
        return margin([n](QPainter& painter, const QRectF& frame) {
            RowMark::paint(painter, frame, Kind::number, n, Lamp::ink());
        });
    };
    // Up to three digits, exactly as ever: 13 points, centred in the margin's height.
    for (long long n : {1LL, 7LL, 42LL, 100LL, 999LL}) {
        // The reference draws the number as plain 13-point text at the frame's left, vertically
        // centred: top = frame.top + (frame height − text height) / 2.
        const QImage asEver = margin([n](QPainter& painter, const QRectF& frame) {
            const LaidText text(QString::number(n), TextStyle::of(Face::CharterRoman, 13));
            text.draw(painter, QPointF(frame.left(), frame.top() + (frame.height() - text.size().height()) / 2),
                      Lamp::faint());
        });
        // Images are compared pixel for pixel, so any change in face, size or placement for
        // numbers up to three digits fails here.
        EXPECT_EQ(number(n), asEver) << n;
    }
    // Every longer number a playlist can hold ends clear of the title, which starts at the
    // margin's edge, and stands on the same line as the short ones.
    const QRect short_ = ink(number(999));
    // Longer numbers may shrink, but their ink must end at least 3 pixels before marginWidth.
    // Their bottom must stay within a pixel of 999's bottom, and their height must be at least
    // half of 999's.
    for (long long n : {1000LL, 9998LL, 10000LL, 88888LL, 99999LL, 100000LL}) {
        const QRect box = ink(number(n));
        EXPECT_LE(box.right() + 1, TrackRow::marginWidth - 3) << n;
        EXPECT_NEAR(box.bottom(), short_.bottom(), 1) << n;
        EXPECT_GE(box.height(), short_.height() / 2) << n;
    }
}

// TimeWord::decide yields a kind, a seconds value and a colour. Seconds is length − progress for
// left (200 − 50 = 150) and the length for total. Progress must be above 1 s for a non-current row
// to count as begun.
TEST(TimeWordTest, DecidedInOrder)
{
    struct Case {
        const char* what;
        RowFacts facts;
        Word kind;
        double seconds;
        QColor colour;
    };
    // Past the end, decide does not clamp: 60 − 75 gives left with −15 seconds. The text shows
    // 0:00 instead.
    const Case cases[] = {
        {"not ready wins over broken", {.ready = false, .broken = true, .length = 60},
         Word::onItsWay, 0, Lamp::faint()},
        {"current, not ready", {.ready = false, .current = true, .playing = true, .length = 60, .progress = 10},
         Word::onItsWay, 0, Lamp::faint()},
        {"broken", {.broken = true, .length = 60}, Word::wontPlay, 0, Lamp::pencil()},
        {"no length", {.current = true, .playing = true, .progress = 10}, Word::noLength, 0, Lamp::faint()},
        {"current", {.current = true, .length = 200, .progress = 50}, Word::left, 150, Lamp::inkSoft()},
        {"current and heard", {.current = true, .playing = true, .heard = true, .length = 200, .progress = 50},
         Word::left, 150, Lamp::inkSoft()},
        {"begun at 1.5 s", {.length = 60, .progress = 1.5}, Word::left, 58.5, Lamp::inkSoft()},
        {"exactly 1 s is not begun", {.length = 60, .progress = 1}, Word::total, 60, Lamp::graphite()},
        {"heard, place kept", {.heard = true, .length = 60, .progress = 30}, Word::total, 60, Lamp::faint()},
        {"past the end", {.current = true, .playing = true, .length = 60, .progress = 75},
         Word::left, -15, Lamp::inkSoft()},
    };
    for (const Case& c : cases) {
        // All three parts are checked per case, because kind alone doesn't say which colour the
        // row paints in.
        const TimeWord::Word word = TimeWord::decide(c.facts);
        EXPECT_EQ(word.kind, c.kind) << c.what;
        EXPECT_DOUBLE_EQ(word.seconds, c.seconds) << c.what;
        EXPECT_EQ(word.colour, c.colour) << c.what;
    }
}

TEST(TimeWordTest, Texts)
{
    // Only the on-its-way word takes the dot count, appending that many periods.
    EXPECT_EQ(TimeWord::text({Word::onItsWay, 0, {}}, 0), QStringLiteral("on its way"));
    EXPECT_EQ(TimeWord::text({Word::onItsWay, 0, {}}, 3), QStringLiteral("on its way..."));
    EXPECT_EQ(TimeWord::text({Word::wontPlay, 0, {}}, 0), QStringLiteral("won't play"));
    // With no length, en dashes stand where the digits would be.
    EXPECT_EQ(TimeWord::text({Word::noLength, 0, {}}, 0), QString::fromUtf8("\u2013:\u2013\u2013"));
    // Negative seconds read as 0:00. 3725 s is 1 h 2 min 5 s, which shows with an hours field as
    // 1:02:05.
    EXPECT_EQ(TimeWord::text({Word::left, -15, {}}, 0), QStringLiteral("0:00"));
    EXPECT_EQ(TimeWord::text({Word::total, 3725, {}}, 0), QStringLiteral("1:02:05"));
    // The width ignores the dot count, so the word takes the same room whichever dot frame is
    // shown.
    EXPECT_EQ(TimeWord::width({Word::onItsWay, 0, {}}, 0), TimeWord::width({Word::onItsWay, 0, {}}, 3));
}

TEST(TimeWordTest, DotsCountPeriodsSinceTwoThousandOne)
{
    using namespace std::chrono;
    // At the reference instant the count is 0. Each further 350 ms adds one and wraps after 3, so
    // 1400 ms is 0 again.
    const system_clock::time_point reference{seconds(978307200)};
    EXPECT_EQ(TimeWord::dots(reference), 0);
    EXPECT_EQ(TimeWord::dots(reference + milliseconds(349)), 0);
    EXPECT_EQ(TimeWord::dots(reference + milliseconds(350)), 1);
    EXPECT_EQ(TimeWord::dots(reference + milliseconds(700)), 2);
    EXPECT_EQ(TimeWord::dots(reference + milliseconds(1050)), 3);
    EXPECT_EQ(TimeWord::dots(reference + milliseconds(1400)), 0);
    // Before 2001 the count still runs forwards through 0, 1, 2, 3.
    EXPECT_EQ(TimeWord::dots(reference - milliseconds(1)), 3);
    EXPECT_EQ(TimeWord::dots(reference - milliseconds(351)), 2);
}

// RowLead::fraction is progress / length clamped to [0, 1], or nothing when no lead shows.
// Examples: 50/200 = 0.25, 1.5/60 = 0.025, and 90/60 clamps to 1. A NaN or negative time gives 0.
TEST(RowLeadTest, ShownOnlyWhenBegunWithALength)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        RowFacts facts;
        std::optional<double> fraction;
    };
    const Case cases[] = {
        {"current at a quarter", {.current = true, .playing = true, .length = 200, .progress = 50}, 0.25},
        {"current at the start", {.current = true, .length = 200}, 0.0},
        {"current, heard", {.current = true, .playing = true, .heard = true, .length = 100, .progress = 10}, 0.1},
        {"begun at 1.5 s", {.length = 60, .progress = 1.5}, 0.025},
        {"exactly 1 s", {.length = 60, .progress = 1}, std::nullopt},
        {"heard with a place", {.heard = true, .length = 60, .progress = 30}, std::nullopt},
        {"no length", {.current = true, .playing = true, .progress = 30}, std::nullopt},
        {"zero length", {.current = true, .playing = true, .length = 0, .progress = 30}, std::nullopt},
        {"past the end is full", {.current = true, .playing = true, .length = 60, .progress = 90}, 1.0},
        {"negative time is empty", {.current = true, .playing = true, .length = 60, .progress = -5}, 0.0},
        {"undefined time is empty", {.current = true, .playing = true, .length = 60, .progress = nan}, 0.0},
        {"not ready but current keeps it", {.ready = false, .current = true, .playing = true, .length = 60, .progress = 30},
         0.5},
    };
    for (const Case& c : cases) {
        const auto fraction = RowLead::fraction(c.facts);
        // The presence check must pass before the value is dereferenced below, so it is an ASSERT.
        ASSERT_EQ(fraction.has_value(), c.fraction.has_value()) << c.what;
        if (fraction) {
            EXPECT_DOUBLE_EQ(*fraction, *c.fraction) << c.what;
        }
    }
}

TEST(ScrubberTest, FractionsAndClamping)
{
    // shownFraction takes a drag fraction, a time and a length. A drag, when present, is used as
    // is. Otherwise time / length is clamped, with 0 for a missing or zero length.
    EXPECT_DOUBLE_EQ(Scrubber::shownFraction(std::nullopt, 50, 200), 0.25);
    EXPECT_DOUBLE_EQ(Scrubber::shownFraction(0.8, 50, 200), 0.8); // the drag wins over the time
    EXPECT_DOUBLE_EQ(Scrubber::shownFraction(std::nullopt, 250, 200), 1);
    EXPECT_DOUBLE_EQ(Scrubber::shownFraction(std::nullopt, -3, 200), 0);
    EXPECT_DOUBLE_EQ(Scrubber::shownFraction(std::nullopt, 50, std::nullopt), 0);
    EXPECT_DOUBLE_EQ(Scrubber::shownFraction(std::nullopt, 50, 0), 0);

    // fractionAt is x / width clamped to [0, 1]. A width under 1 is taken as 1, so 0.5 over width
    // 0 gives 0.5.
    EXPECT_DOUBLE_EQ(Scrubber::fractionAt(300, 400), 0.75);
    EXPECT_DOUBLE_EQ(Scrubber::fractionAt(-40, 400), 0);
    EXPECT_DOUBLE_EQ(Scrubber::fractionAt(900, 400), 1);
    EXPECT_DOUBLE_EQ(Scrubber::fractionAt(0.5, 0), 0.5); // a width under 1 counts as 1

    // The spoken percent rounds down and stops at 100. 199.9 / 200 is 99.95%, which is read as 99.
    EXPECT_EQ(Scrubber::spokenPercent(50, 200), 25);
    EXPECT_EQ(Scrubber::spokenPercent(199.9, 200), 99);
    EXPECT_EQ(Scrubber::spokenPercent(500, 200), 100);
    EXPECT_EQ(Scrubber::spokenPercent(50, std::nullopt), 0);
    EXPECT_EQ(Scrubber::spokenPercent(50, 0), 0);
}

// The speed is printed with six significant digits and no trailing zeros, then a multiplication
// sign. 2.0 reads as 2, and 1.25 keeps both decimals.
TEST(SpeedTextTest, PercentGThenTimes)
{
    EXPECT_EQ(SpeedText::of(1.0f), QString::fromUtf8("1\u00D7"));
    EXPECT_EQ(SpeedText::of(0.5f), QString::fromUtf8("0.5\u00D7"));
    EXPECT_EQ(SpeedText::of(1.25f), QString::fromUtf8("1.25\u00D7"));
    EXPECT_EQ(SpeedText::of(0.75f), QString::fromUtf8("0.75\u00D7"));
    EXPECT_EQ(SpeedText::of(2.0f), QString::fromUtf8("2\u00D7"));
    // A speed an agent set, widened from 32 bits, still reads as six significant digits.
    EXPECT_EQ(SpeedText::of(1.1f), QString::fromUtf8("1.1\u00D7"));
    EXPECT_EQ(SpeedText::of(1.333333f), QString::fromUtf8("1.33333\u00D7"));

    // highlights compares exactly with no tolerance, so a speed differing only in its last bits
    // highlights nothing.
    EXPECT_TRUE(SpeedList::highlights(1.25f, 1.25f));
    EXPECT_FALSE(SpeedList::highlights(1.25f, 1.2500001f));
}

// PlayerBar::subtitle prefers the album over the section once an album is set. Waiting for the
// next track replaces the text and switches it to the track's colour.
TEST(PlayerBarTest, Subtitle)
{
    Track track;
    track.section = "Side A";
    EXPECT_EQ(PlayerBar::subtitle(track, false).text, QStringLiteral("Side A"));
    track.album = "The Album";
    EXPECT_EQ(PlayerBar::subtitle(track, false).text, QStringLiteral("The Album"));
    EXPECT_FALSE(PlayerBar::subtitle(track, false).inTrackColour);
    const PlayerBar::Subtitle waiting = PlayerBar::subtitle(track, true);
    EXPECT_EQ(waiting.text, QString::fromUtf8("waiting for the next track\u2026"));
    EXPECT_TRUE(waiting.inTrackColour);
    // A track with neither album nor section gets a single space, not an empty text.
    EXPECT_EQ(PlayerBar::subtitle(Track{}, false).text, QStringLiteral(" "));
}

}
