#pragma once

#include <QLoggingCategory>

// The messages of the platform layers: the audio engine ("dorvale.engine") and the desktop's
// media controls ("dorvale.mpris"). Debug messages are off unless QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(engineLog)
Q_DECLARE_LOGGING_CATEGORY(mprisLog)
