#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The record of runs: a CSV file in UTF-8 with a byte-order mark, one line per run, only ever
// appended to. Each line goes out in one write() on a file opened for appending, and the lines
// are flushed to disk before the call returns, so a kill at any moment costs at most the line
// being written.
namespace runrecord {

inline constexpr const char* kFileName = "计时记录.csv";

// A field quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);
// The fields joined by commas, ending in CRLF.
std::string CsvLine(const std::vector<std::string>& fields);

struct AppendResult {
    size_t written = 0;  // lines appended, from the first
    std::string error;   // why the rest were not, in words for the operator; empty when none failed
};

// Appends `lines` to `path` in order; a file that is new (or empty) first gets the mark and
// `header`. Writers in other processes are kept out by an advisory lock, which is never waited
// for: while another program holds it nothing is written and the error says so.
AppendResult Append(const std::string& path, const std::string& header,
                    const std::vector<std::string>& lines);

}  // namespace runrecord
