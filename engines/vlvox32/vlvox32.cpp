// The voice engine stand-in VLVOX32: the mailbox database, voice status, play and record on
// the simulated voice modem, hold and the music-on-hold block.
#define VLVOX32_BUILD
#include <windows.h>
#include <mmsystem.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>

#include "enginecore.h"
#include "mailboxdb.h"
#include "vlvox32.h"

using eng::CallTrace;

namespace vox {

namespace {

// State of the simulated modem, placed in a named section so that processes mapping it see the
// same playback, recording and hold. It therefore holds plain values and no pointers, and its
// layout must be the same in each of them. No position is stored while running; it is derived from
// startTick.
struct VoxShared {
    uint32_t magic;
    volatile LONG statusStamp;
    volatile LONG simActivity;      // answering-machine activity set by the line simulator
    volatile LONG operation;        // VOX_OP_...
    volatile LONG paused;
    volatile LONG startTick;        // tick at position 0
    volatile LONG pausedAt;         // position while paused
    // Written when a playback starts; a recording leaves the old value, so it has no meaning then.
    volatile LONG duration;         // ms of the file played
    volatile LONG device;
    volatile LONG hold, holdSource;
    volatile LONG openDevices;      // bit n: device n open
    char recordPath[MAX_PATH];
    WAVEFORMATEX recordFormat;
    volatile LONG handsetWaiting;   // set by tests: a play or record on the handset waits for the user
};

// One object per process, joining the shared modem state with this process's own open mailbox
// store. Only one store can be open at a time.
class Vox {
public:
    static Vox& Get()
    {
        // Allocated once and not deleted, so no destructor runs at process exit while other code
        // might still call in.
        static Vox* v = new Vox();
        return *v;
    }
    VoxShared& S() { return *s_; }
    eng::NamedMutex& Audio() { return audio_; }
    // Each step makes VoxStatusUpdatedEx report a change to callers holding an older stamp.
    void Touch() { InterlockedIncrement(&s_->statusStamp); }

