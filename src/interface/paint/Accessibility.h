#pragma once

#include <QAccessible>

class QWidget;

// What the page tells assistive technology about its custom-painted widgets. Qt gives every
// widget a generic accessible object; these mark one as a picture, a piece of text or nothing.
namespace Accessibility {

// The widget is left out: a decoration whose meaning the text beside it already carries.
void hide(QWidget* widget);
// The widget reports `role` (a graphic, a static text, a button) with `name` as its label.
void describe(QWidget* widget, QAccessible::Role role, const QString& name);

}
