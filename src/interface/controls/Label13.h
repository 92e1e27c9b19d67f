#pragma once

#include "interface/controls/InkText.h"

// A small label in spaced capitals: its words upper-cased (locale-independent, full Unicode),
// shown verbatim, in Charter-Roman at `size` with letters 0.13 × size apart and 2 points between
// lines.
class Label13 : public InkText {
public:
    Label13(const QString& words, qreal size, const QColor& colour, QWidget* parent = nullptr);

    QString words() const { return text(); }
    qreal size() const { return textStyle().size; }

    // The words as the label shows them.
    static QString shown(const QString& words);
    static TextStyle style(qreal size);

protected:
    QString shownText() const override { return shown(text()); }
};
