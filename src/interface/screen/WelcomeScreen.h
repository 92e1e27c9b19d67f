#pragma once

#include "interface/screen/ScreenScroll.h"

class IndexCard;
class InkButton;
class Session;

// What the window shows while nothing has been opened: the app's icon and name, how to open a
// playlist (the button, or a drop), and a sample playlist on an index card with a pencilled note
// pointing at it.
class WelcomeScreen : public ScreenScroll {
    Q_OBJECT

public:
    explicit WelcomeScreen(Session& session, QWidget* parent = nullptr);

    // The six lines of the sample playlist, as the card shows them.
    static QString samplePlaylist();

    InkButton* openButton() const { return m_open; }
    IndexCard* card() const { return m_card; }

private:
    InkButton* m_open;
    IndexCard* m_card;
};
