/*
 * Holds one global table of engine calls, handed out by reference, so a replaced entry affects
 * every later call through it until the table is rebound.
 */
#include "lcdengine.h"

#include <vlfapi32.h>
#include <vlvox32.h>

#include "recvstore.h"
#include "utilshell.h"

namespace {

bool CountReceived(lcd::MessageCounts* counts) { return items::CReceivedStore::CountMessages(0, counts); }

// Tasks of the scheduled queue that are ready (0) or being sent (1); a task whose read failed
// counts for nothing.
unsigned CountWaiting() {
  items::CQueueLock lock(0, FAPI_QUEUE_SCHEDULED);
  unsigned waiting = 0;
  for (uint32_t i = 0; i < lock.Count(); ++i) {
    FAPI_TASK task;
    if (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, int32_t(i), &task, sizeof task) != 0) continue;
    if (task.Status == 0 || task.Status == 1) ++waiting;
  }
  return waiting;
}

int SettingsChanged(int kind, unsigned long* stamp) { return FaxStatusUpdated(kind, stamp); }

// The initializers are positional, so their order must match the members of LcdEngine.
LcdEngine Bound() {
  return LcdEngine{FapiGetState, FapiGetStatus, FapiCounterChanged, VoxGetStatusEx, VoxStatusUpdatedEx,
                   SettingsChanged, VapiGetCapabilities, CountReceived, CountWaiting};
}

LcdEngine g_engine = Bound();

}  // namespace

LcdEngine& LcdEngineCalls() { return g_engine; }
// Assigns over the same object, so references obtained earlier stay valid and see the restored
// entries.
void LcdEngineReset() { g_engine = Bound(); }
