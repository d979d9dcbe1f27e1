/*
 * Reads a whole regular file on POSIX into a string. The string is sized from fstat plus one byte
 * and doubled until read reports the end of the file. Failures are sorted into missing or
 * unusable.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "WholeFile.h"

WholeFile ReadWholeFile(const std::string& fileName, std::string& out) {
    out.clear();
    // Non-blocking, so that a FIFO in the file's place cannot hang a read.
    int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? WholeFile::Missing : WholeFile::Unusable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return WholeFile::Unusable;
    }
    // The spare byte lets a file of exactly st_size bytes end with a read that returns 0 into it,
    // with no doubling.
    out.resize(static_cast<size_t>(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            out.resize(out.size() * 2);
        }
        ssize_t n = read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(fd);
            out.clear();
            return WholeFile::Unusable;
        }
        if (n == 0) {
            break;
        }
        used += static_cast<size_t>(n);
    }
    close(fd);
    out.resize(used);
    return WholeFile::Read;
}
