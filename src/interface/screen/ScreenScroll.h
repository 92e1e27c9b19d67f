#pragma once

#include <QScrollArea>

class ScreenColumn;

// A screen that scrolls vertically over the bare page: no frame, no background of its own, the
// column as wide as the view and as tall as it needs. Indicators are shown as needed or never.
class ScreenScroll : public QScrollArea {
public:
    enum class Indicators { AsNeeded, Hidden };

    ScreenScroll(ScreenColumn* column, Indicators indicators, QWidget* parent = nullptr);

    ScreenColumn* column() const { return m_column; }

private:
    ScreenColumn* m_column;
};
