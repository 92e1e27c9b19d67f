#include "interface/paint/Accessibility.h"

#include <QAccessibleWidget>
#include <QFocusFrame>
#include <QMenu>
#include <QWidget>

namespace {

const char* const roleProperty = "dorvaleAccessibleRole";
const char* const hiddenProperty = "dorvaleAccessibleHidden";

bool isHidden(const QWidget* widget)
{
    return widget->property(hiddenProperty).toBool();
}

// The children a screen reader is given: the child widgets Qt itself would count (not windows,
// menus, focus frames, the rubber band of a selection or the line edit inside a spin box), the
// hidden ones left out.
QList<QWidget*> shownChildren(const QWidget* widget)
{
    QList<QWidget*> made;
    for (QObject* child : widget->children()) {
        auto* each = qobject_cast<QWidget*>(child);
        if (!each || each->isWindow() || isHidden(each) || qobject_cast<QMenu*>(each)
            || qobject_cast<QFocusFrame*>(each))
            continue;
        const QString name = each->objectName();
        if (name != QLatin1String("qt_rubberband") && name != QLatin1String("qt_spinbox_lineedit"))
            made.append(each);
    }
    return made;
}

// A plain widget of the page as assistive technology reads it, its marks read anew each time.
class PageWidget : public QAccessibleWidget {
public:
    explicit PageWidget(QWidget* widget) : QAccessibleWidget(widget) { }

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(roleProperty);
        return role.isValid() ? QAccessible::Role(role.toInt()) : QAccessibleWidget::role();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (isHidden(widget()))
            state.invisible = true;
        return state;
    }

    int childCount() const override { return int(shownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shownChildren(widget());
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(shownChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

// Qt offers each class name of a widget in turn, the widget's own first, and its own accessible
// objects (buttons, scroll areas, menus) answer for their classes before "QWidget" comes up:
// so this answers for widgets it marked, whatever their class, and otherwise only where Qt would
// make its generic object.
QAccessibleInterface* pageWidgets(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(roleProperty).isValid() || className == QLatin1String("QWidget"))
        return new PageWidget(widget);
    return nullptr;
}

}

namespace Accessibility {

void install()
{
    // Factories installed later are asked first: installed after the application object, this
    // one comes before Qt's own.
    static const bool installed = [] {
        QAccessible::installFactory(pageWidgets);
        return true;
    }();
    (void)installed;
}

void hide(QWidget* widget)
{
    install();
    widget->setProperty(roleProperty, int(QAccessible::NoRole));
    widget->setProperty(hiddenProperty, true);
    widget->setAccessibleName(QString());
}

void describe(QWidget* widget, QAccessible::Role role, const QString& name)
{
    install();
    widget->setProperty(roleProperty, int(role));
    widget->setProperty(hiddenProperty, false);
    widget->setAccessibleName(name);
}

}
