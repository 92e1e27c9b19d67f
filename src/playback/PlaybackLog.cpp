/*
 * Each category shows info messages and above by default.
 */
#include "playback/PlaybackLog.h"

Q_LOGGING_CATEGORY(playerLog, "dorvale.player", QtInfoMsg)
Q_LOGGING_CATEGORY(placesLog, "dorvale.places", QtInfoMsg)
Q_LOGGING_CATEGORY(sessionLog, "dorvale.session", QtInfoMsg)