    // Mailbox database of this process's open-close cycle.
    std::string dbPath;
    // Held from a successful open until close; this is what keeps other processes out of the file.
    std::unique_ptr<eng::NamedMutex> dbMutex;
    MailboxDb db;
    bool dbOpen = false;
    // Outlives the close, so VoxMailboxesChanged can still look into the file.
    std::string lastPath;

private:
    Vox() : section_(eng::ObjectName("VoxState"), sizeof(VoxShared)), audio_(eng::ObjectName("VoxAudio"))
    {
        // If the section cannot be mapped, the calls still work, but on state that this process
        // alone sees.
        s_ = section_.Data() ? static_cast<VoxShared*>(section_.Data()) : &fallback_;
    }
    eng::SharedSection section_;
    VoxShared* s_;
    VoxShared fallback_{};
    eng::NamedMutex audio_;
};

// Gives the same value for spellings that differ in ASCII letter case or slash direction, so
// C:/Data/A.MBX and c:\data\a.mbx lead to the same mutex name. Processes using one database must
// agree on this calculation.
uint32_t PathHash(const std::string& p)
{
    uint32_t h = 2166136261u;
    for (char c : p) {
        char l = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : (c == '/' ? '\\' : c);
        h = (h ^ uint8_t(l)) * 16777619u;
    }
    return h;
}

// Saves a change: the stamp moves, the file is replaced whole.
bool Commit(Vox& v)
{
    // Advanced before the save so that the file carries the new stamp. When the save fails, the
    // caller has to undo its change in memory.
    ++v.db.stamp;
    return v.db.Save(v.dbPath);
}

// Opening and closing shift a bit by the device number, so any device accepted here must have a
// number below 32.
bool ValidDevice(uint32_t d)
{
    return d == VOICE_DEV_HANDSET || d == VOICE_DEV_LINE || d == VOICE_DEV_LINE_SPEAKER || d == VOICE_DEV_MODEM_SPEAKER ||
           d == VOICE_DEV_MODEM_MIC || d == VOICE_DEV_HEADSET;
}

bool ModemFormat(const void* p, uint32_t size)
{
    // The fields read below end at byte 16. The trailing cbSize is not needed, so the shorter
    // 16-byte PCM form passes as well.
    if (!p || size < 16) return false;
    const auto* f = static_cast<const WAVEFORMATEX*>(p);
    return f->wFormatTag == WAVE_FORMAT_PCM && f->nChannels == 1 &&
           (f->nSamplesPerSec == 8000 || f->nSamplesPerSec == 11025) && (f->wBitsPerSample == 8 || f->wBitsPerSample == 16);
}

// The derived fields must agree with the others: 16 bits on one channel give 2 bytes a block, and
// 8000 blocks a second give 16000 bytes.
WAVEFORMATEX RecordFormat()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 8000;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 16000;
    return f;
}

// Milliseconds of a RIFF wave file; -1 when it is not one.
long WaveMs(const std::string& path)
{
    std::vector<uint8_t> b;
    if (!eng::ReadWholeFile(path, b) || b.size() < 12 || memcmp(b.data(), "RIFF", 4) || memcmp(&b[8], "WAVE", 4))
        return -1;
    uint32_t avg = 0, data = 0;
    bool haveData = false;
    // Walks the chunks that follow the 12-byte RIFF header. Each has a four-letter name and a
    // length, so at least 8 bytes must remain.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t len = b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (uint32_t(b[at + 7]) << 24);
        // The average byte rate sits 8 bytes into the chunk body, which is 16 after the chunk
        // start.
        if (!memcmp(&b[at], "fmt ", 4) && at + 20 <= b.size())
            avg = b[at + 16] | (b[at + 17] << 8) | (b[at + 18] << 16) | (uint32_t(b[at + 19]) << 24);
        if (!memcmp(&b[at], "data", 4)) {
            data = len;
            haveData = true;
        }
        // Chunks are padded to even length: a body of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size_t(len) + (len & 1);
    }
    // A missing or zero byte rate would mean dividing by zero. An empty data chunk is allowed,
    // which is why its presence is tracked apart from its length; it gives 0 ms.
    if (!avg || !haveData) return -1;
    // The product needs 64 bits, since 32 overflow from 4,294,968 data bytes on. 32000 bytes at
    // 16000 a second give 2000 ms.
    return long(uint64_t(data) * 1000 / avg);
}

// Writes a silent wave file of the given length; with 0 ms it is the 44-byte header alone.
bool WriteWave(const std::string& path, const WAVEFORMATEX& f, uint32_t ms)
{
    uint32_t data = uint32_t(uint64_t(f.nAvgBytesPerSec) * ms / 1000);
    // Rounds down to whole sample blocks. At 22050 bytes a second, 301 ms give 6637 bytes, cut to
    // 6636 for 2-byte blocks. A block size of 0 from the caller's format is treated as 1, because
    // ModemFormat does not check that field.
    data -= data % (f.nBlockAlign ? f.nBlockAlign : 1);
    std::vector<uint8_t> b(44 + data, 0);
    if (f.wBitsPerSample == 8) memset(&b[44], 0x80, data);  // 8-bit silence
    auto put32 = [&](size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { memcpy(&b[at], &v, 2); };
    memcpy(&b[0], "RIFF", 4);
    // The RIFF length leaves out its own first 8 bytes: 44 + data - 8.
    put32(4, 36 + data);
    memcpy(&b[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, f.wFormatTag);
    put16(22, f.nChannels);
    put32(24, f.nSamplesPerSec);
    put32(28, f.nAvgBytesPerSec);
    put16(32, f.nBlockAlign);
    put16(34, f.wBitsPerSample);
    memcpy(&b[36], "data", 4);
    put32(40, data);
    return eng::WriteFileAtomic(path, b.data(), b.size());
}

// The unsigned subtraction stays right when the tick counter wraps. The result is not limited to
// the file length; callers that need that do it themselves.
LONG Position(VoxShared& s)
{
    if (s.paused) return s.pausedAt;
    return LONG(GetTickCount() - DWORD(s.startTick));
}

// Ends a playback that has reached its end.
void Settle(Vox& v)
{
    // No timer watches a playback. The status, position, pause and state calls run this first, so
    // the end takes effect, and moves the stamp, at the first such call after it. A paused
    // playback does not end, and a recording runs until stopped or replaced.
    VoxShared& s = v.S();
    if (s.operation == VOX_OP_PLAY && !s.paused && Position(s) >= s.duration) {
        s.operation = VOX_OP_NONE;
        v.Touch();
    }
}

std::string MusicFile() { return eng::SpoolRoot() + "MUSIC.HLD"; }

}  // namespace
}  // namespace vox

