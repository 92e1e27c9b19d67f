#include "interface/row/TrackRow.h"

#include "interface/controls/PointerHover.h"
#include "interface/marks/PencilUnderline.h"
#include "interface/paint/PathTrim.h"
#include "interface/paint/Stroke.h"
#include "interface/row/RowLead.h"
#include "interface/row/SweptTitle.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "platform/FileManager.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <utility>

namespace {

TextStyle titleStyle()
{
    return TextStyle::of(Face::CharterRoman, 16.5, 3);
}

TextStyle aboutStyle()
{
    return TextStyle::of(Face::BaskervilleItalic, 14.5, 3);
}

constexpr qreal titleMinimumHeight = 26;
constexpr qreal timeWordGap = 14;

// The row as one accessible element: its title as the name, its state as the value, and the
// click as its press action. Screen readers on Linux speak a button's description but not its
// value, so the state is its description too.
class TrackRowAccessible : public QAccessibleWidget {
public:
    explicit TrackRowAccessible(TrackRow* row) : QAccessibleWidget(row, QAccessible::Button) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString::fromStdString(row()->track().title);
        if (t == QAccessible::Value || t == QAccessible::Description)
            return row()->spokenValue();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessible::State state() const override
    {
        QAccessible::State made = QAccessibleWidget::state();
        made.disabled = !row()->facts().ready;
        return made;
    }

    // A row that cannot be clicked has no action, as a disabled button has none.
    QStringList actionNames() const override
    {
        return row()->facts().ready ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            row()->activate();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TrackRow* row() const { return static_cast<TrackRow*>(widget()); }
};

QAccessibleInterface* accessibleRow(const QString& className, QObject* object)
{
    if (className == QLatin1String("TrackRow") && object && object->isWidgetType())
        return new TrackRowAccessible(static_cast<TrackRow*>(object));
    return nullptr;
}

}

struct TrackRow::Layout {
    QRectF margin;
    const LaidText* title = nullptr;
    QPointF titleAt;
    QRectF titleFrame; // the title's view, at least 26 high
    const LaidText* about = nullptr;
    QPointF aboutAt;
    TimeWord::Word word;
    int dots = 0;
    QPointF wordAt;
    qreal height = 0;
};

TrackRow::TrackRow(Track track, std::optional<long long> number, Tint highlighter, Session& session,
                   QWidget* parent)
    : QWidget(parent),
      m_track(std::move(track)),
      m_number(number),
      m_highlighter(highlighter),
      m_session(session),
      m_revealer([](const std::string& path) { FileManager::reveal(path); })
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleRow);
        return true;
    }();
    (void)factoryInstalled;

    PointerHover::follow(this, [this](bool hovered) { hoverChanged(hovered); });
    setFocusPolicy(Qt::NoFocus); // Space stays the play-or-pause key
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_underline.setDuration(180);
    m_underline.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_underline, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_underlineTrim = value.toDouble();
        update();
    });

    m_dots.setSingleShot(true);
    m_dots.setTimerType(Qt::PreciseTimer);
    // A tick asks for a paint and the paint arms the next tick, so a row that is off screen or in
    // a hidden window stops ticking (it gets no paint) until it is shown again.
    connect(&m_dots, &QTimer::timeout, this, [this] {
        if (!visibleRegion().isEmpty())
            update();
    });

    Player& player = m_session.player();
    for (auto signal : {&Player::currentChanged, &Player::isPlayingChanged, &Player::lengthsChanged,
                        &Player::brokenChanged})
        connect(&player, signal, this, &TrackRow::refresh);
    // The playing track's place is kept every few seconds: only its own row reads it.
    connect(&player, &Player::placeChanged, this, [this](const std::string& key) {
        if (key == m_track.sourceKey())
            refresh();
    });
    connect(&m_session, &Session::missingChanged, this, &TrackRow::refresh);
    // The state settles within a turn of the event loop (a track that starts is current a moment
    // before it plays): assistive technology hears of it once it has, not of each step.
    m_spoken = spokenValue();
    refresh();
}

TrackRow::~TrackRow() = default;

