// The scheduled queue of the send tests' own engine folder, emptied: a task one test left
// queued would otherwise be sent by the next test's line steward, as a call that test never
// made.
#pragma once

#include <vector>

#include <fapirec.h>
#include <vlfapi32.h>

namespace vlsendtest {

inline void DeleteScheduledTasks()
{
    uint32_t count = 0;
    std::vector<int> handles;
    FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count);
    for (int32_t i = 0; i < 1000; ++i) {
        FAPI_TASK t = {};
        if (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, i, &t, sizeof t) < 0)
            break;
        handles.push_back(t.TaskHandle);
    }
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
    for (int h : handles)
        FapiDeleteTask(h);
}

}  // namespace vlsendtest
