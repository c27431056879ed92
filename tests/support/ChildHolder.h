#pragma once
// A child process that takes hold of something (opens a file, takes the writers'
// lock) and keeps it until it is released or killed: another program, as real as
// the code under test meets it. Fork one while the test process itself holds no
// writers' lock, or the child would count itself among that lock's holders.

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileLock.h"
#include "platform/FileOps.h"

namespace tess {

class ChildHolder {
public:
    // `take` runs in the child and tells whether it got hold; what it takes stays
    // taken until the child ends.
    explicit ChildHolder(const std::function<bool()>& take) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release_[1]);
            char c = take() ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            (void)!read(release_[0], &c, 1);  // returns once the parent closes its end
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        char c = 'n';
        holding_ = read(ready[0], &c, 1) == 1 && c == 'y';
        close(ready[0]);
    }
    ChildHolder(const ChildHolder&) = delete;
    ChildHolder& operator=(const ChildHolder&) = delete;
    ~ChildHolder() { Release(); }

    bool holding() const { return holding_; }

    // Lets the child end normally.
    void Release() { End(false); }
    // Ends the child as a crash would, without giving it a chance to let go.
    void Kill() { End(true); }

private:
    void End(bool kill) {
        if (pid_ <= 0) return;
        if (kill) ::kill(pid_, SIGKILL);
        close(release_[1]);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool holding_ = false;
};

// Another program holding a file open for reading.
class Holder : public ChildHolder {
public:
    explicit Holder(const std::string& path) : ChildHolder([&path] { return open(path.c_str(), O_RDONLY) >= 0; }) {}
};

// Another writer holding the writers' lock on the folders of `files`.
class LockHolder : public ChildHolder {
public:
    explicit LockHolder(const std::vector<std::string>& files)
        : ChildHolder([&files] {
              // Kept until the child ends: the child leaves by _exit, which runs no destructor.
              return (new WriterLock(WriterLock::ForFiles(files, std::chrono::milliseconds(0))))->Exclusive();
          }) {}
};

// Whether another process could take the writers' lock of the folder of `file` right
// now: the system's flock(1), a program of its own, tries the folder's lock file (see
// FileLock.h) without waiting. A forked child would inherit this process's own locks.
inline bool WritersLockFreeFor(const std::string& file) {
    struct stat st {};
    const std::string folder = FolderOf(file);
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
    const std::string lockFile =
        "/tmp/tessarol-writers-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".lock";
    const bool existed = access(lockFile.c_str(), F_OK) == 0;
    const bool free = std::system(("flock -n '" + lockFile + "' true").c_str()) == 0;
    if (!existed && free) unlink(lockFile.c_str());
    return free;
}

}  // namespace tess

#endif  // _WIN32