void TrackRow::setTrack(Track track, std::optional<long long> number)
{
    if (track == m_track && number == m_number)
        return;
    m_track = std::move(track);
    m_number = number;
    m_lastHeight = -1; // the new title or about line may take another height
    m_textColumn = -1;
    refresh();
}

RowFacts TrackRow::facts() const
{
    return RowFacts::read(m_track, m_session.player(), m_session.missing());
}

bool TrackRow::isHovered() const
{
    return PointerHover::isOver(this);
}

RowMark::Kind TrackRow::mark() const
{
    return RowMark::decide(facts(), m_number, isHovered());
}

bool TrackRow::isTitleSwept() const
{
    return facts().current;
}

QColor TrackRow::titleColour() const
{
    const RowFacts now = facts();
    if (now.current)
        return Lamp::onHighlight();
    if (!now.ready)
        return Lamp::faint();
    return now.heard ? Lamp::graphite() : Lamp::ink();
}

bool TrackRow::showsUnderline() const
{
    const RowFacts now = facts();
    return !now.current && isHovered() && now.ready;
}

TimeWord::Word TrackRow::timeWord() const
{
    return TimeWord::decide(facts());
}

QString TrackRow::timeWordText() const
{
    const TimeWord::Word word = timeWord();
    QString made = TimeWord::text(word, currentDots());
    if (word.kind == TimeWord::Kind::left)
        made += QLatin1Char(' ') + TimeWord::leftWord();
    return made;
}

std::optional<double> TrackRow::lead() const
{
    return RowLead::fraction(facts());
}

QString TrackRow::spokenValue() const
{
    return spokenValue(facts());
}

QString TrackRow::spokenValue(const RowFacts& facts)
{
    if (facts.current)
        return facts.playing ? tr("playing") : tr("paused");
    if (facts.heard)
        return tr("heard");
    return QString();
}

double TrackRow::sweepProgress() const
{
    return m_swept ? m_swept->progress() : 0;
}

int TrackRow::currentDots() const
{
    return TimeWord::dots(std::chrono::system_clock::now());
}

namespace {

// The height of a row from the heights of its title and about line.
qreal stackedHeight(qreal titleHeight, std::optional<qreal> aboutHeight)
{
    qreal column = titleHeight;
    if (aboutHeight)
        column += 1 + *aboutHeight + 3;
    return std::ceil(TrackRow::topPadding + std::max({qreal(22), column, TimeWord::height}) + TrackRow::bottomPadding);
}

}

qreal TrackRow::columnWidth(qreal width, qreal wordWidth)
{
    return std::max<qreal>(1, width - marginWidth - timeWordGap - wordWidth);
}

int TrackRow::heightInColumn(const Track& track, qreal column)
{
    const qreal title = LaidText(QString::fromStdString(track.title), titleStyle(), column).size().height();
    std::optional<qreal> about;
    if (track.about)
        about = LaidText(QString::fromStdString(*track.about), aboutStyle(), column).size().height();
    return int(stackedHeight(std::max(titleMinimumHeight, title), about));
}

void TrackRow::layTexts(qreal column) const
{
    if (column == m_textColumn)
        return;
    m_titleText.emplace(QString::fromStdString(m_track.title), titleStyle(), column);
    if (m_track.about)
        m_aboutText.emplace(QString::fromStdString(*m_track.about), aboutStyle(), column);
    else
        m_aboutText.reset();
    m_textColumn = column;
}

TrackRow::Layout TrackRow::layOut(qreal width) const
{
    const RowFacts now = facts();
    const TimeWord::Word word = TimeWord::decide(now);
    const int dots = currentDots();
    const qreal wordWidth = TimeWord::width(word, dots);
    const qreal column = columnWidth(width, wordWidth);
    layTexts(column);

    Layout made{QRectF(0, topPadding, marginWidth, 22), &*m_titleText, {}, {}, nullptr, {}, word, dots,
                QPointF(width - wordWidth, topPadding), 0};
    const qreal titleHeight = std::max(titleMinimumHeight, made.title->size().height());
    made.titleFrame = QRectF(marginWidth, topPadding, column, titleHeight);
    made.titleAt = QPointF(marginWidth, topPadding + (titleHeight - made.title->size().height()) / 2);
    std::optional<qreal> aboutHeight;
    if (m_aboutText) {
        made.about = &*m_aboutText;
        made.aboutAt = QPointF(marginWidth, topPadding + titleHeight + 1);
        aboutHeight = made.about->size().height();
    }
    made.height = stackedHeight(titleHeight, aboutHeight);
    return made;
}

