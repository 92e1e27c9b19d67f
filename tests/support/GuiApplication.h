#pragma once

#include <QApplication>

// The one widget application of a test process, made on first use and kept to the end: the
// app's shared session lives until the process ends and must never outlive it.
inline QApplication& guiApplication()
{
    static int argc = 1;
    static char name[] = "dorvale-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
