// Configuration slots, the simulated modem (profile, CDREx, probe, modem database), the
// engine's profile strings, the traffic monitor, the voice line and the telephony queries.
#define VLFAPI32_BUILD
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "dialprops.h"
#include "fapiengine.h"
#include "monitor.h"
#include "vlfapi32.h"

using namespace fapi;
using eng::CallTrace;

namespace {

// The voice modem's name serves twice: it is line device 0 in the list below and the ModemName of
// the factory profile. Changing it changes both.
const char kModemName[] = "Vellora Sim Voice Modem";
// The line devices the simulated machine can offer (SimSetModem chooses how many).
const char* const kDeviceNames[] = {kModemName, "Vellora Sim Fax Modem", "Vellora Sim Data Modem"};
// Bit masks: bits 1, 2, 8 and 10 give 2 + 4 + 256 + 1024 = 1286. The fax modem keeps only bits 1
// and 2, which makes 6.
const uint32_t kVoiceModemClasses = (1u << 1) | (1u << 2) | (1u << 8) | (1u << 10);
const uint32_t kFaxModemClasses = (1u << 1) | (1u << 2);

// Number of entries of kDeviceNames on offer, from 1 to 3. The zero of fresh shared state and any
// value out of range give 1, so an index below this count can be used on the three-name table
// directly.
uint32_t DeviceCount()
{
    LONG n = Engine::Get().S().modemDevices;
    return n >= 1 && n <= 3 ? uint32_t(n) : 1u;
}

// What a probe of the named modem finds: the script's classes when it gave some, else the
// voice modem's for every modem but the fax modem.
uint32_t ProbedClasses(const char* modemName)
{
    // The script's classes win over the name, even when they are 0, because probeClassesSet and
    // not the value decides. Without a script, only an exact, case-sensitive match with the second
    // device name gives the fax modem's classes.
    const SharedState& s = Engine::Get().S();
    if (s.probeClassesSet) return uint32_t(s.probeClasses);
    return strcmp(modemName, kDeviceNames[1]) == 0 ? kFaxModemClasses : kVoiceModemClasses;
}

// Accepts 0 to 255. Callers check this before the slot indexes slotReserved or becomes part of a
// file name.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }

// Builds the path of a slot's file and creates the folder on the way, so readers and writers alike
// can use the path at once. Slot 7 with "PRO" gives SLOT007.PRO; three digits are enough for the
// highest slot, 255.
std::string SlotFile(int32_t slot, const char* ext)
{
    std::string folder = eng::SpoolRoot() + "SLOTS\\";
    eng::MakeFolders(folder);
    char name[32];
    snprintf(name, sizeof(name), "SLOT%03d.%s", slot, ext);
    return folder + name;
}

// One named lock for the slot files, the reservations and the taking and closing of configuration
// handles. It has a name because these are shared between processes, and it is created on the
// first call and kept for the life of the process.
eng::NamedMutex& SlotMutex()
{
    static eng::NamedMutex m(eng::ObjectName("Slots"));
    return m;
}

// The profile of the simulated modem as it leaves the factory.
void DefaultProfile(FAPI_MODEM_PROFILE& p)
{
    // Fields not set below stay zero, and so does the rest of each text field's buffer before its
    // text goes in.
    memset(&p, 0, sizeof(p));
    p.Size = sizeof(p);
    eng::SetField(p.Init1, sizeof(p.Init1), "AT&F");
    eng::SetField(p.Init2, sizeof(p.Init2), "AT&F");
    eng::SetField(p.Init3, sizeof(p.Init3), "AT&F");
    eng::SetField(p.Init4, sizeof(p.Init4), "AT&F");
    eng::SetField(p.FaxDriver, sizeof(p.FaxDriver), "F11 Class 1");
    eng::SetField(p.VoiceDriver, sizeof(p.VoiceDriver), "02 Rockwell");
    eng::SetField(p.ModemName, sizeof(p.ModemName), kModemName);
    p.Capability1 = 1;
    p.Capability2 = 1;
    // The factory profile is that of the voice modem, in its name as well as in its classes. A
    // probe replaces the classes by those of the modem named in the caller's profile.
    p.FaxClasses = kVoiceModemClasses;
    p.SendSpeeds = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 7) | (1u << 8);
    p.ReceiveSpeeds = p.SendSpeeds;
    p.StatusIcon = 1;
}

// Fills p in every case and returns true: from the slot's own file, else from slot 0, else from
// the factory settings. Callers hold SlotMutex, so that the file does not change between the
// fallbacks.
bool LoadProfile(int32_t slot, FAPI_MODEM_PROFILE& p)
{
    std::vector<uint8_t> b;
    // The file is a raw image of the structure, so its length is the only format check. After a
    // change to the layout's size, older files no longer match and the fallbacks below apply.
    if (eng::ReadWholeFile(SlotFile(slot, "PRO"), b) && b.size() == sizeof(p)) {
        memcpy(&p, b.data(), sizeof(p));
        return true;
    }
    // The test for slot 0 ends the recursion. Slot 5 without a file asks slot 0 once, and slot 0
    // without a file goes on to the factory settings.
    if (slot != 0 && LoadProfile(0, p)) return true;  // an unused slot starts as the active one
    DefaultProfile(p);
    return true;
}

