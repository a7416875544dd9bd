// The fax/telephony engine vlfapi32: its operations as the programs of the suite call them.
// Bound by ordinal (vlfapi32.def), except TapiSetLocation, VapiGetPlayFormatEx and
// VapiGetPlayQualitiesEx, which are bound by name. Every operation is caller-cleans (cdecl).
// Results: 0 = success unless the operation's comment says otherwise.
//
// The stand-in engine of this build keeps its state in its spool folder (the common
// application data folder's "Vellora\Engine\", or the folder named by the environment
// variable VL_ENGINE_ROOT, which tests set so that they never share an engine): the queues
// TRANS.LOG, RECV.LOG and SCHD.LOG (in the folders of FAPI_CONFIG, the spool folder when
// those are empty), received item files beside RECV.LOG, FAPI.CFG, the slots' profiles and
// CDREx, and LINE\OUT\CALLnnnnn\ with the documents of every call the line carried.
// VL_ENGINE_LOG (or "linesim log FILE") names a file that receives one line per engine call.
#pragma once

#include "engdefs.h"
#include "fapirec.h"

// Ordinals, for programs that look an operation up at run time (GetProcAddress by ordinal).
enum FAPI_ORDINAL : uint16_t {
    FAPI_ORD_FapiOpen = 2,
    FAPI_ORD_FapiClose = 3,
    FAPI_ORD_FapiOpenConfigHandle = 90,
    FAPI_ORD_FapiCloseConfigHandle = 91,
    FAPI_ORD_FapiSelectConfigSlot = 92,
    FAPI_ORD_FapiGetModemCaps = 99,
    FAPI_ORD_FapiGetState = 100,
    FAPI_ORD_FapiGetConfig = 101,
    FAPI_ORD_FapiSetConfig = 102,
    FAPI_ORD_FapiGetStatus = 103,
    FAPI_ORD_FapiSubmitTask = 104,
    FAPI_ORD_FapiRetrieveTask = 105,
    FAPI_ORD_FapiDeleteTask = 106,
    FAPI_ORD_FapiLockQueueFile = 107,
    FAPI_ORD_FapiUnlockQueueFile = 108,
    FAPI_ORD_FapiCounterChanged = 117,
    FAPI_ORD_FapiBumpCounter = 118,
    FAPI_ORD_FapiQueueUpdated = 122,
    FAPI_ORD_FapiStartMonitor = 124,
    FAPI_ORD_FapiStopMonitor = 125,
    FAPI_ORD_FapiIsMonitorNotice = 126,
    FAPI_ORD_FapiSetOptionBlock = 127,
    FAPI_ORD_FapiSetInitBlock = 129,
    FAPI_ORD_FapiReadCDREx = 151,
    FAPI_ORD_FapiWriteCDREx = 152,
    FAPI_ORD_FapiSubmitCallTask = 154,
    FAPI_ORD_FapiQueueLock = 157,
    FAPI_ORD_FapiQueueUnlock = 158,
    FAPI_ORD_FapiQueueRead = 165,
    FAPI_ORD_FapiQueueDelete = 166,
    FAPI_ORD_FapiQueueChanged = 167,
    FAPI_ORD_FapiQueueWrite = 173,
    FAPI_ORD_FapiAcquireModem = 190,
    FAPI_ORD_FapiReleaseModem = 191,
    FAPI_ORD_FapiReserveSlot = 194,
    FAPI_ORD_FapiFreeSlot = 195,
    FAPI_ORD_FapiReadProfile = 196,
    FAPI_ORD_FapiWriteProfile = 197,
    FAPI_ORD_FapiProbeModem = 198,
    FAPI_ORD_FapiSleep = 251,
    FAPI_ORD_VapiOpenLine = 300,
    FAPI_ORD_VapiCloseLine = 301,
    FAPI_ORD_VapiSendCommand = 304,
    FAPI_ORD_VapiOnHook = 309,
    FAPI_ORD_VapiOffHook = 310,
    FAPI_ORD_VapiSetAudioPath = 315,
    FAPI_ORD_VapiDial = 328,
    FAPI_ORD_VapiSetSpeakerphone = 412,
    FAPI_ORD_VapiEnableEvents = 415,
    FAPI_ORD_VapiDisableEvents = 416,
    FAPI_ORD_VapiClearEvents = 417,
    FAPI_ORD_VapiTestEvents = 418,
    FAPI_ORD_VapiSetMicrophoneVolume = 425,
    FAPI_ORD_VapiSetSpeakerVolume = 426,
    FAPI_ORD_VapiSetMute = 429,
    FAPI_ORD_VapiGetCapabilities = 600,
    FAPI_ORD_TapiGetLineDevice = 800,
    FAPI_ORD_TapiDialingProperties = 801,
    FAPI_ORD_TapiGetLocations = 802,
    FAPI_ORD_FapiGetProfileString = 902,
    FAPI_ORD_FapiQueryModemDatabase = 904,
    // Our own ordinals for the operations bound by name (their callers use the names).
    FAPI_ORD_TapiSetLocation = 803,
    FAPI_ORD_VapiGetPlayQualitiesEx = 610,
    FAPI_ORD_VapiGetPlayFormatEx = 611,
};

