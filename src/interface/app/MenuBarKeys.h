#pragma once

#include <QObject>

class QMenuBar;

// While the menu bar has the keys (after Alt), the keys it moves with are its own: Left and Right
// go from title to title, Up, Down, Return and Space open the picked menu. Without this the
// window's shortcuts on those keys (the seeks, play and pause) fire first, so the track jumps
// while the bar stays where it was. Once the bar gives the keys back they are the shortcuts'
// again.
class MenuBarKeys : public QObject {
    Q_OBJECT

public:
    // Watches `bar`, whose child it becomes.
    explicit MenuBarKeys(QMenuBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* m_bar;
};
