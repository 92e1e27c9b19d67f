/*
 * Builds the screen shown when a playlist cannot be read. The static split cuts the failure text
 * into a headline and what follows, and the constructor stacks a label, that headline, the rest,
 * the path, a hint and an open button into the column, in that order. split depends only on its
 * arguments, so it can be checked without building any widget. The button keeps a reference to the
 * session, so the session must outlive this screen.
 */
#include "interface/screen/TroubleScreen.h"

#include "interface/controls/InkButton.h"
#include "interface/controls/InkText.h"
#include "interface/controls/Label13.h"
#include "interface/controls/SelectableText.h"
#include "interface/screen/ScreenColumn.h"
#include "interface/theme/Lamp.h"
#include "playback/Session.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

// How the session says that a file could not be read at all; the path runs to the end.
constexpr std::string_view unreadable = "The file could not be read: ";

// A text of the screen that a person can select and copy.
QWidget* selectable(const std::string& text, const TextStyle& style, const QColor& colour)
{
    return new SelectableText(QString::fromStdString(text), style, colour);
}

}

TroubleScreen::Headline TroubleScreen::split(const PlaylistReader::Failure& failure,
                                             const std::optional<std::string>& path)
{
    const std::string text = failure.text();

    // Stretches of the text a cut must not fall into: every place where it quotes the path,
    // and the path after the session's own sentence.
    std::vector<std::pair<std::size_t, std::size_t>> paths;
    // An empty path is skipped: it would match at every position and bar every cut.
    if (path && !path->empty()) {
        // Searching again from at + 1, not from the end of the match, also finds quotes of the
        // path that overlap.
        for (std::size_t at = text.find(*path); at != std::string::npos; at = text.find(*path, at + 1))
            paths.emplace_back(at, at + path->size());
    }
    // This stretch runs to the end of the text, and the session's sentence has no ". " of its own,
    // so such a text never gets a cut.
    if (text.starts_with(unreadable))
        paths.emplace_back(unreadable.size(), text.size());

    // Only the first ". " outside every path is taken; later ones stay in the rest.
    for (std::size_t cut = text.find(". "); cut != std::string::npos; cut = text.find(". ", cut + 1)) {
        bool insidePath = false;
        for (const auto& [begin, end] : paths)
            insidePath = insidePath || (cut < end && cut + 2 > begin);
        if (!insidePath)
            return Headline{text.substr(0, cut) + ".", text.substr(cut + 2)};
    }
    // With no usable cut, rest stays empty, so the constructor adds no rest text and restText()
    // stays null.
    return Headline{text, std::nullopt};
}

TroubleScreen::TroubleScreen(const PlaylistReader::Failure& failure, const std::optional<std::string>& path,
                             Session& session, QWidget* parent)
    : ScreenScroll(new ScreenColumn(QMargins(22, 84, 22, 0)), Indicators::AsNeeded, parent)
    , m_failure(failure)
    , m_path(path)
{
    ScreenColumn* column = this->column();
    // Split from the stored copies, which the accessors return later.
    const Headline headline = split(m_failure, m_path);

    column->add(new Label13(QStringLiteral("This playlist cannot be read"), 11, Lamp::pencil()), 0,
                ScreenColumn::Width::Flowing);

    m_wrong = selectable(headline.wrong, TextStyle::of(Face::Baskerville, 28, 4), Lamp::ink());
    column->add(m_wrong, 12, ScreenColumn::Width::Flowing);

    if (headline.rest) {
        m_rest = selectable(*headline.rest, TextStyle::of(Face::BaskervilleItalic, 18, 4), Lamp::pencil());
        column->add(m_rest, 14, ScreenColumn::Width::Flowing);
    }

    // Any path value is shown, an empty one too; only a missing path leaves pathText() null.
    if (m_path) {
        m_pathText = selectable(*m_path, TextStyle::of(Face::SystemMono, 11.5, 3), Lamp::graphite());
        column->add(m_pathText, 26, ScreenColumn::Width::Flowing);
    }

    auto* hint = new InkText(tr("It opens by itself once the file is put right."), TextStyle::of(Face::CharterRoman, 14),
                             Lamp::graphite());
    column->add(hint, 10, ScreenColumn::Width::Flowing);

    // The lambda holds the session by reference and calls it on each press.
    m_open = InkButton::captioned(tr("Open another…"), [&session] { session.choosePlaylist(); });
    column->add(m_open, 22);
}
