#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "AtomicReplace.h"

namespace {

bool WriteAll(int fd, std::string_view content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// ".<base>.tmp<pid>_<number>", the only names this writer gives its temporary files.
bool IsOwnTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    std::string_view rest = name.substr(prefix.size());
    size_t underscore = rest.find('_');
    return underscore != std::string_view::npos && AllDigits(rest.substr(0, underscore)) &&
           AllDigits(rest.substr(underscore + 1));
}

// A write killed before its rename leaves its temporary file; under the lock no other
// writer of the file is between creating and renaming one, so all of them are stale.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return;
    }
    while (dirent* entry = readdir(d)) {
        if (IsOwnTemporaryName(entry->d_name, prefix)) {
            unlinkat(dirfd(d), entry->d_name, 0);
        }
    }
    closedir(d);
}

// For a writable file that cannot be replaced: no temporary file can be made beside it (a
// directory the user may not write) or renamed over it (a sticky directory, the file another
// user's). Not atomic, but under the lock, and the only way such a file can be saved at all.
bool RewriteInPlace(const std::string& target, std::string_view content) {
    int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, content) && ftruncate(fd, static_cast<off_t>(content.size())) == 0 &&
              fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    return ok;
}

bool NotAllowed(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

bool atomicfile::ReplaceBytes(const std::string& path, std::string_view content, bool locked) {
    const std::string target = FileLock::TargetName(path);
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || access(target.c_str(), W_OK) != 0)) {
        return false;  // a read-only file stays read-only
    }
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    const std::string prefix =
        "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    if (locked) {
        RemoveStaleTemporaries(dir, prefix);
    }

    static std::mt19937 random{std::random_device{}()};
    int fd = -1;
    std::string temp;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = dir + prefix + std::to_string(getpid()) + "_" + std::to_string(random() % 1000000);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return exists && NotAllowed(errno) && RewriteInPlace(target, content);
        }
    }
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, content);
    if (ok && exists) {
        // Keep the old file's permissions and, where allowed, its owner.
        ok = fchmod(fd, old.st_mode & 07777) == 0;
        if (geteuid() == 0) {
            [[maybe_unused]] int ignored = fchown(fd, old.st_uid, old.st_gid);
        }
    }
    ok = ok && fdatasync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return exists && NotAllowed(error) && RewriteInPlace(target, content);
    }
    if (!ok) {
        unlink(temp.c_str());
    }
    return ok;
}
