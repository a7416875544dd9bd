// The voice engine's mailbox database file ("DEFAULT.MBX"): a 32-byte header and the mailbox
// records (MAILBOX_RECORD, 2457 bytes each) in number order.
//
// Header (little-endian): "VLMB", uint32 version 1, uint32 change stamp, uint32 default
// mailbox number (0 none), uint32 record count, uint32 record size 2457, 8 bytes reserved.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "voxrec.h"

namespace vox {

class MailboxDb {
public:
    // Reads the file; a missing file is an empty database. false when the file is damaged
    // (it is then left as it is).
    bool Load(const std::string& path);
    bool Save(const std::string& path) const;

    MAILBOX_RECORD* Find(uint32_t number);
    bool Put(const MAILBOX_RECORD& r);       // replaces or inserts, keeps number order
    bool Remove(uint32_t number);

    static bool ValidNumber(uint32_t n) { return n >= MAILBOX_NUMBER_MIN && n <= MAILBOX_NUMBER_MAX; }
    static bool ValidRecord(const MAILBOX_RECORD& r);
    static void Defaults(int32_t type, MAILBOX_RECORD& r);

    uint32_t stamp = 0;
    uint32_t defaultMailbox = 0;
    std::vector<MAILBOX_RECORD> records;
};

}  // namespace vox
