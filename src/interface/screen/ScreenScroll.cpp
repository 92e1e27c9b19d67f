#include "interface/screen/ScreenScroll.h"

#include "interface/screen/ScreenColumn.h"
#include "interface/screen/ScreenScrollBar.h"


ScreenScroll::ScreenScroll(ScreenColumn* column, Indicators indicators, QWidget* parent)
    : QScrollArea(parent)
    , m_column(column)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The indicator is drawn over the right margin, so the column keeps its width either way.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (indicators == Indicators::AsNeeded)
        new ScreenScrollBar(this);
    // The page behind shows through: the screen paints nothing of its own.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    setWidgetResizable(true);
    setWidget(column);
}
