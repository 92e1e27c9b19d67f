#pragma once

#include <QCoreApplication>

// The one Qt application of a test program. A program chooses its kind where it is declared
// (dorvale_add_test's APPLICATION core or gui); the application is made before the first test
// runs, not when CTest only lists the tests, and kept until the process ends, since what the
// tests leave behind (a shared session, widgets) must never outlive it.
QCoreApplication& testApplication();
