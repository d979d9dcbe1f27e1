#pragma once

#include <string>
#include <string_view>

namespace atomicfile {

// The system's own replacement of `path` by `content` (temporary file beside it, flushed, moved
// over it; in place where that cannot be done). False when the file cannot be written.
bool ReplaceBytes(const std::string& path, std::string_view content, bool locked);

}  // namespace atomicfile
