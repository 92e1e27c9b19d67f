#pragma once

#include <QSizeF>
#include <QTransform>
#include <QWidget>

class QPainter;

// The app mark: IconArt fitted whole, undistorted and centred into the widget, on a transparent
// background. Usually given a fixed size by its user (31 × 28 in the masthead). Assistive
// technology skips it: the app's name stands beside it.
class AppMark : public QWidget {
public:
    explicit AppMark(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(31, 28); }

    // The transform from IconArt's 1024-unit grid onto a canvas of this size.
    static QTransform fit(QSizeF canvas);
    // Draws the mark fitted into `rect`.
    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};
