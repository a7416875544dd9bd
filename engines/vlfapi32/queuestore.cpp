/*
 * Turns a queue file into records in memory and back. Load checks the whole file before it fills
 * records, and Save writes records out as a complete new file. In between the caller edits records
 * directly. Nothing here takes a lock, so a caller sharing the file must hold one from Load to
 * Save.
 */
#include "queuestore.h"

#include <string.h>

#include "enginecore.h"
#include "fapirec.h"

namespace fapi {

namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

// Both entry tables must fill the record exactly: header + phones * phoneSize + files * fileSize
// == total. An entry size counts only when there are such entries.
bool QueueStore::ValidTask(const uint8_t* d, size_t available)
{
    if (!d || available < FAPI_TASK_HEADER_SIZE) return false;
    uint32_t total = Le32(d);
    uint32_t header = Le32(d + 4);
    if (total < FAPI_TASK_HEADER_SIZE || total > FAPI_MAX_TASK_SIZE || total > available) return false;
    if (header < FAPI_TASK_HEADER_SIZE || header > total) return false;
    if (d[8] > FAPI_EVENT_TAKE_OVER_CALL) return false;
    uint32_t phones = Le16(d + 13), files = Le16(d + 15);
    uint32_t phoneSize = Le16(d + 42), fileSize = Le16(d + 44);
    if ((phones && phoneSize < 88) || (files && fileSize < 260)) return false;
    // Summed in 64 bits, since two products of 16-bit values can exceed 32 bits.
    uint64_t need = uint64_t(header) + uint64_t(phones) * phoneSize + uint64_t(files) * fileSize;
    return need == total;
}

QueueStore::State QueueStore::Load()
{
    records.clear();
    std::vector<uint8_t> bytes;
    if (!eng::FileExists(path_)) return State::Ok;
    if (!eng::ReadWholeFile(path_, bytes)) return State::Corrupt;
    if (bytes.size() < 4) return State::Corrupt;
    uint32_t last = Le16(bytes.data());
    // 0xFFFF marks an empty queue; 0 means one record.
    uint32_t count = last == 0xFFFF ? 0 : last + 1;
    uint32_t recSize = Le16(bytes.data() + 2) + 2u;
    if (fixed_ && recSize != fixed_) return State::Corrupt;
    if (!fixed_ && recSize < FAPI_TASK_HEADER_SIZE) return State::Corrupt;
    if (bytes.size() != 4 + uint64_t(count) * recSize) return State::Corrupt;
    std::vector<std::vector<uint8_t>> loaded;
    loaded.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = bytes.data() + 4 + size_t(i) * recSize;
        if (fixed_) {
            loaded.emplace_back(rec, rec + recSize);
        } else {
            if (!ValidTask(rec, recSize)) return State::Corrupt;
            // Drops the zero padding, keeping the task's own length.
            loaded.emplace_back(rec, rec + Le32(rec));
        }
    }
    records.swap(loaded);
    return State::Ok;
}

bool QueueStore::Save() const
{
    uint32_t recSize = fixed_ ? fixed_ : FAPI_TASK_HEADER_SIZE;
    if (!fixed_)
        for (const auto& r : records)
            if (r.size() > recSize) recSize = uint32_t(r.size());
    if (records.size() > 0xFFFF) return false;
    std::vector<uint8_t> bytes(4 + records.size() * size_t(recSize), 0);
    // At most 65,535 records fit (last = 65,534); one more would read as the empty mark.
    uint16_t last = records.empty() ? 0xFFFF : uint16_t(records.size() - 1);
    // A 136-byte record is stored as 134.
    uint16_t size2 = uint16_t(recSize - 2);
    bytes[0] = uint8_t(last);
    bytes[1] = uint8_t(last >> 8);
    bytes[2] = uint8_t(size2);
    bytes[3] = uint8_t(size2 >> 8);
    for (size_t i = 0; i < records.size(); ++i)
        memcpy(&bytes[4 + i * recSize], records[i].data(), records[i].size() < recSize ? records[i].size() : recSize);
    return eng::WriteFileAtomic(path_, bytes.data(), bytes.size());
}

}  // namespace fapi
