#pragma once
// The writers' lock: writers of one data set take turns across processes.
//
// The lock is taken on the folders that hold the files, never on the files: a
// rebuild replaces VERDATA.MUL by a rename, so a lock on the file itself would
// stay behind on the old inode, and a process waiting for such a lock would hold
// VERDATA.MUL open and count as "another application" to the writer it waits for.
// Locking a folder creates nothing in it. POSIX: flock() on the folder; Windows: a
// named mutex per folder (volume serial and file index); the system drops either
// when the process ends, however it ends.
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
        Unsupported,  // the system cannot lock a folder there (no folder lock on that file system)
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
    // False only for Busy: a writer goes on where locks are unsupported, as it would
    // on a system without them, but treats nothing in the folder as its own to clean.
    bool MayWrite() const { return status_ != Status::Busy; }
    bool Exclusive() const { return status_ == Status::Held; }

private:
    void ReleaseAll();

    Status status_ = Status::Held;
    std::vector<std::string> keys_;  // the folders this object holds, by identity
};

// What a writer says when it gave up waiting: "<what> was not written: another editor
// or tessarol-cli is writing to the same data files and did not finish in time". The
// lock is per folder, so the other writer may be at any file there.
std::string WriterLockBusyMessage(const std::string& what);

}  // namespace tess
