// The simulated line as the line simulator drives it: call log, outcomes, engine state,
// ringing, received items and voice events.
#define VLFAPI32_BUILD
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "fapiengine.h"
#include "monitor.h"
#include "simapi.h"

using namespace fapi;
using eng::CallTrace;

namespace {

// Seconds of sound in a RIFF wave file; 0 when it cannot be read.
uint16_t WaveSeconds(const std::vector<uint8_t>& b)
{
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) || memcmp(b.data() + 8, "WAVE", 4)) return 0;
    uint32_t avg = 0, data = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        uint32_t len = b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (uint32_t(b[at + 7]) << 24);
        if (!memcmp(&b[at], "fmt ", 4) && at + 16 <= b.size() && len >= 12)
            avg = b[at + 16] | (b[at + 17] << 8) | (b[at + 18] << 16) | (uint32_t(b[at + 19]) << 24);
        if (!memcmp(&b[at], "data", 4)) data = len;
        // Chunks start on even offsets: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size_t(len) + (len & 1);
    }
    // Rounds to the nearest second, halves upward: 20,000 bytes at 8,000 a second give (20,000 +
    // 4,000) / 8,000 = 3. Without a usable rate the answer is 0, which also avoids dividing by
    // zero.
    return avg ? uint16_t(std::min<uint32_t>(0xFFFF, (data + avg / 2) / avg)) : 0;
}

// The field gets no terminating zero: "AB" in a field of five becomes "AB" and three blanks,
// longer text is cut, and null text leaves it all blank.
void BlankPad(char* field, size_t size, const char* text)
{
    memset(field, ' ', size);
    if (text) memcpy(field, text, std::min(size, strlen(text)));
}

// A dot counts as the start of an extension only after the last slash. So page 2 of "in.box\a.fax"
// is "in.box\a.002", and page 2 of "in.box\a" is "in.box\a.002" too, not "in.002".
std::string PageFile(const std::string& doc, int page)
{
    size_t dot = doc.find_last_of('.');
    size_t slash = doc.find_last_of("\\/");
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? doc.substr(0, dot) : doc;
    char ext[8];
    snprintf(ext, sizeof(ext), ".%03d", page);
    return base + ext;
}

}  // namespace

extern "C" int32_t ENGAPI SimSetLog(const char* path)
{
    eng::CallLog::SetPath(path);
    return 0;
}

extern "C" int32_t ENGAPI SimPushOutcome(int32_t outcome)
{
    CallTrace t("SimPushOutcome");
    t.Arg("outcome", outcome);
    // Checked before the push, so a value out of range never reaches the engine's outcomes. -1 is
    // let through as well.
    if (outcome < -1 || outcome > OUTCOME_NO_DIALTONE) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    Engine::Get().PushOutcome(outcome);
    return t.Done(0);
}

extern "C" int32_t ENGAPI SimSetState(int32_t forced, int32_t state)
{
    CallTrace t("SimSetState");
    t.Arg("forced", forced).Arg("state", state);
    SharedState& s = Engine::Get().S();
    // The state goes in before the flag, so whoever sees the flag newly set finds the new state.
    // The counter is bumped last, when both are in place.
    InterlockedExchange(&s.forcedState, state);
    InterlockedExchange(&s.hasForcedState, forced ? 1 : 0);
    Engine::Get().Bump(FAPI_COUNTER_STATUS);
    return t.Done(0);
}

