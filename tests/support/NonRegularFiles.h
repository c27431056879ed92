#pragma once
// Files that are not regular files, made for real in a test's scratch folder, and a
// watchdog that ends a test which blocks where it must not.

#ifndef _WIN32

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

namespace tess {

// A named pipe with neither reader nor writer: a blocking open of it waits forever.
inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

// A Unix domain socket bound at path; the socket file stays after the descriptor closes.
inline bool MakeSocketFile(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// While alive, a test that runs longer than `seconds` ends the whole test program with
// a message and exit code 124: a call that blocks fails the test instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds = 20) {
        std::signal(SIGALRM, &Fire);
        alarm(seconds);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() { alarm(0); }

private:
    static void Fire(int) {
        static const char kText[] = "watchdog: the test blocked and was ended\n";
        (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
        _exit(124);
    }
};

}  // namespace tess

#endif
