#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

// Another process holding the advisory lock of a file (flock on `lockPath`) until this object
// goes, or at the latest after `maxSeconds`, so that a writer that waits without limit still
// comes back.
class LockHolder {
public:
    explicit LockHolder(const std::string& lockPath, int maxSeconds = 10) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0) return;
        if (pipe(release) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
            const char one = '1';
            if (write(ready[1], &one, 1) != 1) _exit(1);
            pollfd p{release[0], POLLIN, 0};
            poll(&p, 1, maxSeconds * 1000);  // returns when the parent closes its end
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char got = 0;
        holding_ = pid_ > 0 && read(ready[0], &got, 1) == 1;
        close(ready[0]);
    }
    ~LockHolder() {
        if (release_ >= 0) close(release_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};
