/*
 * Places a glyph column to the left of a column of words: an optional graphite label over
 * selectable italic text in the tint. The kind sets the glyph, a caution mark or a tick. Nothing
 * changes after construction.
 */
#include "interface/page/MarginNote.h"

#include "interface/controls/GlyphView.h"
#include "interface/controls/Label13.h"
#include "interface/controls/SelectableText.h"
#include "interface/marks/Glyph.h"
#include "interface/text/TextStyle.h"
#include "interface/paint/Accessibility.h"
#include "interface/theme/Lamp.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MarginNote::MarginNote(const Playlist::Note& note, const QColor& tint, Kind kind, QWidget* parent)
    : QWidget(parent), m_isCaution(kind == Kind::caution)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // The glyph is stroked 2.2 wide with round caps and joins, in the tint that GlyphView
    // receives.
    GlyphLayer layer{.drawn = m_isCaution ? Glyph::caution() : Glyph::tick(),
                     .stroke = Stroke{2.2, Qt::RoundCap, Qt::RoundJoin, 10}};
    m_glyph = new GlyphView({layer}, QSizeF(14, 16), tint, QString(), this);
    // The fixed size equals the design box, so the glyph is drawn at 1:1 and is never stretched.
    m_glyph->setFixedSize(14, 16);
    Accessibility::hide(m_glyph); // the words carry the meaning
    auto* glyphColumn = new QVBoxLayout;
    // The 3-point top margin and the stretch below it hold the glyph at the top, beside the first
    // line, however tall the words grow.
    glyphColumn->setContentsMargins(0, 3, 0, 0);
    glyphColumn->setSpacing(0);
    glyphColumn->addWidget(m_glyph);
    glyphColumn->addStretch(1);
    row->addLayout(glyphColumn);

    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(3);
    if (note.label) {
        m_label = new Label13(QString::fromStdString(*note.label), 10.5, Lamp::graphite(), this);
        words->addWidget(m_label);
    }
    // The words are 15.5 italic with a line spacing of 4.
    m_text = new SelectableText(QString::fromStdString(note.text), TextStyle::of(Face::BaskervilleItalic, 15.5, 4),
                                tint, this);
    words->addWidget(m_text);
    // Stretch 1 gives the words all the width the glyph leaves.
    row->addLayout(words, 1);
}
