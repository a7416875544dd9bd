/*
 * Keeps mailbox records in memory as a vector sorted by number and turns them into one flat file
 * image and back. Load accepts a file whole or not at all: header, total size and each record must
 * pass before the members are filled. Find, Put and Remove work on the vector and touch no file,
 * so a change lasts only once Save is called. The change stamp is carried along unchanged here;
 * whoever changes records has to advance it.
 */
#include "mailboxdb.h"

#include <string.h>

#include <algorithm>

#include "enginecore.h"

namespace vox {

namespace {

const size_t kHeader = 32;

// The top byte is widened first, because shifting a promoted int of 0x80 or more by 24 would reach
// the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace

bool MailboxDb::ValidRecord(const MAILBOX_RECORD& r)
{
    return r.Size == sizeof(MAILBOX_RECORD) && ValidNumber(r.Number) && r.Type >= MAILBOX_TYPE_VOICE &&
           r.Type <= MAILBOX_TYPE_DATA;
}

bool MailboxDb::Load(const std::string& path)
{
    // Members are cleared first, so a failed load leaves an empty database with stamp 0, not the
    // previous contents.
    records.clear();
    stamp = 0;
    defaultMailbox = 0;
    if (!eng::FileExists(path)) return true;
    std::vector<uint8_t> b;
    if (!eng::ReadWholeFile(path, b) || b.size() < kHeader || memcmp(b.data(), "VLMB", 4) || Le32(&b[4]) != 1)
        return false;
    uint32_t count = Le32(&b[16]);
    // Computed in 64 bits so a huge count cannot wrap and match. Two records need 32 + 2 * 2457 =
    // 4946 bytes. The check also bounds the allocation below by the real file size.
    if (Le32(&b[20]) != sizeof(MAILBOX_RECORD) || b.size() != kHeader + uint64_t(count) * sizeof(MAILBOX_RECORD))
        return false;
    std::vector<MAILBOX_RECORD> loaded(count);
    for (uint32_t i = 0; i < count; ++i) {
        memcpy(&loaded[i], &b[kHeader + size_t(i) * sizeof(MAILBOX_RECORD)], sizeof(MAILBOX_RECORD));
        if (!ValidRecord(loaded[i])) return false;
    }
    stamp = Le32(&b[8]);
    defaultMailbox = Le32(&b[12]);
    records.swap(loaded);
    return true;
}

bool MailboxDb::Save(const std::string& path) const
{
    std::vector<uint8_t> b(kHeader + records.size() * sizeof(MAILBOX_RECORD), 0);
    memcpy(b.data(), "VLMB", 4);
    Put32(&b[4], 1);
    Put32(&b[8], stamp);
    Put32(&b[12], defaultMailbox);
    Put32(&b[16], uint32_t(records.size()));
    Put32(&b[20], sizeof(MAILBOX_RECORD));
    for (size_t i = 0; i < records.size(); ++i) memcpy(&b[kHeader + i * sizeof(MAILBOX_RECORD)], &records[i], sizeof(MAILBOX_RECORD));
    return eng::WriteFileAtomic(path, b.data(), b.size());
}

// The pointer leads into the vector; an insert, a removal or a new load can invalidate it.
MAILBOX_RECORD* MailboxDb::Find(uint32_t number)
{
    for (auto& r : records)
        if (r.Number == number) return &r;
    return nullptr;
}

bool MailboxDb::Put(const MAILBOX_RECORD& r)
{
    if (!ValidRecord(r)) return false;
    if (MAILBOX_RECORD* old = Find(r.Number)) {
        *old = r;
    } else {
        // The binary search relies on the records already being in ascending order.
        auto at = std::lower_bound(records.begin(), records.end(), r.Number,
                                   [](const MAILBOX_RECORD& a, uint32_t n) { return a.Number < n; });
        records.insert(at, r);
    }
    return true;
}

bool MailboxDb::Remove(uint32_t number)
{
    auto it = std::find_if(records.begin(), records.end(), [number](const MAILBOX_RECORD& r) { return r.Number == number; });
    if (it == records.end()) return false;
    records.erase(it);
    // The default must not name a mailbox that has gone.
    if (defaultMailbox == number) defaultMailbox = 0;
    return true;
}

// The engine's defaults for a new mailbox of each type.
void MailboxDb::Defaults(int32_t type, MAILBOX_RECORD& r)
{
    // Clears the whole record first, so Number stays 0 and the caller must set one before
    // ValidRecord accepts it.
    memset(&r, 0, sizeof(r));
    r.Size = sizeof(r);
    r.Type = int16_t(type);
    r.PlayGreeting = 1;
    r.AskPasswordLocally = 0;
    r.AskPasswordRemoteOnly = 1;
    if (type == MAILBOX_TYPE_VOICE) {
        r.Voice.DetectFaxCalls = 1;
        r.Voice.AfterGreetingAction = 0;
        r.Voice.NotifyFaxType = 1;
        r.Voice.NotifyFaxRetries = 3;
        r.Voice.NotifyVoiceRetries = 3;
        r.Voice.MaxMessageLength = 120;
        r.Voice.DiscardShortMessages = 1;
        r.Voice.MinMessageLength = 2;
        r.Voice.NotifyFaxPeriodMethod = 0;
        r.Voice.NotifyFaxPeriod = 1;
        r.Voice.ReportReceiveTime = 1;
        r.Voice.ReportSenderId = 1;
    } else if (type == MAILBOX_TYPE_DATA) {
        r.Data.DataProgramType = 0;
    }
}

}  // namespace vox
