#include "SettingsWriteError.h"

#include <unistd.h>

#include <climits>

SettingsWriteError SettingsWriteError::ForFile(const std::string& path) {
    std::string full = path;
    char buffer[PATH_MAX];
    if ((path.empty() || path[0] != '/') && getcwd(buffer, sizeof buffer) != nullptr) {
        full = buffer;
        if (full.empty() || full.back() != '/') {
            full += '/';
        }
        full += path;
    }
    return SettingsWriteError("Unable to write to " + full);
}