using namespace vox;

// ---- Mailbox database --------------------------------------------------------------------------

extern "C" int32_t ENGAPI VoxOpenMailboxStore(uint32_t, uint32_t, const char* path)
{
    CallTrace t("VoxOpenMailboxStore");
    t.ArgS("path", path);
    if (!path || !path[0]) return t.Done(VOX_STORE_FAILED);
    Vox& v = Vox::Get();
    // This process already has a store open: the same path text answers busy, another path fails,
    // as there is room for one store only.
    if (v.dbOpen) return t.Done(v.dbPath == path ? VOX_STORE_BUSY : VOX_STORE_FAILED);
    char name[64];
    snprintf(name, sizeof(name), "VlEngine.Mailboxes.%08x", PathHash(path));
    auto m = std::make_unique<eng::NamedMutex>(name);
    // Another process (or thread) in an open-close cycle of the same database: busy.
    if (!m->Acquire(0)) return t.Done(VOX_STORE_BUSY);
    // The mutex is held before the file is read, so no other process's open-close cycle can change
    // it in between.
    if (!v.db.Load(path)) {
        m->Release();
        return t.Done(VOX_STORE_FAILED);  // damaged: left as it is
    }
    // A missing file loads as an empty database. Writing it out now makes a path that cannot be
    // written fail at open, not at the first change.
    if (!eng::FileExists(path) && !v.db.Save(path)) {
        m->Release();
        return t.Done(VOX_STORE_FAILED);
    }
    v.dbPath = path;
    v.lastPath = path;
    // Ownership moves to the process object only after every step has succeeded; the failing paths
    // above release the local mutex.
    v.dbMutex = std::move(m);
    v.dbOpen = true;
    return t.Done(VOX_STORE_OPENED);
}

extern "C" int32_t ENGAPI VoxCloseMailboxStore(void)
{
    CallTrace t("VoxCloseMailboxStore");
    Vox& v = Vox::Get();
    // Closing without an open store also answers 1. Changes were saved one by one when made, so
    // there is nothing to write here.
    if (v.dbOpen) {
        v.dbOpen = false;
        v.dbMutex->Release();
        v.dbMutex.reset();
        // Drops the records, since another process may change the file from now on.
        v.db = MailboxDb();
    }
    return t.Done(1);
}

extern "C" int32_t ENGAPI VoxMailboxExists(uint32_t number)
{
    CallTrace t("VoxMailboxExists");
    t.ArgU("number", number);
    Vox& v = Vox::Get();
    return t.Done(v.dbOpen && v.db.Find(number) ? 1 : 0);
}

extern "C" int32_t ENGAPI VoxGetMailboxNumbers(uint32_t* numbers, int32_t count)
{
    CallTrace t("VoxGetMailboxNumbers");
    t.Arg("count", count);
    Vox& v = Vox::Get();
    if (!v.dbOpen) return t.Done(0);
    // Without an array the answer is the total, so a caller can size its array first.
    if (!numbers) return t.Done(int32_t(v.db.records.size()));
    // A negative count becomes 0, and a large one is cut to the number stored.
    int32_t n = std::min<int32_t>(std::max(count, 0), int32_t(v.db.records.size()));
    for (int32_t i = 0; i < n; ++i) numbers[i] = v.db.records[size_t(i)].Number;
    return t.DoneOut(n, numbers, size_t(n) * 4);
}

