#include "platform/FileLock.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/FileOps.h"

#ifdef _WIN32
#include "platform/Windows.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tess {

namespace {

using Clock = std::chrono::steady_clock;

// A folder this process has locked, and how many WriterLock objects share it.
struct HeldFolder {
    std::vector<std::intptr_t> handles;  // POSIX: the locked descriptors; Windows: the mutex
    std::string lockFile;                // POSIX: the lock file held, removed when it is given up
    int users = 0;
};

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, HeldFolder>& Registry() {
    static std::map<std::string, HeldFolder> held;
    return held;
}

// One folder: the key names it whatever path reached it.
struct Folder {
    std::string path;
    std::string key;
};

enum class TryResult { Locked, Busy, Unavailable };

#ifdef _WIN32

std::optional<Folder> IdentifyFolder(const std::string& path) {
    const std::optional<FileIdentity> id = IdentityOfFile(path.empty() ? "." : path);
    if (!id) return std::nullopt;
    return Folder{path, std::to_string(id->device) + "-" + std::to_string(id->file)};
}

// A named mutex per folder: held by one process at a time, given up by the system
// when its holder ends (the next waiter then sees WAIT_ABANDONED and owns it).
TryResult LockFolder(const Folder& f, Clock::time_point deadline, std::vector<std::intptr_t>& held, std::string&,
                     std::string& why) {
    const std::string name = "Local\\tessarol-writers-" + f.key;
    HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
    if (m == nullptr) {
        why = "no named mutex can be made for " + f.path;
        return TryResult::Unavailable;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const DWORD waitMs = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    const DWORD r = WaitForSingleObject(m, waitMs);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
        held.push_back(reinterpret_cast<std::intptr_t>(m));
        return TryResult::Locked;
    }
    CloseHandle(m);
    if (r == WAIT_TIMEOUT) return TryResult::Busy;
    why = "the named mutex of " + f.path + " cannot be waited for";
    return TryResult::Unavailable;
}

void RemoveLockFile(const std::string&) {}

void Unlock(std::intptr_t handle) {
    HANDLE m = reinterpret_cast<HANDLE>(handle);
    ReleaseMutex(m);
    CloseHandle(m);
}

#else

// The lock files live here, one per folder, named after its device and inode.
constexpr const char* kLockFolder = "/tmp/";
constexpr std::chrono::milliseconds kPollInterval{10};

std::optional<Folder> IdentifyFolder(const std::string& path) {
    struct stat st {};
    if (stat(path.empty() ? "." : path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return Folder{path, std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino)};
}

// flock() has no timeout: tried without blocking until the deadline.
TryResult FlockUntil(int fd, Clock::time_point deadline) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return TryResult::Locked;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return TryResult::Unavailable;
        if (Clock::now() >= deadline) return TryResult::Busy;
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::string LockFilePath(const Folder& f) { return std::string(kLockFolder) + "tessarol-writers-" + f.key + ".lock"; }

// The folder's lock file in /tmp, made readable and writable for everyone, so that
// every user's writers of one folder meet on it. A link put in its place is not followed.
int OpenLockFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) static_cast<void>(fchmod(fd, 0666));
        else if (errno == EEXIST) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

// Removed while it is still held, so no other writer can hold it meanwhile.
void RemoveLockFile(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

// The holder removes the lock file as it gives it up, so none stays behind in /tmp
// (where the sticky bit lets it, for a file of its own). A writer that was waiting on
// the removed file gets it and finds that its path names another file or none: it
// starts again on the path as it is.
TryResult LockTheLockFile(const std::string& path, Clock::time_point deadline, int& locked) {
    for (;;) {
        const int fd = OpenLockFile(path);
        if (fd < 0) return TryResult::Unavailable;
        const TryResult r = FlockUntil(fd, deadline);
        if (r != TryResult::Locked) {
            ::close(fd);
            return r;
        }
        struct stat held {}, named {};
        if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            locked = fd;
            return TryResult::Locked;
        }
        ::close(fd);
    }
}

// Both locks of a folder where they can be had; one of them is enough, none is Unavailable.
TryResult LockFolder(const Folder& f, Clock::time_point deadline, std::vector<std::intptr_t>& held,
                     std::string& lockFile, std::string& why) {
    const auto release = [&] {
        RemoveLockFile(lockFile);
        lockFile.clear();
        for (const std::intptr_t fd : held) ::close(static_cast<int>(fd));
        held.clear();
    };
    const std::string path = LockFilePath(f);
    int fd = -1;
    const TryResult onFile = LockTheLockFile(path, deadline, fd);
    if (onFile == TryResult::Busy) return TryResult::Busy;
    if (onFile == TryResult::Locked) {
        held.push_back(fd);
        lockFile = path;
    }
    const int folderFd = ::open(f.path.empty() ? "." : f.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const TryResult onFolder = folderFd < 0 ? TryResult::Unavailable : FlockUntil(folderFd, deadline);
    if (onFolder == TryResult::Locked) {
        held.push_back(folderFd);
    } else if (folderFd >= 0) {
        ::close(folderFd);
    }
    if (onFolder == TryResult::Busy) {
        release();
        return TryResult::Busy;
    }
    if (!held.empty()) return TryResult::Locked;
    why = "neither a lock file in " + std::string(kLockFolder) + " nor the folder " +
          (f.path.empty() ? std::string(".") : f.path) + " itself can be locked";
    return TryResult::Unavailable;
}

void Unlock(std::intptr_t handle) { ::close(static_cast<int>(handle)); }  // closing drops the flock

#endif

// Takes one more user of a folder this process holds already; false when it holds none.
bool JoinHeld(const std::string& key) {
    std::lock_guard guard(RegistryMutex());
    const auto it = Registry().find(key);
    if (it == Registry().end()) return false;
    ++it->second.users;
    return true;
}

void Register(const std::string& key, std::vector<std::intptr_t> handles, std::string lockFile) {
    std::lock_guard guard(RegistryMutex());
    Registry()[key] = HeldFolder{std::move(handles), std::move(lockFile), 1};
}

void Leave(const std::string& key) {
    std::vector<std::intptr_t> release;
    std::string lockFile;
    {
        std::lock_guard guard(RegistryMutex());
        const auto it = Registry().find(key);
        if (it == Registry().end()) return;
        if (--it->second.users > 0) return;
        release = std::move(it->second.handles);
        lockFile = std::move(it->second.lockFile);
        Registry().erase(it);
    }
    RemoveLockFile(lockFile);
    for (auto h = release.rbegin(); h != release.rend(); ++h) Unlock(*h);
}

}  // namespace

WriterLock::WriterLock(WriterLock&& other) noexcept
    : status_(other.status_), reason_(std::move(other.reason_)), keys_(std::exchange(other.keys_, {})) {}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept {
    if (this != &other) {
        ReleaseAll();
        status_ = other.status_;
        reason_ = std::move(other.reason_);
        keys_ = std::exchange(other.keys_, {});
    }
    return *this;
}

WriterLock::~WriterLock() { ReleaseAll(); }

void WriterLock::ReleaseAll() {
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) Leave(*it);
    keys_.clear();
}

