// One engine queue as a file in the queue log format that direct readers of the engine's logs
// expect: a 4-byte header (number of records - 1, record size - 2; both uint16, little-endian)
// followed by fixed-size records. Received items are 136-byte records; the task queues (0 log,
// 2 scheduled) hold whole task records, each zero-padded to the file's record size, which is
// the size of the largest task.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace fapi {

class QueueStore {
public:
    enum class State { Ok, Corrupt };

    // fixedRecordSize: 136 for received items, 0 for task records.
    QueueStore(std::string path, uint32_t fixedRecordSize) : path_(std::move(path)), fixed_(fixedRecordSize) {}

    // Reads the file; a missing file is an empty queue. A file whose header, size or records
    // do not agree is Corrupt: nothing is read and the file is left as it is.
    State Load();
    // Replaces the file whole.
    bool Save() const;

    const std::string& Path() const { return path_; }
    std::vector<std::vector<uint8_t>> records;

    // Checks a task record: header, entry counts and sizes, total size (at most 65,535).
    static bool ValidTask(const uint8_t* data, size_t available);

private:
    std::string path_;
    uint32_t fixed_;
};

}  // namespace fapi
