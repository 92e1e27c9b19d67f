#include "interface/screen/IndexCard.h"

#include "interface/paint/Accessibility.h"
#include "interface/theme/Lamp.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TextStyle wordsStyle()
{
    return TextStyle::of(Face::SystemMono, 12, 7);
}

constexpr qreal padLeft = 20;
constexpr qreal padRight = 20;
constexpr qreal padTop = 16;
constexpr qreal padBottom = 18;

// The shadow: black at 0.45, blurred with a radius of 17, fallen 14 points.
constexpr qreal shadowOpacity = 0.45;
constexpr qreal shadowRadius = 17;
constexpr qreal shadowDrop = 14;
// A blur "radius" of this kind spreads about as a Gaussian of half that deviation; three passes
// of a box blur come close to one.
constexpr qreal shadowSigma = shadowRadius / 2;
constexpr int shadowReach = 26; // three deviations, beyond which nothing shows

const QColor tapeColour(0xE8, 0xD2, 0x6B);
constexpr qreal tapeOpacity = 0.6;
constexpr qreal tapeWidth = 62;
constexpr qreal tapeHeight = 22;

enum class Along { rows, columns };

// One box blur pass of the given half-width along the rows or the columns of an 8-bit alpha plane.
void boxPass(std::vector<float>& plane, int width, int height, int half, Along along)
{
    const bool rows = along == Along::rows;
    const int length = rows ? width : height;
    const int count = rows ? height : width;
    std::vector<float> line(length);
    for (int n = 0; n < count; ++n) {
        auto at = [&](int i) -> float& { return rows ? plane[n * width + i] : plane[i * width + n]; };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        float sum = 0;
        const float span = float(2 * half + 1);
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = sum / span;
            const int out = i - half;
            const int in = i + half + 1;
            sum -= (out >= 0 && out < length) ? line[out] : 0;
            sum += (in >= 0 && in < length) ? line[in] : 0;
        }
    }
}

// The words' outlines, filled at their exact places. Glyphs drawn as text on a turned painter
// are each put on the pixel grid, so a turned line's baseline climbs in steps of whole pixels and
// reads as jagged; filled outlines turn with the card as a piece of it.
void fillOutlines(QPainter& painter, const LaidText& text, QPointF topLeft, const QColor& colour)
{
    QPainterPath outlines;
    const QTextLayout& layout = text.layout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        for (const QGlyphRun& run : layout.lineAt(i).glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                outlines.addPath(font.pathForGlyph(glyphs[g]).translated(positions[g]));
        }
    }
    outlines.setFillRule(Qt::WindingFill);
    painter.fillPath(outlines.translated(topLeft + layout.position()), colour);
}

}

IndexCard::IndexCard(const QString& words, QWidget* parent)
    : QWidget(parent)
    , m_text(words, wordsStyle())
{
    setAttribute(Qt::WA_TranslucentBackground);
    Accessibility::describe(this, QAccessible::StaticText, words);
}

QSizeF IndexCard::cardSize() const
{
    const QSizeF text = m_text.size();
    return QSizeF(std::ceil(text.width()) + padLeft + padRight, std::ceil(text.height()) + padTop + padBottom);
}

QMargins IndexCard::bleed()
{
    // The shadow's reach, its fall, the tape standing above the top edge and the turned corners.
    return QMargins(shadowReach + 4, shadowReach, shadowReach + 4, shadowReach + int(shadowDrop) + 4);
}

QSize IndexCard::sizeHint() const
{
    const QSizeF card = cardSize();
    return QSize(int(std::ceil(card.width())), int(std::ceil(card.height()))).grownBy(bleed());
}

const QImage& IndexCard::shadow(qreal pixelRatio) const
{
    const QSizeF card = cardSize();
    const int reach = int(std::ceil(shadowReach * pixelRatio));
    const QSize size(int(std::ceil(card.width() * pixelRatio)) + 2 * reach,
                     int(std::ceil(card.height() * pixelRatio)) + 2 * reach);
    if (m_shadow.size() == size && m_shadow.devicePixelRatio() == pixelRatio)
        return m_shadow;

    std::vector<float> plane(std::size_t(size.width()) * size.height(), 0.f);
    for (int y = reach; y < size.height() - reach; ++y)
        std::fill_n(plane.begin() + y * size.width() + reach, size.width() - 2 * reach, 1.f);
    // Three box passes whose widths together give the Gaussian's deviation.
    const qreal sigma = shadowSigma * pixelRatio;
    const int half = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(plane, size.width(), size.height(), half, Along::rows);
        boxPass(plane, size.width(), size.height(), half, Along::columns);
    }

    m_shadow = QImage(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_shadow.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgba(0, 0, 0, int(std::lround(plane[y * size.width() + x] * shadowOpacity * 255)));
    }
    m_shadow.setDevicePixelRatio(pixelRatio);
    return m_shadow;
}

void IndexCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QSizeF card = cardSize();
    const QRectF place(bleed().left(), bleed().top(), card.width(), card.height());
    // Everything is drawn turned about the card's centre.
    painter.translate(place.center());
    painter.rotate(turn);
    const QRectF paper(-card.width() / 2, -card.height() / 2, card.width(), card.height());

    const qreal ratio = devicePixelRatioF();
    painter.drawImage(paper.topLeft() + QPointF(-shadowReach, -shadowReach + shadowDrop), shadow(ratio));
    painter.fillRect(paper, Lamp::mat());
    fillOutlines(painter, m_text, paper.topLeft() + QPointF(padLeft, padTop), Lamp::onHighlight());

    // The tape: centred on the top edge, turned about its own centre.
    painter.translate(paper.center().x(), paper.top());
    painter.rotate(tapeTurn);
    QColor tape = tapeColour;
    tape.setAlphaF(float(tapeOpacity));
    painter.fillRect(QRectF(-tapeWidth / 2, -tapeHeight / 2, tapeWidth, tapeHeight), tape);
}
