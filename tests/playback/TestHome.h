#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

// One temporary DORVALE_PLAYER_HOME per test process (the home is read once per process),
// emptied before each test, and one Qt application for the event loop.
namespace TestHome {

inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "dorvale-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                 : new QCoreApplication(argc, argv);
    return *app;
}

// The home folder, made empty.
inline std::string fresh()
{
    static QTemporaryDir* home = [] {
        auto* dir = new QTemporaryDir(QDir::tempPath() + "/dorvale-player-test-XXXXXX");
        ::setenv("DORVALE_PLAYER_HOME", dir->path().toLocal8Bit().constData(), 1);
        return dir;
    }();
    application();
    QDir folder(home->path());
    for (const QString& entry : folder.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden))
        QFileInfo(folder.filePath(entry)).isDir() ? (void)QDir(folder.filePath(entry)).removeRecursively()
                                                   : (void)folder.remove(entry);
    return home->path().toStdString();
}

}
