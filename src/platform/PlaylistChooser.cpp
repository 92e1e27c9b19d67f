#include "platform/PlaylistChooser.h"

#include "playlists/Utf8.h"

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
    const std::string extension = Utf8::lowerCased(std::string_view(path).substr(dot + 1));
    return extension == "yaml" || extension == "yml";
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
