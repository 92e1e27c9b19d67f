#pragma once

// What a screen reader reaches of a widget through Qt's accessibility layer: every element met
// by asking for children, and those among them that give it nothing to read.
#include <QAccessible>

#include <string>
#include <vector>

namespace ScreenReader {

// Every element reached from `root` by asking for children, `root` first.
inline std::vector<QAccessibleInterface*> elements(QObject* root)
{
    std::vector<QAccessibleInterface*> made;
    if (QAccessibleInterface* top = QAccessible::queryAccessibleInterface(root))
        made.push_back(top);
    for (std::size_t i = 0; i < made.size(); ++i) {
        for (int child = 0; child < made[i]->childCount(); ++child) {
            if (QAccessibleInterface* each = made[i]->child(child))
                made.push_back(each);
        }
    }
    return made;
}

// The names of the elements reached from `root` that have `role`, in the order reached.
inline std::vector<QString> named(QObject* root, QAccessible::Role role)
{
    std::vector<QString> made;
    for (QAccessibleInterface* element : elements(root)) {
        if (element->role() == role)
            made.push_back(element->text(QAccessible::Name));
    }
    return made;
}

// The elements reached from `root` that give a screen reader nothing to read: decorations meant
// to be hidden (no role), pictures without a name, and shown nameless fillers that hold nothing,
// each as its widget's class.
inline std::vector<std::string> unread(QObject* root)
{
    std::vector<std::string> made;
    for (QAccessibleInterface* element : elements(root)) {
        const QAccessible::Role role = element->role();
        const bool nameless = element->text(QAccessible::Name).isEmpty();
        const bool empty = nameless && element->childCount() == 0 && !element->state().invisible;
        if (role == QAccessible::NoRole || (role == QAccessible::Graphic && nameless) || empty)
            made.push_back(element->object() ? element->object()->metaObject()->className() : "?");
    }
    return made;
}

}
