/*
 * Builds the speed list: a rule above a row with one button per entry of Player::speeds, spread by
 * equal stretches. Each button sets the player's speed when clicked and, when its speed equals the
 * player's, paints a highlighter swash behind its text. The player's speedChanged repaints every
 * button, so the swash moves to the new speed; highlighted() asks the buttons in turn which one is
 * current.
 */
#include "interface/bar/SpeedList.h"

#include "interface/bar/SpeedText.h"
#include "interface/marks/HighlighterStroke.h"
#include "interface/paint/Accessibility.h"
#include "interface/paint/Stroke.h"
#include "interface/text/LaidText.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"
#include "playback/Player.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

TextStyle speedStyle()
{
    return TextStyle::of(Face::CharterRoman, 13.5);
}

// One speed: its text padded 6 points across and 3 down, the whole rectangle taking clicks.
class SpeedChoice : public QAbstractButton {
public:
    SpeedChoice(float speed, Player& player, Tint highlighter, QWidget* parent)
        : QAbstractButton(parent), m_speed(speed), m_player(player), m_highlighter(highlighter)
    {
        setText(SpeedText::of(speed));
        setFocusPolicy(Qt::NoFocus);
        setCheckable(false);
        const LaidText text(this->text(), speedStyle());
        // The text's size plus 6 each side across and 3 above and below, rounded up: a
        // 31.2-by-17.4 text gives a 44-by-24 button.
        setFixedSize(int(std::ceil(text.size().width() + 12)), int(std::ceil(text.size().height() + 6)));
        // Only the speed is set here; the highlight follows through speedChanged.
        connect(this, &QAbstractButton::clicked, this, [this] { m_player.setSpeed(m_speed); });
    }

    bool isCurrent() const { return SpeedList::highlights(m_speed, m_player.speed()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const bool current = isCurrent();
        // The swash fills the whole button and is drawn first, so the text lies on it.
        if (current)
            Paint::fill(painter, HighlighterStroke::path(QRectF(rect())), tintColor(m_highlighter));
        const LaidText text(this->text(), speedStyle());
        // Drawn at the padding's corner, in onHighlight on the swash and graphite otherwise.
        text.draw(painter, QPointF(6, 3), current ? Lamp::onHighlight() : Lamp::graphite());
    }

private:
    float m_speed;
    Player& m_player;
    Tint m_highlighter;
};

// The list's rule: Lamp::rule, 1 point high, across the bar.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        // The rule is only drawn; assistive technology is not shown it.
        Accessibility::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Lamp::rule()); }
};

}

SpeedList::SpeedList(Player& player, Tint highlighter, QWidget* parent) : QWidget(parent), m_player(player)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, topGap, 0, 0);
    // topGap lies above the rule, 11 points between the rule and the row.
    column->setSpacing(11);
    column->addWidget(new Rule(this));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < Player::speeds.size(); ++i) {
        auto* choice = new SpeedChoice(Player::speeds[i], player, highlighter, this);
        m_choices.push_back(choice);
        row->addWidget(choice, 0, Qt::AlignVCenter);
        // Stretches go only between choices, so n speeds get n - 1 equal gaps and the first and
        // last touch the edges.
        if (i + 1 < Player::speeds.size())
            row->addStretch(1);
    }
    column->addLayout(row);
    connect(&m_player, &Player::speedChanged, this, [this] {
        // Both the old and the new current choice must repaint, and a choice cannot tell which it
        // was, so all are repainted.
        for (QAbstractButton* choice : m_choices)
            choice->update();
    });
}

int SpeedList::highlighted() const
{
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        if (static_cast<const SpeedChoice*>(m_choices[i])->isCurrent())
            return int(i);
    // No choice's speed equals the player's.
    return -1;
}
