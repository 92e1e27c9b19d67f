#pragma once

#include "interface/text/LaidText.h"

#include <QImage>
#include <QMargins>
#include <QWidget>

// A text on a small card of paper, taped to the page: the words in the system monospaced font at
// 12 with 7 points between lines, dark on the mat colour, padded 20 left and right, 16 above and
// 18 below; a soft shadow falls under it, a strip of yellow tape crosses its top edge, and the
// whole card is turned a little anticlockwise.
//
// The card's own size is the padded text (cardSize()); the widget is larger by `bleed` on every
// side, which holds the shadow, the tape and the turned corners.
class IndexCard : public QWidget {
public:
    explicit IndexCard(const QString& words, QWidget* parent = nullptr);

    QString words() const { return m_text.text(); }
    QSizeF cardSize() const;
    static QMargins bleed();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr qreal turn = -1.4;     // degrees, the whole card
    static constexpr qreal tapeTurn = -3;   // degrees, the tape about its own centre

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& shadow(qreal pixelRatio) const;

    LaidText m_text;
    mutable QImage m_shadow;
};
