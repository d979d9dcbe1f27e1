#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

// The lines of the record of runs on their way to the file. A line that cannot go out now
// (another program holds the file's lock, the file is read-only or a folder, the disk is full)
// waits here, and every later line waits behind it, so the file keeps the order of the turns
// and no line is written twice.
class RecordWriter {
public:
    explicit RecordWriter(std::string header) : header_(std::move(header)) {}
    // Lines still waiting get a last try.
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Queues a line for `path`; nothing is written until Flush().
    void Add(std::string path, std::string line);
    // Writes what is waiting, in order; stops at the first line that fails. Never waits for
    // another program's lock.
    void Flush();

    // The last Flush() failed: why, in the operator's words; empty after one that wrote all.
    const std::string& Error() const { return error_; }
    size_t Waiting() const { return waiting_.size(); }

private:
    struct Entry {
        std::string path;
        std::string line;
    };
    std::string header_;
    std::deque<Entry> waiting_;
    std::string error_;
};
