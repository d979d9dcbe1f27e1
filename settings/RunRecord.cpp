#include "RunRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// The cause, in the operator's words.
std::string Reason(int error) {
    switch (error) {
        case EISDIR:
            return "这是一个文件夹，不是文件";
        case EACCES:
        case EPERM:
            return "没有写入权限（文件只读或不可更改）";
        case EROFS:
            return "所在的磁盘只读";
        case ENOENT:
        case ENOTDIR:
            return "所在的文件夹不存在";
        case ENOSPC:
        case EDQUOT:
            return "磁盘已满";
        default:
            return std::string("系统错误：") + strerror(error);
    }
}

}  // namespace

AppendResult Append(const std::string& path, const std::string& header,
                    const std::vector<std::string>& lines) {
    AppendResult result;
    if (lines.empty()) return result;
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.error = Reason(errno);
        return result;
    }
    // Waiting here would stop the clock for as long as the other program pleases.
    int locked;
    while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    struct stat info {};
    if (locked != 0) {
        result.error = errno == EWOULDBLOCK ? "另一个程序锁定了这个文件" : Reason(errno);
    } else if (fstat(fd, &info) != 0) {
        result.error = Reason(errno);
    } else {
        for (const std::string& line : lines) {
            std::string data;
            if (info.st_size == 0 && result.written == 0) {
                data = std::string(kBom) + header;
            } else if (result.written == 0) {
                // A line cut short by a full disk or a power cut stays alone on its line.
                char last = '\n';
                if (pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') data = "\r\n";
            }
            data += line;
            if (!WriteAll(fd, data)) {
                result.error = Reason(errno);
                break;
            }
            ++result.written;
        }
        // The lines written stay counted: another try would write them twice.
        if (result.written > 0 && fsync(fd) != 0 && result.error.empty())
            result.error = Reason(errno);
    }
    close(fd);  // also releases the lock
    return result;
}

}  // namespace runrecord