// Progress callback of FapiProbeModem: called with a percentage; nonzero to go on.
typedef int32_t(ENGAPI* FAPI_PROBE_CALLBACK)(int32_t percent);

// Voice events (masks of VapiEnableEvents/VapiTestEvents).
enum : uint32_t {
    VAPI_EVENT_FAX_TONE = 0x1000,
    VAPI_EVENT_HANGUP = 0x2000,        // with 0x10000: the remote side hung up
    VAPI_EVENT_REMOTE_HANGUP = 0x10000,
    VAPI_EVENT_RINGBACK = 0x100000,
    VAPI_EVENT_BUSY = 0x800000,
    VAPI_EVENT_CALL_MASK = 0x913000,
};

#define VAPI_DIAL_OK 1
#define VAPI_DIAL_NO_DIALTONE 7

#ifdef __cplusplus
extern "C" {
#endif

// ---- Engine --------------------------------------------------------------------------------
// Opens the connection (command line such as "/e /y<registry path>"); >= 0 opened, < 0 error.
// The worker that sends the scheduled tasks runs in the process that opened the engine.
VLFAPI_DECL int32_t ENGAPI FapiOpen(const char* commandLine);
// Nonzero = closed.
VLFAPI_DECL int32_t ENGAPI FapiClose(void);
// 0 ready, 1 pending, 2 initializing, other values: not available. version may be null.
VLFAPI_DECL int32_t ENGAPI FapiGetState(uint32_t* version, uint32_t reserved1, uint32_t reserved2);
VLFAPI_DECL int32_t ENGAPI FapiGetConfig(FAPI_CONFIG* config, uint32_t size);
VLFAPI_DECL int32_t ENGAPI FapiSetConfig(const FAPI_CONFIG* config);
VLFAPI_DECL int32_t ENGAPI FapiGetStatus(FAPI_STATUS* status, uint32_t size);
VLFAPI_DECL int32_t ENGAPI FapiSetOptionBlock(uint32_t kind, const FAPI_OPTION_BLOCK* block);
VLFAPI_DECL int32_t ENGAPI FapiSetInitBlock(const FAPI_INIT_BLOCK* block);
// Nonzero = filled.
VLFAPI_DECL int32_t ENGAPI FapiGetModemCaps(FAPI_MODEM_CAPS* caps, uint32_t size);
// Nonzero = found; copies at most size bytes (terminated) into buffer, else the default.
VLFAPI_DECL int32_t ENGAPI FapiGetProfileString(const char* section, const char* key, const char* defaultText,
                                                char* buffer, uint32_t size);
// Traffic notices (FAPI_MONITOR_NOTICE) of every process reach window as message while it is
// monitored (the window must belong to the calling process; several windows may monitor).
// The notice is handed to the window's procedure and stays valid until it has returned;
// traffic of the window's own thread is handled before the engine call that made it returns.
// FapiStopMonitor(null) stops every monitor of the calling process.
VLFAPI_DECL int32_t ENGAPI FapiStartMonitor(ENG_HWND window, uint32_t message, uint32_t kinds);
VLFAPI_DECL int32_t ENGAPI FapiStopMonitor(ENG_HWND window);
// Nonzero when notice is the notice the engine is handing to a window on the calling thread
// at this moment (its sizes as the engine wrote them): a window checks the lParam of
// WM_USER+1 with it before reading it, since any program can send it that message.
VLFAPI_DECL int32_t ENGAPI FapiIsMonitorNotice(const void* notice);
VLFAPI_DECL int32_t ENGAPI FapiSleep(uint32_t milliseconds);

// ---- Tasks and queues ----------------------------------------------------------------------
// Checks the record (header, entry counts and sizes, at most 65,535 bytes) and queues it in
// queue 2; the new task's handle (>= 1), or a negative error.
VLFAPI_DECL int32_t ENGAPI FapiSubmitTask(const FAPI_TASK* record);
// Copies min(size, record size) bytes of the task; with size 4 only the total size.
VLFAPI_DECL int32_t ENGAPI FapiRetrieveTask(int32_t handle, void* buffer, uint32_t size);
// Deletes the task (handle 0: aborts the transaction in progress); >= 0 done.
VLFAPI_DECL int32_t ENGAPI FapiDeleteTask(int32_t handle);
// Hands the call in progress over to the engine (a 54-byte header with event type 5).
VLFAPI_DECL int32_t ENGAPI FapiSubmitCallTask(uint32_t line, const FAPI_TASK* record);
// Locks a queue for the calling thread (re-entrant for it; others are refused with a nonzero
// result until it is released). count: entries visible through the access handle (0 = all;
// a mailbox number = that mailbox's received items).
VLFAPI_DECL int32_t ENGAPI FapiQueueLock(uint32_t access, int32_t queue, uint32_t* count);
VLFAPI_DECL int32_t ENGAPI FapiQueueUnlock(uint32_t access, int32_t queue, uint32_t* count);
// by: FAPI_BY_INDEX (which = index among the visible entries) or FAPI_BY_HANDLE (which = task
// handle). Read copies min(size, record size) bytes. Write overwrites the record (a whole task
// record when size equals its total size, else its first size bytes); index -1 appends a new
// entry owned by the access handle and returns its index.
VLFAPI_DECL int32_t ENGAPI FapiQueueRead(uint32_t access, int32_t queue, int32_t by, int32_t which, void* buffer,
                                         uint32_t size);
VLFAPI_DECL int32_t ENGAPI FapiQueueWrite(uint32_t access, int32_t queue, int32_t by, int32_t which,
                                          const void* record, uint32_t size);
VLFAPI_DECL int32_t ENGAPI FapiQueueDelete(uint32_t access, int32_t queue, int32_t by, int32_t which);
// Nonzero when the queue changed since *stamp (which is brought up to date).
VLFAPI_DECL int32_t ENGAPI FapiQueueChanged(uint32_t access, int32_t queue, uint32_t* stamp);
// Tells the engine that a queue was changed in place.
VLFAPI_DECL int32_t ENGAPI FapiQueueUpdated(int32_t queue, uint32_t reserved1, uint32_t reserved2);
// The queue lock for direct readers of the queue log files; out receives the entry count.
VLFAPI_DECL int32_t ENGAPI FapiLockQueueFile(int32_t queue, uint32_t* out);
VLFAPI_DECL int32_t ENGAPI FapiUnlockQueueFile(int32_t queue, uint32_t* out);
// Counters 1 received, 2 scheduled, 3 status, 4 program; they only ever increase.
VLFAPI_DECL int32_t ENGAPI FapiCounterChanged(int32_t counter, uint32_t* stamp);
VLFAPI_DECL int32_t ENGAPI FapiBumpCounter(int32_t counter);

// ---- Configuration slots and modem ---------------------------------------------------------
VLFAPI_DECL int32_t ENGAPI FapiOpenConfigHandle(uint32_t* handle);
VLFAPI_DECL int32_t ENGAPI FapiCloseConfigHandle(uint32_t handle);
VLFAPI_DECL int32_t ENGAPI FapiSelectConfigSlot(uint32_t handle, int32_t slot);
VLFAPI_DECL int32_t ENGAPI FapiReserveSlot(int32_t slot, uint32_t mode, uint32_t reserved);
VLFAPI_DECL int32_t ENGAPI FapiFreeSlot(int32_t slot, uint32_t reserved);
VLFAPI_DECL int32_t ENGAPI FapiReadCDREx(uint32_t handle, CDREx* record, uint32_t size);
VLFAPI_DECL int32_t ENGAPI FapiWriteCDREx(uint32_t handle, const CDREx* record);
// defaults 1: the modem's default profile. size 1461 or 1381.
VLFAPI_DECL int32_t ENGAPI FapiReadProfile(int32_t slot, int32_t defaults, FAPI_MODEM_PROFILE* profile,
                                           uint32_t size);
VLFAPI_DECL int32_t ENGAPI FapiWriteProfile(int32_t slot, uint32_t reserved, const FAPI_MODEM_PROFILE* profile);
// Probes the modem, calling back with a percentage; FAPI_PROBE_CANCELLED when stopped.
VLFAPI_DECL int32_t ENGAPI FapiProbeModem(int32_t slot, uint32_t mode, FAPI_MODEM_PROFILE* profile, uint32_t size,
                                          FAPI_PROBE_CALLBACK callback);
// 0 = the modem now belongs to the caller.
VLFAPI_DECL int32_t ENGAPI FapiAcquireModem(uint32_t a, uint32_t b, uint32_t c);
VLFAPI_DECL int32_t ENGAPI FapiReleaseModem(uint32_t a, uint32_t flags, uint32_t c);
// Two nulls: the manufacturers; a manufacturer: its models (NUL-terminated names ended by an
// empty name); both and a profile: fills the profile from the database.
VLFAPI_DECL int32_t ENGAPI FapiQueryModemDatabase(const char* manufacturer, const char* model, char* buffer,
                                                  uint32_t size, FAPI_MODEM_PROFILE* profile);

// ---- Voice line ----------------------------------------------------------------------------
// 1 = line ready.
VLFAPI_DECL int32_t ENGAPI VapiOpenLine(void);
VLFAPI_DECL int32_t ENGAPI VapiCloseLine(void);
// 0 = accepted.
VLFAPI_DECL int32_t ENGAPI VapiSendCommand(const char* command, uint32_t length, uint32_t mode);
VLFAPI_DECL int32_t ENGAPI VapiOnHook(void);
VLFAPI_DECL int32_t ENGAPI VapiOffHook(void);
VLFAPI_DECL int32_t ENGAPI VapiSetAudioPath(uint32_t line, uint32_t path);
// 1 = dialled, 7 = no dial tone.
VLFAPI_DECL int32_t ENGAPI VapiDial(const char* number, uint32_t p1, uint32_t p2, uint32_t p3);
VLFAPI_DECL int32_t ENGAPI VapiSetSpeakerphone(uint32_t mode);
VLFAPI_DECL int32_t ENGAPI VapiEnableEvents(uint32_t mask, uint32_t reserved);
VLFAPI_DECL int32_t ENGAPI VapiDisableEvents(uint32_t mask);
VLFAPI_DECL int32_t ENGAPI VapiClearEvents(uint32_t mask);
// Nonzero when an event of the mask occurred.
VLFAPI_DECL int32_t ENGAPI VapiTestEvents(uint32_t mask);
// The level now in effect.
VLFAPI_DECL int32_t ENGAPI VapiSetMicrophoneVolume(uint16_t level);
VLFAPI_DECL int32_t ENGAPI VapiSetSpeakerVolume(uint16_t level);
// Nonzero = done.
VLFAPI_DECL int32_t ENGAPI VapiSetMute(int32_t on);
VLFAPI_DECL int32_t ENGAPI VapiGetCapabilities(FAPI_VOICE_CAPS* caps, uint32_t size);
// Number of play formats of the configuration handle's slot.
VLFAPI_DECL int32_t ENGAPI VapiGetPlayQualitiesEx(uint32_t handle);
// Length of play format index's description; copies at most size bytes.
VLFAPI_DECL int32_t ENGAPI VapiGetPlayFormatEx(uint32_t handle, int32_t index, void* buffer, uint32_t size);

// ---- Telephony -----------------------------------------------------------------------------
// 0 = filled (FAPI_LINE_DEVICE), nonzero = no such device.
VLFAPI_DECL int32_t ENGAPI TapiGetLineDevice(ENG_HWND window, uint32_t index, void* record, uint32_t size);
VLFAPI_DECL int32_t ENGAPI TapiDialingProperties(ENG_HWND window, const char* modemName, uint32_t reserved);
// 0 = filled (FAPI_LOCATION_LIST).
VLFAPI_DECL int32_t ENGAPI TapiGetLocations(ENG_HWND window, void* list, uint32_t size);
VLFAPI_DECL int32_t ENGAPI TapiSetLocation(ENG_HWND window, uint32_t locationId);

#ifdef __cplusplus
}
#endif
