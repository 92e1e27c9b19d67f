#include "interface/controls/InkButton.h"

#include "interface/controls/InkText.h"
#include "interface/controls/PointerHover.h"
#include "interface/paint/Accessibility.h"
#include "interface/paint/Stroke.h"
#include "interface/theme/Lamp.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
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

// The button as one accessible element, as a plain button is: its spoken label as its name, the
// click as its press action, and no children. Its caption is a widget of its own, and read as a
// child it would give the name a second time, or a speed ("1.5×") that the label "Speed" stands
// for.
class InkButtonAccessible : public QAccessibleWidget {
public:
    explicit InkButtonAccessible(InkButton* button) : QAccessibleWidget(button, QAccessible::Button) { }

    QString text(QAccessible::Text t) const override
    {
        QString made = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && made.isEmpty())
            made = button()->text();
        return made;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    // Clicked a moment later, as Qt clicks its own buttons for assistive technology: the caller
    // has its answer before the action runs, however long that takes (a file dialog).
    void doAction(const QString& name) override
    {
        if (name == pressAction() && button()->isEnabled())
            button()->animateClick();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    InkButton* button() const { return static_cast<InkButton*>(widget()); }
};

// The button has no meta-object of its own, so Qt offers it first as a QAbstractButton.
QAccessibleInterface* accessibleInkButton(const QString& className, QObject* object)
{
    if (className != QLatin1String("QAbstractButton") || !object || !object->isWidgetType())
        return nullptr;
    auto* button = dynamic_cast<InkButton*>(static_cast<QWidget*>(object));
    return button ? new InkButtonAccessible(button) : nullptr;
}

}

// The card's hard shadow. It falls outside the button, 2 points right and down, so that it takes
// no room: the button is as large as its card, and whatever lays the button out places the card
// itself. A widget cannot paint beyond its own rectangle, so the shadow is a sibling of the
// button, stacked just under it and following its place and visibility.
class InkButton::Shadow : public QWidget {
public:
    explicit Shadow(InkButton* button)
        : QWidget(button->parentWidget() ? button->parentWidget() : button)
        , m_button(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        Accessibility::hide(this);
    }

    // Puts the shadow beside the button again, after the button moved, changed its size, its
    // parent, its visibility or its place in the stack.
    void follow()
    {
        QWidget* parent = m_button->parentWidget();
        if (!parent) {
            // A button without a parent is a window of its own: nothing lies beside it.
            if (parentWidget() != m_button)
                setParent(m_button);
            hide();
            return;
        }
        if (parentWidget() != parent)
            setParent(parent);
        setGeometry(m_button->geometry().translated(InkButton::shadowOffset, InkButton::shadowOffset));
        stackUnder(m_button);
        setVisible(!m_button->isHidden());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor colour = m_button->isHovered() ? Lamp::pencil() : QColor(0, 0, 0);
        if (!m_button->isHovered())
            colour.setAlphaF(0.35f);
        Paint::fill(painter, Paint::roundedRect(QRectF(rect()), cornerRadius), colour);
    }

private:
    InkButton* m_button;
};

InkButton::InkButton(std::function<void()> action, QWidget* label, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(label)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleInkButton);
        return true;
    }();
    (void)factoryInstalled;

    // Like the desktop's plain buttons, a click does not take the keyboard focus: Space stays the
    // window's play-or-pause key.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        colours.setColor(role, Lamp::ink());
    setPalette(colours);

    m_shadow = new Shadow(this);
    m_shadow->follow();
    // The card itself is plain; only its shadow shows the pointer.
    PointerHover::follow(this, [this](bool) {
        if (m_shadow)
            m_shadow->update();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    auto* button = new InkButton(std::move(action), padded, parent);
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
    return rect();
}

QSize InkButton::sizeHint() const
{
    return m_label ? m_label->sizeHint().expandedTo(m_label->minimumSizeHint()) : QSize(0, 0);
}

void InkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint::fill(painter, Paint::roundedRect(QRectF(cardRect()), cornerRadius), m_open ? Lamp::wash() : Lamp::card());
}

InkButton::~InkButton()
{
    // The shadow is the parent's child, not the button's; it goes with the button.
    delete m_shadow.data();
}

bool InkButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ZOrderChange:
        if (m_shadow)
            m_shadow->follow();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void InkButton::resizeEvent(QResizeEvent* event)
{
    m_border->setGeometry(rect());
    m_border->raise();
    QAbstractButton::resizeEvent(event);
}

bool InkButton::isHovered() const
{
    return PointerHover::isOver(this);
}
