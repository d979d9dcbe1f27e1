#include "SettingsWriteError.h"

#include "FileSystem.h"

SettingsWriteError SettingsWriteError::ForFile(const std::string& path) {
    return SettingsWriteError("Unable to write to " + files::AbsolutePath(path));
}
