/*
 * Builds the screen shown before anything is opened. A private IconPicture paints the application
 * icon, and the constructor adds to the column, top to bottom: that icon, the title, the subtitle,
 * the open button, an IndexCard showing samplePlaylist, and a row with a pointer glyph and a
 * pencilled sentence. Only the button and the card are kept as members, for the accessors. The
 * button keeps a reference to the session, which must therefore outlive the screen.
 */
#include "interface/screen/WelcomeScreen.h"

#include "interface/controls/GlyphView.h"
#include "interface/controls/InkButton.h"
#include "interface/controls/InkText.h"
#include "interface/marks/AppIcon.h"
#include "interface/marks/Glyph.h"
#include "interface/paint/Accessibility.h"
#include "interface/screen/IndexCard.h"
#include "interface/screen/ScreenColumn.h"
#include "interface/theme/Lamp.h"
#include "playback/Session.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>

namespace {

constexpr int iconSide = 96;

// The application's icon as the application provides it; the icon drawn from the app mark when
// it provides none (as when the app is run from a test).
class IconPicture : public QWidget {
public:
    IconPicture()
    {
        // The icon is read once, here, so a window icon set later does not show on this screen.
        m_icon = QGuiApplication::windowIcon();
        if (m_icon.isNull())
            m_icon = AppIcon::icon();
        // A fixed square of iconSide on each side, whatever sizes the icon itself holds.
        setFixedSize(iconSide, iconSide);
        setAttribute(Qt::WA_TranslucentBackground);
        // Kept out of the accessibility tree; the title below it names the app.
        Accessibility::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // QIcon::paint picks its nearest size and scales it to the rect, so smooth filtering keeps
        // the scaled picture from looking jagged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_icon.paint(&painter, rect());
    }

private:
    QIcon m_icon;
};

}

QString WelcomeScreen::samplePlaylist()
{
    // Passed through tr, so a translation can change what the card shows. The line feeds are part
    // of the text.
    return tr("title: My series\n"
              "sections:\n"
              "  - title: Part one\n"
              "    color: teal\n"
              "    tracks:\n"
              "      - file: intro.m4a");
}

WelcomeScreen::WelcomeScreen(Session& session, QWidget* parent)
    : ScreenScroll(new ScreenColumn(QMargins(22, 58, 22, 40)), Indicators::Hidden, parent)
{
    ScreenColumn* column = this->column();
    column->add(new IconPicture, 0, ScreenColumn::Width::Natural, QPoint(-6, 0));

    auto* title = new InkText(tr("Dorvale Player"), TextStyle::of(Face::Baskerville, 35), Lamp::ink());
    column->add(title, 16, ScreenColumn::Width::Flowing);

    auto* subtitle = new InkText(tr("Open a playlist, or drop one here."), TextStyle::of(Face::BaskervilleItalic, 18),
                                 Lamp::inkSoft());
    column->add(subtitle, 8, ScreenColumn::Width::Flowing);

    // The lambda holds the session by reference, as in the trouble screen.
    m_open = InkButton::captioned(tr("Open playlist…"), [&session] { session.choosePlaylist(); });
    column->add(m_open, 22);

    m_card = new IndexCard(samplePlaylist());
    // The card is added with IndexCard::bleed() as its last argument, alongside its offset.
    column->add(m_card, 44, ScreenColumn::Width::Natural, QPoint(6, 0), IndexCard::bleed());

    // The pencilled note, pointing up at the card.
    auto* note = new QWidget;
    // A transparent container, so the page shows through around the pointer and the words.
    note->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const GlyphLayer curve{.drawn = Glyph::pointer(), .stroke = Stroke{2, Qt::RoundCap, Qt::RoundJoin, 10}};
    auto* pointer = new GlyphView({curve}, QSizeF(46, 22), Lamp::pencil(), QString());
    // Fixed to the same 46 by 22 that the glyph view is given, so the row cannot stretch it.
    pointer->setFixedSize(46, 22);
    Accessibility::hide(pointer);
    auto* words = new InkText(tr("a playlist is a small file like this one"), TextStyle::of(Face::BaskervilleItalic, 15.5),
                              Lamp::pencil());
    // Not wrapping keeps the sentence on one line, and the row is as wide as that line.
    words->setWraps(false);
    row->addWidget(pointer, 0, Qt::AlignTop);
    row->addWidget(words, 0, Qt::AlignTop);
    // The stretch takes any spare width, so the pointer and the words stay together at the left.
    row->addStretch(1);
    column->add(note, 18, ScreenColumn::Width::Natural, QPoint(10, 0));
}