// A missing file, or one of another length, leaves the record all zero and still counts as
// success, so a slot never written reads as an empty record.
bool LoadCdrex(int32_t slot, CDREx& c)
{
    std::vector<uint8_t> b;
    memset(&c, 0, sizeof(c));
    if (eng::ReadWholeFile(SlotFile(slot, "CDR"), b) && b.size() == sizeof(c)) memcpy(&c, b.data(), sizeof(c));
    return true;
}

// Modem database: manufacturers and their models.
struct DbModel {
    const char* manufacturer;
    const char* model;
    uint32_t faxClasses;
};
const DbModel kDatabase[] = {
    {"Vellora", "Sim Voice Modem 336", (1u << 1) | (1u << 2) | (1u << 8) | (1u << 10)},
    {"Vellora", "Sim Fax Modem 144", (1u << 1)},
    {"Generic", "Class 1 Fax Modem", (1u << 1)},
    {"Generic", "Class 2 Fax Modem", (1u << 2)},
    {"Generic", "Class 2.0 Fax Modem", (1u << 3)},
};

// Appends name + NUL when it fits (leaving room for the closing empty name).
bool AddName(char* buffer, uint32_t size, uint32_t& used, const char* name)
{
    size_t n = strlen(name) + 1;
    // The extra 1 keeps a byte for the empty name that ends the list. "Vellora" and "Generic" take
    // 8 bytes each, so a buffer of 17 holds both, while with 16 the second is refused (8 + 8 + 1 >
    // 16). A refused name leaves the buffer and the count as they were.
    if (used + n + 1 > size) return false;
    memcpy(buffer + used, name, n);
    used += uint32_t(n);
    return true;
}

// Replaces the whole status block rather than single fields: off hook it shows a voice call, with
// the number when one was dialled, and on hook it is left blank. UpdateStatus runs the change
// under the status lock and moves the status counter. The result is 0, which the hook calls pass
// on as their own.
int32_t StatusVoice(const char* dialled, bool offHook)
{
    Engine::Get().UpdateStatus([&](FAPI_STATUS& s) {
        s = FAPI_STATUS{};
        if (offHook) {
            s.LineState = FAPI_LINE_VOICE;
            s.Activity = FAPI_ACT_VOICE1;
            if (dialled) eng::SetField(s.DialedNumber, sizeof(s.DialedNumber), dialled);
        }
    });
    return 0;
}

}  // namespace

// ---- Configuration handles and slots ---------------------------------------------------------

extern "C" int32_t ENGAPI FapiOpenConfigHandle(uint32_t* handle)
{
    CallTrace t("FapiOpenConfigHandle");
    if (!handle) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    SharedState& s = Engine::Get().S();
    eng::MutexHold hold(SlotMutex(), 5000);
    // Takes the first free entry, and the lock keeps two processes from taking the same one.
    // Handles are the index plus 1, so they run from 1 to 32 and 0 is not a valid handle.
    for (int i = 0; i < kConfigHandles; ++i) {
        if (!s.configHandleUsed[i]) {
            s.configHandleUsed[i] = 1;
            // A reused entry still holds the slot its last user selected, so it is put back to
            // slot 0, the active one.
            s.configHandleSlot[i] = 0;
            *handle = uint32_t(i + 1);
            t.ArgU("handle", *handle);
            return t.Done(0);
        }
    }
    return t.Done(FAPI_ERR_FULL);
}

namespace {
// Turns a handle into its table index, or -1 when it is out of range or not open. Handle 1 gives
// index 0. The range is tested first, because handle 0 would otherwise wrap around in the
// subtraction.
int HandleIndex(uint32_t handle)
{
    if (handle < 1 || handle > uint32_t(kConfigHandles)) return -1;
    return Engine::Get().S().configHandleUsed[handle - 1] ? int(handle - 1) : -1;
}
}  // namespace

