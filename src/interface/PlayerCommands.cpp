#include "interface/PlayerCommands.h"

#include "playback/Player.h"
#include "playback/Session.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <charconv>
#include <cstdio>

namespace {

constexpr double skipSeconds = 15;

QAction* addItem(QMenu& menu, const QString& title, const QKeySequence& shortcut)
{
    QAction* action = menu.addAction(title);
    action->setShortcut(shortcut);
    return action;
}

QString fileName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
}

}

PlayerCommands::PlayerCommands(Session& session, Player& player, QMenuBar& bar)
    : QObject(&bar)
    , m_session(session)
    , m_player(player)
{
    m_file = bar.addMenu(tr("File"));
    m_playback = bar.addMenu(tr("Playback"));
    fillFile();
    fillPlayback();
}

QString PlayerCommands::speedTitle(float speed)
{
    // "%g" of the C library, whatever the process's locale: six significant digits, no
    // trailing zeros.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(speed),
                                      std::chars_format::general, 6);
    return QString::fromLatin1(digits, static_cast<int>(result.ptr - digits)) + QChar(0x00D7);
}

void PlayerCommands::fillFile()
{
    // The file dialog runs its own event loop until it is closed: it opens once the item's
    // trigger has returned, so that a screen reader that chose the item gets its answer at once
    // rather than when the dialog goes.
    connect(addItem(*m_file, tr("Open Playlist…"), QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered,
            this, [this] { m_session.choosePlaylist(); }, Qt::QueuedConnection);

    m_recent = m_file->addMenu(tr("Open Recent"));
    rebuildRecent();
    connect(&m_session, &Session::recentsChanged, this, &PlayerCommands::rebuildRecent);

    m_file->addSeparator();
    connect(addItem(*m_file, tr("Reload Playlist"), QKeySequence(Qt::CTRL | Qt::Key_R)), &QAction::triggered,
            this, [this] { m_session.reload(); });
    connect(addItem(*m_file, tr("Show Playlist in File Manager"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)),
            &QAction::triggered, this, [this] { m_session.reveal(); });

    // Every desktop app quits from its File menu; closing the window does the same.
    m_file->addSeparator();
    QAction* quit = addItem(*m_file, tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void PlayerCommands::rebuildRecent()
{
    m_recent->clear();
    for (const std::string& path : m_session.recents()) {
        // The file name alone, shown as it is: two playlists of the same name in different
        // folders give two items alike, each opening its own file.
        QString title = fileName(path);
        // A menu takes "&" for the mark of a keyboard letter and hides it; doubled, it shows.
        title.replace(u'&', QStringLiteral("&&"));
        QAction* item = m_recent->addAction(title);
        item->setData(QString::fromStdString(path));
        connect(item, &QAction::triggered, this, [this, path] { m_session.open(path); });
    }
}

void PlayerCommands::fillPlayback()
{
    connect(addItem(*m_playback, tr("Play or Pause"), QKeySequence(Qt::Key_Space)), &QAction::triggered, this, [this] {
        if (m_player.isPlaying())
            m_player.pause();
        else
            m_player.play();
    });
    connect(addItem(*m_playback, tr("Stop"), QKeySequence(Qt::CTRL | Qt::Key_Period)), &QAction::triggered,
            this, [this] { m_player.stop(); });

    m_playback->addSeparator();
    connect(addItem(*m_playback, tr("Back 15 Seconds"), QKeySequence(Qt::Key_Left)), &QAction::triggered,
            this, [this] { m_player.seek(m_player.time() - skipSeconds); });
    connect(addItem(*m_playback, tr("Forward 15 Seconds"), QKeySequence(Qt::Key_Right)), &QAction::triggered,
            this, [this] { m_player.seek(m_player.time() + skipSeconds); });

    m_playback->addSeparator();
    connect(addItem(*m_playback, tr("Previous Track"), QKeySequence(Qt::CTRL | Qt::Key_Left)), &QAction::triggered,
            this, [this] { m_player.previous(); });
    connect(addItem(*m_playback, tr("Next Track"), QKeySequence(Qt::CTRL | Qt::Key_Right)), &QAction::triggered,
            this, [this] { m_player.next(); });

    m_playback->addSeparator();
    m_speed = m_playback->addMenu(tr("Speed"));
    for (const float speed : Player::speeds) {
        QAction* item = m_speed->addAction(speedTitle(speed));
        item->setData(static_cast<double>(speed));
        connect(item, &QAction::triggered, this, [this, speed] { m_player.setSpeed(speed); });
    }
}
