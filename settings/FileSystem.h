#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The few questions the settings layer asks the file system, with UTF-8 names on every system.
// An empty directory name is the current directory.
namespace files {

bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
// The names in a directory, without "." and "..".
std::vector<std::string> DirectoryNames(const std::string& dir);
// Whether a new file can be made in the directory.
bool DirectoryWritable(const std::string& dir);
// Makes the directory and its missing parents; an existing one is fine.
void MakeDirectories(const std::string& dir);
// A whole file of at most `maxBytes`; false when it is larger or cannot be read.
bool ReadSmallFile(const std::string& path, std::uint64_t maxBytes,
                   std::vector<unsigned char>& bytes);
// The path made absolute against the current directory (unchanged when it already is).
std::string AbsolutePath(const std::string& path);

}  // namespace files
