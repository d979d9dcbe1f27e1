#pragma once

#include <stdexcept>
#include <string>

// Raised when a write cannot be made; the message is "Unable to write to <full file name>".
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // The error for a file named relative to the current directory or absolutely.
    static SettingsWriteError ForFile(const std::string& path);
    // The same, saying that another program kept the file's lock (`lockName`) too long.
    static SettingsWriteError ForLockedFile(const std::string& path, const std::string& lockName);
};
