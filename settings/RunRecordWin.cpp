#include <windows.h>

#include "RunRecord.h"
#include "WidePath.h"

namespace runrecord {

bool Append(const std::string& path, const std::string& header, const std::string& line) {
    // Append-only access: every write lands at the end, as with O_APPEND.
    HANDLE file = CreateFileW(widepath::Wide(path).c_str(), GENERIC_READ | FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED whole{};
    bool ok = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
    LARGE_INTEGER size{};
    ok = ok && GetFileSizeEx(file, &size);
    if (ok) {
        std::string data;
        if (size.QuadPart == 0) {
            data = "\xEF\xBB\xBF" + header;
        } else {
            // A line cut short by a full disk or a power cut stays alone on its line.
            OVERLAPPED at{};
            const ULONGLONG last = static_cast<ULONGLONG>(size.QuadPart - 1);
            at.Offset = static_cast<DWORD>(last);
            at.OffsetHigh = static_cast<DWORD>(last >> 32);
            char lastByte = '\n';
            DWORD read = 0;
            if (ReadFile(file, &lastByte, 1, &read, &at) && read == 1 && lastByte != '\n') {
                data = "\r\n";
            }
        }
        data += line;
        DWORD written = 0;
        ok = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
             written == data.size() && FlushFileBuffers(file);
    }
    CloseHandle(file);  // also releases the lock
    return ok;
}

}  // namespace runrecord
