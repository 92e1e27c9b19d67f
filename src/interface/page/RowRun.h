#pragma once

#include "interface/page/RowMaker.h"
#include "playlists/Tint.h"
#include "playlists/Track.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class Session;
class TrackRow;

// The rows of a run of tracks that follow one another on the page: an album's rows, or single
// tracks each under a rule. The run measures every track's row (and re-measures when what the
// rows show changes) but makes a TrackRow only for the tracks in or near the view, and lets go of
// rows far from it, so a long playlist costs what is on screen. A row that is current or under
// the pointer is kept wherever it is: it keeps its sweep and hover.
class RowRun : public QWidget {
    Q_OBJECT

public:
    // A track of the page's playlist (which the run keeps) and its number.
    struct Entry {
        const Track* track;
        std::optional<long long> number;
    };

    // With `gap` above 0 each row stands under a rule of 1 point, `gap` points below the row
    // before it; else the rows touch.
    RowRun(std::vector<Entry> entries, int gap, Tint highlighter, Session& session, const RowMaker& maker,
           QWidget* parent = nullptr);
    ~RowRun() override;

    std::size_t count() const { return m_slots.size(); }
    int gap() const { return m_gap; }
    const Track& track(std::size_t index) const { return *m_slots.at(index).track; }
    // The row of the track at `index`, made now when it was not shown.
    TrackRow* row(std::size_t index);
    // The rows there are now, in order.
    std::vector<TrackRow*> rows() const;
    // Makes the rows in or near the view, and lets go of those far from it.
    void fill();
    // Measures again now, when what the rows show changed since the last measuring.
    void settle();
    // Whether every row's height is known exactly (rows off screen are first estimated).
    bool isMeasured() const;

signals:
    // Rows above the view turned out `by` points taller (or shorter, below 0) than they were
    // taken to be: the view should move by as much.
    void shifted(int by);

public:

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How far beyond the view rows are made (one view's height) and kept (three).
    static constexpr int madeBeyond = 1;
    static constexpr int keptBeyond = 3;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Slot {
        const Track* track;
        std::optional<long long> number;
        int top = 0;       // of the row, below its rule
        int height = 0;
        qreal column = -1; // the title's width the height was measured for
        bool exact = false; // else estimated
        TrackRow* row = nullptr;
    };
    void measure(int width) const;
    void stack() const;
    void remeasure();
    void refit();
    void scheduleRemeasure();
    void arrange();
    void place(Slot& slot);
    TrackRow* make(std::size_t index);
    qreal wordWidth(const Track& track) const;
    int oneLineHeight(bool withAbout) const;
    void exactSlice();
    struct Anchor {
        std::optional<std::size_t> index;
        int top = 0;
    };
    Anchor anchor() const;
    bool keep(const Anchor& before);
    // The first slot whose row (with its rule) reaches below `y`.
    std::size_t firstBelow(int y) const;

    std::shared_ptr<const SharedPlaylist> m_playlist; // which the slots' tracks belong to
    int m_gap;
    Tint m_highlighter;
    Session& m_session;
    QPointer<QWidget> m_view;
    mutable std::vector<Slot> m_slots;
    mutable int m_width = -1;
    mutable int m_height = 0;
    mutable bool m_stale = true;     // what any row shows may have changed
    mutable bool m_rowsStale = false; // a made row asked for another height
    mutable QHash<QString, qreal> m_wordWidths;
    mutable int m_oneLine[2] = {-1, -1};
    mutable QTimer m_exacting;
    mutable std::size_t m_exactNext = 0;
    bool m_remeasurePending = false;
    std::set<std::size_t> m_made;
};
