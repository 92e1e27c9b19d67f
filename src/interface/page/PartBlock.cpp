/*
 * Stacks a section's head and then its items in order. Runs of consecutive single tracks collapse
 * into one RowRun each, while albums become AlbumBlocks. m_pieces records every RowRun in page
 * order, so rows can gather all track rows and singles only those of single tracks.
 */
#include "interface/page/PartBlock.h"

#include "interface/controls/InkText.h"
#include "interface/controls/Label13.h"
#include "interface/page/AlbumBlock.h"
#include "interface/page/MarginNote.h"
#include "interface/page/RowRun.h"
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
    // A titled section uses a different top margin from an untitled one.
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
            // Subtracting headPull here means the pull is used up on the note, and later items get
            // no further pull.
            stack->addSpacing(18 - headPull);
            m_note = new MarginNote(*section.note, tint, MarginNote::Kind::note, this);
            stack->addWidget(m_note);
        }
    }

    // The head pulls what follows it 4 points closer. Single tracks in a row make one run: each
    // under its rule, an item's gap below the one before.
    int pull = section.title && !section.note ? headPull : 0;
    // first is used only to suppress the spacing above an untitled section's first item.
    bool first = true;
    std::vector<RowRun::Entry> singles;
    // Flushes the collected singles into one RowRun, with itemGap between its rows. An empty
    // collection adds nothing.
    const auto endSingles = [&] {
        if (singles.empty())
            return;
        auto* run = new RowRun(std::move(singles), itemGap, style.highlighter, session, makeRow, this);
        // A moved-from vector's contents are unspecified, so clearing it makes it empty for the
        // next run.
        singles.clear();
        stack->addWidget(run);
        m_runs.push_back(run);
        m_pieces.push_back(run);
    };
    for (const Playlist::Item& item : section.items) {
        const Track* track = item.single();
        // Any item that is not a single closes the open run before its own spacing is added.
        if (!track)
            endSingles();
        // The spacing is skipped before an untitled section's first item, and between consecutive
        // singles, since the run spaces those. Take a titled section with no note, holding single,
        // single, album: it gets itemGap − headPull, then nothing, then itemGap.
        if (!(first && !section.title) && !(track && !singles.empty()))
            stack->addSpacing(itemGap - pull);
        first = false;
        pull = 0;
        if (track) {
            singles.push_back({track, std::nullopt});
        } else if (const Playlist::Album* album = item.album()) {
            auto* block = new AlbumBlock(*album, style.highlighter, session, makeRow, this);
            stack->addWidget(block);
            m_albums.push_back(block);
            // An album adds its run after any run that endSingles has just flushed, so m_pieces
            // keeps page order.
            m_pieces.push_back(block->run());
        }
    }
    endSingles();
}

namespace {

// Concatenates each run's current rows in the order the runs are listed.
std::vector<TrackRow*> rowsOf(const std::vector<RowRun*>& runs)
{
    std::vector<TrackRow*> made;
    for (const RowRun* run : runs) {
        const std::vector<TrackRow*> rows = run->rows();
        made.insert(made.end(), rows.begin(), rows.end());
    }
    return made;
}

}

// The rows of single tracks only, in page order.
std::vector<TrackRow*> PartBlock::singles() const
{
    return rowsOf(m_runs);
}

std::vector<TrackRow*> PartBlock::rows() const
{
    // Every row now shown in the section, album rows included, in page order.
    return rowsOf(m_pieces);
}