WriterLock WriterLock::ForFiles(const std::vector<std::string>& files, std::chrono::milliseconds wait) {
    const Clock::time_point deadline = Clock::now() + wait;
    // One entry per folder, whatever paths name it, in the order of their identities.
    std::vector<Folder> folders;
    WriterLock lock;
    for (const std::string& file : files) {
        for (const std::string& path : {FolderOf(file), FolderOf(ResolveLinks(file))}) {
            std::optional<Folder> f = IdentifyFolder(path);
            if (!f) {
                lock.status_ = Status::Unavailable;
                lock.reason_ = "the folder of " + file + " cannot be reached";
                return lock;
            }
            if (std::none_of(folders.begin(), folders.end(), [&](const Folder& g) { return g.key == f->key; }))
                folders.push_back(std::move(*f));
        }
    }
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) { return a.key < b.key; });

    for (const Folder& f : folders) {
        if (JoinHeld(f.key)) {
            lock.keys_.push_back(f.key);
            continue;
        }
        std::vector<std::intptr_t> handles;
        std::string lockFile;
        switch (LockFolder(f, deadline, handles, lockFile, lock.reason_)) {
            case TryResult::Locked:
                Register(f.key, std::move(handles), std::move(lockFile));
                lock.keys_.push_back(f.key);
                break;
            case TryResult::Busy:
                lock.status_ = Status::Busy;
                lock.ReleaseAll();
                return lock;
            case TryResult::Unavailable:
                lock.status_ = Status::Unavailable;
                lock.ReleaseAll();
                return lock;
        }
    }
    return lock;
}

std::string WriterLockBusyMessage(const std::string& what) {
    return what + " was not written: another editor or tessarol-cli is writing to the same data files and did not finish "
                  "in time";
}

std::string WriterLockUnavailableMessage(const std::string& what, const std::string& why) {
    return what + " was not written: the writers' lock cannot be taken (" + why +
           "), and nothing is written without it";
}

}  // namespace tess

