#include "interface/page/RowRun.h"

#include "interface/row/RowFacts.h"
#include "interface/row/TimeWord.h"
#include "interface/row/TrackRow.h"
#include "interface/theme/Lamp.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

RowRun::RowRun(std::vector<Entry> entries, int gap, Tint highlighter, Session& session, const RowMaker& maker,
               QWidget* parent)
    : QWidget(parent), m_playlist(maker.playlist), m_gap(gap), m_highlighter(highlighter), m_session(session), m_view(maker.view)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_slots.reserve(entries.size());
    for (Entry& entry : entries) {
        Slot slot{entry.track, entry.number};
        if (maker.kept) {
            slot.row = maker.kept(*slot.track, slot.number);
            if (slot.row) {
                slot.row->setParent(this);
                m_made.insert(m_slots.size());
            }
        }
        m_slots.push_back(std::move(slot));
    }

    // What a row shows decides its time word, whose width decides where its title wraps: any of
    // these may change the height of rows that are not made.
    Player& player = m_session.player();
    for (auto signal : {&Player::currentChanged, &Player::isPlayingChanged, &Player::lengthsChanged,
                        &Player::brokenChanged})
        connect(&player, signal, this, &RowRun::scheduleRemeasure);
    // A stored place changes one track's time word. A row that is made measures itself (the
    // playing track's, whose place is kept every few seconds, is kept made wherever the view
    // goes); only a track without a row needs the run to measure again.
    connect(&player, &Player::placeChanged, this, [this](const std::string& key) {
        for (const Slot& slot : m_slots)
            if (!slot.row && slot.track->sourceKey() == key) {
                scheduleRemeasure();
                return;
            }
    });
    connect(&m_session, &Session::missingChanged, this, &RowRun::scheduleRemeasure);
    m_exacting.setInterval(0);
    connect(&m_exacting, &QTimer::timeout, this, &RowRun::exactSlice);
    if (maker.made)
        maker.made(this);
}

RowRun::~RowRun() = default;

qreal RowRun::wordWidth(const Track& track) const
{
    const TimeWord::Word word = TimeWord::decide(RowFacts::read(track, m_session.player(), m_session.missing()));
    if (word.kind == TimeWord::Kind::onItsWay)
        return TimeWord::width(word, 0);
    // Most rows read one of a few words ("3:00", "–:––"): each is laid out once.
    const QString key = QString::number(int(word.kind)) + TimeWord::text(word, 0);
    auto found = m_wordWidths.find(key);
    if (found == m_wordWidths.end())
        found = m_wordWidths.insert(key, TimeWord::width(word, 0));
    return *found;
}

void RowRun::measure(int width) const
{
    if (width == m_width && !m_stale) {
        // Only rows that are made can have asked for another height.
        if (!m_rowsStale)
            return;
        m_rowsStale = false;
        bool changed = false;
        for (std::size_t index : m_made) {
            Slot& slot = m_slots[index];
            const int height = slot.row->heightForWidth(width);
            changed = changed || height != slot.height;
            slot.height = height;
        }
        if (changed)
            stack();
        return;
    }
    // Laying out every title would cost as much as the rows themselves: a row off screen is
    // first taken to have one line of title (and of about line), and measured in full by
    // exactSlice() once the event loop is back.
    bool estimated = false;
    for (Slot& slot : m_slots) {
        if (slot.row) {
            slot.height = slot.row->heightForWidth(width);
            slot.column = -1;
        } else {
            const qreal column = TrackRow::columnWidth(width, wordWidth(*slot.track));
            if (column != slot.column || !slot.exact) {
                slot.height = oneLineHeight(slot.track->about.has_value());
                slot.column = column;
                slot.exact = false;
                estimated = true;
            }
        }
    }
    m_width = width;
    m_stale = false;
    m_rowsStale = false;
    stack();
    if (estimated) {
        m_exactNext = 0;
        m_exacting.start();
    }
}