extern "C" int32_t ENGAPI FapiCloseConfigHandle(uint32_t handle)
{
    CallTrace t("FapiCloseConfigHandle");
    t.ArgU("handle", handle);
    eng::MutexHold hold(SlotMutex(), 5000);
    int i = HandleIndex(handle);
    if (i < 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // Only the used mark is cleared. The slot number stays behind until FapiOpenConfigHandle hands
    // the entry out again and resets it.
    Engine::Get().S().configHandleUsed[i] = 0;
    return t.Done(0);
}

extern "C" int32_t ENGAPI FapiSelectConfigSlot(uint32_t handle, int32_t slot)
{
    CallTrace t("FapiSelectConfigSlot");
    t.ArgU("handle", handle).Arg("slot", slot);
    int i = HandleIndex(handle);
    if (i < 0 || !ValidSlot(slot)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // The choice is kept in shared state for this handle alone. FapiReadCDREx and FapiWriteCDREx
    // look it up at each call, so it takes effect with the next one.
    Engine::Get().S().configHandleSlot[i] = slot;
    return t.Done(0);
}

extern "C" int32_t ENGAPI FapiReserveSlot(int32_t slot, uint32_t mode, uint32_t)
{
    CallTrace t("FapiReserveSlot");
    t.Arg("slot", slot).ArgU("mode", mode);
    // Slot 0 cannot be reserved, since it is the active slot and the one that slots without a
    // profile fall back to.
    if (!ValidSlot(slot) || slot == 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    eng::MutexHold hold(SlotMutex(), 5000);
    SharedState& s = Engine::Get().S();
    // Test and mark happen under one hold of the lock, so of two processes asking for the same
    // slot one gets it and the other gets FAPI_ERR_BUSY.
    if (s.slotReserved[slot]) return t.Done(FAPI_ERR_BUSY);
    s.slotReserved[slot] = 1;
    return t.Done(0);
}

extern "C" int32_t ENGAPI FapiFreeSlot(int32_t slot, uint32_t)
{
    CallTrace t("FapiFreeSlot");
    t.Arg("slot", slot);
    if (!ValidSlot(slot)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    eng::MutexHold hold(SlotMutex(), 5000);
    Engine::Get().S().slotReserved[slot] = 0;
    // Freeing a slot also deletes its files, so its next user starts from the active profile and
    // an empty CDREx record. Slot 0 keeps its files, because the other slots fall back to its
    // profile.
    if (slot != 0) {
        DeleteFileA(SlotFile(slot, "PRO").c_str());
        DeleteFileA(SlotFile(slot, "CDR").c_str());
    }
    return t.Done(0);
}

extern "C" int32_t ENGAPI FapiReadCDREx(uint32_t handle, CDREx* record, uint32_t size)
{
    CallTrace t("FapiReadCDREx");
    t.ArgU("handle", handle).ArgU("size", size);
    int i = HandleIndex(handle);
    if (i < 0 || !record || size == 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    CDREx c;
    {
        // The lock covers only the file access. The record goes through a local copy, so the
        // caller's memory is written after the lock is released.
        eng::MutexHold hold(SlotMutex(), 5000);
        LoadCdrex(Engine::Get().S().configHandleSlot[i], c);
    }
    // A smaller buffer gets the first part of the record, and a larger one is left untouched past
    // the record's end.
    memcpy(record, &c, std::min<uint32_t>(size, sizeof(c)));
    return t.DoneOut(0, record, std::min<uint32_t>(size, sizeof(c)));
}

extern "C" int32_t ENGAPI FapiWriteCDREx(uint32_t handle, const CDREx* record)
{
    CallTrace t("FapiWriteCDREx");
    t.ArgU("handle", handle).ArgB("record", record, record ? sizeof(*record) : 0);
    int i = HandleIndex(handle);
    if (i < 0 || !record) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    eng::MutexHold hold(SlotMutex(), 5000);
    // The whole record is written, to the slot selected for the handle at this moment, which is
    // slot 0 if none was selected since it was opened.
    bool ok = eng::WriteFileAtomic(SlotFile(Engine::Get().S().configHandleSlot[i], "CDR"), record, sizeof(*record));
    return t.Done(ok ? 0 : FAPI_ERR_STORE);
}

extern "C" int32_t ENGAPI FapiReadProfile(int32_t slot, int32_t defaults, FAPI_MODEM_PROFILE* profile, uint32_t size)
{
    CallTrace t("FapiReadProfile");
    t.Arg("slot", slot).Arg("defaults", defaults).ArgU("size", size);
    if (!ValidSlot(slot) || !profile || size < 4) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    FAPI_MODEM_PROFILE p;
    // A nonzero defaults gives the factory profile without looking at the slot's file, and needs
    // no lock since it reads nothing shared. The slot number must be valid all the same.
    if (defaults) {
        DefaultProfile(p);
    } else {
        eng::MutexHold hold(SlotMutex(), 5000);
        LoadProfile(slot, p);
    }
    uint32_t n = std::min<uint32_t>(size, sizeof(p));
    // Size tells the caller how many bytes it really got: its own size when that is smaller than
    // the structure, else the full size.
    p.Size = n;
    memcpy(profile, &p, n);
    return t.DoneOut(0, profile, n);
}

extern "C" int32_t ENGAPI FapiWriteProfile(int32_t slot, uint32_t, const FAPI_MODEM_PROFILE* profile)
{
    CallTrace t("FapiWriteProfile");
    t.Arg("slot", slot).ArgB("profile", profile, profile ? sizeof(*profile) : 0);
    if (!ValidSlot(slot) || !profile) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // Works on a copy, because the caller's profile is const and its Size may hold anything. The
    // stored image carries the full size.
    FAPI_MODEM_PROFILE p = *profile;
    p.Size = sizeof(p);
    eng::MutexHold hold(SlotMutex(), 5000);
    return t.Done(eng::WriteFileAtomic(SlotFile(slot, "PRO"), &p, sizeof(p)) ? 0 : FAPI_ERR_STORE);
}

extern "C" int32_t ENGAPI FapiProbeModem(int32_t slot, uint32_t mode, FAPI_MODEM_PROFILE* profile, uint32_t size,
                                         FAPI_PROBE_CALLBACK callback)
{
    CallTrace t("FapiProbeModem");
    t.Arg("slot", slot).ArgU("mode", mode).ArgU("size", size).ArgP("callback", reinterpret_cast<const void*>(callback));
    if (!ValidSlot(slot) || !profile || size < sizeof(FAPI_MODEM_PROFILE)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    const SharedState& s = Engine::Get().S();
    // Held: the progress waits at 50 % until the caller stops it or the hold is lifted, for a
    // minute at most.
    for (DWORD start = GetTickCount(); s.probeHold && GetTickCount() - start < 60000;) {
        // A callback that returns 0 cancels the probe. It is asked again after each short sleep,
        // so a cancel is noticed quickly; without a callback only the lifted hold or the time
        // limit ends the wait.
        if (callback && !callback(50)) return t.Done(FAPI_PROBE_CANCELLED);
        Sleep(10);
    }
    // Reports 10, 20 and so on up to 100. The caller's profile and the slot's file are not touched
    // until this loop is through, so a cancelled probe changes neither.
    for (int pct = 10; pct <= 100; pct += 10) {
        Sleep(5);
        if (callback && !callback(pct)) return t.Done(FAPI_PROBE_CANCELLED);
    }
    // A scripted result other than zero is returned as it stands, after the full progress but
    // before the profile is changed or saved.
    if (s.probeResult) return t.Done(int32_t(s.probeResult));
    FAPI_MODEM_PROFILE def;
    DefaultProfile(def);
    // A name the caller has filled in is kept and decides the classes reported below. An empty one
    // becomes the voice modem's, so this has to come before the call of ProbedClasses.
    if (!profile->ModemName[0]) memcpy(profile->ModemName, def.ModemName, sizeof(def.ModemName));
    profile->Capability1 = def.Capability1;
    profile->Capability2 = def.Capability2;
    profile->FaxClasses = ProbedClasses(eng::GetField(profile->ModemName, sizeof(profile->ModemName)).c_str());
    profile->Word1093 = 0;
    profile->SendSpeeds = def.SendSpeeds;
    profile->ReceiveSpeeds = def.ReceiveSpeeds;
    profile->StatusIcon = 1;
    profile->Size = sizeof(*profile);
    {
        eng::MutexHold hold(SlotMutex(), 5000);
        // The probed profile becomes the slot's own, so that a later FapiReadProfile of the slot
        // finds it. Fields the probe does not set are saved as the caller passed them.
        eng::WriteFileAtomic(SlotFile(slot, "PRO"), profile, sizeof(*profile));
    }
    return t.DoneOut(0, profile, sizeof(*profile));
}

extern "C" int32_t ENGAPI FapiAcquireModem(uint32_t a, uint32_t b, uint32_t c)
{
    CallTrace t("FapiAcquireModem");
    t.ArgU("a", a).ArgU("b", b).ArgU("c", c);
    Engine& e = Engine::Get();
    SharedState& s = e.S();
    // Has to come before the test of currentTask: a call whose worker's process is gone would
    // otherwise leave its task there and keep the modem busy.
    e.ReclaimAbandonedCall();
    if (s.currentTask) return t.Done(FAPI_ERR_BUSY);  // the line is sending
    LONG me = LONG(GetCurrentProcessId());
    // Takes the modem in one atomic step if nobody holds it. The old value tells the cases apart:
    // 0 means it is now ours, and our own process id means we held it already. Holds are not
    // counted, so one release ends several acquires.
    LONG owner = InterlockedCompareExchange(&s.modemOwnerPid, me, 0);
    if (owner == 0 || owner == me) return t.Done(0);
    HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, DWORD(owner));
    // A process handle is signalled once the process has ended, so a wait of zero length that
    // times out means the holder still runs. A process that cannot be opened counts as gone.
    bool alive = p && WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
    if (p) CloseHandle(p);
    // The exchange succeeds only while the dead holder's id is still there, so when two processes
    // notice its end together, one takes over and the other gets FAPI_ERR_BUSY.
    if (!alive && InterlockedCompareExchange(&s.modemOwnerPid, me, owner) == owner) return t.Done(0);
    return t.Done(FAPI_ERR_BUSY);
}

extern "C" int32_t ENGAPI FapiReleaseModem(uint32_t a, uint32_t flags, uint32_t c)
{
    CallTrace t("FapiReleaseModem");
    t.ArgU("a", a).ArgU("flags", flags).ArgU("c", c);
    // Clears the holder only if it is this process. A call from another process changes nothing
    // and still returns 0.
    InterlockedCompareExchange(&Engine::Get().S().modemOwnerPid, 0, LONG(GetCurrentProcessId()));
    return t.Done(0);
}

extern "C" int32_t ENGAPI FapiQueryModemDatabase(const char* manufacturer, const char* model, char* buffer,
                                                 uint32_t size, FAPI_MODEM_PROFILE* profile)
{
    CallTrace t("FapiQueryModemDatabase");
    t.ArgS("manufacturer", manufacturer).ArgS("model", model).ArgU("size", size);
    // Three queries share this function. With both names it looks up one model and ignores the
    // buffer, with a manufacturer alone it lists that maker's models, and without a manufacturer
    // it lists the manufacturers, even if a model is given.
    if (manufacturer && model) {
        for (const auto& m : kDatabase) {
            if (strcmp(m.manufacturer, manufacturer) || strcmp(m.model, model)) continue;
            // The profile is optional, so a caller can pass null just to ask whether the model
            // exists. Only the fields set here change; the rest of the caller's profile is kept.
            if (profile) {
                profile->Capability1 = 1;
                profile->Capability2 = 1;
                profile->FaxClasses = m.faxClasses;
                profile->SendSpeeds = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 7) | (1u << 8);
                profile->ReceiveSpeeds = profile->SendSpeeds;
                eng::SetField(profile->DatabaseModel, sizeof(profile->DatabaseModel), m.model);
            }
            return t.Done(0);
        }
        return t.Done(FAPI_ERR_NOT_FOUND);
    }
    if (!buffer || size < 2) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // Clearing the buffer first supplies the empty name that closes the list, since AddName leaves
    // at least one byte free after the last name.
    memset(buffer, 0, size);
    uint32_t used = 0;
    // A list of manufacturers needs no match. A list of models counts as found once a row has the
    // manufacturer's name, so an unknown one gives FAPI_ERR_NOT_FOUND and an empty list.
    bool found = !manufacturer;
    const char* last = nullptr;
    for (const auto& m : kDatabase) {
        if (!manufacturer) {
            // Skips a repeated neighbour: the five rows yield "Vellora" and "Generic" once each.
            if (last && !strcmp(last, m.manufacturer)) continue;
            last = m.manufacturer;
            if (!AddName(buffer, size, used, m.manufacturer)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
        } else if (!strcmp(m.manufacturer, manufacturer)) {
            found = true;
            if (!AddName(buffer, size, used, m.model)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
        }
    }
    // The one byte added to the count is the closing empty name. Both manufacturers make 16 + 1 =
    // 17 bytes.
    return t.DoneOut(found ? 0 : FAPI_ERR_NOT_FOUND, buffer, used + 1);
}

extern "C" int32_t ENGAPI FapiGetModemCaps(FAPI_MODEM_CAPS* caps, uint32_t size)
{
    CallTrace t("FapiGetModemCaps");
    t.ArgU("size", size);
    // This query answers 1 for success and 0 for a missing buffer, unlike the calls here that
    // return 0 when all went well.
    if (!caps || size == 0) return t.Done(0);
    FAPI_MODEM_CAPS c{};
    c.CapabilityBits = 0x0007;
    memcpy(caps, &c, std::min<uint32_t>(size, sizeof(c)));
    return t.DoneOut(1, caps, std::min<uint32_t>(size, sizeof(c)));
}

// The engine's own settings file (VLFAPI.INI in the spool folder).
extern "C" int32_t ENGAPI FapiGetProfileString(const char* section, const char* key, const char* defaultText,
                                               char* buffer, uint32_t size)
{
    CallTrace t("FapiGetProfileString");
    t.ArgS("section", section).ArgS("key", key).ArgU("size", size);
    if (!buffer || size == 0 || !section || !key) return t.Done(0);
    std::string ini = eng::SpoolRoot() + "VLFAPI.INI";
    const char* missing = "\x01missing\x01";
    GetPrivateProfileStringA(section, key, missing, buffer, size, ini.c_str());
    if (strcmp(buffer, missing) == 0) {
        // The key is absent, so the caller's default goes into the buffer, or an empty text when
        // there is none. lstrcpynA cuts it to fit and always ends it with a NUL.
        lstrcpynA(buffer, defaultText ? defaultText : "", int(size));
        return t.Done(0);
    }
    t.ArgS("value", buffer);
    return t.Done(1);
}

extern "C" int32_t ENGAPI FapiStartMonitor(ENG_HWND window, uint32_t message, uint32_t kinds)
{
    CallTrace t("FapiStartMonitor");
    t.ArgP("window", window).ArgU("message", message).ArgU("kinds", kinds);
    return t.Done(StartMonitor(window, message, kinds));
}

extern "C" int32_t ENGAPI FapiStopMonitor(ENG_HWND window)
{
    CallTrace t("FapiStopMonitor");
    t.ArgP("window", window);
    return t.Done(StopMonitor(window));
}

extern "C" int32_t ENGAPI FapiIsMonitorNotice(const void* notice)
{
    return IsNoticeBeingHanded(notice) ? 1 : 0;
}

// ---- Voice line ------------------------------------------------------------------------------

extern "C" int32_t ENGAPI VapiOpenLine(void)
{
    CallTrace t("VapiOpenLine");
    Engine::Get().ReclaimAbandonedCall();
    SharedState& s = Engine::Get().S();
    // The voice line cannot be opened while a task is being sent. The call then returns 0, and 1
    // when the line is open. Abandoned calls are ended first so that a dead sender does not block
    // it.
    if (s.currentTask) return t.Done(0);
    InterlockedExchange(&s.lineOpen, 1);
    return t.Done(1);
}

extern "C" int32_t ENGAPI VapiCloseLine(void)
{
    CallTrace t("VapiCloseLine");
    InterlockedExchange(&Engine::Get().S().lineOpen, 0);
    return t.Done(0);
}

extern "C" int32_t ENGAPI VapiSendCommand(const char* command, uint32_t length, uint32_t mode)
{
    CallTrace t("VapiSendCommand");
    t.ArgB("command", command, command ? length : 0).ArgU("mode", mode);
    // A null command is accepted with length 0, but not with a length that promises bytes.
    if (!command && length) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // No device is behind this: the monitor is shown the command and then a fixed OK, in the order
    // a real exchange would have.
    Notice(TRAFFIC_TO_MODEM, command, length);
    Notice(TRAFFIC_FROM_MODEM, "\r\nOK\r\n");
    return t.Done(0);
}

extern "C" int32_t ENGAPI VapiOnHook(void)
{
    CallTrace t("VapiOnHook");
    InterlockedExchange(&Engine::Get().S().offHook, 0);
    return t.Done(StatusVoice(nullptr, false));
}

extern "C" int32_t ENGAPI VapiOffHook(void)
{
    CallTrace t("VapiOffHook");
    InterlockedExchange(&Engine::Get().S().offHook, 1);
    return t.Done(StatusVoice(nullptr, true));
}

extern "C" int32_t ENGAPI VapiSetAudioPath(uint32_t line, uint32_t path)
{
    CallTrace t("VapiSetAudioPath");
    t.ArgU("line", line).ArgU("path", path);
    InterlockedExchange(&Engine::Get().S().audioPath, LONG(path));
    return t.Done(0);
}

extern "C" int32_t ENGAPI VapiDial(const char* number, uint32_t p1, uint32_t p2, uint32_t p3)
{
    CallTrace t("VapiDial");
    t.ArgS("number", number).ArgU("p1", p1).ArgU("p2", p2).ArgU("p3", p3);
    if (!number) return t.Done(0);
    Engine& e = Engine::Get();
    // VapiOpenLine has to come first. A closed line and a null number both give 0.
    if (!e.S().lineOpen) return t.Done(0);
    // Looks before taking, because only a scripted missing dial tone concerns this call. Any other
    // outcome stays at the front of the script for a later call.
    if (e.PeekOutcome() == OUTCOME_NO_DIALTONE) {
        e.TakeOutcome();
        return t.Done(VAPI_DIAL_NO_DIALTONE);
    }
    InterlockedExchange(&e.S().offHook, 1);
    StatusVoice(number, true);
    return t.Done(VAPI_DIAL_OK);
}

extern "C" int32_t ENGAPI VapiSetSpeakerphone(uint32_t mode)
{
    CallTrace t("VapiSetSpeakerphone");
    t.ArgU("mode", mode);
    InterlockedExchange(&Engine::Get().S().speakerphone, LONG(mode));
    return t.Done(0);
}

extern "C" int32_t ENGAPI VapiEnableEvents(uint32_t mask, uint32_t)
{
    CallTrace t("VapiEnableEvents");
    t.ArgU("mask", mask);
    // Adds to the events already enabled rather than replacing them: enabling 1 and then 4 leaves
    // 5. Taking some away needs VapiDisableEvents.
    InterlockedOr(&Engine::Get().S().eventsEnabled, LONG(mask));
    return t.Done(0);
}

extern "C" int32_t ENGAPI VapiDisableEvents(uint32_t mask)
{
    CallTrace t("VapiDisableEvents");
    t.ArgU("mask", mask);
    InterlockedAnd(&Engine::Get().S().eventsEnabled, LONG(~mask));
    return t.Done(0);
}

extern "C" int32_t ENGAPI VapiClearEvents(uint32_t mask)
{
    CallTrace t("VapiClearEvents");
    t.ArgU("mask", mask);
    // Clears only the pending marks named in the mask. Which events are enabled does not change.
    InterlockedAnd(&Engine::Get().S().eventsPending, LONG(~mask));
    return t.Done(0);
}

extern "C" int32_t ENGAPI VapiTestEvents(uint32_t mask)
{
    SharedState& s = Engine::Get().S();
    // An event counts only if it is pending, enabled and asked for. With pending 6 and enabled 3,
    // a mask of 2 hits and a mask of 4 does not. Testing leaves the event pending until
    // VapiClearEvents.
    LONG hit = s.eventsPending & s.eventsEnabled & LONG(mask);
    CallTrace t("VapiTestEvents");
    t.ArgU("mask", mask);
    return t.Done(hit != 0 ? 1 : 0);
}

extern "C" int32_t ENGAPI VapiSetMicrophoneVolume(uint16_t level)
{
    CallTrace t("VapiSetMicrophoneVolume");
    t.ArgU("level", level);
    InterlockedExchange(&Engine::Get().S().micVolume, level);
    return t.Done(int32_t(level));
}

extern "C" int32_t ENGAPI VapiSetSpeakerVolume(uint16_t level)
{
    CallTrace t("VapiSetSpeakerVolume");
    t.ArgU("level", level);
    InterlockedExchange(&Engine::Get().S().speakerVolume, level);
    return t.Done(int32_t(level));
}

extern "C" int32_t ENGAPI VapiSetMute(int32_t on)
{
    CallTrace t("VapiSetMute");
    t.Arg("on", on);
    InterlockedExchange(&Engine::Get().S().mute, on ? 1 : 0);
    return t.Done(1);
}

extern "C" int32_t ENGAPI VapiGetCapabilities(FAPI_VOICE_CAPS* caps, uint32_t size)
{
    CallTrace t("VapiGetCapabilities");
    t.ArgU("size", size);
    if (!caps || size == 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    FAPI_VOICE_CAPS c{};
    c.CapabilityBits = FAPI_VOICE_CAP_SPEAKERPHONE;
    c.RecordDevices = (1u << VOICE_DEV_HANDSET) | (1u << VOICE_DEV_LINE) | (1u << VOICE_DEV_MODEM_MIC) |
                      (1u << VOICE_DEV_HEADSET);
    c.PlayDevices = (1u << VOICE_DEV_HANDSET) | (1u << VOICE_DEV_LINE) | (1u << VOICE_DEV_LINE_SPEAKER) |
                    (1u << VOICE_DEV_MODEM_SPEAKER) | (1u << VOICE_DEV_HEADSET);
    const SharedState& s = Engine::Get().S();
    // The flag decides and not the value, so a script can also say that no device can play by
    // setting playDevices to 0.
    if (s.playDevicesSet)
        c.PlayDevices = uint32_t(s.playDevices);
    c.FeatureBits = 0x000F;
    memcpy(caps, &c, std::min<uint32_t>(size, sizeof(c)));
    return t.DoneOut(0, caps, std::min<uint32_t>(size, sizeof(c)));
}

namespace {
// Play formats of the simulated voice modem: mono PCM at 8 and 11.025 kHz, 8 and 16 bits.
bool PlayFormat(int32_t index, WAVEFORMATEX& f)
{
    static const struct { DWORD rate; WORD bits; } formats[] = {{8000, 8}, {8000, 16}, {11025, 8}, {11025, 16}};
    if (index < 0 || index >= 4) return false;
    memset(&f, 0, sizeof(f));
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = formats[index].rate;
    f.wBitsPerSample = formats[index].bits;
    f.nBlockAlign = WORD(f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return true;
}
}  // namespace

extern "C" int32_t ENGAPI VapiGetPlayQualitiesEx(uint32_t handle)
{
    CallTrace t("VapiGetPlayQualitiesEx");
    t.ArgU("handle", handle);
    const SharedState& s = Engine::Get().S();
    // A handle that is not open gives 0 formats. An open one gives the script's number when there
    // is one, else the 4 of PlayFormat's table.
    return t.Done(HandleIndex(handle) < 0 ? 0 : s.playFormatsSet ? int32_t(s.playFormats) : 4);
}

extern "C" int32_t ENGAPI VapiGetPlayFormatEx(uint32_t handle, int32_t index, void* buffer, uint32_t size)
{
    CallTrace t("VapiGetPlayFormatEx");
    t.ArgU("handle", handle).Arg("index", index).ArgU("size", size);
    WAVEFORMATEX f;
    const SharedState& s = Engine::Get().S();
    // A script can shorten the list: with playFormats at 2, indexes 0 and 1 are answered and 2
    // gives 0. It cannot lengthen it, as PlayFormat still refuses indexes from 4 on.
    if (s.playFormatsSet && index >= s.playFormats) return t.Done(0);
    if (HandleIndex(handle) < 0 || !PlayFormat(index, f)) return t.Done(0);
    // The buffer is optional. The result is the full size of the structure even if less was
    // copied, so a caller can ask for the size first.
    if (buffer) memcpy(buffer, &f, std::min<uint32_t>(size, sizeof(f)));
    return t.DoneOut(int32_t(sizeof(f)), buffer, buffer ? std::min<uint32_t>(size, sizeof(f)) : 0);
}

// ---- Telephony -------------------------------------------------------------------------------

extern "C" int32_t ENGAPI TapiGetLineDevice(ENG_HWND, uint32_t index, void* record, uint32_t size)
{
    CallTrace t("TapiGetLineDevice");
    t.ArgU("index", index).ArgU("size", size);
    if (index >= DeviceCount() || !record || size < 4) return t.Done(1);
    const char* name = kDeviceNames[index];
    const uint32_t nameSize = uint32_t(strlen(name) + 1);
    // The record is the fixed part followed by the name with its NUL. The voice modem's name adds
    // 24 bytes.
    uint32_t need = uint32_t(sizeof(FAPI_LINE_DEVICE) + nameSize);
    auto* d = static_cast<FAPI_LINE_DEVICE*>(record);
    // Too small a buffer is not an error: the result is 0 and NeededSize tells how much to bring
    // for a second call. A caller must compare NeededSize with its own size before it reads the
    // name.
    if (size < need) {
        memset(record, 0, std::min<uint32_t>(size, sizeof(FAPI_LINE_DEVICE)));
        d->NeededSize = need;
        return t.Done(0);
    }
    memset(record, 0, need);
    d->NeededSize = need;
    // The name is given as an offset from the start of the record, so the record can be copied
    // elsewhere and stay valid.
    d->NameOffset = sizeof(FAPI_LINE_DEVICE);
    // A null module asks for a system icon, which is shared, so the receiver must not destroy it.
    d->Icon = uint32_t(reinterpret_cast<uintptr_t>(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION))));
    memcpy(static_cast<char*>(record) + sizeof(FAPI_LINE_DEVICE), name, nameSize);
    return t.DoneOut(0, record, need);
}

namespace {
// A location's id is its index here. The count 2 is written out in the functions below, so a new
// location means changing those as well.
const char* const kLocations[] = {"Default Location", "Office"};
}

extern "C" int32_t ENGAPI TapiDialingProperties(ENG_HWND window, const char* modemName, uint32_t)
{
    CallTrace t("TapiDialingProperties");
    t.ArgS("modemName", modemName);
    if (!modemName) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // The telephony system's own dialog, where the user chooses the location dialled from.
    uint32_t location = Engine::Get().S().currentLocation;
    // The dialog must start on an existing entry, so an unknown stored id falls back to the first
    // location.
    if (location >= 2) location = 0;
    // The dialog works on the local copy, and the shared location changes only when it returns
    // true.
    if (fapi::ShowDialingProperties((HWND)window, modemName, {kLocations[0], kLocations[1]}, location))
        Engine::Get().S().currentLocation = location;
    return t.Done(0);
}

extern "C" int32_t ENGAPI TapiGetLocations(ENG_HWND, void* list, uint32_t size)
{
    CallTrace t("TapiGetLocations");
    t.ArgU("size", size);
    if (!list || size < 4) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    const uint32_t n = 2;
    // Layout of the answer: the header, then the two entries, then the names one after another.
    // The names take 17 + 7 = 24 bytes with their NULs.
    uint32_t need = uint32_t(sizeof(FAPI_LOCATION_LIST) + n * sizeof(FAPI_LOCATION_ENTRY));
    for (const char* name : kLocations) need += uint32_t(strlen(name) + 1);
    auto* l = static_cast<FAPI_LOCATION_LIST*>(list);
    // As in TapiGetLineDevice, a short buffer gets only NeededSize and the result 0, so that the
    // caller can come back with enough room.
    if (size < need) {
        memset(list, 0, std::min<uint32_t>(size, sizeof(FAPI_LOCATION_LIST)));
        l->NeededSize = need;
        return t.Done(0);
    }
    memset(list, 0, need);
    l->NeededSize = need;
    l->Count = n;
    l->FirstEntryOffset = sizeof(FAPI_LOCATION_LIST);
    l->CurrentLocation = Engine::Get().S().currentLocation;
    // Offset of the first name, just past the entries. Each round moves it on by the name's length
    // and its NUL, so "Office" starts 17 bytes after "Default Location".
    uint32_t text = uint32_t(sizeof(FAPI_LOCATION_LIST) + n * sizeof(FAPI_LOCATION_ENTRY));
    for (uint32_t i = 0; i < n; ++i) {
        auto* e = reinterpret_cast<FAPI_LOCATION_ENTRY*>(static_cast<char*>(list) + sizeof(FAPI_LOCATION_LIST) +
                                                         i * sizeof(FAPI_LOCATION_ENTRY));
        e->Id = i;
        e->NameOffset = text;
        strcpy(static_cast<char*>(list) + text, kLocations[i]);
        text += uint32_t(strlen(kLocations[i]) + 1);
    }
    return t.DoneOut(0, list, need);
}

extern "C" int32_t ENGAPI TapiSetLocation(ENG_HWND, uint32_t locationId)
{
    CallTrace t("TapiSetLocation");
    t.ArgU("locationId", locationId);
    // Refuses unknown ids, so that the stored location stays one that TapiGetLocations lists.
    if (locationId >= 2) return t.Done(FAPI_ERR_NOT_FOUND);
    Engine::Get().S().currentLocation = locationId;
    return t.Done(0);
}
