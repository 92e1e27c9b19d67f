/*
 * Fills its whole rect with ink, and the layout keeps that rect 1 point high.
 */
#include "interface/page/InkRule.h"

#include "interface/paint/Accessibility.h"
#include "interface/theme/Lamp.h"

#include <QPainter>

InkRule::InkRule(QWidget* parent) : QWidget(parent)
{
    // The rule expands to any width but never grows taller.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
    // Assistive technology skips it, since it carries no words.
    Accessibility::hide(this);
}

void InkRule::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Lamp::ink());
}
