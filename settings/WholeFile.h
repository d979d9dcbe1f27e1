#pragma once

#include <string>

enum class WholeFile { Read, Missing, Unusable };

// Reads the whole of a regular file into `out` (cleared first). Missing: no such file or
// folder; Unusable: anything else in its place (a folder, a FIFO, a device) or a read error.
WholeFile ReadWholeFile(const std::string& fileName, std::string& out);
