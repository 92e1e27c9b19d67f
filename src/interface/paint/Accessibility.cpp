#include "interface/paint/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char* const roleProperty = "dorvaleAccessibleRole";
const char* const hiddenProperty = "dorvaleAccessibleHidden";

class DescribedWidget : public QAccessibleWidget {
public:
    DescribedWidget(QWidget* widget, QAccessible::Role role, bool hidden)
        : QAccessibleWidget(widget, role)
        , m_hidden(hidden)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (m_hidden)
            state.invisible = true;
        return state;
    }

private:
    bool m_hidden;
};

QAccessibleInterface* describedWidgets(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    if (!role.isValid())
        return nullptr;
    return new DescribedWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()),
                               object->property(hiddenProperty).toBool());
}

void installOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(describedWidgets);
        return true;
    }();
    (void)installed;
}

}

namespace Accessibility {

void hide(QWidget* widget)
{
    installOnce();
    widget->setProperty(roleProperty, int(QAccessible::NoRole));
    widget->setProperty(hiddenProperty, true);
    widget->setAccessibleName(QString());
}

void describe(QWidget* widget, QAccessible::Role role, const QString& name)
{
    installOnce();
    widget->setProperty(roleProperty, int(role));
    widget->setProperty(hiddenProperty, false);
    widget->setAccessibleName(name);
}

}
