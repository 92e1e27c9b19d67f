/*
 * Defines the control server's logging category; debug messages are off by default.
 */
#include "control/ControlLog.h"

Q_LOGGING_CATEGORY(controlLog, "dorvale.control", QtInfoMsg)
