/*
 * Reads a whole disk file on Windows through its UTF-16 name. The buffer is sized from the file
 * size plus one and doubled until ReadFile returns no bytes. An open error for a missing or
 * invalid name counts as missing.
 */
#include <windows.h>

#include <algorithm>

#include "WholeFile.h"
#include "WidePath.h"

WholeFile ReadWholeFile(const std::string& fileName, std::string& out) {
    out.clear();
    // Shared for delete too, so that a reader never stops another program's replacement.
    HANDLE file = CreateFileW(widepath::Wide(fileName).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                       error == ERROR_INVALID_NAME
                   ? WholeFile::Missing
                   : WholeFile::Unusable;
    }
    LARGE_INTEGER size{};
    // A pipe, console or any other handle that is not a disk file is refused as unusable.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return WholeFile::Unusable;
    }
    out.resize(static_cast<size_t>(size.QuadPart) + 1);
    size_t used = 0;
    for (;;) {
        if (used == out.size()) out.resize(out.size() * 2);
        // ReadFile takes a 32-bit count, so each call asks for at most 1 GiB and a larger file is
        // read in several passes.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(out.size() - used, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(file, out.data() + used, chunk, &n, nullptr)) {
            CloseHandle(file);
            out.clear();
            return WholeFile::Unusable;
        }
        if (n == 0) break;
        used += n;
    }
    CloseHandle(file);
    out.resize(used);
    return WholeFile::Read;
}
