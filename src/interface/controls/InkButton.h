#pragma once

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class InkText;

// The card-like button of the welcome and trouble screens and of the player bar: a rounded card
// behind the caller's caption, outlined in ink, casting a hard shadow 2 points right and down
// that turns to pencil while the pointer is over the card. While `isOpen` (what it stands for is
// open, as the speed list) the card takes the lighter wash; a new button is closed.
//
// The caption is any widget, padding included, and draws its text or marks in the palette's
// window-text colour, which the button sets to Lamp::ink. The widget is the card, and all of it
// takes clicks and hover. The shadow takes no room: it is a widget of its own beside the button,
// in the same parent, stacked under it and following it, and falls on whatever lies in the
// 2 points right of and below the button.
class InkButton : public QAbstractButton {
public:
    InkButton(std::function<void()> action, QWidget* label, QWidget* parent = nullptr);
    ~InkButton() override;

    // A button captioned with `caption` in Charter-Roman at `size`, padded as the welcome and
    // trouble screens pad theirs (16 points left and right, 7 above and below).
    static InkButton* captioned(const QString& caption, std::function<void()> action,
                                QWidget* parent = nullptr, qreal size = 14);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // Whether the pointer is over the card, as PointerHover decides.
    bool isHovered() const;
    QWidget* label() const { return m_label; }

    // The card within the widget: all of it.
    QRect cardRect() const;
    static constexpr int shadowOffset = 2;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Shadow;

    bool m_open;
    QWidget* m_label;
    QWidget* m_border;
    QPointer<Shadow> m_shadow;
};
