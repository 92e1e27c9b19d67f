#include "interface/page/PlaylistScreen.h"

#include "interface/bar/PlayerBar.h"
#include "interface/page/Colophon.h"
#include "interface/page/PartBlock.h"
#include "interface/page/RowRun.h"
#include "interface/page/TitleBlock.h"
#include "interface/row/TrackRow.h"
#include "interface/screen/ScreenScrollBar.h"
#include "interface/theme/Lamp.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QApplication>
#include <QEasingCurve>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QEasingCurve easeInOut()
{
    // The usual ease-in-out timing curve: a cubic Bézier through (0.42, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}

PlaylistScreen::PlaylistScreen(const Playlist& playlist, Session& session, QWidget* parent)
    : QWidget(parent), m_playlist(SharedPlaylist::of(playlist)), m_session(session)
{
    QPalette paper = palette();
    paper.setColor(QPalette::Window, Lamp::page());
    paper.setColor(QPalette::Base, Lamp::page());
    setPalette(paper);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Space and the arrows stay the player's keys
    m_scroll->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);

    m_content = new QWidget;
    m_stack = new QVBoxLayout(m_content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll, 1);
    // Over the right margin, so the page's right edge stays where it is when the page scrolls.
    m_scrollBar = new ScreenScrollBar(m_scroll);

    Spare none;
    build(none);
    replaceBar();

    m_scrolling.setTargetObject(m_scroll->verticalScrollBar());
    m_scrolling.setPropertyName("value");
    m_scrolling.setDuration(scrollDuration);
    m_scrolling.setEasingCurve(easeInOut());

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaylistScreen::scrolled);
    // A person scrolling takes over from a scroll to the current row still under way.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::actionTriggered, &m_scrolling, &QPropertyAnimation::stop);
    m_scroll->viewport()->installEventFilter(this);
    m_scrollBar->installEventFilter(this);
    m_content->installEventFilter(this);
    // Queued, so the page has taken in what the move changed (the bar appearing, a row's height)
    // before it measures where the row lies.
    connect(&m_session.player(), &Player::movesChanged, this, &PlaylistScreen::followMove, Qt::QueuedConnection);
}

PlaylistScreen::~PlaylistScreen() = default;

void PlaylistScreen::build(Spare& spare)
{
    RowMaker makeRow;
    makeRow.playlist = m_playlist;
    makeRow.view = m_scroll->viewport();
    makeRow.kept = [&spare](const Track& track, std::optional<long long> number) -> TrackRow* {
        const auto kept = spare.find(track.id);
        if (kept == spare.end())
            return nullptr;
        TrackRow* row = kept->second.release();
        spare.erase(kept);
        row->setTrack(track, number);
        return row;
    };
    makeRow.made = [this](RowRun* run) {
        m_runs.push_back(run);
        connect(run, &RowRun::shifted, this, &PlaylistScreen::keepView);
        for (std::size_t index = 0; index < run->count(); ++index)
            m_places.emplace(run->track(index).id, RowPlace{run, index});
        // A run learns of its own moves in its block; the page tells it of the block's.
        for (QWidget* block = run->parentWidget(); block && block != m_content; block = block->parentWidget())
            block->installEventFilter(this);
    };

    const Playlist& playlist = m_playlist->playlist();
    m_title = new TitleBlock(m_playlist, m_session, m_content);
    m_stack->addWidget(m_title);
    for (const Playlist::Section& section : playlist.sections) {
        auto* part = new PartBlock(section, playlist.style, m_session, makeRow, m_content);
        m_stack->addWidget(part);
        m_parts.push_back(part);
    }
    m_colophon = new Colophon(m_playlist, m_session, m_content);
    m_stack->addWidget(m_colophon);
    m_stack->addStretch(1);
    // Shown now rather than on the layout's next pass; rows taken over from the last reading
    // were hidden when they left it.
    for (int i = 0; i < m_stack->count(); ++i)
        if (QWidget* block = m_stack->itemAt(i)->widget())
            block->show();
    for (RowRun* run : m_runs)
        for (TrackRow* row : run->rows())
            row->show();
}

