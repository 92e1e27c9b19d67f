#pragma once

#include <QVariantAnimation>
#include <QWidget>

class Session;

// The strip across the top of the window, 52 points high: the app mark and "Dorvale Player" at
// the trailing edge, which give way, cross-fading, to the open playlist's title once the page has
// scrolled its own title out of view. A line of ink runs along its bottom edge.
class Masthead : public QWidget {
    Q_OBJECT

public:
    explicit Masthead(Session& session, QWidget* parent = nullptr);

    static constexpr int stripHeight = 52;
    // From both edges. (The leading inset is wider only where the window's buttons sit over the
    // content; here the desktop's own title bar holds them.)
    static constexpr int inset = 22;
    static constexpr int fadeMilliseconds = 200;

    // The title is shown (or being faded in) instead of the name: the page's title has scrolled
    // away and a playlist is open.
    bool showsTitle() const { return m_showsTitle; }
    // How far the cross-fade has gone: 0 the name alone, 1 the title alone.
    qreal titleOpacity() const { return m_fade; }
    QString title() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    Session& m_session;
    bool m_showsTitle = false;
    qreal m_fade = 0;
    QVariantAnimation m_fading;
};
