/*
 * Builds the top of the page as one vertical stack of title, meta line, optional headline,
 * optional note and a place for the caution. The constructor lays out the fixed parts, then
 * connects the player and session signals to two refresh methods and calls both once. That first
 * call fills the meta line and decides whether the caution shows. The static helpers (`meta`,
 * `caution`, `balancedWidth`) hold the wording and the width search apart from the widgets.
 */
#include "interface/page/TitleBlock.h"

#include "interface/controls/InkText.h"
#include "interface/controls/Label13.h"
#include "interface/page/MarginNote.h"
#include "interface/text/TextStyle.h"
#include "interface/page/Tally.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Clock.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "interface/theme/Type.h"
#include "playback/Player.h"
#include "playback/Session.h"

#include <QVBoxLayout>

#include <cmath>

// `m_shared` is declared before `m_playlist`, so it is initialised first, and the reference stays
// valid for as long as this block holds the shared pointer.
TitleBlock::TitleBlock(std::shared_ptr<const SharedPlaylist> playlist, Session& session, QWidget* parent)
    : QWidget(parent), m_shared(std::move(playlist)), m_playlist(m_shared->playlist()), m_session(session)
{
    const QColor pencil = tintColor(m_playlist.style.pencil);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 30, 22, 0);
    stack->setSpacing(0);

    m_title = new InkText(QString::fromStdString(m_playlist.title),
                          TextStyle::of(Face::Baskerville, 35, 0, -0.17), Lamp::ink(), this);
    stack->addWidget(m_title);

    stack->addSpacing(13);
    // Starts empty: `refreshMeta` at the end of the constructor writes its first text.
    m_meta = new Label13(QString(), 11, pencil, this);
    stack->addWidget(m_meta);

    if (m_playlist.headline) {
        const QString headline = QString::fromStdString(*m_playlist.headline);
        stack->addSpacing(15);
        m_headline = new InkText(headline, TextStyle::of(Face::BaskervilleItalic, 18, 5), Lamp::inkSoft(), this);
        // A maximum: in a narrower window the headline breaks at the width there is.
        m_headline->setMaximumWidth(balancedWidth(headline));
        stack->addWidget(m_headline);
    }

    if (m_playlist.note) {
        stack->addSpacing(18);
        m_note = new MarginNote(*m_playlist.note, pencil, MarginNote::Kind::note, this);
        stack->addWidget(m_note);
    }

    // The caution comes and goes with the session's failure; its place holds the 18 points above
    // it, so nothing of it takes room while the last read succeeded.
    m_cautionPlace = new QWidget(this);
    auto* place = new QVBoxLayout(m_cautionPlace);
    place->setContentsMargins(0, 18, 0, 0);
    place->setSpacing(0);
    stack->addWidget(m_cautionPlace);

    // These signals can fire again later, and each one rebuilds the meta line or the caution from
    // the session's current state.
    Player& player = m_session.player();
    connect(&player, &Player::lengthsChanged, this, &TitleBlock::refreshMeta);
    connect(&m_session, &Session::missingChanged, this, &TitleBlock::refreshMeta);
    connect(&m_session, &Session::failureChanged, this, &TitleBlock::refreshCaution);
    refreshMeta();
    refreshCaution();
}

std::string TitleBlock::meta(const std::optional<std::string>& own, std::size_t tracks, std::size_t here,
                             double seconds)
{
    if (own)
        return *own;
    if (tracks == 0)
        return "No tracks yet";
    // Example: 5 tracks, all 5 here, gives "5 tracks · " and then the clock text for the total.
    if (here == tracks)
        return Tally::tracks(tracks) + Tally::separator + Clock::longText(seconds);
    // Example: 5 tracks with 3 here gives "3 of 5 tracks here · 2 on their way". With one away it
    // reads "its way".
    const std::size_t away = tracks - here;
    return std::to_string(here) + " of " + Tally::tracks(tracks) + " here" + Tally::separator +
           std::to_string(away) + " on " + (away == 1 ? "its" : "their") + " way";
}

std::string TitleBlock::caution(const PlaylistReader::Failure& failure)
{
    return failure.text() + " This is the playlist as it was before.";
}

int TitleBlock::balancedWidth(const QString& headline)
{
    // Without the face, measuring would use another font's line breaks, so the widest width is
    // used instead.
    if (!Type::isInstalled(Face::BaskervilleItalic))
        return int(widest);
    // The face alone, without the drawn headline's line spacing.
    const TextStyle face = TextStyle::of(Face::BaskervilleItalic, 18);
    return balancedWidth([&](qreal width) { return LaidText(headline, face, width).size().height(); });
}

int TitleBlock::balancedWidth(const std::function<qreal(qreal)>& heightAt)
{
    // The reference is the height at the widest width. A narrower width passes only if it adds no
    // lines.
    const qreal full = heightAt(widest);
    qreal lo = narrowest;
    qreal hi = widest;
    // This loop runs seven times, halving 171 down to about 1.3. With the full measurement, that
    // makes 8 calls of `heightAt`. The search assumes the height only grows as the width shrinks.
    while (hi - lo > 2) {
        const qreal mid = (lo + hi) / 2;
        if (heightAt(mid) <= full)
            hi = mid;
        else
            lo = mid;
    }
    // Example: if every width passes, `hi` settles at 172.34, which gives 173 + 2 = 175. If none
    // passes, `hi` stays 342 and the result is 344.
    return int(std::ceil(hi)) + 2;
}

void TitleBlock::refreshMeta()
{
    std::size_t here = 0;
    const std::vector<const Track*>& tracks = m_shared->tracks();
    // A track counts as here when its source key is not in the session's missing set. A track
    // listed twice counts twice.
    for (const Track* track : tracks)
        here += m_session.missing().count(track->sourceKey()) == 0;
    m_meta->setText(QString::fromStdString(
        meta(m_playlist.meta, tracks.size(), here, Tally::seconds(tracks, m_session.player()))));
}

void TitleBlock::refreshCaution()
{
    // The caution is rebuilt from scratch on each change. Deleting null is harmless, and resetting
    // the pointer keeps `cautionNote()` truthful.
    delete m_caution;
    m_caution = nullptr;
    if (const auto& failure = m_session.failure()) {
        m_caution = new MarginNote(Playlist::Note{cautionLabel, caution(*failure)}, Lamp::pencil(),
                                   MarginNote::Kind::caution, m_cautionPlace);
        m_cautionPlace->layout()->addWidget(m_caution);
        // A child made after its parent is already visible starts hidden, so it is shown
        // explicitly.
        m_caution->show();
    }
    // Hiding the place when there is no caution also removes its 18-point top margin.
    m_cautionPlace->setVisible(m_caution != nullptr);
}