void PlaylistScreen::setPlaylist(const Playlist& playlist)
{
    const bool sameLook = playlist.style.highlighter == this->playlist().style.highlighter;
    // A row is known by its track's id: the rows of the ids the re-read kept stay the same
    // widgets (taking the track's new fields), so a current row keeps its sweep and a hovered
    // one its underline; the rest of the page is built anew around them. The scroll
    // position stays where it is: the content is replaced within one pass of the event loop.
    Spare spare;
    if (sameLook)
        for (RowRun* run : m_runs)
            for (TrackRow* row : run->rows()) {
                row->setParent(nullptr);
                spare.emplace(row->track().id, std::unique_ptr<TrackRow>(row));
            }
    m_places.clear();
    m_runs.clear();

    const int offset = m_scroll->verticalScrollBar()->value();
    m_content->setUpdatesEnabled(false);
    while (QLayoutItem* item = m_stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_title = nullptr;
    m_parts.clear();
    m_colophon = nullptr;

    m_playlist = SharedPlaylist::of(playlist);
    build(spare);
    spare.clear();
    if (!sameLook)
        replaceBar();

    // Let the scroll area size the new content now, so that the scroll bar's range is the new
    // page's before the old position is put back.
    QEvent request(QEvent::LayoutRequest);
    QApplication::sendEvent(m_scroll, &request);
    m_scroll->verticalScrollBar()->setValue(offset);
    m_content->setUpdatesEnabled(true);
    fillSoon();
}

void PlaylistScreen::replaceBar()
{
    // The bar keeps nothing of its own (the speed list's state is the session's), so a new one
    // for a new highlighter loses nothing.
    delete m_bar;
    m_bar = new PlayerBar(playlist(), m_session, this);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_bar, 0);
}

bool PlaylistScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel || event->type() == QEvent::MouseButtonPress)
        m_scrolling.stop();
    // The view or a block that holds rows changed its size or place: rows may have come near.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched != m_scrollBar)
        fillSoon();
    return QWidget::eventFilter(watched, event);
}

TrackRow* PlaylistScreen::row(const std::string& trackId) const
{
    const auto found = m_places.find(trackId);
    return found == m_places.end() ? nullptr : found->second.run->row(found->second.index);
}

void PlaylistScreen::fill()
{
    m_fillPending = false;
    for (RowRun* run : m_runs)
        run->fill();
}

void PlaylistScreen::fillSoon()
{
    if (m_fillPending)
        return;
    m_fillPending = true;
    QMetaObject::invokeMethod(this, [this] { if (m_fillPending) fill(); }, Qt::QueuedConnection);
}

void PlaylistScreen::keepView(int by)
{
    // Rows above the view were measured anew: the view moves by as much, so what a person is
    // looking at stays where it is. The page itself grows through the event loop (a block tells
    // the one around it), so the scroll bar is given the room now. A scroll to the current row
    // under way goes on to where it was going.
    if (isScrolling())
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int value = bar->value() + by;
    if (value > bar->maximum())
        bar->setMaximum(value);
    bar->setValue(value);
}

void PlaylistScreen::scrolled()
{
    fill();
    const bool away = isTitleAway(m_scroll->verticalScrollBar()->value(), m_scroll->viewport()->contentsMargins().top());
    if (away == m_titleAway)
        return;
    m_titleAway = away;
    m_session.setTitleScrolledAway(away);
}

void PlaylistScreen::followMove()
{
    const auto& current = m_session.player().current();
    if (!current)
        return;
    // The first track in play order that is the same recording: a file listed twice scrolls to
    // its first row.
    const std::string& key = current->sourceKey();
    for (const Track* track : m_playlist->tracks()) {
        if (track->sourceKey() != key)
            continue;
        TrackRow* target = row(track->id);
        if (!target)
            return;
        for (RowRun* run : m_runs)
            run->settle();
        layout()->activate();
        QEvent request(QEvent::LayoutRequest);
        QApplication::sendEvent(m_scroll, &request);
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const int centre = target->mapTo(m_content, QPoint(0, target->height() / 2)).y();
        const int goal = std::clamp(centre - m_scroll->viewport()->height() / 2, bar->minimum(), bar->maximum());
        m_scrolling.stop();
        if (goal == bar->value())
            return;
        m_scrolling.setStartValue(bar->value());
        m_scrolling.setEndValue(goal);
        m_scrolling.start();
        return;
    }
}
