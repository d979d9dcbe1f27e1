#pragma once

#include <string>
#include <string_view>

#include "FileLock.h"
#include "SettingsWriteError.h"

// Replaces the file at `path` with `bytes`: a temporary file in the same directory, flushed,
// then renamed over the old one, so that a crash or power cut leaves the old file or the new
// one, never a part of either. The old file's mode and, where allowed, its owner are kept; a
// symbolic link is followed and survives. Temporary files that killed writes of the same file
// left behind are removed first (only names of the form ".<name>.tmp<digits>_<digits>").
// A writable file that cannot be replaced (no temporary file can be made beside it, or it
// cannot be renamed over in a sticky directory) is written over in place and flushed instead.
// Raises SettingsWriteError("Unable to write to <full name>") when the file cannot be
// written; the old file is then unchanged and no temporary file is left.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// The same for a caller that holds the file's lock around its own read and change.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes, const FileLock& held);