extern "C" int32_t ENGAPI VoxGetDefaultMailbox(uint32_t* number)
{
    CallTrace t("VoxGetDefaultMailbox");
    Vox& v = Vox::Get();
    // The lookup is needed because Load does not check that the default number in the header
    // belongs to a stored record.
    if (!number || !v.dbOpen || !v.db.defaultMailbox || !v.db.Find(v.db.defaultMailbox)) return t.Done(0);
    *number = v.db.defaultMailbox;
    t.ArgU("number", *number);
    return t.Done(1);
}

extern "C" int32_t ENGAPI VoxSetDefaultMailbox(uint32_t number)
{
    CallTrace t("VoxSetDefaultMailbox");
    t.ArgU("number", number);
    Vox& v = Vox::Get();
    // The number must be stored, so passing 0 cannot clear the default; deleting that mailbox
    // does.
    if (!v.dbOpen || !v.db.Find(number)) return t.Done(0);
    uint32_t old = v.db.defaultMailbox;
    v.db.defaultMailbox = number;
    if (!Commit(v)) {
        // Memory goes back to the old default, in line with the file that was not replaced.
        v.db.defaultMailbox = old;
        return t.Done(0);
    }
    return t.Done(1);
}

extern "C" int32_t ENGAPI VoxGetMailboxDefaults(int32_t type, MAILBOX_RECORD* record, uint32_t size)
{
    CallTrace t("VoxGetMailboxDefaults");
    t.Arg("type", type).ArgU("size", size);
    // The type range is checked here because Defaults itself takes any value. A larger buffer is
    // accepted and filled only up to the record size.
    if (!record || size < sizeof(MAILBOX_RECORD) || type < MAILBOX_TYPE_VOICE || type > MAILBOX_TYPE_DATA)
        return t.Done(0);
    MailboxDb::Defaults(type, *record);
    return t.DoneOut(1, record, sizeof(*record));
}

extern "C" int32_t ENGAPI VoxReadMailbox(uint32_t number, MAILBOX_RECORD* record, uint32_t size)
{
    CallTrace t("VoxReadMailbox");
    t.ArgU("number", number).ArgU("size", size);
    Vox& v = Vox::Get();
    MAILBOX_RECORD* r = v.dbOpen ? v.db.Find(number) : nullptr;
    // The record is copied out, so the caller holds no pointer into the vector.
    if (!record || size < sizeof(MAILBOX_RECORD) || !r) return t.Done(0);
    memcpy(record, r, sizeof(*record));
    return t.DoneOut(1, record, sizeof(*record));
}

namespace {
// Common part of add and update; mustBeNew makes an existing number an error instead of a
// replacement. The record is validated before its Number is used.
int32_t Store(const MAILBOX_RECORD* record, bool mustBeNew)
{
    Vox& v = Vox::Get();
    if (!v.dbOpen || !record || !MailboxDb::ValidRecord(*record)) return 0;
    if (mustBeNew && v.db.Find(record->Number)) return 0;
    // Copies the whole database, because a failed save must take back the stamp as well as the
    // record.
    MailboxDb before = v.db;
    if (!v.db.Put(*record) || !Commit(v)) {
        v.db = before;
        return 0;
    }
    return 1;
}
}  // namespace

extern "C" int32_t ENGAPI VoxAddMailbox(const MAILBOX_RECORD* record)
{
    CallTrace t("VoxAddMailbox");
    t.ArgB("record", record, record ? sizeof(*record) : 0);
    return t.Done(Store(record, true));
}

extern "C" int32_t ENGAPI VoxUpdateMailbox(const MAILBOX_RECORD* record)
{
    CallTrace t("VoxUpdateMailbox");
    t.ArgB("record", record, record ? sizeof(*record) : 0);
    return t.Done(Store(record, false));
}

extern "C" int32_t ENGAPI VoxDeleteMailbox(uint32_t number)
{
    CallTrace t("VoxDeleteMailbox");
    t.ArgU("number", number);
    Vox& v = Vox::Get();
    if (!v.dbOpen) return t.Done(0);
    // Remove can clear the default mailbox too, so the copy covers records, default and stamp
    // together.
    MailboxDb before = v.db;
    if (!v.db.Remove(number) || !Commit(v)) {
        v.db = before;
        return t.Done(0);
    }
    return t.Done(1);
}

