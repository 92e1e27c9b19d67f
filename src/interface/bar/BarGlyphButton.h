#pragma once

#include <QAbstractButton>

#include <functional>

// A glyph button of the player bar that points back or forward: soft ink that turns to ink under
// the pointer, the whole 38 × 38 square taking clicks, never the keyboard focus (Space stays
// play/pause). Subclasses draw the glyph in `colour()`.
class BarGlyphButton : public QAbstractButton {
public:
    bool isForward() const { return m_forward; }
    bool isHovered() const { return m_hovered; }
    QColor colour() const;

    QSize sizeHint() const override { return QSize(38, 38); }

protected:
    BarGlyphButton(bool forward, const QString& accessibleName, std::function<void()> action, QWidget* parent);

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_forward;
    bool m_hovered = false;
};
