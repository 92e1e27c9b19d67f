#pragma once

#include "interface/text/LaidText.h"
#include "interface/text/TextStyle.h"

#include <QColor>
#include <QWidget>

#include <optional>

// A text set in one of the page's faces at a fixed size and drawn in one colour, with the design's
// line heights. It flows: given a width, it takes as many lines as it needs (or at most
// `maxLines`, the last one ending in an ellipsis) and asks its layout for the height that needs.
// Set `wraps` to false for a text that always keeps its natural width on one line. A maximum
// width caps the width the text flows in, even where a layout asks its height for a wider one.
class InkText : public QWidget {
public:
    InkText(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    void setStyle(const TextStyle& style);
    const TextStyle& textStyle() const { return m_style; }
    void setMaxLines(int lines); // 0: no limit
    void setWraps(bool wraps);
    bool wraps() const { return m_wraps; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual QString shownText() const { return m_text; }
    void textChanged();
    // The text as it is drawn now: laid out at the widget's width, or on one line when it does
    // not wrap.
    const LaidText& laidNow() const { return laidAt(m_wraps ? width() : 0); }

private:
    const LaidText& laidAt(qreal width) const;

    QString m_text;
    TextStyle m_style;
    QColor m_colour;
    int m_maxLines = 0;
    bool m_wraps = true;
    mutable std::optional<LaidText> m_laid;
    mutable qreal m_laidWidth = -1;
};
