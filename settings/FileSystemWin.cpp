/*
 * Answers questions about paths on Windows through the wide-character API: attribute lookups sort
 * a path into file or folder, a search lists a folder, a probe file tests write access, and small
 * files are read whole. Every narrow path goes through widepath::Wide before each call, and found
 * names come back through widepath::Narrow. An empty path stands for the current folder in
 * lookups, listings and probes.
 */
#include <windows.h>

#include "FileSystem.h"
#include "WidePath.h"

namespace files {
namespace {

DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(widepath::Wide(path.empty() ? "." : path).c_str());
}

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

}  // namespace

bool IsRegularFile(const std::string& path) {
    const DWORD a = Attributes(path);
    // A path whose attributes cannot be read gives INVALID_FILE_ATTRIBUTES and so counts as
    // neither file nor folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsDirectory(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> DirectoryNames(const std::string& dir) {
    std::vector<std::string> names;
    std::string pattern = dir.empty() ? "." : dir;
    if (!EndsInSeparator(pattern)) pattern += '/';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widepath::Wide(pattern + "*").c_str(), &found);
    // A folder that cannot be searched gives an empty list, as an empty folder does.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = widepath::Narrow(found.cFileName);
        // The search also yields the folder itself and its parent; both are left out, and the rest
        // keep the search's order.
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Rights on Windows come from access lists that no attribute shows; making a file is the one
// sure test.
bool DirectoryWritable(const std::string& dir) {
    std::string probe = dir.empty() ? "." : dir;
    if (!EndsInSeparator(probe)) probe += '/';
    // The process id keeps the probes of processes running at once from sharing a name.
    probe += ".zandrel-write-test" + std::to_string(GetCurrentProcessId());
    // With delete-on-close the probe vanishes when the handle closes, so a successful test leaves
    // nothing behind.
    HANDLE file = CreateFileW(widepath::Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

void MakeDirectories(const std::string& dir) {
    // Skips a drive ("C:") and the root of a share ("\\server\share").
    for (size_t slash = dir.find_first_of("/\\", 1); slash != std::string::npos;
         slash = dir.find_first_of("/\\", slash + 1)) {
        CreateDirectoryW(widepath::Wide(dir.substr(0, slash)).c_str(), nullptr);
    }
    // A trailing separator means the loop's last prefix was already the whole path.
    if (!EndsInSeparator(dir)) CreateDirectoryW(widepath::Wide(dir).c_str(), nullptr);
}

bool ReadSmallFile(const std::string& path, std::uint64_t maxBytes,
                   std::vector<unsigned char>& bytes) {
    HANDLE file = CreateFileW(widepath::Wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // A file larger than maxBytes is not read at all.
    bool ok = GetFileSizeEx(file, &size) && static_cast<std::uint64_t>(size.QuadPart) <= maxBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            DWORD n = 0;
            ok = ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                          nullptr) &&
                 n > 0;
            done += n;
        }
    }
    CloseHandle(file);
    return ok;
}

std::string AbsolutePath(const std::string& path) {
    const std::wstring wide = widepath::Wide(path);
    // The first call gives the size needed, counting the terminator; the second gives the
    // characters written without it, so used >= n means the path no longer fits, and then, as on
    // any error, the input comes back unchanged.
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (path.empty() || n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD used = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (used == 0 || used >= n) return path;
    full.resize(used);
    return widepath::Narrow(full);
}

}  // namespace files
