#pragma once

#include "interface/controls/InkText.h"

// An InkText whose words a person can select with the mouse and copy: drag to select, double-click
// for a word, Ctrl+C (or the context menu's "Copy") to copy, Ctrl+A for all of it. A selection is
// also offered as the X11 primary selection, for a middle-click paste.
//
// It takes focus only on a click, and claims no key but Copy and Select All, so the window's
// shortcuts (Space, the arrows) keep working while it has focus. Clicking elsewhere clears the
// selection. Positions are character offsets into the text as shown.
class SelectableText : public InkText {
    Q_OBJECT

public:
    SelectableText(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent = nullptr);

    bool hasSelectedText() const { return m_anchor != m_cursor; }
    QString selectedText() const;
    int selectionStart() const { return std::min(m_anchor, m_cursor); }
    int selectionEnd() const { return std::max(m_anchor, m_cursor); }
    void setSelection(int start, int length);
    void selectAll();
    void clearSelection();
    // Puts the selected words on the clipboard; nothing when none are selected.
    void copy() const;

    // The character offset nearest to `at` (widget coordinates).
    int offsetAt(QPointF at) const;

signals:
    void selectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int offsetAt(QPointF at, int position) const;
    void select(int anchor, int cursor);
    int shownLength() const;
    void offerPrimarySelection() const;

    int m_anchor = 0;
    int m_cursor = 0;
    bool m_dragging = false;
};
