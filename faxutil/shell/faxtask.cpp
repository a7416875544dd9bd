// The library's front to the fax/telephony engine: line activity, receive now, abort, the
// change counters and the capability queries.
#include "utilshell.h"

#include "shellstate.h"
#include <afxwait.h>
#include <fapitask.h>
#include <vlfapi32.h>
#include <string.h>

// Counter words shared by every process that loads the library: word 0 unused (kind 0 is the
// engine's own counter), word 1 kind 1, word 2 kind 2 (configuration changes).
__attribute__((section(".shr"), shared)) volatile LONG g_sharedCounters[3] = {0, 0, 0};

// Answers the engine's line state for 0, 1, 2 and 9; a failed query and every other state come
// back as 8.
WORD FaxTaskActivity() {
  UTIL_MANAGE_STATE();
  FAPI_STATUS status;
  memset(&status, 0, sizeof(status));
  if (FapiGetStatus(&status, sizeof(status)) != 0) return 8;
  switch ((int8_t)status.LineState) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 9: return 9;
    default: return 8;
  }
}

int FaxTaskReceive() {
  UTIL_MANAGE_STATE();
  FAPI_TASK task;
  memset(&task, 0, sizeof(task));
  task.TotalSize = sizeof(task);
  task.HeaderSize = sizeof(task);
  task.EventType = 2;
  if (FapiSubmitTask(&task) < 0) return 0;
  DWORD start = ::GetTickCount();
  // The task is already submitted, so 0 after the loop means only that state 2 was not seen in
  // time. The unsigned difference stays right when the tick count wraps: start 0xFFFFFF00 and now
  // 0x100 give 512 ms.
  do {
    if (FaxTaskActivity() == 2) return 1;
  } while (::GetTickCount() - start < 2000);
  return 0;
}

int FaxTaskAbort() {
  UTIL_MANAGE_STATE();
  return FapiDeleteTask(0) >= 0 ? 1 : 0;
}

// Kinds 1 and 2 return the counter's new value, raised atomically because other processes raise it
// too.
int FaxUpdateStatus(int kind) {
  UTIL_MANAGE_STATE();
  if (kind == 0) return FapiBumpCounter(4);
  if (kind == 1 || kind == 2) return (int)::InterlockedIncrement(&g_sharedCounters[kind]);
  return 0;
}

// The caller keeps lastSeen between calls. Several changes since the last call are reported once,
// as 1.
int FaxStatusUpdated(int kind, DWORD* lastSeen) {
  UTIL_MANAGE_STATE();
  if (lastSeen == NULL) return 0;
  if (kind == 0) {
    uint32_t stamp = *lastSeen;
    int32_t changed = FapiCounterChanged(4, &stamp);
    *lastSeen = stamp;
    return changed;
  }
  if (kind != 1 && kind != 2) return 0;
  // Read once, so that the value compared is also the value stored.
  DWORD now = (DWORD)g_sharedCounters[kind];
  if (now == *lastSeen) return 0;
  *lastSeen = now;
  return 1;
}

DWORD GetVoiceCapabilities(int selector) {
  UTIL_MANAGE_STATE();
  FAPI_VOICE_CAPS caps;
  memset(&caps, 0, sizeof(caps));
  VapiGetCapabilities(&caps, sizeof(caps));  // an unfilled block answers zeros
  switch (selector) {
    case 0: return caps.RecordDevices;
    case 1: return caps.PlayDevices;
    case 2: return caps.CapabilityBits;
    case 3: return caps.Extra;
    default: return 0;
  }
}

int GetFapiModemCapabilitiesFlag(int bit) {
  UTIL_MANAGE_STATE();
  FAPI_MODEM_CAPS caps;
  memset(&caps, 0, sizeof(caps));
  // Here 0 means failure, unlike FapiGetStatus.
  if (FapiGetModemCaps(&caps, sizeof(caps)) == 0) return 0;
  uint32_t bits = (uint32_t)(int32_t)caps.CapabilityBits;
  // The mask keeps the shift within 0 to 31, so bit 33 reads bit 1.
  return (bits >> ((unsigned)bit & 31)) & 1;
}

// The wait's outcome goes to result on success and failure alike; count is written only when the
// lock was had.
int UtilLockEngineQueue(int queue, DWORD* count, HWND jobWnd, DWORD timeLimit, int* result) {
  UTIL_MANAGE_STATE();
  uint32_t locked = 0;
  const int r = CFAPI_Task::WaitForQueueLock(queue, &locked, jobWnd, timeLimit);
  if (result != NULL) *result = r;
  if (r != CPumpingWait::done) return 0;
  if (count != NULL) *count = locked;
  return 1;
}
