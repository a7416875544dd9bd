// The task record and the engine: reading, submitting, writing back and holding tasks of the
// scheduled queue.
#include "fapitask.h"
#include "errexc.h"

#include <vlfapi32.h>

#include <afxwait.h>

#include "printjob.h"

#include <string.h>
#include <windows.h>

CFAPI_Task::CFAPI_Task(int handle) : m_pTask(nullptr), m_nHandle(noHandle), m_nSize(0)
{
    Initialize(handle);
}

int CFAPI_Task::Initialize(int handle)
{
    if (m_nHandle != noHandle || m_pTask != nullptr)
        return 0;
    m_nHandle = handle;
    return RetrieveTask() == 0 ? 1 : 0;
}

int CFAPI_Task::Refresh()
{
    FreeRecord(m_pTask);
    m_pTask = nullptr;
    m_nSize = 0;
    return RetrieveTask() == 0 ? 1 : 0;
}

int CFAPI_Task::RetrieveTask()
{
    if (m_pTask != nullptr)
        return 0;
    int result = 0;
    FAPI_TASK* record = nullptr;
    try {
        uint32_t size = 0;
        if (FapiRetrieveTask(m_nHandle, &size, sizeof size) != 0)
            ThrowErrorException(VLERR_ENGINE_TASK);
        // The size comes from another process: a record shorter than its header, or larger
        // than the engine ever takes, is not a task record.
        if (size < FAPI_TASK_HEADER_SIZE || size > FAPI_MAX_TASK_SIZE)
            ThrowErrorException(VLERR_ENGINE_TASK);
        record = AllocRecord(size);
        if (record == nullptr)
            ThrowErrorException(VLERR_INSUFFICIENT_MEMORY);
        if (FapiRetrieveTask(m_nHandle, record, size) != 0)
            ThrowErrorException(VLERR_ENGINE_TASK);
        // The record may also have changed between the two calls.
        if (!IsWholeRecord(record, size))
            ThrowErrorException(VLERR_ENGINE_TASK);
        m_pTask = record;
        m_nSize = size;
        record = nullptr;
    } catch (CException* e) {
        result = CErrorException::ExceptionToError(e);
        if (result == 0)
            result = VLERR_ENGINE_TASK;
        e->Delete();
    }
    FreeRecord(record);
    return result;
}

int CFAPI_Task::SubmitTask()
{
    if (m_pTask == nullptr)
        return FAPI_ERR_BAD_RECORD;
    return FapiSubmitTask(m_pTask);
}

int CFAPI_Task::UpdateTask()
{
    if (m_pTask == nullptr)
        return 0;
    uint32_t count = 0;
    if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count) != 0)
        return 0;
    int written = FapiQueueWrite(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, m_pTask->TaskHandle,
                                 m_pTask, m_nSize);
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
    return written == 0 ? 1 : 0;
}

void CFAPI_Task::PauseForQueue(unsigned milliseconds)
{
    FapiSleep(milliseconds);
    static thread_local int painting = 0;
    if (painting)
        return;
    ++painting;
    MSG msg;
    for (int n = 0; n < 64 && ::PeekMessageA(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE); ++n)
        ::DispatchMessageA(&msg);
    --painting;
}

int CFAPI_Task::WaitForQueueLock(int queue, uint32_t* count, HWND jobWnd, unsigned long timeLimit)
{
    CPumpingWait wait(jobWnd);
    if (jobWnd != nullptr)
        wait.SetCancelCheck([jobWnd] { return ::SendMessageA(jobWnd, g_nJobStatusIsCancelledMsg, 0, 0) != 0; });
    uint32_t scratch = 0;
    return wait.WaitUntil([&] {
        const int32_t r = FapiQueueLock(0, queue, count != nullptr ? count : &scratch);
        if (r == 0)
            return CPumpingWait::pollDone;
        return r == FAPI_ERR_LOCKED ? CPumpingWait::pollAgain : CPumpingWait::pollFailed;
    }, timeLimit, 100);
}

int CFAPI_Task::Lock(int lock, int* waitResult, unsigned long timeLimit)
{
    if (waitResult != nullptr)
        *waitResult = CPumpingWait::done;
    if (m_pTask == nullptr || m_pTask->UserID != 1)
        return 0;
    const int want = lock ? 1 : 0;
    // Whether the task is held is decided on the header read again under the queue lock
    // (below), never on this object's copy, which another program may have outdated.

    uint32_t count = 0;
    const int waited = WaitForQueueLock(FAPI_QUEUE_SCHEDULED, &count, nullptr, timeLimit);
    if (waitResult != nullptr)
        *waitResult = waited;
    if (waited != CPumpingWait::done)
        return 0;

    int result = 0;
    bool changed = false;
    FAPI_STATUS status = {};
    if (FapiGetStatus(&status, sizeof status) == 0
        && !(status.LineState != FAPI_LINE_IDLE && status.TaskHandle == m_pTask->TaskHandle)) {
        // The header is read again under the lock, and every decision below is taken on the
        // fresh copy: another program may have held, released or started the task meanwhile.
        // A fresh header whose entries no longer match the held ones (another program
        // added or removed some) is not taken: the held record would no longer add up.
        FAPI_TASK fresh;
        if (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, m_pTask->TaskHandle, &fresh,
                          FAPI_TASK_HEADER_SIZE) == 0
            && IsWholeRecord(&fresh, m_nSize)) {
            memcpy(m_pTask, &fresh, FAPI_TASK_HEADER_SIZE);
            if (m_pTask->UserID != 1) {
                result = 0;
            } else if (IsLocked() == want) {
                result = 1;   // already as wanted: the year is not moved a second time
            } else if (want) {
                uint8_t s = m_pTask->Status;
                if (s == FAPI_TASK_READY || s == FAPI_TASK_ON_HOLD || s == FAPI_TASK_FAILED) {
                    m_pTask->PageTotalAndLock |= FAPI_TASK_LOCK_BIT;
                    m_pTask->SendDate = ShiftYear(m_pTask->SendDate, +1);
                    changed = true;
                }
            } else {
                m_pTask->PageTotalAndLock &= (uint16_t)~FAPI_TASK_LOCK_BIT;
                m_pTask->SendDate = ShiftYear(m_pTask->SendDate, -1);
                changed = true;
            }
            if (changed) {
                if (FapiQueueWrite(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, m_pTask->TaskHandle,
                                   m_pTask, FAPI_TASK_HEADER_SIZE) == 0) {
                    result = 1;
                } else {
                    // Not written: the held copy keeps what the queue holds.
                    memcpy(m_pTask, &fresh, FAPI_TASK_HEADER_SIZE);
                    changed = false;
                }
            }
        }
    }
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
    if (changed)
        FapiQueueUpdated(FAPI_QUEUE_SCHEDULED, 0, 0);
    return result;
}
