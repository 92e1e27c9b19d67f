#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

// A slim vertical scroll bar in the page's own colours, drawn over the right margin of a scroll
// area's view instead of taking width from it: the content keeps its width and its right edge
// whether it is longer than the view or not. It stands for the area's own vertical scroll bar
// (hidden, but still the one whose value scrolls the view) and shows only while there is
// something to scroll.
class ScreenScrollBar : public QScrollBar {
public:
    explicit ScreenScrollBar(QAbstractScrollArea* area);

    static constexpr int thickness = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();

    QAbstractScrollArea* m_area;
};