int TrackRow::heightForWidth(int width) const
{
    layTexts(columnWidth(width, TimeWord::width(TimeWord::decide(facts()), 0)));
    return int(stackedHeight(std::max(titleMinimumHeight, m_titleText->size().height()),
                             m_aboutText ? std::optional<qreal>(m_aboutText->size().height()) : std::nullopt));
}

QSize TrackRow::sizeHint() const
{
    const int width = std::max(this->width(), 300);
    return QSize(width, heightForWidth(width));
}

QSize TrackRow::minimumSizeHint() const
{
    return QSize(120, heightForWidth(std::max(width(), 120)));
}

void TrackRow::paintEvent(QPaintEvent* event)
{
    const RowFacts now = facts();
    const Layout layout = layOut(width());
    // What changed since the last paint and lies outside this one is painted next.
    const Shown shown = shownNow(now, m_shown);
    if (const QRegion missed = changed(m_shown, shown) - event->region(); !missed.isEmpty())
        update(missed);
    m_shown = shown;
    const QColor trackColour = tintColor(m_track.tint);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    RowMark::paint(painter, layout.margin, RowMark::decide(now, m_number, isHovered()), m_number, trackColour);

    if (now.current && m_swept) {
        m_swept->paint(painter, *layout.title, layout.titleAt);
    } else {
        layout.title->draw(painter, layout.titleAt, titleColour());
        if (m_underlineTrim > 0) {
            const qreal textBottom = layout.titleAt.y() + layout.title->size().height();
            const QRectF frame(layout.titleAt.x(), textBottom - 3 + 5, layout.title->size().width(), 3);
            Paint::stroke(painter, PathTrim::trimmed(PencilUnderline::path(frame), 0, m_underlineTrim), trackColour,
                          Stroke{1.2, Qt::RoundCap, Qt::MiterJoin});
        }
    }
    if (layout.about)
        layout.about->draw(painter, layout.aboutAt, now.ready ? Lamp::graphite() : Lamp::faint());

    TimeWord::paint(painter, layout.wordAt, layout.word, layout.dots);
    if (!now.ready && !m_dots.isActive())
        scheduleDots();

    painter.fillRect(QRectF(0, height() - 1, width(), 1), Lamp::rule());
    if (shown.leadEnd > 0)
        RowLead::paint(painter, QRectF(0, height() - 3, width(), 3), shown.leadEnd / devicePixelRatioF() / width(),
                       trackColour);
}

TrackRow::Shown TrackRow::shownNow(const RowFacts& facts, const Shown& before) const
{
    const TimeWord::Word word = TimeWord::decide(facts);
    Shown made{word.kind, TimeWord::text(word, 0)};
    // Laying the word out is what costs; its width changes only with its text.
    made.wordWidth = made.kind == before.kind && made.word == before.word ? before.wordWidth : TimeWord::width(word, 0);
    if (const auto fraction = RowLead::fraction(facts))
        made.leadEnd = int(std::lround(*fraction * width() * devicePixelRatioF()));
    return made;
}

QRegion TrackRow::changed(const Shown& from, const Shown& to) const
{
    // A word of another width moves where the title wraps: all of the row.
    if (from.wordWidth != to.wordWidth)
        return QRegion(rect());
    QRegion made;
    if (from.kind != to.kind || from.word != to.word)
        made += QRectF(width() - to.wordWidth - 2, topPadding - 2, to.wordWidth + 4, TimeWord::height + 4)
                    .toAlignedRect();
    if (from.leadEnd != to.leadEnd) {
        // The lead's round cap reaches past its end; the rule under it is drawn again with it.
        const qreal dpr = devicePixelRatioF();
        const qreal left = std::max(0, std::min(from.leadEnd, to.leadEnd)) / dpr - 2;
        const qreal right = std::max(from.leadEnd, to.leadEnd) / dpr + 2;
        made += QRectF(left, height() - 5, right - left, 5).toAlignedRect();
    }
    return made;
}

