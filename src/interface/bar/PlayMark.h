#pragma once

#include <QWidget>

// The caption of the play/pause button: two bars while playing, else a filled triangle, in ink,
// drawn on an 18 × 18 frame centred in a 44 × 44 square.
class PlayMark : public QWidget {
public:
    explicit PlayMark(bool isPlaying, QWidget* parent = nullptr);

    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }

    QSize sizeHint() const override { return QSize(44, 44); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_playing;
};
