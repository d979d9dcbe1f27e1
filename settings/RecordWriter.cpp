/*
 * Queues record lines and hands each leading run for one path to runrecord::Append, dropping from
 * the front only what was written.
 */
#include "RecordWriter.h"

#include <vector>

#include "RunRecord.h"

RecordWriter::~RecordWriter() { Flush(); }

void RecordWriter::Add(std::string path, std::string line) {
    waiting_.push_back({std::move(path), std::move(line)});
}

void RecordWriter::Flush() {
    error_.clear();
    while (!waiting_.empty()) {
        // The lines for one file go out under one lock.
        const std::string path = waiting_.front().path;
        std::vector<std::string> lines;
        for (const Entry& e : waiting_) {
            if (e.path != path) break;
            lines.push_back(e.line);
        }
        const runrecord::AppendResult result = runrecord::Append(path, header_, lines);
        // On error the unwritten lines stay at the front and Flush stops, so later lines never
        // overtake them.
        waiting_.erase(waiting_.begin(),
                       waiting_.begin() + static_cast<std::ptrdiff_t>(result.written));
        if (!result.error.empty()) {
            error_ = result.error;
            return;
        }
    }
}
