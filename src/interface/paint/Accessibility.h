#pragma once

#include <QAccessible>

class QWidget;

// What the page tells assistive technology about its custom-painted widgets. Qt gives every
// widget a generic accessible object; these mark one as a picture, a piece of text or nothing.
//
// The marks are read each time a screen reader asks, never copied into the accessible object
// when Qt makes it: Qt makes it the first time anything asks (a screen reader listening for a
// label's name, say, asks while the widget is still being built), and keeps it for the
// widget's life, so a role given after that would otherwise never be seen.
namespace Accessibility {

// Makes plain widgets (containers, and widgets marked below) read as this file says. Call once
// the application object exists and before the window is built; describe() and hide() call it
// too.
void install();

// The widget is left out: its parent does not count it among its children, and asked
// directly it reports itself invisible. For a decoration whose meaning the text beside it
// already carries.
void hide(QWidget* widget);
// The widget reports `role` (a graphic, a static text, a heading) with `name` as its label.
// A later call changes both.
void describe(QWidget* widget, QAccessible::Role role, const QString& name);

}
