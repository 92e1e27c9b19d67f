/*
 * Defines the two logging categories the header declares, each enabled from info level upward.
 */
#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(engineLog, "dorvale.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(mprisLog, "dorvale.mpris", QtInfoMsg)
