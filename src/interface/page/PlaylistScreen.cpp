#include "interface/page/PlaylistScreen.h"

#include "interface/bar/PlayerBar.h"
#include "interface/page/Colophon.h"
#include "interface/page/PartBlock.h"
#include "interface/page/TitleBlock.h"
#include "interface/row/TrackRow.h"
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

// A slim scroll bar in the page's own colours that shows only when the page is longer than the
// view; the desktop's default would be a light trough down the dark paper.
const char* const scrollBarLook = R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 36px; margin: 2px 2px 2px 2px; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %2; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)";

QEasingCurve easeInOut()
{
    // The usual ease-in-out timing curve: a cubic Bézier through (0.42, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}

PlaylistScreen::PlaylistScreen(const Playlist& playlist, Session& session, QWidget* parent)
    : QWidget(parent), m_playlist(playlist), m_session(session)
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
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->verticalScrollBar()->setStyleSheet(
        QString::fromLatin1(scrollBarLook).arg(Lamp::faint().name(), Lamp::graphite().name()));
    m_scroll->setFocusPolicy(Qt::NoFocus); // Space and the arrows stay the player's keys
    m_scroll->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);

    m_content = new QWidget;
    m_stack = new QVBoxLayout(m_content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll, 1);

    Spare none;
    build(none);
    replaceBar();

    m_scrolling.setTargetObject(m_scroll->verticalScrollBar());
    m_scrolling.setPropertyName("value");
    m_scrolling.setDuration(scrollDuration);
    m_scrolling.setEasingCurve(easeInOut());

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaylistScreen::scrolled);
    // A person scrolling takes over from a scroll to the current row still under way.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->verticalScrollBar()->installEventFilter(this);
    // Queued, so the page has taken in what the move changed (the bar appearing, a row's height)
    // before it measures where the row lies.
    connect(&m_session.player(), &Player::movesChanged, this, &PlaylistScreen::followMove, Qt::QueuedConnection);
}

PlaylistScreen::~PlaylistScreen() = default;

void PlaylistScreen::build(Spare& spare)
{
    const RowMaker makeRow = [this, &spare](const Track& track, std::optional<long long> number, Tint highlighter) {
        TrackRow* row = nullptr;
        const auto kept = spare.find(track.id);
        if (kept != spare.end()) {
            row = kept->second.release();
            spare.erase(kept);
            row->setTrack(track, number);
        } else {
            row = new TrackRow(track, number, highlighter, m_session);
        }
        row->setObjectName(QString::fromStdString(track.id));
        m_rows[track.id] = row;
        return row;
    };

    m_title = new TitleBlock(m_playlist, m_session, m_content);
    m_stack->addWidget(m_title);
    for (const Playlist::Section& section : m_playlist.sections) {
        auto* part = new PartBlock(section, m_playlist.style, m_session, makeRow, m_content);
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
    for (const auto& [id, row] : m_rows)
        row->show();
}

void PlaylistScreen::setPlaylist(const Playlist& playlist)
{
    const bool sameLook = playlist.style.highlighter == m_playlist.style.highlighter;
    // A row is known by its track's id: the rows of the ids the re-read kept stay the same
    // widgets (taking the track's new fields), so a current row keeps its sweep and a hovered
    // one its underline; the rest of the page is built anew around them. The scroll
    // position stays where it is: the content is replaced within one pass of the event loop.
    Spare spare;
    if (sameLook)
        for (const auto& [id, row] : m_rows) {
            row->setParent(nullptr);
            spare.emplace(id, std::unique_ptr<TrackRow>(row));
        }
    m_rows.clear();

    const int offset = m_scroll->verticalScrollBar()->value();
    m_content->setUpdatesEnabled(false);
    while (QLayoutItem* item = m_stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_title = nullptr;
    m_parts.clear();
    m_colophon = nullptr;

    m_playlist = playlist;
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
}

void PlaylistScreen::replaceBar()
{
    // The bar keeps nothing of its own (the speed list's state is the session's), so a new one
    // for a new highlighter loses nothing.
    delete m_bar;
    m_bar = new PlayerBar(m_playlist, m_session, this);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_bar, 0);
}

bool PlaylistScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel || event->type() == QEvent::MouseButtonPress)
        m_scrolling.stop();
    return QWidget::eventFilter(watched, event);
}

TrackRow* PlaylistScreen::row(const std::string& trackId) const
{
    const auto found = m_rows.find(trackId);
    return found == m_rows.end() ? nullptr : found->second;
}

void PlaylistScreen::scrolled()
{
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
    for (const Track& track : m_playlist.tracks()) {
        if (track.sourceKey() != key)
            continue;
        TrackRow* target = row(track.id);
        if (!target)
            return;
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
