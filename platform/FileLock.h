#pragma once
// The writers' lock: writers of one data set take turns across processes.
//
// The lock is taken per folder that holds the files, never on the files: a rebuild
// replaces VERDATA.MUL by a rename, so a lock on the file itself would stay behind on
// the old inode. Nothing is created in the user's folder. POSIX: flock() on a lock file
// in /tmp named after the folder's device and inode (which works whatever the folder's
// permissions and its file system's locking), and flock() on the folder itself where
// it can be opened and locked (which also orders writers on other machines sharing a
// network folder). Windows: a named mutex per folder (volume serial and file index).
// The system drops each when the process ends, however it ends. Where neither can be
// had, the lock is Unavailable and nothing may be written.
//
// The lock is advisory: it orders our own writers (both editors and tessarol-cli),
// not other programs. Acquisitions nest within one process: a routine that locks
// the folders its caller already holds goes straight on (the programs write from
// one thread; the lock does not order threads of one process).

#include <chrono>
#include <string>
#include <vector>

namespace tess {

// How long a writer waits for another writer before it gives up.
inline constexpr std::chrono::milliseconds kWriterLockWait{5000};

class WriterLock {
public:
    enum class Status {
        Held,         // every folder is ours until the lock is destroyed
        Busy,         // another process kept one of them for the whole wait: write nothing
        Unavailable,  // no lock could be taken for a folder (Reason() says why): write nothing
    };

    WriterLock() = default;  // holds nothing; Status Held
    WriterLock(WriterLock&& other) noexcept;
    WriterLock& operator=(WriterLock&& other) noexcept;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock();

    // Locks the folders that a write of each of `files` touches: the file's own folder
    // and, where the file is a symbolic link, the folder of the file it points to.
    // Folders are locked in one fixed order, so two writers never wait for each other
    // in a circle. On Busy nothing stays locked.
    static WriterLock ForFiles(const std::vector<std::string>& files,
                               std::chrono::milliseconds wait = kWriterLockWait);

    Status status() const { return status_; }
    bool MayWrite() const { return status_ == Status::Held; }
    bool Exclusive() const { return status_ == Status::Held; }
    // Why the lock is Unavailable.
    const std::string& Reason() const { return reason_; }

private:
    void ReleaseAll();

    Status status_ = Status::Held;
    std::string reason_;
    std::vector<std::string> keys_;  // the folders this object holds, by identity
};

// What a writer says when it gave up waiting: "<what> was not written: another editor
// or tessarol-cli is writing to the same data files and did not finish in time". The
// lock is per folder, so the other writer may be at any file there.
std::string WriterLockBusyMessage(const std::string& what);

// What a writer says when no lock could be had: "<what> was not written: the writers'
// lock cannot be taken (<why>), and nothing is written without it".
std::string WriterLockUnavailableMessage(const std::string& what, const std::string& why);

}  // namespace tess
