#include "interface/controls/InkButton.h"

#include "interface/controls/InkText.h"
#include "interface/paint/Stroke.h"
#include "interface/theme/Lamp.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 2;
const Stroke borderStroke{1.5, Qt::FlatCap, Qt::MiterJoin, 10};

// The ink border lies over the caption, so it is a sibling drawn above it, transparent to the
// pointer.
class Border : public QWidget {
public:
    explicit Border(InkButton* button)
        : QWidget(button)
        , m_button(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Paint::innerStroke(painter, QRectF(m_button->cardRect()), cornerRadius, Lamp::ink(), borderStroke);
    }

private:
    InkButton* m_button;
};

}

InkButton::InkButton(bool isOpen, std::function<void()> action, QWidget* label, QWidget* parent)
    : QAbstractButton(parent)
    , m_open(isOpen)
    , m_label(label)
{
    // Like the desktop's plain buttons, a click does not take the keyboard focus: Space stays the
    // window's play-or-pause key.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);

    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        colours.setColor(role, Lamp::ink());
    setPalette(colours);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, shadowOffset, shadowOffset);
    layout->setSpacing(0);
    if (m_label) {
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_label);
    }
    m_border = new Border(this);
    m_border->raise();

    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

InkButton* InkButton::captioned(const QString& caption, std::function<void()> action, QWidget* parent,
                                qreal size)
{
    auto* text = new InkText(caption, TextStyle::of(Face::CharterRoman, size), Lamp::ink());
    text->setWraps(false);
    text->setContentsMargins(0, 0, 0, 0);
    auto* padded = new QWidget;
    auto* layout = new QHBoxLayout(padded);
    layout->setContentsMargins(16, 7, 16, 7);
    layout->addWidget(text);
    auto* button = new InkButton(false, std::move(action), padded, parent);
    button->setAccessibleName(caption);
    button->setText(caption);
    return button;
}

void InkButton::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    update();
}

QRect InkButton::cardRect() const
{
    return rect().adjusted(0, 0, -shadowOffset, -shadowOffset);
}

QSize InkButton::sizeHint() const
{
    QSize caption = m_label ? m_label->sizeHint().expandedTo(m_label->minimumSizeHint()) : QSize(0, 0);
    return caption + QSize(shadowOffset, shadowOffset);
}

void InkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF card(cardRect());
    const QPainterPath shape = Paint::roundedRect(card, cornerRadius);
    QColor shadow = m_hovered ? Lamp::pencil() : QColor(0, 0, 0);
    if (!m_hovered)
        shadow.setAlphaF(0.35f);
    Paint::fill(painter, shape.translated(shadowOffset, shadowOffset), shadow);
    Paint::fill(painter, shape, m_open ? Lamp::wash() : Lamp::card());
}

bool InkButton::hitButton(const QPoint& pos) const
{
    return cardRect().contains(pos);
}

void InkButton::enterEvent(QEnterEvent* event)
{
    setHovered(cardRect().contains(event->position().toPoint()));
    QAbstractButton::enterEvent(event);
}

void InkButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void InkButton::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(cardRect().contains(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void InkButton::resizeEvent(QResizeEvent* event)
{
    m_border->setGeometry(rect());
    m_border->raise();
    QAbstractButton::resizeEvent(event);
}

void InkButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}
