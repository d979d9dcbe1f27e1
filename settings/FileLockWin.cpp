#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "FileLock.h"
#include "WidePath.h"

// Symbolic links are rare on Windows and need rights to make; the name is used as given.
std::string FileLock::TargetName(const std::string& path) { return path; }

FileLock::FileLock(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string lockName = slash == std::string::npos ? "." + path + ".lock"
                                                            : path.substr(0, slash + 1) + "." +
                                                                  path.substr(slash + 1) + ".lock";
    const std::wstring wide = widepath::Wide(lockName);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Hidden, as a dot file is on Linux; a lock file in a folder that cannot be written is
    // still opened for reading when it exists.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        handle = CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) return;
    OVERLAPPED at{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at)) {
        CloseHandle(handle);
        return;
    }
    // Kept as a C runtime descriptor, so that the class is the same on both systems.
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd_ < 0) CloseHandle(handle);
}

FileLock::~FileLock() {
    if (fd_ >= 0) _close(fd_);  // closes the handle, which releases the lock
}