extern "C" int32_t ENGAPI VoxMailboxesChanged(uint32_t* stamp)
{
    CallTrace t("VoxMailboxesChanged");
    Vox& v = Vox::Get();
    if (!stamp) return t.Done(0);
    uint32_t now;
    // While the store is open, the mutex keeps other cycles out and the stamp in memory is
    // current. Otherwise the last opened file is read afresh; before a first open there is no path
    // and the answer is 0.
    if (v.dbOpen) {
        now = v.db.stamp;
    } else {
        MailboxDb peek;
        if (v.lastPath.empty() || !peek.Load(v.lastPath)) return t.Done(0);
        now = peek.stamp;
    }
    t.ArgU("stamp", *stamp);
    // Stamps are compared for being different, not greater, so a caller may start with any value:
    // 12345 against a stored 0 counts as a change.
    if (*stamp == now) return t.Done(0);
    *stamp = now;
    return t.Done(1);
}

// ---- Voice status --------------------------------------------------------------------------

extern "C" int32_t ENGAPI VoxGetStatusEx(uint32_t, VOX_STATUS* status, uint32_t size)
{
    CallTrace t("VoxGetStatusEx");
    t.ArgU("size", size);
    if (!status || size == 0) return t.Done(-1);
    Vox& v = Vox::Get();
    // Ends a finished playback first, so it is not reported as still playing.
    Settle(v);
    VoxShared& s = v.S();
    VOX_STATUS st{};
    // An activity set by the line simulator wins over play and record until it is set back to 0.
    st.Activity = s.simActivity ? uint32_t(s.simActivity)
                  : s.operation == VOX_OP_PLAY ? VOX_ACT_PLAYING
                  : s.operation == VOX_OP_RECORD ? VOX_ACT_RECORDING
                                                 : VOX_ACT_IDLE;
    st.Reserved8 = uint32_t(s.hold);
    // A smaller buffer gets the first part of the structure; bytes beyond the structure are left
    // alone.
    memcpy(status, &st, std::min<uint32_t>(size, sizeof(st)));
    return t.DoneOut(0, status, std::min<uint32_t>(size, sizeof(st)));
}

extern "C" int32_t ENGAPI VoxStatusUpdatedEx(uint32_t, uint32_t, uint32_t* stamp)
{
    Vox& v = Vox::Get();
    // Must run before the stamp is read, as it may move it when a playback has ended.
    Settle(v);
    CallTrace t("VoxStatusUpdatedEx");
    if (!stamp) return t.Done(0);
    t.ArgU("stamp", *stamp);
    uint32_t now = uint32_t(v.S().statusStamp);
    if (*stamp == now) return t.Done(0);
    *stamp = now;
    return t.Done(1);
}

// ---- Play and record -----------------------------------------------------------------------

extern "C" int32_t ENGAPI VoxOpenDevice(uint32_t device)
{
    CallTrace t("VoxOpenDevice");
    t.ArgU("device", device);
    if (!ValidDevice(device)) return t.Done(1);
    // One bit per device, with no count: opening twice still needs a single close. The interlocked
    // call keeps changes by other processes to other bits.
    InterlockedOr(&Vox::Get().S().openDevices, LONG(1u << device));
    return t.Done(0);
}

extern "C" int32_t ENGAPI VoxCloseDevice(uint32_t device)
{
    CallTrace t("VoxCloseDevice");
    t.ArgU("device", device);
    if (!ValidDevice(device)) return t.Done(1);
    InterlockedAnd(&Vox::Get().S().openDevices, ~LONG(1u << device));
    return t.Done(0);
}

extern "C" int32_t ENGAPI VoxPlayFile(uint32_t device, const char* path, uint32_t start)
{
    CallTrace t("VoxPlayFile");
    t.ArgU("device", device).ArgS("path", path).ArgU("start", start);
    if (!ValidDevice(device) || !path) return t.Done(1);
    // The file is measured before the mutex is taken, so a bad file is refused without disturbing
    // what is running.
    long ms = WaveMs(path);
    if (ms < 0) return t.Done(1);
    Vox& v = Vox::Get();
    eng::MutexHold hold(v.Audio(), 5000);
    VoxShared& s = v.S();
    s.device = LONG(device);
    s.duration = ms;
    s.paused = 0;
    // The start is dated back by the wanted offset: starting at 200 ms on tick 10000 stores 9800,
    // so the position is 200 at once. An offset past the end is cut to the length, and the
    // playback then ends at the next check.
    s.startTick = LONG(GetTickCount() - std::min<DWORD>(start, DWORD(ms)));
    // Set after the other fields, because readers take no mutex and use the operation to decide
    // whether those fields count.
    s.operation = VOX_OP_PLAY;
    v.Touch();
    return t.Done(0);
}