int RowRun::oneLineHeight(bool withAbout) const
{
    int& made = m_oneLine[withAbout ? 1 : 0];
    if (made < 0) {
        Track sample;
        sample.title = "x";
        if (withAbout)
            sample.about = "x";
        made = TrackRow::heightInColumn(sample, 1000);
    }
    return made;
}

void RowRun::exactSlice()
{
    // A few milliseconds at a time, so the page keeps answering while a long playlist is
    // measured.
    QElapsedTimer spent;
    spent.start();
    const Anchor before = anchor();
    bool changed = false;
    std::size_t i = m_exactNext;
    for (; i < m_slots.size() && spent.elapsed() < 4; ++i) {
        Slot& slot = m_slots[i];
        if (slot.row || slot.exact || slot.column < 0)
            continue;
        const int height = TrackRow::heightInColumn(*slot.track, slot.column);
        slot.exact = true;
        changed = changed || height != slot.height;
        slot.height = height;
    }
    m_exactNext = i;
    if (i >= m_slots.size()) {
        m_exactNext = 0;
        m_exacting.stop();
    }
    if (!changed)
        return;
    stack();
    arrange();
    updateGeometry();
    if (!keep(before))
        fill();
}

RowRun::Anchor RowRun::anchor() const
{
    // The row at the top of the view, when rows of this run lie above it.
    if (!m_view || !isVisible() || m_slots.empty())
        return {};
    const int viewTop = mapFrom(m_view, QPoint(0, 0)).y();
    const std::size_t index = viewTop > 0 ? firstBelow(viewTop) : m_slots.size();
    if (index >= m_slots.size())
        return {};
    return {index, m_slots[index].top};
}

bool RowRun::keep(const Anchor& before)
{
    // Rows above the view turned out taller or shorter: the page moves the view with them, so
    // what a person is looking at stays where it is (and makes the rows it then shows).
    if (!before.index)
        return false;
    const int by = m_slots[*before.index].top - before.top;
    if (by != 0)
        emit shifted(by);
    return by != 0;
}

bool RowRun::isMeasured() const
{
    return !m_exacting.isActive() && !m_stale && !m_remeasurePending;
}

void RowRun::stack() const
{
    int y = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_gap > 0)
            y += (i > 0 ? m_gap : 0) + 1;
        m_slots[i].top = y;
        y += m_slots[i].height;
    }
    m_height = y;
}

int RowRun::heightForWidth(int width) const
{
    // Layouts also ask at widths the run is never given (from size hints): each measuring at
    // another width would estimate every row again. The height at the run's own width answers
    // them; a new width of its own is measured when it is given (resizeEvent).
    if (m_width > 0 && m_width == this->width() && width != m_width && !m_stale)
        return m_height;
    measure(width);
    return m_height;
}

QSize RowRun::sizeHint() const
{
    // Measured at the width the layout gives, never at a guessed one: each measuring at another
    // width lays every title out again.
    return QSize(std::max(width(), 300), m_width > 0 ? m_height : heightForWidth(std::max(width(), 300)));
}

QSize RowRun::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

void RowRun::scheduleRemeasure()
{
    // Several changes come together (a track starts: current, playing, places); one measuring
    // for all of them, once the event loop is back.
    if (m_remeasurePending)
        return;
    m_remeasurePending = true;
    QMetaObject::invokeMethod(this, [this] { if (m_remeasurePending) remeasure(); }, Qt::QueuedConnection);
}

void RowRun::settle()
{
    if (m_remeasurePending)
        remeasure();
    else if (m_rowsStale || m_width != width())
        refit();
}

void RowRun::remeasure()
{
    m_remeasurePending = false;
    m_stale = true;
    refit();
    fill();
}

void RowRun::refit()
{
    if (width() <= 0)
        return;
    const Anchor before = m_width == width() ? anchor() : Anchor{};
    const int measuredWidth = m_width;
    const int measuredHeight = m_height;
    measure(width());
    arrange();
    if (m_width != measuredWidth || m_height != measuredHeight)
        updateGeometry();
    keep(before);
}

