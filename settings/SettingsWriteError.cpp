/*
 * Builds the two write errors: ForFile names the file by its absolute path, and ForLockedFile adds
 * a second line about the lock that was held.
 */
#include "SettingsWriteError.h"

#include "FileLock.h"
#include "FileSystem.h"

SettingsWriteError SettingsWriteError::ForFile(const std::string& path) {
    return SettingsWriteError("Unable to write to " + files::AbsolutePath(path));
}

SettingsWriteError SettingsWriteError::ForLockedFile(const std::string& path,
                                                     const std::string& lockName) {
    // Only the part after the last '/' of the lock name is shown, and kWait's count is divided by
    // 1000 with truncation, so 2500 shows 2.
    const size_t slash = lockName.rfind('/');
    const std::string lockFile = slash == std::string::npos ? lockName : lockName.substr(slash + 1);
    return SettingsWriteError(std::string(ForFile(path).what()) + "\n另一个程序锁住了这个文件（" +
                              lockFile + "），" + std::to_string(FileLock::kWait.count() / 1000) +
                              " 秒内没有放开；文件没有改动。");
}
