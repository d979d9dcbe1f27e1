/*
 * POSIX answers to the settings layer's file questions, each a direct call on stat, opendir,
 * access, mkdir or a binary stream; an empty directory name becomes ".".
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>

#include "FileSystem.h"

namespace files {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (const dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
}

bool DirectoryWritable(const std::string& dir) {
    // Making a file needs both write and search rights on the directory.
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

void MakeDirectories(const std::string& dir) {
    // Each prefix ending at a slash is made in turn, with mkdir errors ignored; "a/b/" makes "a"
    // then "a/b".
    for (size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        ::mkdir(dir.substr(0, slash).c_str(), 0755);
    }
}

bool ReadSmallFile(const std::string& path, std::uint64_t maxBytes,
                   std::vector<unsigned char>& bytes) {
    // Opened at the end, so tellg gives the size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file reads as zero bytes and succeeds.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    return true;
}

std::string AbsolutePath(const std::string& path) {
    char buffer[PATH_MAX];
    // A relative path is joined to the working directory; where getcwd fails, the path comes back
    // unchanged.
    if ((path.empty() || path[0] != '/') && getcwd(buffer, sizeof buffer) != nullptr) {
        std::string full = buffer;
        if (full.empty() || full.back() != '/') full += '/';
        return full + path;
    }
    return path;
}

}  // namespace files
