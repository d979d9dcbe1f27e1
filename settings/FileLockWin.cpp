#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "FileLock.h"
#include "WidePath.h"

// Symbolic links are rare on Windows and need rights to make; the name is used as given.
std::string FileLock::TargetName(const std::string& path) { return path; }

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
    const size_t slash = path.find_last_of("/\\");
    lockName_ = slash == std::string::npos
                    ? "." + path + ".lock"
                    : path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".lock";
    const std::wstring wide = widepath::Wide(lockName_);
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
    // Another program may hold the lock for as long as it likes: ask without waiting, a
    // bounded number of times.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &at))
            break;
        const DWORD error = GetLastError();
        const auto now = std::chrono::steady_clock::now();
        if (error != ERROR_LOCK_VIOLATION || now >= deadline) {
            timedOut_ = error == ERROR_LOCK_VIOLATION;
            CloseHandle(handle);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        std::this_thread::sleep_for(std::min(pause, left));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    // Kept as a C runtime descriptor, so that the class is the same on both systems.
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd_ < 0) CloseHandle(handle);
}

FileLock::~FileLock() {
    if (fd_ >= 0) _close(fd_);  // closes the handle, which releases the lock
}
