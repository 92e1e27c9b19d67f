#pragma once

#include <QColor>

// The palette of the lamp-lit page: eleven fixed sRGB colours, made once on first use.
// Views use these, playlist tints (tintColor), black for shadows and a few fixed colours of the
// app mark and the index card.
namespace Lamp {

const QColor& page();        // #14151B: the page, the masthead, the window background
const QColor& card();        // #1C1F28: the player bar; an ink button that is not open
const QColor& wash();        // #232837: an ink button that is open
const QColor& mat();         // #EDEAE0: the paper of the index card
const QColor& ink();         // #ECEAE2: main text, rules and borders
const QColor& inkSoft();     // #B9BDC9: headlines, subtitles, idle jump and skip buttons
const QColor& graphite();    // #9BA0AD: secondary text, labels, times
const QColor& faint();       // #5F6575: scrubber, row numbers and marks
const QColor& rule();        // #262B36: row rules, the rule of the speed list
const QColor& pencil();      // #E06B54: the app's accent
const QColor& onHighlight(); // #1E2029: text and strokes over a highlighter or the index card

}
