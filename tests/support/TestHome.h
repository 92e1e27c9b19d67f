#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include <unistd.h>

// One temporary DORVALE_PLAYER_HOME per test process (the home is read once per process),
// emptied before each test.
namespace TestHome {

// The temporary home, removed with everything in it when the test process ends, and only then:
// a forked child that exits normally leaves it to the process that made it.
class Folder {
public:
    Folder() : m_dir(QDir::tempPath() + "/dorvale-player-test-XXXXXX"), m_owner(::getpid())
    {
        ::setenv("DORVALE_PLAYER_HOME", m_dir.path().toLocal8Bit().constData(), 1);
    }
    ~Folder() { m_dir.setAutoRemove(::getpid() == m_owner); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    pid_t m_owner;
};

// The home folder, made empty.
inline std::string fresh()
{
    static Folder home;
    QDir folder(home.path());
    for (const QString& entry : folder.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden))
        QFileInfo(folder.filePath(entry)).isDir() ? (void)QDir(folder.filePath(entry)).removeRecursively()
                                                   : (void)folder.remove(entry);
    return home.path().toStdString();
}

}
