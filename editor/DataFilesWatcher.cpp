#include "editor/DataFilesWatcher.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tess {

namespace {

// Paths are the file system's bytes; Qt reads and writes them in the local 8-bit encoding.
QString FromBytes(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

DataFilesWatcher::DataFilesWatcher(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &DataFilesWatcher::Settle);
    // Every event starts the wait again: a burst is reported once, after its last change.
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        fileEvent_ = true;
        settle_->start();
    });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_->start(); });
}

DataFilesWatcher::~DataFilesWatcher() = default;

void DataFilesWatcher::Watch(const std::vector<std::string>& paths) {
    Stop();
    for (const std::string& p : paths) {
        if (p.empty()) continue;
        const QString path = QFileInfo(FromBytes(p)).absoluteFilePath();
        if (std::none_of(files_.begin(), files_.end(), [&](const File& f) { return f.path == path; }))
            files_.push_back({path, {}});
    }
    Arm();
    for (File& f : files_) f.seen = LookAt(f.path);
}

void DataFilesWatcher::Stop() {
    settle_->stop();
    fileEvent_ = false;
    files_.clear();
    QStringList all = watcher_->files() + watcher_->directories();
    if (!all.isEmpty()) watcher_->removePaths(all);
}

DataFilesWatcher::Look DataFilesWatcher::LookAt(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    return {IdentityOfFile(ToBytes(path)), info.size(), info.lastModified(), info.metadataChangeTime()};
}

void DataFilesWatcher::Arm() {
    // A file watch stays with the file it was set on: after a rename over the path (or
    // over a link's target) it would hear nothing more, so every file watch is set anew.
    if (const QStringList old = watcher_->files(); !old.isEmpty()) watcher_->removePaths(old);
    QStringList files;
    QStringList folders;
    for (const File& f : files_) {
        if (QFileInfo::exists(f.path)) files << f.path;
        folders << QFileInfo(f.path).absolutePath();
        // Where the path is a link, the file it resolves to is replaced in its own folder.
        folders << QFileInfo(FromBytes(ResolveLinks(ToBytes(f.path)))).absolutePath();
    }
    folders.removeDuplicates();
    const QStringList watchedFolders = watcher_->directories();
    QStringList gone;
    for (const QString& folder : watchedFolders)
        if (!folders.contains(folder)) gone << folder;
    if (!gone.isEmpty()) watcher_->removePaths(gone);
    QStringList added;
    for (const QString& folder : std::as_const(folders))
        if (!watchedFolders.contains(folder) && QFileInfo(folder).isDir()) added << folder;
    if (!added.isEmpty()) watcher_->addPaths(added);
    if (!files.isEmpty()) watcher_->addPaths(files);
}

void DataFilesWatcher::Settle() {
    if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
        settle_->start();
        return;
    }
    // The watches are set before the files are looked at, so a change after the look
    // is heard, and one before it is seen.
    Arm();
    bool changed = std::exchange(fileEvent_, false);
    for (File& f : files_) {
        const Look now = LookAt(f.path);
        if (!(now == f.seen)) changed = true;
        f.seen = now;
    }
    // Folder events for other files of the folder (a bitmap saved beside the data
    // files, a staging file) change none of the looks and are not reported.
    if (changed) emit Changed();
}

}  // namespace tess
