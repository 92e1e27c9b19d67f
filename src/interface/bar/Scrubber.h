#pragma once

#include "interface/text/LaidText.h"
#include "playlists/Track.h"

#include <QWidget>

#include <optional>

class Player;

// The pencil scrubber along the top edge of the player bar: a faint hairline, the played part
// drawn as a pencil line in the track's colour, and the pencil itself at the tip. Pressing or
// dragging anywhere on it holds the pencil under the pointer (clamped to either end); releasing
// seeks to that fraction of the track's length. Assistive technology reads it as a slider whose
// value is the whole percent played, following the player's time, never the drag.
//
// The widget is `height` high: the scrubber's own 20-point strip starts `top` points down, the
// room above it holds the pencil, which stands up out of the strip.
class Scrubber : public QWidget {
    Q_OBJECT

public:
    Scrubber(const Track& track, Player& player, QWidget* parent = nullptr);

    void setTrack(const Track& track);
    // The fraction under the pointer while a drag is in progress.
    std::optional<double> held() const { return m_held; }
    // The fraction shown now.
    double fraction() const;
    // What assistive technology is told: the whole percent played, following the player's time.
    long long percent() const;
    // Seeks to `fraction` (clamped to 0 to 1) of the track's length; to 0 without a length.
    void seekTo(double fraction);
    // Where the strip lies within the widget.
    QRectF strip() const;
    // Where the played line ends now, in whole device pixels from the left: everything the
    // scrubber draws follows from it, so it is repainted only when this changes.
    int shownEnd() const;
    // The left edge of the pencil for a line ending at `end` device pixels.
    qreal pencilX(int end) const;

    static constexpr qreal top = 10;
    static constexpr qreal stripHeight = 20;
    static constexpr int height = 30;

    // The fraction shown: `held` while dragging, else the time over a known positive length,
    // clamped to 0 to 1; 0 without a length.
    static double shownFraction(std::optional<double> held, double time, std::optional<double> length);
    // The fraction under a pointer at `x` on a strip `width` wide, clamped to 0 to 1.
    static double fractionAt(double x, double width);
    // The whole percent of the track played (truncated), for assistive technology; 0 without a
    // positive length.
    static long long spokenPercent(double time, std::optional<double> length);

    QSize sizeHint() const override { return QSize(200, height); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Repaints the strip between the pencil's place last shown and its place now.
    void follow();
    // The part of the widget that differs between lines ending at `a` and at `b`.
    QRect changedBetween(int a, int b) const;
    // Tells assistive technology of a new whole percent.
    void tellPercent();

    Track m_track;
    Player& m_player;
    std::optional<double> m_held;
    int m_shownEnd = -1; // the line's end as last painted or asked to be
    long long m_toldPercent = 0; // as assistive technology was last told
    LaidText m_pencil;
};
