#pragma once

#include <string>
#include <string_view>
#include <vector>

// The record of runs: a CSV file in UTF-8 with a byte-order mark, one line per run, only ever
// appended to. Each line goes out in one write() on a file opened for appending and is flushed
// to disk before the call returns, so a kill at any moment costs at most the line being written.
namespace runrecord {

inline constexpr const char* kFileName = "计时记录.csv";

// A field quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);
// The fields joined by commas, ending in CRLF.
std::string CsvLine(const std::vector<std::string>& fields);

// Appends `line` to `path`; a file that is new (or empty) first gets the mark and `header`.
// Writers in other processes are kept out by an advisory lock. False when the file cannot be
// opened or written.
bool Append(const std::string& path, const std::string& header, const std::string& line);

}  // namespace runrecord