void TrackRow::refresh()
{
    const RowFacts now = facts();
    if (now.current && !m_wasCurrent) {
        // A new sweep each time the track becomes current.
        delete m_swept;
        m_swept = new SweptTitle(m_highlighter, this);
        m_swept->sweep();
    } else if (!now.current && m_swept) {
        delete m_swept;
        m_swept = nullptr;
    }
    m_wasCurrent = now.current;
    // Only the current row follows the player's time.
    if (now.current && !m_ticking)
        m_ticking = connect(&m_session.player(), &Player::timeChanged, this, &TrackRow::timeChanged);
    else if (!now.current && m_ticking)
        disconnect(std::exchange(m_ticking, {}));

    // Only a ready row that is not current shows the underline under the pointer: a row that
    // stops being ready or becomes current loses it, one that stops being current under a resting
    // pointer draws it.
    animateUnderline(!now.current && isHovered() && now.ready ? 1.0 : 0.0);

    if (now.ready)
        m_dots.stop();

    if (spokenValue(now) != m_spoken && !std::exchange(m_tellingSoon, true))
        QMetaObject::invokeMethod(this, &TrackRow::tellSpoken, Qt::QueuedConnection);

    const int height = heightForWidth(width());
    if (height != m_lastHeight) {
        m_lastHeight = height;
        updateGeometry();
    }
    update();
}

void TrackRow::timeChanged()
{
    // At speed 1 the time word changes once a second, and the lead of a ten-minute track moves
    // by a pixel every second or two: most reports change nothing on screen.
    const Shown shown = shownNow(facts(), m_shown);
    const QRegion region = changed(m_shown, shown);
    if (shown.wordWidth != m_shown.wordWidth) {
        const int height = heightForWidth(width());
        if (height != m_lastHeight) {
            m_lastHeight = height;
            updateGeometry();
        }
    }
    m_shown = shown;
    if (!region.isEmpty())
        update(region);
}

void TrackRow::tellSpoken()
{
    m_tellingSoon = false;
    const QString spoken = spokenValue();
    if (spoken == m_spoken)
        return;
    m_spoken = spoken;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void TrackRow::scheduleDots()
{
    // The next tick falls just after the next whole period of the clock, so every tick moves the
    // dots on by exactly one.
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const long long period = TimeWord::dotPeriod.count();
    const long long offset = (now - 978307200000LL) % period;
    m_dots.start(int(period - (offset < 0 ? offset + period : offset)) + 2);
}

void TrackRow::hoverChanged(bool hovered)
{
    const RowFacts now = facts();
    animateUnderline(hovered && now.ready && !now.current ? 1.0 : 0.0);
    update();
}

void TrackRow::animateUnderline(double target)
{
    const bool running = m_underline.state() == QAbstractAnimation::Running;
    if (running ? m_underline.endValue().toDouble() == target : m_underlineTrim == target)
        return;
    m_underline.stop();
    m_underline.setStartValue(m_underlineTrim);
    m_underline.setEndValue(target);
    m_underline.start();
}

void TrackRow::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton && facts().ready;
    event->accept();
}

void TrackRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        activate();
}

void TrackRow::activate()
{
    if (facts().ready)
        m_session.player().choose(m_track);
}

QMenu* TrackRow::buildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    Player& player = m_session.player();
    QPointer<TrackRow> self(this);
    menu->addAction(tr("Play from the Start"), this, [self] {
        if (self)
            self->m_session.player().playFromTheStart(self->m_track);
    });
    menu->addAction(player.isHeard(m_track) ? tr("Mark as Not Heard") : tr("Mark as Heard"), this, [self] {
        if (!self)
            return;
        Player& player = self->m_session.player();
        player.setHeard(self->m_track, !player.isHeard(self->m_track));
    });
    if (m_track.source.isFile()) {
        menu->addSeparator();
        menu->addAction(tr("Show File in File Manager"), this, [self] {
            if (self && self->m_revealer)
                self->m_revealer(self->m_track.source.path());
        });
    }
    return menu;
}

void TrackRow::setFileRevealer(std::function<void(const std::string&)> revealer)
{
    m_revealer = std::move(revealer);
}

void TrackRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
