#include <windows.h>

#include "RunRecord.h"
#include "WidePath.h"

namespace runrecord {
namespace {

// The cause, in the operator's words.
std::string Reason(DWORD error, const std::string& path) {
    switch (error) {
        case ERROR_ACCESS_DENIED: {
            const DWORD attributes = GetFileAttributesW(widepath::Wide(path).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return "这是一个文件夹，不是文件";
            return "没有写入权限（文件只读或不可更改）";
        }
        case ERROR_WRITE_PROTECT:
            return "所在的磁盘只读";
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return "所在的文件夹不存在";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "磁盘已满";
        case ERROR_LOCK_VIOLATION:
        case ERROR_SHARING_VIOLATION:
            return "另一个程序锁定了这个文件";
        default:
            return "系统错误：" + std::to_string(error);
    }
}

bool WriteAll(HANDLE file, const std::string& data) {
    DWORD written = 0;
    return WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
           written == data.size();
}

}  // namespace

AppendResult Append(const std::string& path, const std::string& header,
                    const std::vector<std::string>& lines) {
    AppendResult result;
    if (lines.empty()) return result;
    // Append-only access: every write lands at the end, as with O_APPEND.
    HANDLE file = CreateFileW(widepath::Wide(path).c_str(), GENERIC_READ | FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.error = Reason(GetLastError(), path);
        return result;
    }
    // Waiting here would stop the clock for as long as the other program pleases.
    OVERLAPPED whole{};
    LARGE_INTEGER size{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        result.error = Reason(GetLastError(), path);
    } else if (!GetFileSizeEx(file, &size)) {
        result.error = Reason(GetLastError(), path);
    } else {
        for (const std::string& line : lines) {
            std::string data;
            if (size.QuadPart == 0 && result.written == 0) {
                data = "\xEF\xBB\xBF" + header;
            } else if (result.written == 0) {
                // A line cut short by a full disk or a power cut stays alone on its line.
                OVERLAPPED at{};
                const ULONGLONG last = static_cast<ULONGLONG>(size.QuadPart - 1);
                at.Offset = static_cast<DWORD>(last);
                at.OffsetHigh = static_cast<DWORD>(last >> 32);
                char lastByte = '\n';
                DWORD read = 0;
                if (ReadFile(file, &lastByte, 1, &read, &at) && read == 1 && lastByte != '\n')
                    data = "\r\n";
            }
            data += line;
            if (!WriteAll(file, data)) {
                result.error = Reason(GetLastError(), path);
                break;
            }
            ++result.written;
        }
        // The lines written stay counted: another try would write them twice.
        if (result.written > 0 && !FlushFileBuffers(file) && result.error.empty())
            result.error = Reason(GetLastError(), path);
    }
    CloseHandle(file);  // also releases the lock
    return result;
}

}  // namespace runrecord
