/*
 * Passes the steward's engine, voice and settings calls on to the libraries that carry them out,
 * filling in the arguments the steward does not vary. Most methods hand the library's result back
 * unchanged and keep no state, so the one object from Default can serve all callers. Starting
 * another program is a free function beside the class.
 */
#include "stwengine.h"

#include <distring.h>
#include <utilshell.h>
#include <vlfapi32.h>
#include <vlpcfg.h>
#include <vlvox32.h>

int32_t CStewardEngine::SetOptionBlock(uint32_t kind, const FAPI_OPTION_BLOCK* block)
{
    return FapiSetOptionBlock(kind, block);
}

int32_t CStewardEngine::SetInitBlock(const FAPI_INIT_BLOCK* block) { return FapiSetInitBlock(block); }
int32_t CStewardEngine::Open(const char* commandLine) { return FapiOpen(commandLine); }
int32_t CStewardEngine::Close() { return FapiClose(); }
int32_t CStewardEngine::GetState() { return FapiGetState(nullptr, 0, 0); }
int32_t CStewardEngine::GetStatus(FAPI_STATUS* status, uint32_t size) { return FapiGetStatus(status, size); }
int32_t CStewardEngine::CounterChanged(int32_t counter, uint32_t* stamp) { return FapiCounterChanged(counter, stamp); }

int32_t CStewardEngine::QueueLock(uint32_t access, int32_t queue, uint32_t* count)
{
    return FapiQueueLock(access, queue, count);
}

int32_t CStewardEngine::QueueRead(uint32_t access, int32_t queue, int32_t index, void* buffer, uint32_t size)
{
    // The index is a position in the queue, so callers walk from 0 up to the count they got from
    // QueueLock and should hold that lock while they do.
    return FapiQueueRead(access, queue, FAPI_BY_INDEX, index, buffer, size);
}

int32_t CStewardEngine::QueueUnlock(uint32_t access, int32_t queue, uint32_t* count)
{
    return FapiQueueUnlock(access, queue, count);
}

void CStewardEngine::Sleep(uint32_t milliseconds) { FapiSleep(milliseconds); }

uint32_t CStewardEngine::VoiceCapabilities()
{
    FAPI_VOICE_CAPS caps;
    memset(&caps, 0, sizeof caps);
    // A failed call yields 0, which callers see as no capability flag set. The flags are copied
    // out by byte offset, which needs no assumption about the type or alignment at that place.
    if (VapiGetCapabilities(&caps, sizeof caps) < 0)
        return 0;
    uint32_t flags;
    memcpy(&flags, reinterpret_cast<const char*>(&caps) + 4, sizeof flags);
    return flags;
}

int32_t CStewardEngine::VoxStatus(VOX_STATUS* status) { return VoxGetStatusEx(0, status, sizeof *status); }
int32_t CStewardEngine::VoxStatusUpdated(uint32_t* stamp) { return VoxStatusUpdatedEx(0, 0, stamp); }
int CStewardEngine::SettingsChanged(DWORD* stamp) { return FaxStatusUpdated(2, stamp); }
unsigned long CStewardEngine::Option(int id) { return GetConfigOption(id, 0); }
CString CStewardEngine::ConfigString(int id) { return GetConfigString(id, 0); }
CString CStewardEngine::ProductString(int id) { return GetProductString(id); }

int CStewardEngine::UpdateDistinctiveRing(HWND owner)
{
    CDistinctiveRingUtility ring(owner);
    return ring.UpdateFapiFromRegistry(nullptr);
}

CStewardEngine& CStewardEngine::Default()
{
    // Built at the first call and shared from then on; callers keep references to it and must not
    // delete it.
    static CStewardEngine engine;
    return engine;
}

BOOL StewardStartProcess(const char* application, const char* commandLine)
{
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    CString line = commandLine ? commandLine : "";   // the system may write into the command line
    BOOL ok = ::CreateProcessA(application, commandLine ? line.GetBuffer(0) : nullptr, nullptr, nullptr, FALSE,
                               NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi);
    // Needed just when GetBuffer was called above; it lets the string find its length again after
    // the system may have changed the text.
    if (commandLine)
        line.ReleaseBuffer();
    // Closing the two handles does not end the new program; keeping them would leak a pair with
    // each start. After a failure pi was not filled in, so nothing may be closed.
    if (ok) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    return ok;
}