extern "C" int32_t ENGAPI RecordFile(uint32_t device, const char* path, const void* format, uint32_t size)
{
    CallTrace t("RecordFile");
    t.ArgU("device", device).ArgS("path", path).ArgB("format", format, format ? size : 0);
    if (!ValidDevice(device) || !path || !ModemFormat(format, size)) return t.Done(1);
    Vox& v = Vox::Get();
    WAVEFORMATEX f{};
    // With a 16-byte format, cbSize keeps the 0 from the initialiser.
    memcpy(&f, format, std::min<uint32_t>(size, sizeof(f)));
    if (!WriteWave(path, f, 0)) return t.Done(1);  // the file can be made
    eng::MutexHold hold(v.Audio(), 5000);
    VoxShared& s = v.S();
    // Path and format go into shared state, so a stop call from another process can write the file
    // too.
    eng::SetField(s.recordPath, sizeof(s.recordPath), path);
    s.recordFormat = f;
    s.device = LONG(device);
    s.paused = 0;
    s.startTick = LONG(GetTickCount());
    s.operation = VOX_OP_RECORD;
    v.Touch();
    return t.Done(0);
}

extern "C" int32_t ENGAPI VoxStop(void)
{
    CallTrace t("VoxStop");
    Vox& v = Vox::Get();
    eng::MutexHold hold(v.Audio(), 5000);
    VoxShared& s = v.S();
    int32_t r = 0;
    // The position must be read before operation and paused are reset. A paused recording gets the
    // length it had at the pause.
    if (s.operation == VOX_OP_RECORD) {
        // The recording becomes a wave file of the length recorded (the simulated line is silent).
        if (!WriteWave(s.recordPath, s.recordFormat, uint32_t(Position(s)))) r = 1;
    }
    if (s.operation != VOX_OP_NONE) v.Touch();
    // The operation ends even if the file could not be written; the return value 1 tells of that.
    s.operation = VOX_OP_NONE;
    s.paused = 0;
    return t.Done(r);
}

extern "C" int32_t ENGAPI VoxPause(void)
{
    CallTrace t("VoxPause");
    Vox& v = Vox::Get();
    // A playback already at its end is closed first, so it cannot be paused.
    Settle(v);
    VoxShared& s = v.S();
    if (s.operation == VOX_OP_NONE) return t.Done(1);
    if (!s.paused) {
        // Stored before the flag is set, since Position returns pausedAt as soon as it sees
        // paused. A second pause keeps the first position.
        s.pausedAt = Position(s);
        s.paused = 1;
    }
    return t.Done(0);
}

extern "C" int32_t ENGAPI VoxResume(void)
{
    CallTrace t("VoxResume");
    Vox& v = Vox::Get();
    VoxShared& s = v.S();
    if (s.operation == VOX_OP_NONE) return t.Done(1);
    if (s.paused) {
        // Moves the start forward by the time spent paused: paused at 120 and resumed on tick 5000
        // gives 4880, so counting goes on from 120.
        s.startTick = LONG(GetTickCount() - DWORD(s.pausedAt));
        s.paused = 0;
    }
    return t.Done(0);
}

extern "C" uint32_t ENGAPI VoxGetPosition(void)
{
    Vox& v = Vox::Get();
    Settle(v);
    VoxShared& s = v.S();
    CallTrace t("VoxGetPosition");
    if (s.operation == VOX_OP_NONE) return t.Done(0u);
    LONG p = Position(s);
    // A tick may pass between the check above and this reading, so the value is held at the
    // length. A recording has no such limit.
    if (s.operation == VOX_OP_PLAY) p = std::min<LONG>(p, LONG(s.duration));
    return t.Done(uint32_t(std::max<LONG>(p, 0)));
}

