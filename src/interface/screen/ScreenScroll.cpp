#include "interface/screen/ScreenScroll.h"

#include "interface/screen/ScreenColumn.h"

#include <QScrollBar>

ScreenScroll::ScreenScroll(ScreenColumn* column, Indicators indicators, QWidget* parent)
    : QScrollArea(parent)
    , m_column(column)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(indicators == Indicators::Hidden ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // The page behind shows through: the screen paints nothing of its own.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    setWidgetResizable(true);
    setWidget(column);
}
