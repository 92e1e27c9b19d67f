#pragma once

#include <QLoggingCategory>

// The control server's messages: "dorvale.control". Debug messages are off unless
// QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(controlLog)
