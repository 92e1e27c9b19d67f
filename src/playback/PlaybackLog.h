#pragma once

#include <QLoggingCategory>

// The messages of the player, its places file and the session: "dorvale.player",
// "dorvale.places", "dorvale.session". Debug messages are off unless QT_LOGGING_RULES turns
// them on.
Q_DECLARE_LOGGING_CATEGORY(playerLog)
Q_DECLARE_LOGGING_CATEGORY(placesLog)
Q_DECLARE_LOGGING_CATEGORY(sessionLog)
