#pragma once

// The app's window seen from outside the interface.
namespace AppWindow {

// Brings the app's window to the front without activating the app or giving the window the
// focus (an agent opened a playlist; the person may be typing elsewhere). A minimised window is
// restored. With no window (it was closed) nothing happens and none is made.
void showWithoutTakingFocus();

}
