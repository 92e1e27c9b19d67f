#pragma once

#include <QMargins>
#include <QPoint>
#include <QWidget>

#include <vector>

// The column of the welcome and trouble screens: widgets stacked downwards at the leading edge,
// each a fixed gap below the one before, inside padding. A widget either keeps its natural size
// or flows to the column's width and takes the height it needs there (wrapping texts).
//
// A widget may be shifted from its place without moving the others, and may draw outside its
// place (a shadow, a turned card): `bleed` is how far its widget reaches beyond the place it
// takes in the column.
class ScreenColumn : public QWidget {
public:
    enum class Width { Natural, Flowing };

    explicit ScreenColumn(QMargins padding, QWidget* parent = nullptr);

    // Adds `widget` `gap` points below the widget before (the first one: below the top padding).
    void add(QWidget* widget, int gap, Width width = Width::Natural, QPoint shift = {}, QMargins bleed = {});

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Where `widget` sits in the column, bleed left out; an empty rect for a stranger.
    QRect placeOf(const QWidget* widget) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Entry {
        QWidget* widget;
        int gap;
        Width width;
        QPoint shift;
        QMargins bleed;
    };

    // The places of every entry at a column `width` wide, and the height they need with padding.
    std::vector<QRect> places(int width, int* height) const;
    QSize naturalSize(const Entry& entry) const;

    QMargins m_padding;
    std::vector<Entry> m_entries;
};