extern "C" int32_t ENGAPI SimRing(const char* name, const char* number, int32_t pattern, uint32_t rings,
                                  uint32_t msPerRing)
{
    CallTrace t("SimRing");
    t.ArgS("name", name).ArgS("number", number).Arg("pattern", pattern).ArgU("rings", rings);
    // An unknown pattern is not refused but rings as pattern 1; the trace above has already taken
    // the value as given.
    if (pattern < 1 || pattern > 4) pattern = 1;
    Engine& e = Engine::Get();
    // Zero rings still ring once.
    for (uint32_t i = 0; i < std::max<uint32_t>(1, rings); ++i) {
        e.UpdateStatus([&](FAPI_STATUS& s) {
            s = FAPI_STATUS{};
            s.LineState = FAPI_LINE_IDLE;
            s.Activity = FAPI_ACT_RINGING;
            s.RingLine = uint32_t(pattern);
            eng::SetField(s.CallerNumber, sizeof(s.CallerNumber), number ? number : "");
            eng::SetField(s.CallerName, sizeof(s.CallerName), name ? name : "");
        });
        Notice(TRAFFIC_FROM_MODEM, "\r\nRING\r\n");
        Sleep(msPerRing);
        // While the line simulator holds steps, a ring lasts until its status was read (at
        // most 30 s, for an observer that went away).
        for (DWORD start = GetTickCount(); e.S().holdSteps && GetTickCount() - start < 30000;) {
            // The ring is over once statusSeen has caught up with the status counter. Clearing
            // holdSteps also ends the wait, as the loop tests it on each pass.
            if (e.S().statusSeen == e.S().counters[FAPI_COUNTER_STATUS]) break;
            Sleep(1);
        }
    }
    // Takes the caller's name and number out of the status, so they do not outlast the ringing.
    e.UpdateStatus([](FAPI_STATUS& s) { s = FAPI_STATUS{}; });
    return t.Done(0);
}

namespace {

// The modem traffic of an incoming call: it rings, the engine answers, a fax comes page by
// page, the engine hangs up. A caller who leaves nothing only rings.
void IncomingTraffic(int32_t kind, const char* source)
{
    Notice(TRAFFIC_FROM_MODEM, "\r\nRING\r\n");
    if (kind == FAPI_KIND_CALL) return;
    Notice(TRAFFIC_TO_MODEM, "ATA\r");
    // Relies on the order of the kinds: those below FAPI_KIND_DATA are faxes, those from
    // FAPI_KIND_VOICE on are voice. A new kind has to fit this order, here and in StoreReceived.
    Notice(TRAFFIC_FROM_MODEM, kind >= FAPI_KIND_VOICE ? "\r\nVCON\r\n" : "\r\nCONNECT\r\n");
    if (kind < FAPI_KIND_DATA) {
        // Pages are counted up to the first missing number, at most 999. StoreReceived copies
        // pages by the same rule, so the traffic shows as many pages as the entry will count.
        for (int p = 1; p < 1000 && eng::FileExists(PageFile(source, p)); ++p) {
            Notice(TRAFFIC_TO_MODEM, "AT+FRM=96\r");
            Notice(TRAFFIC_FROM_MODEM, "\r\nCONNECT\r\n");
            Notice(TRAFFIC_FROM_MODEM, "\r\nOK\r\n");
        }
    }
    Notice(TRAFFIC_TO_MODEM, "ATH0\r");
    Notice(TRAFFIC_FROM_MODEM, "\r\nOK\r\n");
}

}  // namespace

extern "C" int32_t ENGAPI SimDeliver(int32_t kind, const char* source, uint32_t mailbox, const char* name,
                                     const char* number, const char* remoteId, int32_t result)
{
    CallTrace t("SimDeliver");
    t.Arg("kind", kind).ArgS("source", source).ArgU("mailbox", mailbox);
    if (kind < 0 || kind > FAPI_KIND_CALL) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // Tested before any traffic is reported, so a missing source does not ring first and fail
    // afterwards.
    if (kind != FAPI_KIND_CALL && (!source || !eng::FileExists(source))) return t.Done(FAPI_ERR_NOT_FOUND);
    IncomingTraffic(kind, source);
    return t.Done(fapi::StoreReceived(kind, source, mailbox, name, number, remoteId, result));
}

