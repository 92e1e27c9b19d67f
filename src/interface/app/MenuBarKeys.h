#pragma once

#include <QObject>

class QMenuBar;

// While the menu bar has the keys (after Alt, or after Escape closed a menu it opened), the keys
// it moves with are its own: Left and Right go from title to title, Up, Down, Return and Space
// open the picked menu. Without this the window's shortcuts on those keys (the seeks, play and
// pause) fire first, so the track jumps while the bar stays where it was.
//
// The bar gives the keys back at Escape, and also as soon as the person turns elsewhere: a press
// of any mouse button or a turn of the wheel anywhere else in its window, or the window losing
// activation. The press or the turn still reaches the widget under the pointer. Qt's bar gives
// them back only when the focus moves, and a click on the page moves none (nothing there takes
// the focus, so that Space and the arrows stay the player's): after a click on a row the bar
// still held the keys, and Space opened the File menu.
//
// A title the pointer passes over is picked only while the bar has the keys: Qt leaves the bar
// the focus when it gives them back with nothing focused before, and a focused bar kept the title
// the pointer had passed over picked, and took the keys again.
class MenuBarKeys : public QObject {
    Q_OBJECT

public:
    // Watches `bar`, whose child it becomes, and the presses and wheel turns in its window.
    explicit MenuBarKeys(QMenuBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasTheKeys() const;
    bool isElsewhereInTheWindow(QObject* watched) const;
    void letGo();

    QMenuBar* m_bar;
};
