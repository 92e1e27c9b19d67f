#pragma once

#include <QAbstractButton>

#include <functional>

// The previous- or next-track button of the player bar: a triangle against a bar, soft ink that
// turns to ink under the pointer; the whole 38 × 38 square takes clicks.
class SkipButton : public QAbstractButton {
public:
    SkipButton(bool forward, std::function<void()> action, QWidget* parent = nullptr);

    bool isForward() const { return m_forward; }
    bool isHovered() const { return m_hovered; }
    QColor colour() const;

    QSize sizeHint() const override { return QSize(38, 38); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_forward;
    bool m_hovered = false;
};
