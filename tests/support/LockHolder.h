#pragma once
// A child process that holds the writers' lock on the folders of some files until
// it is released or killed: another writer, as real as the lock's users meet it.
// Fork it while the test process itself holds no writers' lock.

#ifndef _WIN32

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/FileLock.h"

namespace tess {

class LockHolder {
public:
    explicit LockHolder(const std::vector<std::string>& files) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release_[1]);
            WriterLock lock = WriterLock::ForFiles(files, std::chrono::milliseconds(0));
            char c = lock.Exclusive() ? 'y' : 'n';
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
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { Release(); }

    bool holding() const { return holding_; }

    // Lets the child end normally.
    void Release() { End(false); }
    // Ends the child as a crash would, without giving it a chance to unlock.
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

}  // namespace tess

#endif  // _WIN32