extern "C" int32_t ENGAPI VoxSetPosition(uint32_t position)
{
    CallTrace t("VoxSetPosition");
    t.ArgU("position", position);
    Vox& v = Vox::Get();
    VoxShared& s = v.S();
    // Only a playback can be moved, and only within its length; here 1 means done and 0 refused.
    if (s.operation != VOX_OP_PLAY || LONG(position) > s.duration) return t.Done(0);
    // Position reads pausedAt while paused and startTick otherwise, so the new place goes where it
    // will be looked up.
    if (s.paused)
        s.pausedAt = LONG(position);
    else
        s.startTick = LONG(GetTickCount() - position);
    return t.Done(1);
}

extern "C" int32_t ENGAPI VoxGetAudioState(uint32_t* operation, uint32_t* state, uint32_t* extra)
{
    Vox& v = Vox::Get();
    Settle(v);
    VoxShared& s = v.S();
    // State 1 active, 2 active and waiting for the user at the handset, 3 paused.
    uint32_t now = 1;
    // The order matters: a pause hides the wait at the handset, and without an operation neither
    // counts.
    if (s.operation == VOX_OP_NONE)
        now = 0;
    else if (s.paused)
        now = 3;
    else if (s.handsetWaiting && s.device == VOICE_DEV_HANDSET)
        now = 2;
    // Each output may be null. The device is the one last played or recorded on, even when idle.
    if (operation) *operation = uint32_t(s.operation);
    if (state) *state = now;
    if (extra) *extra = uint32_t(s.device);
    CallTrace t("VoxGetAudioState");
    t.Arg("operation", s.operation).Arg("state", now);
    return t.Done(1);
}

extern "C" int32_t ENGAPI VoxGetRecordFormatCount(void)
{
    return CallTrace("VoxGetRecordFormatCount").Done(1);
}

extern "C" int32_t ENGAPI VoxGetRecordFormat(int32_t index, void* buffer, uint32_t size)
{
    CallTrace t("VoxGetRecordFormat");
    t.Arg("index", index).ArgU("size", size);
    if (index != 0) return t.Done(0);
    WAVEFORMATEX f = RecordFormat();
    // A null buffer asks for the size, 18 bytes; a buffer too small gets 0 and no data.
    if (!buffer) return t.Done(int32_t(sizeof(f)));
    if (size < sizeof(f)) return t.Done(0);
    memcpy(buffer, &f, sizeof(f));
    return t.DoneOut(int32_t(sizeof(f)), buffer, sizeof(f));
}

extern "C" int32_t ENGAPI VoxFormatSupported(const void* format, uint32_t size)
{
    CallTrace t("VoxFormatSupported");
    t.ArgB("format", format, format ? size : 0);
    // RecordFile uses the same test, so a format supported here is not refused there.
    return t.Done(ModemFormat(format, size) ? 1 : 0);
}

extern "C" int32_t ENGAPI VoxFormatAccepted(const void* format, uint32_t size)
{
    CallTrace t("VoxFormatAccepted");
    t.ArgB("format", format, format ? size : 0);
    return t.Done(ModemFormat(format, size) ? 1 : 0);
}

// ---- Hold and music on hold ----------------------------------------------------------------

extern "C" int32_t ENGAPI VoxSetHold(int32_t on, int32_t source)
{
    CallTrace t("VoxSetHold");
    t.Arg("on", on).Arg("source", source);
    Vox& v = Vox::Get();
    v.S().hold = on ? 1 : 0;
    // The source is cleared when hold ends, so no old one remains. The stamp moves on each call,
    // even if nothing differs.
    v.S().holdSource = on ? source : 0;
    v.Touch();
    return t.Done(1);
}