// Stores one received item and returns its entry id, or an error code. The files are written first
// and the log last, so a saved entry finds its files in place; when a later step fails, the files
// already written are deleted again.
int32_t fapi::StoreReceived(int32_t kind, const char* source, uint32_t mailbox, const char* name, const char* number,
                            const char* remoteId, int32_t result)
{
    if (kind < 0 || kind > FAPI_KIND_CALL) return FAPI_ERR_BAD_ARGUMENT;
    const char* ext = kind < FAPI_KIND_DATA ? "FAX" : kind == FAPI_KIND_DATA ? "BFT" : "WAV";
    std::vector<uint8_t> bytes;
    if (kind != FAPI_KIND_CALL && (!source || !eng::ReadWholeFile(source, bytes))) return FAPI_ERR_NOT_FOUND;

    Engine& e = Engine::Get();
    // The id, the base name and the log's new content all depend on what is there now. Without the
    // lock, two deliveries could pick the same name or overwrite each other's entry.
    eng::MutexHold hold(e.QueueMutex(FAPI_QUEUE_RECEIVED), 10000);
    if (!hold.Held()) return FAPI_ERR_LOCKED;
    e.JoinKeptReceived();
    QueueStore log = e.Store(FAPI_QUEUE_RECEIVED);
    // A log that cannot be read is left exactly as it is; the item is kept beside it.
    QueueStore kept = e.KeptReceived();
    const bool logReadable = log.Load() == QueueStore::State::Ok;
    if (!logReadable && kept.Load() != QueueStore::State::Ok) return FAPI_ERR_STORE;
    QueueStore& s = logReadable ? log : kept;
    uint16_t id = e.NextEntryId(s);
    if (!id) return FAPI_ERR_FULL;

    // A base name no file of the folder uses yet.
    std::string folder = e.ReceiveFolder();
    std::string base;
    // Entry 42 tries IN000042, then IN000043 and so on, wrapping after IN999999 and giving up
    // after a million names. The remainder keeps the number at six digits and the name at exactly
    // eight characters.
    for (uint32_t n = id; n < id + 1000000u; ++n) {
        char b[16];
        snprintf(b, sizeof(b), "IN%06u", n % 1000000u);
        WIN32_FIND_DATAA fd;
        // Any extension makes the name taken, since an item's page files share its base name:
        // IN000042.FAX and IN000042.001.
        HANDLE h = FindFirstFileA((folder + b + ".*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) {
            base = b;
            break;
        }
        FindClose(h);
    }
    if (base.empty()) return FAPI_ERR_FULL;

    FAPI_MESSAGE_ENTRY m{};
    m.EntryId = id;
    // Copies exactly eight characters, with no terminating zero.
    memcpy(m.BaseName, base.data(), 8);
    m.Kind = uint8_t(kind);
    m.Mailbox = mailbox;
    BlankPad(m.Name, sizeof(m.Name), name);
    BlankPad(m.Number, sizeof(m.Number), number);
    BlankPad(m.UserId, sizeof(m.UserId), remoteId);
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Years are counted from 1980 to fit a byte: 2024 is stored as 44, and 2235 is the last that
    // fits.
    m.Year = uint8_t(now.wYear - 1980);
    m.Month = uint8_t(now.wMonth);
    m.Day = uint8_t(now.wDay);
    m.Hour = uint8_t(now.wHour);
    m.Minute = uint8_t(now.wMinute);
    m.Second = uint8_t(now.wSecond);
    m.Result = uint8_t(result);

    std::vector<std::string> written;
    auto undo = [&]() {
        for (const auto& f : written) DeleteFileA(f.c_str());
    };
    std::string target = folder + base + "." + ext;
    if (kind != FAPI_KIND_CALL) {
        if (!eng::WriteFileAtomic(target, bytes.data(), bytes.size())) return FAPI_ERR_STORE;
        // Listed only after a successful write, so undo deletes just what this call has made.
        written.push_back(target);
    }
    if (kind < FAPI_KIND_DATA) {
        uint16_t pages = 0;
        for (int p = 1; p < 1000 && eng::FileExists(PageFile(source, p)); ++p) {
            if (!eng::CopyOneFile(PageFile(source, p), PageFile(target, p))) {
                // A copy the disk could not take may still have made its file (the base name
                // is this entry's own, so nothing of another's is there).
                DeleteFileA(PageFile(target, p).c_str());
                undo();
                return FAPI_ERR_STORE;
            }
            written.push_back(PageFile(target, p));
            pages = uint16_t(p);
        }
        m.PageCount = pages;
    } else if (kind >= FAPI_KIND_VOICE && kind != FAPI_KIND_CALL) {
        m.VoiceLength = WaveSeconds(bytes);
    }
    // The entry is stored as the raw bytes of the structure. Its size must match the store's fixed
    // record size, as Save cuts or zero-fills to that size without complaint.
    s.records.emplace_back(reinterpret_cast<uint8_t*>(&m), reinterpret_cast<uint8_t*>(&m) + sizeof(m));
    if (!s.Save()) {
        undo();
        return FAPI_ERR_STORE;
    }
    // Announced only after the save, so a reader that reacts to the change finds the new entry in
    // the file.
    e.Changed(FAPI_QUEUE_RECEIVED);
    return id;
}

extern "C" int32_t ENGAPI SimRaiseEvents(uint32_t mask)
{
    CallTrace t("SimRaiseEvents");
    t.ArgU("mask", mask);
    // Adds to the events already pending instead of replacing them; a mask of 0 changes nothing.
    InterlockedOr(&Engine::Get().S().eventsPending, LONG(mask));
    return t.Done(0);
}

extern "C" int32_t ENGAPI SimGetFolder(int32_t which, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return FAPI_ERR_BAD_ARGUMENT;
    Engine& e = Engine::Get();
    // Any other value of which, 2 included, gives the spool root.
    std::string f = which == 0 ? e.OutgoingFolder() : which == 1 ? e.ReceiveFolder() : which == 3 ? PollFolder() : eng::SpoolRoot();
    lstrcpynA(buffer, f.c_str(), int(size));
    // A path that does not fit is still copied, cut short and terminated, but the result reports
    // the error. Four characters need a size of at least 5.
    return f.size() < size ? 0 : FAPI_ERR_BAD_ARGUMENT;
}

extern "C" int32_t ENGAPI SimServePoll(void)
{
    CallTrace t("SimServePoll");
    return t.Done(ServePoll(Engine::Get()));
}

extern "C" int32_t ENGAPI SimSetModem(int32_t what, uint32_t value)
{
    CallTrace t("SimSetModem");
    t.Arg("what", what).ArgU("value", value);
    SharedState& s = Engine::Get().S();
    switch (what) {
    case SIM_MODEM_RESET:
        // Clears the values together with their Set flags.
        for (volatile LONG* v : {&s.modemDevices, &s.probeResult, &s.probeHold, &s.probeClassesSet, &s.probeClasses,
                                 &s.playFormatsSet, &s.playFormats, &s.playDevicesSet, &s.playDevices})
            InterlockedExchange(v, 0);
        break;
    case SIM_MODEM_DEVICES:
        // 0 is refused here; only the reset puts it back.
        if (value < 1 || value > 3) return t.Done(FAPI_ERR_BAD_ARGUMENT);
        InterlockedExchange(&s.modemDevices, LONG(value));
        break;
    case SIM_MODEM_PROBE_RESULT:
        InterlockedExchange(&s.probeResult, LONG(value));
        break;
    case SIM_MODEM_PROBE_HOLD:
        InterlockedExchange(&s.probeHold, value ? 1 : 0);
        break;
    case SIM_MODEM_PROBE_CLASSES:
        // The value is written before its flag, so a reader that sees the flag does not pick up an
        // older value. The flag tells a value set to 0 from one not set at all; the play formats
        // and devices below work alike.
        InterlockedExchange(&s.probeClasses, LONG(value));
        InterlockedExchange(&s.probeClassesSet, 1);
        break;
    case SIM_MODEM_PLAY_FORMATS:
        if (value > 4) return t.Done(FAPI_ERR_BAD_ARGUMENT);
        InterlockedExchange(&s.playFormats, LONG(value));
        InterlockedExchange(&s.playFormatsSet, 1);
        break;
    case SIM_MODEM_PLAY_DEVICES:
        InterlockedExchange(&s.playDevices, LONG(value));
        InterlockedExchange(&s.playDevicesSet, 1);
        break;
    default:
        return t.Done(FAPI_ERR_BAD_ARGUMENT);
    }
    return t.Done(0);
}

extern "C" int32_t ENGAPI SimWorkerPasses(void)
{
    return int32_t(Engine::Get().S().workerPasses);
}

extern "C" int32_t ENGAPI SimHoldSteps(int32_t on)
{
    CallTrace t("SimHoldSteps");
    t.Arg("on", on);
    // Any nonzero value is stored as 1. Storing 0 also releases a SimRing that is waiting for its
    // status to be read.
    InterlockedExchange(&Engine::Get().S().holdSteps, on ? 1 : 0);
    return t.Done(0);
}
