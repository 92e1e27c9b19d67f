#pragma once

#include <QObject>

#include <functional>

class QScrollArea;
class QWidget;

// Page Down, Page Up, Home and End move the screen the window shows, as a reading page on the
// desktop moves: by a view's height less a little overlap, so the last line seen stays in sight,
// and to the top and the end. They are the window's shortcuts, so they work wherever the focus is
// in the window and nothing on the page needs to take it (Space and the arrows stay the player's
// keys); an open menu, a dialog, or a text field that edits with these keys keeps them.
class PageKeys : public QObject {
public:
    // `window`: a widget of the window whose keys these are (it owns them); `shown`: the scroll
    // area to move now, or none.
    PageKeys(QWidget* window, std::function<QScrollArea*()> shown);

    // How much of the last view stays in sight after Page Down or Page Up: about one row.
    static constexpr int overlap = 48;
    // How far Page Down and Page Up move a view `viewHeight` high.
    static int pageStep(int viewHeight);

private:
    enum class Move { pageDown, pageUp, top, end };
    void move(Move how);

    std::function<QScrollArea*()> m_shown;
};
