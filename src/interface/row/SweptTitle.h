#pragma once

#include "playlists/Tint.h"

#include <QObject>
#include <QPointF>
#include <QVariantAnimation>

class LaidText;
class QPainter;
class QWidget;

// The current track's title with the highlighter swept across it: set in Lamp::onHighlight on the
// swash, the part not swept yet showing inverted on the bare page. The sweep runs once, from 0 to
// 1 over half a second with an ease-out curve, each time the title starts being shown.
class SweptTitle : public QObject {
public:
    SweptTitle(Tint highlighter, QWidget* host);

    // Starts the sweep from 0; the host is repainted on every step.
    void sweep();
    double progress() const { return m_progress; }
    Tint highlighter() const { return m_highlighter; }

    void paint(QPainter& painter, const LaidText& title, QPointF topLeft) const;

    static constexpr int duration = 500; // milliseconds

private:
    Tint m_highlighter;
    double m_progress = 0;
    QVariantAnimation m_animation;
};