namespace {
// The length is checked before the header is read. The total must match the item count exactly,
// for two items 18 + 2 * 262 = 542, while bytes after it are tolerated.
bool ValidMusic(const uint8_t* b, size_t available)
{
    if (!b || available < sizeof(VOX_MUSIC_ON_HOLD)) return false;
    const auto* h = reinterpret_cast<const VOX_MUSIC_ON_HOLD*>(b);
    return h->HeaderSize == sizeof(VOX_MUSIC_ON_HOLD) && h->Identifier == VOX_MUSIC_ON_HOLD_ID &&
           h->ItemSize == sizeof(VOX_MUSIC_ITEM) && h->ItemCount <= VOX_MUSIC_MAX_ITEMS &&
           h->TotalSize == sizeof(VOX_MUSIC_ON_HOLD) + uint32_t(h->ItemCount) * sizeof(VOX_MUSIC_ITEM) &&
           h->TotalSize <= available;
}
}  // namespace

extern "C" int32_t ENGAPI VoxSetMusicOnHold(uint32_t id, const void* block)
{
    CallTrace t("VoxSetMusicOnHold");
    t.ArgU("id", id);
    const uint8_t* b = static_cast<const uint8_t*>(block);
    if (id != VOX_MUSIC_ON_HOLD_ID || !b) return t.Done(1);
    // The call has no size parameter, so the block itself states its length. The caller must
    // supply at least a full header, and as many bytes as TotalSize says.
    uint32_t total = reinterpret_cast<const VOX_MUSIC_ON_HOLD*>(b)->TotalSize;
    // The total is limited to the largest possible list before the block is checked and written,
    // and a refused block leaves the stored file as it was.
    if (total > sizeof(VOX_MUSIC_ON_HOLD) + VOX_MUSIC_MAX_ITEMS * sizeof(VOX_MUSIC_ITEM) || !ValidMusic(b, total))
        return t.Done(1);
    t.ArgB("block", b, total);
    return t.Done(eng::WriteFileAtomic(MusicFile(), b, total) ? 0 : 1);
}

extern "C" int32_t ENGAPI VoxGetMusicOnHold(uint32_t id, void* buffer, uint32_t size)
{
    CallTrace t("VoxGetMusicOnHold");
    t.ArgU("id", id).ArgU("size", size);
    if (id != VOX_MUSIC_ON_HOLD_ID || !buffer || size < 4) return t.Done(1);
    std::vector<uint8_t> b;
    if (!eng::ReadWholeFile(MusicFile(), b) || !ValidMusic(b.data(), b.size())) {
        VOX_MUSIC_ON_HOLD d{};  // nothing stored yet (or a damaged file): the empty list
        d.TotalSize = d.HeaderSize = sizeof(d);
        d.Identifier = VOX_MUSIC_ON_HOLD_ID;
        d.Volume = 0x80008000u;
        d.ItemSize = sizeof(VOX_MUSIC_ITEM);
        b.assign(reinterpret_cast<uint8_t*>(&d), reinterpret_cast<uint8_t*>(&d) + sizeof(d));
    }
    // Exactly 4 bytes means the caller wants only the total, to allocate a buffer and call again.
    if (size == 4) {
        memcpy(buffer, b.data(), 4);
        return t.DoneOut(0, buffer, 4);
    }
    // No partial list is handed out; the buffer stays untouched.
    if (size < b.size()) return t.Done(1);
    memcpy(buffer, b.data(), b.size());
    return t.DoneOut(0, buffer, b.size());
}

// ---- Line simulator ------------------------------------------------------------------------

extern "C" int32_t ENGAPI SimSetVoxActivity(int32_t activity)
{
    CallTrace t("SimSetVoxActivity");
    t.Arg("activity", activity);
    Vox& v = Vox::Get();
    // Zero gives the status back to the real play and record state.
    InterlockedExchange(&v.S().simActivity, activity);
    v.Touch();
    return t.Done(0);
}

extern "C" int32_t ENGAPI SimSetHandsetWaiting(int32_t waiting)
{
    CallTrace t("SimSetHandsetWaiting");
    t.Arg("waiting", waiting);
    // Changes only the state that VoxGetAudioState gives for the handset; the status stamp does
    // not move.
    InterlockedExchange(&Vox::Get().S().handsetWaiting, waiting ? 1 : 0);
    return t.Done(0);
}
