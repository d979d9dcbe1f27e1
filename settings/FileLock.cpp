/*
 * Finds the file a path really names and takes an exclusive flock on a hidden lock file beside it,
 * polling with growing pauses until a deadline; the lock lives as long as the descriptor.
 */
#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

std::string FileLock::TargetName(const std::string& path) {
    struct stat st {};
    // Only a link is resolved; where realpath fails, as for a dangling link, the name is used as
    // given.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            std::string target(real);
            free(real);
            return target;
        }
    }
    return path;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
    const std::string target = TargetName(path);
    const size_t slash = target.rfind('/');
    lockName_ = slash == std::string::npos
                    ? "." + target + ".lock"
                    : target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".lock";
    // O_NOFOLLOW refuses a lock name that is itself a link; flock needs no write access, so a
    // read-only descriptor still locks.
    fd_ = open(lockName_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
        fd_ = open(lockName_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd_ < 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (error != EWOULDBLOCK || now >= deadline) {
            // Only contention counts as timed out; any other flock error leaves no lock, and the
            // write may still go on.
            timedOut_ = error == EWOULDBLOCK;
            close(fd_);
            fd_ = -1;
            return;
        }
        // Short pauses at first: a writer of our own holds the lock for milliseconds.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        std::this_thread::sleep_for(std::min(pause, left));
        // Pauses go 2, 4, 8, 16, 32, then 50 ms each, and never run past the deadline.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock
    }
}
