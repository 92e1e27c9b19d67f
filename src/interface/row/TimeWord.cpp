/*
 * Turns a row's facts into the short time word and draws it: decide picks its kind, seconds and
 * colour, text gives its words, and width and paint set it in one of two faces. The dots of "on
 * its way" are worked out from the wall clock at each call, so every row that is on its way shows
 * the same count without any shared state.
 */
#include "interface/row/TimeWord.h"

#include "interface/text/LaidText.h"
#include "interface/theme/Clock.h"
#include "interface/theme/Lamp.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace TimeWord {

Word decide(const RowFacts& facts)
{
    if (!facts.ready)
        return {Kind::onItsWay, 0, Lamp::faint()};
    if (facts.broken)
        return {Kind::wontPlay, 0, Lamp::pencil()};
    if (!facts.length)
        return {Kind::noLength, 0, Lamp::faint()};
    // The time left is the length less the progress: a 200-second track 50 seconds in reads 150.
    if (facts.begun())
        return {Kind::left, *facts.length - facts.progress, Lamp::inkSoft()};
    return {Kind::total, *facts.length, facts.heard ? Lamp::faint() : Lamp::graphite()};
}

int dots(std::chrono::system_clock::time_point moment)
{
    // 1 January 2001, 00:00 UTC, in seconds since the Unix epoch.
    constexpr std::chrono::seconds reference{978307200};
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()) - reference;
    // Flooring keeps moments before the reference counting down: -1 ms gives -1 period, not 0, and
    // the double modulo below turns -1 into 3. After the reference, 800 ms gives 2 periods and 2
    // dots.
    const long long periods = static_cast<long long>(std::floor(double(since.count()) / double(dotPeriod.count())));
    return int(((periods % 4) + 4) % 4);
}

QString leftWord()
{
    return QCoreApplication::translate("TimeWord", "left");
}

QString text(const Word& word, int dots)
{
    switch (word.kind) {
    case Kind::onItsWay:
        return QStringLiteral("on its way") + QString(dots, QLatin1Char('.'));
    case Kind::wontPlay:
        return QCoreApplication::translate("TimeWord", "won't play");
    case Kind::noLength:
        return QCoreApplication::translate("TimeWord", "\u2013:\u2013\u2013");
    case Kind::left:
    case Kind::total:
        return QString::fromStdString(Clock::shortText(word.seconds));
    }
    return {};
}

namespace {

bool isItalic(Kind kind)
{
    return kind == Kind::onItsWay || kind == Kind::wontPlay;
}

LaidText mainText(const Word& word, int dots)
{
    // The two fixed phrases are set in 14-point italic; clock text and the dash placeholder are
    // set in 13-point roman.
    return LaidText(text(word, dots), isItalic(word.kind) ? TextStyle::of(Face::BaskervilleItalic, 14)
                                                          : TextStyle::of(Face::CharterRoman, 13));
}

LaidText leftText()
{
    return LaidText(QLatin1Char(' ') + leftWord(), TextStyle::of(Face::BaskervilleItalic, 13));
}

}

qreal width(const Word& word, int dots)
{
    if (word.kind == Kind::onItsWay)
        return 80;
    qreal made = mainText(word, dots).size().width();
    // A time left also carries its trailing " left" run, so both runs count toward the width.
    if (word.kind == Kind::left)
        made += leftText().size().width();
    // Rounded up, so a width of 41.2 becomes 42 and the column beside it never reaches into the
    // word.
    return std::ceil(made);
}

void paint(QPainter& painter, QPointF topLeft, const Word& word, int dots)
{
    // Both runs of a time left share one baseline, set where the clock's digits sit centred in
    // the line.
    const LaidText main = mainText(word, dots);
    // With a line height of 16, a first baseline of 12 and a top of 11, the baseline falls at 11 +
    // 3 + 12 = 26.
    const qreal baseline = topLeft.y() + (height - main.lineHeight()) / 2 + main.baseline(0);
    main.draw(painter, QPointF(topLeft.x(), baseline - main.baseline(0)), word.colour);
    if (word.kind == Kind::left) {
        const LaidText left = leftText();
        // Each run is placed by its own first baseline, so the italic " left" sits on the digits'
        // baseline even though its metrics differ.
        left.draw(painter, QPointF(topLeft.x() + main.size().width(), baseline - left.baseline(0)), word.colour);
    }
}

}
