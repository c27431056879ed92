#pragma once
// Watches the data files that other programs may write while a window has them
// open (VERDATA.MUL, TILEDATA.MUL, animdata.mul) and reports once, a moment after a
// burst of changes has settled, that something changed.
//
// A writer may change a file in place or replace it by renaming a new version over
// it; the folder of each file is watched as well as the file, and where the file is
// a symbolic link the folder of the file it resolves to too (that is where such a
// rename happens). After every settled burst the file watches are set again, so
// that they follow a file that was replaced.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "platform/FileOps.h"

class QFileSystemWatcher;
class QTimer;

namespace tess {

class DataFilesWatcher final : public QObject {
    Q_OBJECT
public:
    // How long the files must stay quiet before Changed is sent.
    static constexpr int kSettleMs = 200;

    explicit DataFilesWatcher(QObject* parent = nullptr);
    ~DataFilesWatcher() override;

    // Watches exactly these files from now on (empty paths are left out; a file that
    // does not exist yet is noticed when it appears). Relative paths are taken from
    // the working directory as it is now.
    void Watch(const std::vector<std::string>& files);
    // Watches nothing from now on; a burst being settled is dropped.
    void Stop();

signals:
    // One of the watched files was changed, replaced, made or removed. Not sent
    // while a modal dialog or a popup menu is open: a command that shows one may be
    // part way through its own work on the files; it is sent once they have closed.
    void Changed();

private:
    // What a folder event is compared against: which file the path reaches, and its
    // size and times.
    struct Look {
        std::optional<FileIdentity> identity;
        qint64 size = -1;
        QDateTime modified;
        QDateTime statusChanged;
        bool operator==(const Look&) const = default;
    };
    struct File {
        QString path;  // absolute
        Look seen;
    };
    static Look LookAt(const QString& path);
    void Arm();
    void Settle();

    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    std::vector<File> files_;
    // A file watch fired since the last settle: the change is certain, whatever the looks say.
    bool fileEvent_ = false;
};

}  // namespace tess
