#pragma once

#include <QWidget>

// A line of ink 1 point high across the width it is given: under album heads, above single
// tracks and at the top of the colophon.
class InkRule : public QWidget {
public:
    explicit InkRule(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(1, 1); }
    QSize minimumSizeHint() const override { return QSize(0, 1); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