bool RowRun::event(QEvent* event)
{
    // A row asks for another height (its time word or title changed): measure the run again.
    if (event->type() == QEvent::LayoutRequest) {
        m_rowsStale = true;
        refit();
        return true;
    }
    return QWidget::event(event);
}

void RowRun::resizeEvent(QResizeEvent*)
{
    measure(width());
    arrange();
    fill();
}

void RowRun::moveEvent(QMoveEvent*)
{
    fill();
}

void RowRun::showEvent(QShowEvent*)
{
    fill();
}

void RowRun::place(Slot& slot)
{
    slot.row->setGeometry(0, slot.top, width(), slot.height);
    if (slot.row->isHidden())
        slot.row->show();
}

void RowRun::arrange()
{
    for (std::size_t index : m_made)
        place(m_slots[index]);
    update();
}

TrackRow* RowRun::make(std::size_t index)
{
    Slot& slot = m_slots[index];
    if (slot.row)
        return slot.row;
    slot.row = new TrackRow(*slot.track, slot.number, m_highlighter, m_session, this);
    slot.row->setObjectName(QString::fromStdString(slot.track->id));
    // Children in the order of the page, so assistive technology reads the rows in order.
    const auto next = m_made.upper_bound(index);
    if (next != m_made.end())
        slot.row->stackUnder(m_slots[*next].row);
    m_made.insert(index);
    if (width() <= 0)
        slot.row->show();
    else if (m_width == width() && !m_stale && !m_rowsStale)
        place(slot);
    else
        refit();
    return slot.row;
}

TrackRow* RowRun::row(std::size_t index)
{
    return index < m_slots.size() ? make(index) : nullptr;
}

std::vector<TrackRow*> RowRun::rows() const
{
    std::vector<TrackRow*> made;
    made.reserve(m_made.size());
    for (std::size_t index : m_made)
        made.push_back(m_slots[index].row);
    return made;
}

std::size_t RowRun::firstBelow(int y) const
{
    const auto found = std::partition_point(m_slots.begin(), m_slots.end(),
                                            [y](const Slot& slot) { return slot.top + slot.height <= y; });
    return std::size_t(found - m_slots.begin());
}

void RowRun::fill()
{
    if (!m_view || width() <= 0 || !isVisible() || m_slots.empty())
        return;
    if (m_stale || m_rowsStale || m_width != width())
        refit();
    const QRect view(mapFrom(m_view, QPoint(0, 0)), m_view->size());
    const int beyond = std::max(view.height(), 1);

    for (std::size_t i = firstBelow(view.top() - madeBeyond * beyond);
         i < m_slots.size() && m_slots[i].top < view.bottom() + madeBeyond * beyond; ++i)
        make(i);

    const int keptTop = view.top() - keptBeyond * beyond;
    const int keptBottom = view.bottom() + keptBeyond * beyond;
    for (auto it = m_made.begin(); it != m_made.end();) {
        Slot& slot = m_slots[*it];
        const bool far = slot.top + slot.height <= keptTop || slot.top >= keptBottom;
        if (far && !slot.row->isHovered() && !slot.row->isTitleSwept()) {
            delete slot.row;
            slot.row = nullptr;
            // Its height, the row's own, is exact for the title's present width.
            slot.column = TrackRow::columnWidth(width(), wordWidth(*slot.track));
            slot.exact = true;
            it = m_made.erase(it);
        } else {
            ++it;
        }
    }
}

void RowRun::paintEvent(QPaintEvent* event)
{
    if (m_gap <= 0)
        return;
    measure(width());
    QPainter painter(this);
    const QRect exposed = event->rect();
    for (std::size_t i = firstBelow(exposed.top()); i < m_slots.size() && m_slots[i].top - 1 <= exposed.bottom(); ++i)
        painter.fillRect(QRect(0, m_slots[i].top - 1, width(), 1), Lamp::ink());
}
