#pragma once

#include "interface/row/RowFacts.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <chrono>

class QPainter;

// The short word at the right of a row: "on its way" with its dots while the file is not there,
// "won't play", "–:––" without a length, the time left once begun, else the track's length.
namespace TimeWord {

enum class Kind { onItsWay, wontPlay, noLength, left, total };

struct Word {
    Kind kind = Kind::total;
    double seconds = 0; // the time left (left) or the length (total)
    QColor colour;
};

// Decided in this order: not ready, broken, no length, begun, the length.
Word decide(const RowFacts& facts);

// The dots of "on its way" at a moment: the number of whole 0.35-second periods since
// 1 January 2001 (UTC), modulo 4. They come from the clock, not from a count the row keeps.
int dots(std::chrono::system_clock::time_point moment);
constexpr std::chrono::milliseconds dotPeriod{350};

// What the word reads: the clock or fixed text, and "left" after a time left.
QString text(const Word& word, int dots);
QString leftWord();

// The width the word takes when drawn ("on its way" always 80, so the dots never move the row).
qreal width(const Word& word, int dots);
// Draws the word with its top-left at `topLeft`, in a line 22 high.
void paint(QPainter& painter, QPointF topLeft, const Word& word, int dots);
constexpr qreal height = 22;

}
