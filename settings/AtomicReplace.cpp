/*
 * Turns a timed-out lock or a failed platform replacement into SettingsWriteError; the
 * two-argument form holds the lock for one write.
 */
#include "AtomicReplace.h"

#include "AtomicFile.h"

void ReplaceFileAtomically(const std::string& path, std::string_view bytes, const FileLock& held) {
    if (held.TimedOut()) {
        throw SettingsWriteError::ForLockedFile(path, held.LockName());
    }
    // Stale temporaries are cleared only under a lock really held.
    if (!atomicfile::ReplaceBytes(path, bytes, held.Held())) {
        throw SettingsWriteError::ForFile(path);
    }
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    FileLock lock(path);
    ReplaceFileAtomically(path, bytes, lock);
}
