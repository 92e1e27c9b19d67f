#pragma once

class QWidget;

// The app's window seen from outside the interface.
namespace AppWindow {

// Brings the app's window to the front without activating the app or giving the window the
// focus (an agent opened a playlist; the person may be typing elsewhere). A minimised window is
// restored. With no window (it was closed) nothing happens and none is made.
void showWithoutTakingFocus();

// Gives the main window its paper look: the page colour behind everything, and the window's own
// bars (the menu bar, whose picked title shows on the highlight), every popup menu and every
// tooltip in the page's dark colours. The desktop keeps drawing the title bar and its buttons,
// and the window keeps its title for the desktop's window lists. Every step sets a fixed value,
// so dressing a window again leaves it as it was. Nothing happens without a window.
void dress(QWidget* window);

}
