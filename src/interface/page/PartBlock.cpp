#include "interface/page/PartBlock.h"

#include "interface/controls/InkText.h"
#include "interface/controls/Label13.h"
#include "interface/page/AlbumBlock.h"
#include "interface/page/InkRule.h"
#include "interface/page/MarginNote.h"
#include "interface/text/TextStyle.h"
#include "interface/paint/Accessibility.h"
#include "interface/row/TrackRow.h"
#include "interface/theme/Lamp.h"
#include "interface/theme/TintColor.h"

#include <QVBoxLayout>

PartBlock::PartBlock(const Playlist::Section& section, const Playlist::Style& style, Session& session,
                     const RowMaker& makeRow, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, section.title ? titledTop : untitledTop, 22, 0);
    stack->setSpacing(0);

    // A section without a title shows neither its label nor its note.
    if (section.title) {
        const QColor tint = tintColor(section.tint);
        auto* head = new QVBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(6);
        if (section.label) {
            m_label = new Label13(QString::fromStdString(*section.label), 10.5, Lamp::graphite(), this);
            head->addWidget(m_label);
        }
        const Face face = style.sectionTitles == Playlist::TitleStyle::italic ? Face::BaskervilleItalic
                                                                               : Face::Baskerville;
        const QString title = QString::fromStdString(*section.title);
        m_title = new InkText(title, TextStyle::of(face, 26, 2), tint, this);
        Accessibility::describe(m_title, QAccessible::Heading, title);
        head->addWidget(m_title);
        stack->addLayout(head);
        if (section.note) {
            stack->addSpacing(18 - headPull);
            m_note = new MarginNote(*section.note, tint, false, this);
            stack->addWidget(m_note);
        }
    }

    // The head pulls what follows it 4 points closer.
    int pull = section.title && !section.note ? headPull : 0;
    bool first = true;
    for (const Playlist::Item& item : section.items) {
        if (!(first && !section.title))
            stack->addSpacing(itemGap - pull);
        first = false;
        pull = 0;
        if (const Track* track = item.single()) {
            auto* single = new QWidget(this);
            auto* column = new QVBoxLayout(single);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(new InkRule(single));
            TrackRow* row = makeRow(*track, std::nullopt, style.highlighter);
            column->addWidget(row);
            stack->addWidget(single);
            m_singles.push_back(row);
            m_rows.push_back(row);
        } else if (const Playlist::Album* album = item.album()) {
            auto* block = new AlbumBlock(*album, style.highlighter, session, makeRow, this);
            stack->addWidget(block);
            m_albums.push_back(block);
            m_rows.insert(m_rows.end(), block->rows().begin(), block->rows().end());
        }
    }
}
