#pragma once

#include "interface/row/RowFacts.h"
#include "interface/row/RowMark.h"
#include "interface/row/TimeWord.h"
#include "interface/text/LaidText.h"
#include "playlists/Tint.h"
#include "playlists/Track.h"

#include <QRegion>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QMenu;
class Session;
class SweptTitle;

// One line of the playlist page for one track: the margin mark, the title (swept with the
// highlighter while the track is current) and its about line, the time word at the right, the
// rule under the row and the pencil lead along it. One widget that paints itself, so the sweep
// can spill into the margin; one accessible element, a button (the title, and "playing",
// "paused" or "heard"), whose press action is the click.
//
// A click starts the track or, on the current track, plays or pauses it; a row whose recording
// is not finished ignores clicks. Under the pointer (as PointerHover decides, never the row
// itself) a ready row shows the hover glyph and draws the pencil underline. The context menu
// plays from the start, marks heard or not heard, and shows a local file in the file manager.
//
// Everything shown is read anew from the session's player and `Session::missing`. Only the
// current track's row follows the player's time, and it repaints only what a report changed: its
// time word (once a second at speed 1) and the end of its lead (once a pixel).
class TrackRow : public QWidget {
    Q_OBJECT

public:
    TrackRow(Track track, std::optional<long long> number, Tint highlighter, Session& session,
             QWidget* parent = nullptr);
    ~TrackRow() override;

    const Track& track() const { return m_track; }
    std::optional<long long> number() const { return m_number; }
    // A re-read of the playlist kept this row's track id but changed the track or its number:
    // show them in place. A row that stays current keeps its sweep.
    void setTrack(Track track, std::optional<long long> number);

    // What the row shows now.
    RowFacts facts() const;
    // Whether the pointer is over the row, as PointerHover decides.
    bool isHovered() const;
    // Whether the "on its way" dots will move on: only while the row is on screen.
    bool isTicking() const { return m_dots.isActive(); }
    RowMark::Kind mark() const;
    bool isTitleSwept() const;
    // The plain title's colour (faint, graphite or ink); the swept title is set in onHighlight.
    QColor titleColour() const;
    bool showsUnderline() const;
    // How much of the hover underline is drawn now, 0 to 1 (it draws itself in over 0.18 s).
    double underlineDrawn() const { return m_underlineTrim; }
    TimeWord::Word timeWord() const;
    QString timeWordText() const;
    std::optional<double> lead() const;
    // What assistive technology is told of the row's state: "playing", "paused", "heard" or
    // nothing.
    QString spokenValue() const;
    static QString spokenValue(const RowFacts& facts);
    double sweepProgress() const;
    // What a click does: starts the track, or plays or pauses the current one; nothing while
    // its recording is not finished.
    void activate();

    // The context menu as it would open now; the caller owns it.
    QMenu* buildContextMenu(QWidget* parent = nullptr);

    // How "Show File in File Manager" shows a file; the desktop's file manager unless replaced.
    void setFileRevealer(std::function<void(const std::string&)> revealer);

    // The width left to the title and about line beside a time word of `wordWidth`.
    static qreal columnWidth(qreal width, qreal wordWidth);
    // The height of a row whose title and about line are set in `column`.
    static int heightInColumn(const Track& track, qreal column);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Room around the content.
    static constexpr qreal topPadding = 11;
    static constexpr qreal bottomPadding = 12;
    static constexpr qreal marginWidth = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Layout;
    Layout layOut(qreal width) const;
    // The title and about line laid out in a column `column` wide (kept until the column or the
    // track changes: laying them out is most of what a paint costs).
    void layTexts(qreal column) const;
    void refresh();
    void timeChanged();
    // What the player's time decides in the row: the time word and the lead's end.
    struct Shown {
        TimeWord::Kind kind = TimeWord::Kind::total;
        QString word;
        qreal wordWidth = -1;
        int leadEnd = -1; // in whole device pixels from the left; -1 without a lead
    };
    Shown shownNow(const RowFacts& facts, const Shown& before) const;
    // What differs on screen between the two.
    QRegion changed(const Shown& from, const Shown& to) const;
    // Tells assistive technology of a new spoken value.
    void tellSpoken();
    void hoverChanged(bool hovered);
    void animateUnderline(double target);
    void scheduleDots();
    int currentDots() const;

    Track m_track;
    std::optional<long long> m_number;
    Tint m_highlighter;
    Session& m_session;
    bool m_pressed = false;
    bool m_wasCurrent = false;
    int m_lastHeight = -1;
    Shown m_shown; // as last painted or asked to be
    QString m_spoken; // the spoken value assistive technology was last told of
    bool m_tellingSoon = false;
    QMetaObject::Connection m_ticking; // to the player's time, while current
    mutable std::optional<LaidText> m_titleText;
    mutable std::optional<LaidText> m_aboutText;
    mutable qreal m_textColumn = -1;
    SweptTitle* m_swept = nullptr;
    QVariantAnimation m_underline; // the trim of the hover underline, 0 to 1
    double m_underlineTrim = 0;
    QTimer m_dots;
    std::function<void(const std::string&)> m_revealer;
};
