#include "RunRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace runrecord {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool WriteAll(int fd, const std::string& data) {
    // O_APPEND places each write at the end; a short write (a full disk) is continued.
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool Append(const std::string& path, const std::string& header, const std::string& line) {
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (ok) {
        std::string data;
        if (info.st_size == 0) {
            data = std::string(kBom) + header;
        } else {
            // A line cut short by a full disk or a power cut stays alone on its line.
            char last = '\n';
            if (pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') data = "\r\n";
        }
        data += line;
        ok = WriteAll(fd, data) && fsync(fd) == 0;
    }
    close(fd);  // also releases the lock
    return ok;
}

}  // namespace runrecord
