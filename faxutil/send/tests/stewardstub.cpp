// Stands in for the line steward in the tests of the send path: opens the engine, so that
// its worker sends the queued tasks from this process, and closes it once no task is
// waiting or being sent any more, or when the queue and the line stood still for two minutes
// (a task that can never go: on a loaded machine a call goes slowly, but it goes on).
//
// A submission starts a steward for each task it queues. One started while another still
// has the engine open leaves the sending to that one, which may find nothing left to send
// just before this task is queued, and end: the engine is opened again on every look, so
// that the steward left takes over once the other has gone.
#include <windows.h>

#include <fapirec.h>
#include <vlfapi32.h>

static int Busy()
{
    int busy = 0;
    uint32_t count = 0;
    FAPI_TASK t;
    int i;
    if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count) < 0)
        return 1;
    for (i = 0; i < 1000; ++i) {
        if (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, i, &t, sizeof t) < 0)
            break;
        if (t.Status == FAPI_TASK_READY || t.Status == FAPI_TASK_SENDING || t.Status == FAPI_TASK_PROCESSING ||
            t.Status == FAPI_TASK_READY_ALT)
            busy = 1;
    }
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
    return busy;
}

int main()
{
    uint32_t queue = 0, line = 0;
    DWORD still;
    FapiOpen("");
    FapiCounterChanged(FAPI_COUNTER_SCHEDULED, &queue);
    FapiCounterChanged(FAPI_COUNTER_STATUS, &line);
    still = GetTickCount();
    while (Busy() && GetTickCount() - still < 120000) {
        Sleep(100);
        FapiOpen("");
        if (FapiCounterChanged(FAPI_COUNTER_SCHEDULED, &queue) | FapiCounterChanged(FAPI_COUNTER_STATUS, &line))
            still = GetTickCount();
    }
    FapiClose();
    return 0;
}
