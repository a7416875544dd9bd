// CFAPI_Task: one scheduled-task record of the fax/telephony engine (a 54-byte FAPI_TASK
// header, PhoneNumbersCount recipient entries, then FilesCount file entries), owned by the
// object, with its engine handle. CFAPI_PollingTask: the same for polling tasks.
//
// A record read from the engine comes from another process: every entry access is checked
// against the bytes actually held, never against the sizes the record claims.
#pragma once

#include "cextver.h"
#include <fapirec.h>

class CEXT_API CFAPI_Task
{
public:
    enum { noHandle = -2 };

    CFAPI_Task();
    explicit CFAPI_Task(int handle);
    ~CFAPI_Task();

    void Clear();

    // Reads the task of handle from the engine into an empty object (handle -2, no record).
    int Initialize(int handle);
    // A new zero-filled 54-byte header of eventType on an object without record. Pass the
    // event type as FAPI_EVENT_... or unsigned char: a plain int literal picks the handle form.
    int Initialize(unsigned char eventType);
    int Refresh();
    // 0 on success; nonzero (31 engine refusal or a record whose sizes do not add up, 3
    // memory) and no record.
    int RetrieveTask();
    int SubmitTask();
    int UpdateTask();
    // Holds (1) or releases (0) the task. The queue lock is waited for in the framework's
    // pumping wait (afxwait.h: the windows stay painted, commands and timers wait) for at most
    // timeLimit ms. 0 when refused or the lock was not had; *waitResult, when given,
    // is the wait's CPumpingWait::Result (done when the lock was had, so a 0 then is the
    // engine's or the task's refusal).
    enum { queueLockTimeLimit = 30000 };
    int Lock(int lock, int* waitResult = nullptr, unsigned long timeLimit = queueLockTimeLimit);

    // Takes the engine's lock of a queue (FapiQueueLock with access 0), tried again every
    // 100 ms in the framework's pumping wait; jobWnd, when given, offers the Cancel (it is asked
    // with g_nJobStatusIsCancelledMsg). Returns the wait's CPumpingWait::Result: done when
    // locked (*count then holds the engine's count), failed when the engine refused the lock
    // for another reason than another holder.
    static int WaitForQueueLock(int queue, uint32_t* count, struct HWND__* jobWnd = nullptr,
                                unsigned long timeLimit = queueLockTimeLimit);
    int IsLocked() const;

    // One pause of the given length between two tries for an engine queue's lock that another
    // program holds. On a thread with windows, the windows are painted and the messages other
    // threads send them are answered meanwhile; input and commands stay queued and run once
    // the work that waits has ended. A paint that itself waits for a lock paints no further
    // (its own window would ask for the same paint again).
    static void PauseForQueue(unsigned milliseconds);

    // The record as held (for callers that hand it on whole).
    const FAPI_TASK* GetRecord() const { return m_pTask; }
    unsigned GetRecordSize() const { return m_nSize; }
    int GetHandle() const { return m_nHandle; }

    short GetTaskHandle() const;
    unsigned char GetEventType() const;
    int SetEventType(unsigned char value);
    FAPI_TIME GetSendTime() const;
    int SetSendTime(FAPI_TIME value);
    FAPI_DATE GetSendDate() const;
    int SetSendDate(FAPI_DATE value);
    unsigned char GetStatus() const;
    int SetStatus(unsigned char value);
    unsigned char GetResultCode() const;
    int SetResultCode(unsigned char value);
    unsigned char GetAttemptsCount() const;
    int SetAttemptsCount(unsigned char value);
    // The 12-byte UserFile field (not terminated when 12 characters long) / exactly 12 bytes.
    const char* GetUserFile() const;
    int SetUserFile(const char* value);
    unsigned short GetPageCount() const;
    int SetPageCount(unsigned short value);
    short GetUserID() const;
    int SetUserId(short value);
    unsigned short GetTransactionType() const;
    int SetTransactionType(unsigned short value);
    short GetSecondaryResultCode() const;
    int SetSecondaryResultCode(short value);
    unsigned short GetPhoneNumbersCount() const;
    int SetPhoneNumbersCount(unsigned short value);
    unsigned short GetFilesCount() const;
    int SetFilesCount(unsigned short value);
    unsigned short GetPhoneEntrySize() const;
    unsigned short GetFileEntrySize() const;

    PHONEENTRY* GetPhoneEntry(unsigned short index) const;
    FILEENTRY* GetFileEntry(unsigned short index) const;
    int AddPhoneEntry(const PHONEENTRY* entry);
    int AddFileEntry(const FILEENTRY* entry);
    int RemovePhoneEntry(unsigned short index);
    int RemoveFileEntry(unsigned short index);

    // The send date with its year moved by delta, month and day kept; the year wraps within
    // its 7 bits. Held tasks carry the year + 1.
    static FAPI_DATE ShiftYear(FAPI_DATE date, int delta);

    // 1 when the header of record describes a record of exactly size bytes: its total size
    // is size, its header size at least 54, and the header plus PhoneNumbersCount entries of
    // PhoneEntrySize and FilesCount entries of FileEntrySize bytes end at size. Only the
    // 54-byte header is read. A record from the engine is taken only when its sizes add up:
    // otherwise entries added to it would lie where no lookup finds them.
    static int IsWholeRecord(const FAPI_TASK* record, unsigned size);

private:
    CFAPI_Task(const CFAPI_Task&) = delete;
    CFAPI_Task& operator=(const CFAPI_Task&) = delete;

    // A zero-filled block of size bytes, with room behind it so that a caller reading a whole
    // entry structure never runs past the block, whatever entry sizes a record claims.
    static FAPI_TASK* AllocRecord(unsigned size);
    static void FreeRecord(FAPI_TASK* record);
    // Start and length of a recipient or file entry; false when it lies outside the record.
    bool EntrySpan(bool file, unsigned short index, uint32_t& start, uint32_t& length) const;
    int Splice(uint32_t at, uint32_t removeLength, const void* insert, uint32_t insertLength,
               uint32_t insertCopy);
    static void ReportNoMemory();

    FAPI_TASK* m_pTask;
    int m_nHandle;
    unsigned m_nSize;
};

class CEXT_API CFAPI_PollingTask
{
public:
    CFAPI_PollingTask() {}
    ~CFAPI_PollingTask() {}
    int Initialize() { return m_task.Initialize((unsigned char)FAPI_EVENT_POLLING); }
    int SubmitTask()
    {
        m_task.SetEventType(FAPI_EVENT_POLLING);
        return m_task.SubmitTask();
    }
    CFAPI_Task& GetTask() { return m_task; }
    const CFAPI_Task& GetTask() const { return m_task; }

private:
    CFAPI_Task m_task;
};
