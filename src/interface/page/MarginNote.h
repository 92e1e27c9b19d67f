#pragma once

#include "playlists/Playlist.h"

#include <QColor>
#include <QWidget>

class GlyphView;
class Label13;
class SelectableText;

// A note in the margin: a tick (or, for a caution, a bar and a dot) in the note's colour beside an
// optional small label and the note's words in italic, which a person can select and copy.
class MarginNote : public QWidget {
public:
    // A playlist's note, or a caution the app writes in the margin itself.
    enum class Kind { note, caution };

    MarginNote(const Playlist::Note& note, const QColor& tint, Kind kind, QWidget* parent = nullptr);

    bool isCaution() const { return m_isCaution; }
    GlyphView* glyph() const { return m_glyph; }
    Label13* label() const { return m_label; } // none when the note has no label
    SelectableText* text() const { return m_text; }

private:
    bool m_isCaution;
    GlyphView* m_glyph;
    Label13* m_label = nullptr;
    SelectableText* m_text;
};
