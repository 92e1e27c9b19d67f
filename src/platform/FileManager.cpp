/*
 * Asks the desktop's file manager, over the session bus, to show a file selected, and opens the
 * folder holding the file through the desktop's URL handler when there is no bus or the call
 * fails. The call is asynchronous: a watcher, deleted once its answer arrives, carries the file's
 * name to that fallback.
 */
#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int answerTimeoutMs = 10'000;

void openFolderOf(const QString& file)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

}

namespace FileManager {

void reveal(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(file);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes a list of encoded file URIs and a startup notification id, left empty here.
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs));
    // The file is captured by value because reveal has long returned when the answer comes; an
    // error reply, including the ten-second timeout, opens the folder instead.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [file](QDBusPendingCallWatcher* done) {
        if (QDBusPendingReply<>(*done).isError())
            openFolderOf(file);
        done->deleteLater();
    });
}

}
