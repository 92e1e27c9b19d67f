/*
 * Draws the window's top strip: the mark and the app's name at the trailing edge, cross-fading to
 * the open playlist's title once the session reports the page's title scrolled away. The
 * constructor reads the session once and sets the starting state without any animation. follow()
 * runs on each of the two session signals, refreshes the accessible name and, when the choice
 * flips, starts a fade of m_fade towards 0 or 1. The animation writes m_fade and repaints;
 * paintEvent draws the name at 1 − m_fade and the title at m_fade, so both show mid-fade.
 */
#include "interface/screen/Masthead.h"

#include "interface/marks/AppMark.h"
#include "interface/paint/Accessibility.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"
#include "playback/Session.h"

#include <QEasingCurve>
#include <QPainter>

namespace {

// The mark's box: placed markToName points before the name's left edge, centred on the strip's
// middle like the name.
constexpr QSizeF markSize(31, 28);
constexpr qreal markToName = 8;

TextStyle nameStyle()
{
    return TextStyle::of(Face::Baskerville, 16.5);
}

TextStyle titleStyle()
{
    return TextStyle::of(Face::BaskervilleItalic, 15);
}

// The usual ease-in-out: a cubic curve through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The control points come first and the end point last; the segment starts from (0, 0).
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}

Masthead::Masthead(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setFixedHeight(stripHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Lamp::page());
    setPalette(colours);

    m_fading.setDuration(fadeMilliseconds);
    m_fading.setEasingCurve(easeInOut());
    connect(&m_fading, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fade = value.toReal();
        update();
    });

    connect(&m_session, &Session::isTitleScrolledAwayChanged, this, &Masthead::follow);
    connect(&m_session, &Session::playlistChanged, this, &Masthead::follow);

    // No fade at start: m_fade is exactly 0 or 1, so the first paint shows one of the two alone.
    m_showsTitle = m_session.isTitleScrolledAway() && m_session.playlist();
    m_fade = m_showsTitle ? 1 : 0;
    Accessibility::describe(this, QAccessible::StaticText, m_showsTitle ? title() : tr("Dorvale Player"));
}

QString Masthead::title() const
{
    const auto& playlist = m_session.playlist();
    return playlist ? QString::fromStdString(playlist->title) : QString();
}

void Masthead::follow()
{
    const bool shows = m_session.isTitleScrolledAway() && m_session.playlist();
    // Done even when the choice is unchanged, since a new playlist may bring a new title while the
    // title is already shown.
    setAccessibleName(shows ? title() : tr("Dorvale Player"));
    update();
    if (shows == m_showsTitle)
        return;
    m_showsTitle = shows;
    // From wherever a fade under way has got to, so a quick change back never jumps.
    m_fading.stop();
    // Example: fading in has reached 0.3 when the page scrolls back, so the new fade runs from 0.3
    // down to 0 over the full duration.
    m_fading.setStartValue(m_fade);
    m_fading.setEndValue(shows ? 1.0 : 0.0);
    m_fading.start();
}

QSize Masthead::sizeHint() const
{
    return QSize(420, stripHeight);
}

QSize Masthead::minimumSizeHint() const
{
    return QSize(0, stripHeight);
}

void Masthead::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal middle = stripHeight / 2.0;
    // Both texts end here; at a width of 420 that is x = 398, and the middle is y = 26.
    const qreal trailing = width() - inset;

    // The name: the mark and "Dorvale Player", centres on one line, at the trailing edge.
    if (m_fade < 1) {
        // While 0 < m_fade < 1 both blocks run, e.g. at 0.25 the name at 0.75 and the title at
        // 0.25.
        painter.setOpacity(1 - m_fade);
        const LaidText name(tr("Dorvale Player"), nameStyle());
        const QSizeF nameSize = name.size();
        const QPointF nameAt(trailing - nameSize.width(), middle - nameSize.height() / 2);
        name.draw(painter, nameAt, Lamp::ink());
        const QRectF mark(QPointF(nameAt.x() - markToName - markSize.width(), middle - markSize.height() / 2), markSize);
        AppMark::paint(painter, mark);
    }

    // The title: one line, cut short with an ellipsis when it does not fit between the insets.
    if (m_fade > 0) {
        painter.setOpacity(m_fade);
        // The title may use the width between both insets (376 at a width of 420); the floor of 1
        // keeps a very narrow strip from asking for no width at all.
        const LaidText line(title(), titleStyle(), std::max<qreal>(1, trailing - inset), 1);
        const QSizeF lineSize = line.size();
        line.draw(painter, QPointF(trailing - lineSize.width(), middle - lineSize.height() / 2), Lamp::graphite());
    }

    // Reset, so the rule is drawn in full ink whatever the fade has reached.
    painter.setOpacity(1);
    painter.fillRect(QRectF(inset, stripHeight - 1, width() - 2 * inset, 1), Lamp::ink());
}
