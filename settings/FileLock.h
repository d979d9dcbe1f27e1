#pragma once

#include <string>

// An advisory lock held by every writer of one file around its read, change and replace, so
// that two processes writing different keys lose nothing. It is an flock() on a lock file
// beside the file (".<name>.lock", kept): a lock on the file itself would stay with the old
// inode that the replacement renames away.
class FileLock {
public:
    // Blocks until the lock is held. Where no lock file can be opened (a directory that
    // cannot be written, where no write can succeed either), goes on without the lock.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }

    // Where the lock and the replacement work: a symbolic link is followed, so that two names
    // of one file share the lock and the link survives the replacement.
    static std::string TargetName(const std::string& path);

private:
    int fd_ = -1;
};
