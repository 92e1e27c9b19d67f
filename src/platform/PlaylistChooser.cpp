#include "platform/PlaylistChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

namespace PlaylistChooser {

const char* nameFilter()
{
    // Desktop dialogs match patterns case-sensitively; bracket sets let "MIX.YML" through too.
    return "YAML playlists (*.[yY][aA][mM][lL] *.[yY][mM][lL])";
}

bool isPlaylistName(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    // Qt compares letter case by Unicode's own rules, never the process's locale (a Turkish one
    // does not take "I" to "i").
    const QString extension = QString::fromStdString(path.substr(dot + 1));
    return extension.compare(QLatin1String("yaml"), Qt::CaseInsensitive) == 0
           || extension.compare(QLatin1String("yml"), Qt::CaseInsensitive) == 0;
}

std::optional<std::string> choose(const std::string& folder)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(),
                                                   QStringLiteral("Choose a playlist"),
                                                   QString::fromStdString(folder));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QString::fromLatin1(nameFilter()));
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The dialog's parent window may have gone while it ran.
    if (!dialog)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog;
    if (!accepted || chosen.isEmpty())
        return std::nullopt;
    const std::string path = chosen.first().toStdString();
    if (!isPlaylistName(path))
        return std::nullopt;
    return path;
}

}
