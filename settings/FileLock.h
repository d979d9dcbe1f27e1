#pragma once

#include <chrono>
#include <string>

// An advisory lock held by every writer of one file around its read, change and replace, so
// that two processes writing different keys lose nothing. It is an flock() on a lock file
// beside the file (".<name>.lock", kept): a lock on the file itself would stay with the old
// inode that the replacement renames away.
class FileLock {
public:
    // Another program may hold the lock for as long as it likes; the writers run on the
    // window's thread, which must not stop for it.
    static constexpr std::chrono::milliseconds kWait{2000};

    // Waits at most `wait` for the lock; TimedOut() tells when that was not enough. Where no
    // lock file can be opened (a directory that cannot be written), goes on without the lock.
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kWait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Someone else held the lock for the whole wait: a write must not go on.
    bool TimedOut() const { return timedOut_; }
    const std::string& LockName() const { return lockName_; }

    // Where the lock and the replacement work: a symbolic link is followed, so that two names
    // of one file share the lock and the link survives the replacement.
    static std::string TargetName(const std::string& path);

private:
    int fd_ = -1;
    bool timedOut_ = false;
    std::string lockName_;
};
