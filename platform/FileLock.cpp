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
    std::intptr_t handle = 0;  // POSIX: the folder's descriptor; Windows: the mutex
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

// One folder, opened to learn its identity; the key names it whatever path reached it.
struct Folder {
    std::string key;
    std::intptr_t handle = -1;  // POSIX: an open descriptor to lock; Windows: unused
};

enum class TryResult { Locked, Busy, Unsupported };

#ifdef _WIN32

std::optional<Folder> OpenFolder(const std::string& path) {
    const std::optional<FileIdentity> id = IdentityOfFile(path.empty() ? "." : path);
    if (!id) return std::nullopt;
    Folder f;
    f.key = std::to_string(id->device) + "-" + std::to_string(id->file);
    return f;
}

void CloseFolder(Folder&) {}

// A named mutex per folder: held by one process at a time, given up by the system
// when its holder ends (the next waiter then sees WAIT_ABANDONED and owns it).
TryResult LockFolder(Folder& f, Clock::time_point deadline, std::intptr_t& held) {
    const std::string name = "Local\\tessarol-writers-" + f.key;
    HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
    if (m == nullptr) return TryResult::Unsupported;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const DWORD waitMs = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    const DWORD r = WaitForSingleObject(m, waitMs);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
        held = reinterpret_cast<std::intptr_t>(m);
        return TryResult::Locked;
    }
    CloseHandle(m);
    return r == WAIT_TIMEOUT ? TryResult::Busy : TryResult::Unsupported;
}

void UnlockFolder(std::intptr_t handle) {
    HANDLE m = reinterpret_cast<HANDLE>(handle);
    ReleaseMutex(m);
    CloseHandle(m);
}

#else

std::optional<Folder> OpenFolder(const std::string& path) {
    const int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return std::nullopt;
    }
    Folder f;
    f.key = std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    f.handle = fd;
    return f;
}

void CloseFolder(Folder& f) {
    if (f.handle >= 0) close(static_cast<int>(f.handle));
    f.handle = -1;
}

constexpr std::chrono::milliseconds kPollInterval{10};

// flock() has no timeout: try without blocking until the deadline.
TryResult LockFolder(Folder& f, Clock::time_point deadline, std::intptr_t& held) {
    const int fd = static_cast<int>(f.handle);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held = f.handle;
            f.handle = -1;  // the registry owns the descriptor now
            return TryResult::Locked;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return TryResult::Unsupported;
        if (Clock::now() >= deadline) return TryResult::Busy;
        std::this_thread::sleep_for(kPollInterval);
    }
}

void UnlockFolder(std::intptr_t handle) { close(static_cast<int>(handle)); }  // closing drops the flock

#endif

// Takes one more user of a folder this process holds already; false when it holds none.
bool JoinHeld(const std::string& key) {
    std::lock_guard guard(RegistryMutex());
    const auto it = Registry().find(key);
    if (it == Registry().end()) return false;
    ++it->second.users;
    return true;
}

void Register(const std::string& key, std::intptr_t handle) {
    std::lock_guard guard(RegistryMutex());
    Registry()[key] = HeldFolder{handle, 1};
}

void Leave(const std::string& key) {
    std::intptr_t release = -1;
    {
        std::lock_guard guard(RegistryMutex());
        const auto it = Registry().find(key);
        if (it == Registry().end()) return;
        if (--it->second.users > 0) return;
        release = it->second.handle;
        Registry().erase(it);
    }
    UnlockFolder(release);
}

}  // namespace

WriterLock::WriterLock(WriterLock&& other) noexcept
    : status_(other.status_), keys_(std::exchange(other.keys_, {})) {}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept {
    if (this != &other) {
        ReleaseAll();
        status_ = other.status_;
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
    std::vector<std::string> paths;
    for (const std::string& file : files) {
        paths.push_back(FolderOf(file));
        paths.push_back(FolderOf(ResolveLinks(file)));
    }

    // One entry per folder, whatever paths name it, in the order of their identities.
    std::vector<Folder> folders;
    WriterLock lock;
    for (const std::string& path : paths) {
        std::optional<Folder> f = OpenFolder(path);
        if (!f) {
            lock.status_ = Status::Unsupported;
            continue;
        }
        const bool known = std::any_of(folders.begin(), folders.end(), [&](const Folder& g) { return g.key == f->key; });
        if (known)
            CloseFolder(*f);
        else
            folders.push_back(std::move(*f));
    }
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) { return a.key < b.key; });

    for (Folder& f : folders) {
        if (lock.status_ == Status::Busy) {
            CloseFolder(f);
            continue;
        }
        if (JoinHeld(f.key)) {
            CloseFolder(f);
            lock.keys_.push_back(f.key);
            continue;
        }
        std::intptr_t handle = -1;
        switch (LockFolder(f, deadline, handle)) {
        case TryResult::Locked:
            Register(f.key, handle);
            lock.keys_.push_back(f.key);
            break;
        case TryResult::Busy:
            lock.status_ = Status::Busy;
            lock.ReleaseAll();
            break;
        case TryResult::Unsupported:
            lock.status_ = Status::Unsupported;
            break;
        }
        CloseFolder(f);
    }
    return lock;
}

std::string WriterLockBusyMessage(const std::string& what) {
    return what + " was not written: another editor or tessarol-cli is writing to the same data files and did not finish "
                  "in time";
}

}  // namespace tess
