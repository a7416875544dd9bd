// Operations not yet served by this engine build: each answers a failure.
#define VLFAPI32_BUILD
#include "vlfapi32.h"

// commandLine is not looked at, so a null or malformed one gets the same -1 as a good one, and
// nothing is set up for later calls. The exports here share no state: they can be called in any
// order and from any thread with the same result.
extern "C" int32_t ENGAPI FapiOpen(const char* commandLine) { return -1; }
extern "C" int32_t ENGAPI FapiClose(void) { return -1; }
// version is left unwritten, as is every other output pointer and buffer passed to the functions
// below. A caller has to test the result before reading one, or preset it. A null pointer changes
// nothing, because no argument is dereferenced.
extern "C" int32_t ENGAPI FapiGetState(uint32_t* version, uint32_t reserved1, uint32_t reserved2) { return -1; }
extern "C" int32_t ENGAPI FapiGetConfig(FAPI_CONFIG* config, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI FapiSetConfig(const FAPI_CONFIG* config) { return -1; }
extern "C" int32_t ENGAPI FapiGetStatus(FAPI_STATUS* status, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI FapiSetOptionBlock(uint32_t kind, const FAPI_OPTION_BLOCK* block) { return -1; }
extern "C" int32_t ENGAPI FapiSetInitBlock(const FAPI_INIT_BLOCK* block) { return -1; }
extern "C" int32_t ENGAPI FapiGetModemCaps(FAPI_MODEM_CAPS* caps, uint32_t size) { return -1; }
// defaultText is not copied into buffer, and buffer is not even terminated, so it must not be used
// as a string after the -1.
extern "C" int32_t ENGAPI FapiGetProfileString(const char* section, const char* key, const char* defaultText, char* buffer, uint32_t size) { return -1; }
// The window is neither subclassed nor entered in a list, so this call brings it no messages and
// there is nothing for FapiStopMonitor to undo.
extern "C" int32_t ENGAPI FapiStartMonitor(ENG_HWND window, uint32_t message, uint32_t kinds) { return -1; }
extern "C" int32_t ENGAPI FapiStopMonitor(ENG_HWND window) { return -1; }
// Returns at once without waiting: a loop that relies on this call for its pace would spin.
extern "C" int32_t ENGAPI FapiSleep(uint32_t milliseconds) { return -1; }
// The record is neither read nor kept, so it stays the caller's to free. If the -1 is passed on as
// a handle to FapiRetrieveTask or FapiDeleteTask, it just brings another -1.
extern "C" int32_t ENGAPI FapiSubmitTask(const FAPI_TASK* record) { return -1; }
extern "C" int32_t ENGAPI FapiRetrieveTask(int32_t handle, void* buffer, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI FapiDeleteTask(int32_t handle) { return -1; }
extern "C" int32_t ENGAPI FapiSubmitCallTask(uint32_t line, const FAPI_TASK* record) { return -1; }
// No lock is taken and count is not set. A caller must not go on to touch the queue as its holder,
// and owes no matching FapiQueueUnlock.
extern "C" int32_t ENGAPI FapiQueueLock(uint32_t access, int32_t queue, uint32_t* count) { return -1; }
extern "C" int32_t ENGAPI FapiQueueUnlock(uint32_t access, int32_t queue, uint32_t* count) { return -1; }
extern "C" int32_t ENGAPI FapiQueueRead(uint32_t access, int32_t queue, int32_t by, int32_t which, void* buffer, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI FapiQueueWrite(uint32_t access, int32_t queue, int32_t by, int32_t which, const void* record, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI FapiQueueDelete(uint32_t access, int32_t queue, int32_t by, int32_t which) { return -1; }
// stamp keeps its old value, so a poller that compares stamps without testing the result sees a
// queue that never changes.
extern "C" int32_t ENGAPI FapiQueueChanged(uint32_t access, int32_t queue, uint32_t* stamp) { return -1; }
extern "C" int32_t ENGAPI FapiQueueUpdated(int32_t queue, uint32_t reserved1, uint32_t reserved2) { return -1; }
extern "C" int32_t ENGAPI FapiLockQueueFile(int32_t queue, uint32_t* out) { return -1; }
extern "C" int32_t ENGAPI FapiUnlockQueueFile(int32_t queue, uint32_t* out) { return -1; }
extern "C" int32_t ENGAPI FapiCounterChanged(int32_t counter, uint32_t* stamp) { return -1; }
extern "C" int32_t ENGAPI FapiBumpCounter(int32_t counter) { return -1; }
// handle is not filled in. The functions below that take a handle do not check it, so a stale or
// zero one is answered the same way.
extern "C" int32_t ENGAPI FapiOpenConfigHandle(uint32_t* handle) { return -1; }
extern "C" int32_t ENGAPI FapiCloseConfigHandle(uint32_t handle) { return -1; }
extern "C" int32_t ENGAPI FapiSelectConfigSlot(uint32_t handle, int32_t slot) { return -1; }
extern "C" int32_t ENGAPI FapiReserveSlot(int32_t slot, uint32_t mode, uint32_t reserved) { return -1; }
extern "C" int32_t ENGAPI FapiFreeSlot(int32_t slot, uint32_t reserved) { return -1; }
extern "C" int32_t ENGAPI FapiReadCDREx(uint32_t handle, CDREx* record, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI FapiWriteCDREx(uint32_t handle, const CDREx* record) { return -1; }
extern "C" int32_t ENGAPI FapiReadProfile(int32_t slot, int32_t defaults, FAPI_MODEM_PROFILE* profile, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI FapiWriteProfile(int32_t slot, uint32_t reserved, const FAPI_MODEM_PROFILE* profile) { return -1; }
// callback is never called. A caller has to go by the return value, as waiting for a callback to
// report the end would never finish.
extern "C" int32_t ENGAPI FapiProbeModem(int32_t slot, uint32_t mode, FAPI_MODEM_PROFILE* profile, uint32_t size, FAPI_PROBE_CALLBACK callback) { return -1; }
extern "C" int32_t ENGAPI FapiAcquireModem(uint32_t a, uint32_t b, uint32_t c) { return -1; }
extern "C" int32_t ENGAPI FapiReleaseModem(uint32_t a, uint32_t flags, uint32_t c) { return -1; }
extern "C" int32_t ENGAPI FapiQueryModemDatabase(const char* manufacturer, const char* model, char* buffer, uint32_t size, FAPI_MODEM_PROFILE* profile) { return -1; }
extern "C" int32_t ENGAPI VapiOpenLine(void) { return -1; }
extern "C" int32_t ENGAPI VapiCloseLine(void) { return -1; }
extern "C" int32_t ENGAPI VapiSendCommand(const char* command, uint32_t length, uint32_t mode) { return -1; }
extern "C" int32_t ENGAPI VapiOnHook(void) { return -1; }
extern "C" int32_t ENGAPI VapiOffHook(void) { return -1; }
extern "C" int32_t ENGAPI VapiSetAudioPath(uint32_t line, uint32_t path) { return -1; }
extern "C" int32_t ENGAPI VapiDial(const char* number, uint32_t p1, uint32_t p2, uint32_t p3) { return -1; }
extern "C" int32_t ENGAPI VapiSetSpeakerphone(uint32_t mode) { return -1; }
extern "C" int32_t ENGAPI VapiEnableEvents(uint32_t mask, uint32_t reserved) { return -1; }
extern "C" int32_t ENGAPI VapiDisableEvents(uint32_t mask) { return -1; }
extern "C" int32_t ENGAPI VapiClearEvents(uint32_t mask) { return -1; }
// The result has to be tested for a negative value before it is used as bits: -1 has every bit
// set, so -1 & 0x4 gives 0x4 and would look like a raised event.
extern "C" int32_t ENGAPI VapiTestEvents(uint32_t mask) { return -1; }
extern "C" int32_t ENGAPI VapiSetMicrophoneVolume(uint16_t level) { return -1; }
extern "C" int32_t ENGAPI VapiSetSpeakerVolume(uint16_t level) { return -1; }
extern "C" int32_t ENGAPI VapiSetMute(int32_t on) { return -1; }
extern "C" int32_t ENGAPI VapiGetCapabilities(FAPI_VOICE_CAPS* caps, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI VapiGetPlayQualitiesEx(uint32_t handle) { return -1; }
extern "C" int32_t ENGAPI VapiGetPlayFormatEx(uint32_t handle, int32_t index, void* buffer, uint32_t size) { return -1; }
// record is untyped and stays untouched, whatever size says.
extern "C" int32_t ENGAPI TapiGetLineDevice(ENG_HWND window, uint32_t index, void* record, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI TapiDialingProperties(ENG_HWND window, const char* modemName, uint32_t reserved) { return -1; }
extern "C" int32_t ENGAPI TapiGetLocations(ENG_HWND window, void* list, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI TapiSetLocation(ENG_HWND window, uint32_t locationId) { return -1; }
