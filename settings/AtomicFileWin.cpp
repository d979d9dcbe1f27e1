#include <windows.h>

#include <algorithm>
#include <random>

#include "AtomicFile.h"
#include "AtomicReplace.h"
#include "TemporaryName.h"
#include "WidePath.h"

namespace {

bool WriteAll(HANDLE file, std::string_view content) {
    size_t done = 0;
    while (done < content.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// A write killed before its rename leaves its temporary file; under the lock no other
// writer of the file is between creating and renaming one, so all of them are stale.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widepath::Wide(dir + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = widepath::Narrow(found.cFileName);
        if (tempname::IsOwn(name, prefix)) DeleteFileW(widepath::Wide(dir + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// ReplaceFileW keeps the old file's attributes, security and creation time; where it cannot
// work (another volume, a file system without it) a write-through move still replaces the file
// in one step.
bool MoveOver(const std::wstring& temp, const std::wstring& target, bool exists) {
    if (exists && ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    return MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// For a writable file that cannot be replaced: no temporary file can be made beside it (a
// folder the user may not write) or moved over it. Not atomic, but under the lock, and the only
// way such a file can be saved at all.
bool RewriteInPlace(const std::wstring& target, std::string_view content) {
    HANDLE file =
        CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(file, content) && SetEndOfFile(file) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

bool NotAllowed(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

}  // namespace

bool atomicfile::ReplaceBytes(const std::string& path, std::string_view content, bool locked) {
    const std::wstring target = widepath::Wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return false;  // a read-only file stays read-only
    }
    const size_t slash = path.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string prefix =
        tempname::Prefix(slash == std::string::npos ? path : path.substr(slash + 1));
    if (locked) RemoveStaleTemporaries(dir, prefix);

    static std::mt19937 random{std::random_device{}()};
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring temp;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = widepath::Wide(dir + prefix + std::to_string(GetCurrentProcessId()) + "_" +
                              std::to_string(random() % 1000000));
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return exists && NotAllowed(GetLastError()) && RewriteInPlace(target, content);
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(file, content) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (!ok) {
        DeleteFileW(temp.c_str());
        return false;
    }
    if (!MoveOver(temp, target, exists)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        return exists && NotAllowed(error) && RewriteInPlace(target, content);
    }
    return true;
}
