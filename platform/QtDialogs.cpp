/*
 * Runs Qt file dialogs for the dialog seam: a save dialog set up from SaveDialog's filter,
 * extension and file name, an open dialog for bitmaps, and a folder chooser, each giving nothing
 * when cancelled.
 */
#include "platform/QtDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace tess {

QString ToQtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, description then patterns; an unpaired last part is dropped, e.g.
    // "a|*.a;*.b|b" gives "a (*.a *.b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces where the settings use semicolons.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtDialogs::RunSaveDialog() {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtNameFilters(SaveDialog.filter));
    dialog.setDefaultSuffix(QString::fromStdString(SaveDialog.defaultExt));
    dialog.selectFile(QString::fromStdString(SaveDialog.fileName));
    // QFileDialog asks before replacing an existing file unless told not to.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::string path = dialog.selectedFiles().constFirst().toStdString();
    // The chosen path is kept in SaveDialog.fileName, so the next save dialog starts from it.
    SaveDialog.fileName = path;
    return path;
}

std::optional<std::string> QtDialogs::RunOpenPictureDialog() {
    const QString path = QFileDialog::getOpenFileName(
        parent_, QString(), QString(), QStringLiteral("Bitmaps (*.bmp);;All files (*)"));
    // getOpenFileName returns an empty string when the user cancels.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> QtDialogs::RunFolderDialog(const std::string& title, const std::string& start) {
    const QString folder = QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                                             QString::fromStdString(start));
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

}  // namespace tess
