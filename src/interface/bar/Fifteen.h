#pragma once

#include <QAbstractButton>

#include <functional>

// A 15-second jump of the player bar: the circular arrow with a small "15" in it, soft ink that
// turns to ink under the pointer; the whole 38 × 38 square takes clicks.
class Fifteen : public QAbstractButton {
public:
    Fifteen(bool forward, std::function<void()> action, QWidget* parent = nullptr);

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
