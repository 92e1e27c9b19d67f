/*
 * Lets a person select and copy an InkText's shown words, keeping the selection as an anchor and a
 * cursor offset into the laid-out text. Mouse presses, drags and double-clicks map points to
 * offsets through offsetAt and pass them to select, the single place that clamps, stores, repaints
 * and signals. Copy and Select All are claimed at ShortcutOverride and then handled in
 * keyPressEvent; the context menu calls the same methods. A finished drag, a double-click and
 * Select All also offer the words as the primary selection.
 */
#include "interface/controls/SelectableText.h"

#include "interface/text/LaidText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The only keys taken ahead of the window's shortcuts; keyPressEvent handles exactly these two.
bool claims(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll);
}

}

SelectableText::SelectableText(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent)
    : InkText(text, style, colour, parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

QString SelectableText::selectedText() const
{
    if (!hasSelectedText())
        return QString();
    // Offsets count into the laid-out text, so a subclass's shown form (upper-cased words, say) is
    // what gets copied, and any line separator in it is copied as an ordinary newline.
    QString words = laidNow().layout().text().mid(selectionStart(), selectionEnd() - selectionStart());
    words.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return words;
}

int SelectableText::shownLength() const
{
    return int(laidNow().layout().text().size());
}

void SelectableText::select(int anchor, int cursor)
{
    const int length = shownLength();
    // Out-of-range offsets are pulled in: select(-3, 50) on a 20-character text becomes (0, 20).
    anchor = std::clamp(anchor, 0, length);
    cursor = std::clamp(cursor, 0, length);
    // An unchanged selection sends no repaint and no selectionChanged.
    if (anchor == m_anchor && cursor == m_cursor)
        return;
    m_anchor = anchor;
    m_cursor = cursor;
    update();
    emit selectionChanged();
}

void SelectableText::setSelection(int start, int length)
{
    select(start, start + length);
}

void SelectableText::selectAll()
{
    select(0, shownLength());
    // Unlike setSelection, Select All also offers the words as the primary selection.
    offerPrimarySelection();
}

void SelectableText::clearSelection()
{
    // Collapsing onto the cursor keeps its place, so a later Shift-click extends from there.
    select(m_cursor, m_cursor);
}

void SelectableText::copy() const
{
    if (hasSelectedText())
        QApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
}

void SelectableText::offerPrimarySelection() const
{
    QClipboard* clipboard = QApplication::clipboard();
    // Only where the platform keeps a primary selection; elsewhere nothing is offered.
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

int SelectableText::offsetAt(QPointF at) const
{
    return offsetAt(at, QTextLine::CursorBetweenCharacters);
}

int SelectableText::offsetAt(QPointF at, int position) const
{
    const LaidText& laid = laidNow();
    const int lines = laid.lineCount();
    if (lines == 0)
        return 0;
    // Lines are stacked with the design's line boxes: the one under the pointer is the last whose
    // top lies above it; above the first line counts as the first, below the last as the last.
    int index = 0;
    for (int i = 1; i < lines; ++i)
        if (laid.lineBounds(i).top() <= at.y())
            index = i;
    const QTextLine line = laid.layout().lineAt(index);
    // The int is turned back into a cursor position: between characters for a click or drag, on a
    // character for a double-click.
    return line.xToCursor(at.x(), QTextLine::CursorPosition(position));
}

bool SelectableText::event(QEvent* event)
{
    // Copy and Select All belong to the focused text, ahead of any window shortcut; every other
    // key goes on to the window as usual.
    if (event->type() == QEvent::ShortcutOverride && claims(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key to this widget as a key press instead of
        // firing the window's shortcut.
        event->accept();
        return true;
    }
    return InkText::event(event);
}

void SelectableText::paintEvent(QPaintEvent*)
{
    const LaidText& laid = laidNow();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (hasSelectedText()) {
        QColor wash = colour();
        // The selection wash is the text's own colour at 28% opacity.
        wash.setAlphaF(0.28);
        const int start = selectionStart();
        const int end = selectionEnd();
        for (int i = 0; i < laid.lineCount(); ++i) {
            const QTextLine line = laid.layout().lineAt(i);
            // The selection is clipped to each line's characters; lines it does not touch are
            // skipped.
            const int from = std::max(start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to)
                continue;
            const qreal left = line.cursorToX(from);
            const qreal right = line.cursorToX(to);
            const QRectF bounds = laid.lineBounds(i);
            // In right-to-left text the end can lie left of the start, hence the min and abs.
            painter.fillRect(QRectF(std::min(left, right), bounds.top(), std::abs(right - left), bounds.height()), wash);
        }
    }
    // The text is drawn after the wash so the glyphs lie on top of it.
    laid.draw(painter, QPointF(0, 0), colour());
}

void SelectableText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        InkText::mousePressEvent(event);
        return;
    }
    const int at = offsetAt(event->position());
    if (event->modifiers() & Qt::ShiftModifier)
        select(m_anchor, at);
    else
        select(at, at);
    // Marks a left press begun here; moves and the release are taken only while it is set.
    m_dragging = true;
    event->accept();
}

void SelectableText::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        InkText::mouseMoveEvent(event);
        return;
    }
    select(m_anchor, offsetAt(event->position()));
    event->accept();
}

void SelectableText::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        InkText::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    // The primary selection is offered once, when the drag ends, not on every move.
    offerPrimarySelection();
    event->accept();
}

void SelectableText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        InkText::mouseDoubleClickEvent(event);
        return;
    }
    const QString shown = laidNow().layout().text();
    // The word (or the run of blanks or the mark) under the pointer, between the boundaries
    // around the character it is on.
    const int at = std::clamp(offsetAt(event->position(), QTextLine::CursorOnCharacter), 0, int(shown.size()));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
    words.setPosition(at);
    // Clicking on the W of "HELLO WORLD" gives 6, already a boundary, so the start stays 6 and the
    // next boundary, 11, selects "WORLD".
    int start = words.isAtBoundary() ? at : int(words.toPreviousBoundary());
    words.setPosition(at);
    int end = int(words.toNextBoundary());
    // A finder with no boundary that way returns -1; the ends of the text stand in.
    if (start < 0)
        start = 0;
    if (end < 0)
        end = int(shown.size());
    select(start, end);
    offerPrimarySelection();
    // The press before the double-click began a drag; ending it stops a held-button move from
    // replacing the word.
    m_dragging = false;
    event->accept();
}

void SelectableText::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
    } else {
        InkText::keyPressEvent(event);
    }
}

void SelectableText::focusOutEvent(QFocusEvent* event)
{
    // The selection outlives the context menu and a switch to another window, not a click
    // elsewhere.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        clearSelection();
    InkText::focusOutEvent(event);
}

void SelectableText::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    // Each right-click builds a fresh menu that deletes itself on closing, so Copy is enabled only
    // for a selection present right now.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copying = menu->addAction(tr("Copy"), this, &SelectableText::copy);
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(hasSelectedText());
    QAction* all = menu->addAction(tr("Select All"), this, &SelectableText::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    // The menu takes focus with PopupFocusReason, which focusOutEvent lets pass without clearing
    // the selection.
    menu->popup(event->globalPos());
    event->accept();
}
