// Task records against the stand-in engine: read, written back, held and released.
#include "engine_env.h"
#include "fapitask.h"

#include <afxwait.h>
#include <string.h>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// The tests compare two views of one task: the copy held by a CFAPI_Task and the record in the
// scheduled queue. QueueHeader and WriteHeader go straight to the engine, so they show or change
// the queue without touching any held copy.
class EngineTask : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE();
        // Deleted before every test so that records left in this file by an earlier one do not
        // carry over.
        DeleteFileA((TestEngineRoot() + "SCHD.LOG").c_str());
    }

    // A task of this suite with one recipient and one document, submitted; its handle.
    int Submit(unsigned char status = 0, FAPI_DATE date = FapiMakeDate(2000, 3, 1), short user = 1,
               const char* document = "C:\\SPOOL\\DOC.FAX")
    {
        CFAPI_Task t;
        // The cast picks the overload that starts a new record; the tests below pass an int handle
        // to fetch a queued one instead.
        EXPECT_EQ(t.Initialize((unsigned char)0), 1);
        t.SetUserId(user);
        t.SetStatus(status);
        t.SetSendDate(date);
        t.SetSendTime(FapiMakeTime(9, 30));
        t.SetResultCode(255);
        t.SetUserFile("QX000001.SCH");
        PHONEENTRY p = {};
        strcpy(p.FaxNumber, "555-0100");
        strcpy(p.LastName, "Rossi");
        FILEENTRY f = {};
        strcpy(f.Path, document);
        EXPECT_EQ(t.AddPhoneEntry(&p), 1);
        EXPECT_EQ(t.AddFileEntry(&f), 1);
        // The bytes are kept from before the submission, so a test can compare them with what the
        // engine hands back.
        m_submitted.assign(reinterpret_cast<const unsigned char*>(t.GetRecord()),
                           reinterpret_cast<const unsigned char*>(t.GetRecord()) + t.GetRecordSize());
        int handle = t.SubmitTask();
        EXPECT_GE(handle, 1);
        EXPECT_EQ(t.GetHandle(), -2) << "submitting does not change the object's handle";
        return handle;
    }

    // Reads only the header, under the queue lock. The unlock comes before the result is looked
    // at, so a failed read does not leave the queue locked. A refused lock gives false, which is
    // why the tests call this after a LockHolder has gone.
    static bool QueueHeader(int handle, FAPI_TASK& out)
    {
        uint32_t n = 0;
        if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &n) != 0)
            return false;
        int r = FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &out, sizeof out);
        FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n);
        return r == 0;
    }

    // Replaces the header of a queued task behind the back of the objects that hold copies of it,
    // again unlocking whether or not the write worked.
    static bool WriteHeader(int handle, const FAPI_TASK& header)
    {
        uint32_t n = 0;
        if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &n) != 0)
            return false;
        int r = FapiQueueWrite(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &header, sizeof header);
        FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n);
        return r == 0;
    }

    Bytes m_submitted;
};

// An object without a record gives an empty vector, so two empty objects compare equal; tests
// check GetRecord first where that matters.
Bytes Held(const CFAPI_Task& t)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(t.GetRecord());
    return p ? Bytes(p, p + t.GetRecordSize()) : Bytes();
}

TEST_F(EngineTask, RetrievedRecordIsTheSubmittedOneByteForByte)
{
    int h = Submit();
    CFAPI_Task t(h);
    ASSERT_NE(t.GetRecord(), nullptr);
    EXPECT_EQ(t.GetHandle(), h);
    EXPECT_EQ(t.GetTaskHandle(), h);
    Bytes got = Held(t);
    // A 54-byte header, one recipient of 151 bytes and one document of 296 make 501 bytes.
    ASSERT_EQ(got.size(), 54u + 151 + 296);
    Bytes want = m_submitted;
    // The handle exists only after submission, so its two bytes at offset 50 are taken over from
    // the result; all the others must match.
    want[50] = got[50];   // the engine's handle
    want[51] = got[51];
    EXPECT_EQ(got, want);
    EXPECT_STREQ(t.GetPhoneEntry(0)->LastName, "Rossi");
    EXPECT_STREQ(t.GetFileEntry(0)->Path, "C:\\SPOOL\\DOC.FAX");

    EXPECT_EQ(t.Initialize(h), 0) << "only on an empty object";
    EXPECT_EQ(t.RetrieveTask(), 0) << "with a record present: nothing";
    // Clear drops the record and puts the handle back to -2, after which Initialize works again.
    t.Clear();
    EXPECT_EQ(t.GetHandle(), -2);
    EXPECT_EQ(t.Initialize(h), 1);
}

TEST_F(EngineTask, UnknownHandleLeavesNoRecord)
{
    Submit();
    CFAPI_Task t;
    EXPECT_EQ(t.Initialize(31999), 0);
    EXPECT_EQ(t.GetRecord(), nullptr);
    // RetrieveTask separates two cases: 0 when a record is already present, as in the test above,
    // and 31 when the engine has none to give.
    EXPECT_EQ(t.RetrieveTask(), 31) << "the engine refused the record";
    EXPECT_EQ(t.GetRecord(), nullptr);
}

TEST_F(EngineTask, UpdateTaskWritesTheWholeRecordBack)
{
    int h = Submit();
    CFAPI_Task t(h);
    ASSERT_NE(t.GetRecord(), nullptr);
    // Both edits change only the held copy until UpdateTask. One is in the header and one in the
    // recipient entry, so the comparison below shows that more than the header was written.
    t.SetAttemptsCount(4);
    strcpy(t.GetPhoneEntry(0)->FirstName, "Maria");
    EXPECT_EQ(t.UpdateTask(), 1);

    CFAPI_Task again(h);
    ASSERT_NE(again.GetRecord(), nullptr);
    EXPECT_EQ(Held(again), Held(t));
    EXPECT_EQ(again.GetAttemptsCount(), 4);

    // Refresh reads what another object wrote meanwhile.
    again.SetAttemptsCount(6);
    ASSERT_EQ(again.UpdateTask(), 1);
    ASSERT_EQ(t.Refresh(), 1);
    EXPECT_EQ(t.GetAttemptsCount(), 6);
}

// Holds the queue lock on a second thread for as long as the object lives. The constructor waits
// for the thread's signal that it has the lock, so code in the same scope runs against a held
// queue, and the destructor ends the hold.
struct LockHolder
{
    HANDLE locked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    static DWORD WINAPI Run(void* p)
    {
        LockHolder* self = static_cast<LockHolder*>(p);
        uint32_t n = 0;
        if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &n) != 0)
            return 1;
        SetEvent(self->locked);
        // The time limit lets the thread give the lock back even if the release signal never
        // comes.
        WaitForSingleObject(self->release, 10000);
        FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n);
        return 0;
    }
    LockHolder()
    {
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(locked, 5000);
    }
    ~LockHolder()
    {
        // The order matters: signal first, then wait for the thread to unlock and end, and only
        // then close the events it uses. Code after the scope therefore finds the queue free.
        SetEvent(release);
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        CloseHandle(locked);
        CloseHandle(release);
    }
};

TEST_F(EngineTask, UpdateTaskTriesTheQueueLockOnce)
{
    int h = Submit();
    CFAPI_Task t(h);
    ASSERT_NE(t.GetRecord(), nullptr);
    t.SetAttemptsCount(9);
    {
        // The lock is held only within this block. UpdateTask has to answer 0 while it is held,
        // without waiting for it.
        LockHolder other;
        EXPECT_EQ(t.UpdateTask(), 0);
    }
    FAPI_TASK header;
    ASSERT_TRUE(QueueHeader(h, header));
    // The queue still has 0 attempts although the held copy says 9, and the next UpdateTask can
    // write that same copy.
    EXPECT_EQ(header.AttemptsCount, 0) << "nothing written";
    EXPECT_EQ(t.UpdateTask(), 1) << "the queue was left unlocked";
}

TEST_F(EngineTask, LockWaitsForTheQueueLockWithinItsLimit)
{
    int h = Submit();
    CFAPI_Task t(h);
    ASSERT_NE(t.GetRecord(), nullptr);
    // The start value -1 shows that Lock really reports how its wait ended. The return value 0
    // alone could also mean a task that may not be held; gaveUp tells that the limit of 50 ran
    // out.
    int waited = -1;
    {
        LockHolder other;
        EXPECT_EQ(t.Lock(1, &waited, 50), 0);
        EXPECT_EQ(waited, CPumpingWait::gaveUp) << "a queue held too long is no refusal";
        EXPECT_EQ(t.IsLocked(), 0);
    }
    FAPI_TASK header;
    ASSERT_TRUE(QueueHeader(h, header));
    EXPECT_EQ(header.PageTotalAndLock & FAPI_TASK_LOCK_BIT, 0) << "nothing written";
    EXPECT_EQ(t.Lock(1, &waited, 50), 1);
    EXPECT_EQ(waited, CPumpingWait::done);
    EXPECT_EQ(t.Lock(0), 1);
}

TEST_F(EngineTask, HoldMovesTheYearAndReleaseRestoresIt)
{
    int h = Submit(FAPI_TASK_ON_HOLD, FapiMakeDate(2000, 3, 1));
    CFAPI_Task t(h);
    ASSERT_NE(t.GetRecord(), nullptr);
    EXPECT_EQ(t.IsLocked(), 0);
    // Three rounds show that release exactly undoes hold: the date goes from 2000 to 2001 and back
    // each time, and any drift would show in the next round.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(t.Lock(1), 1);
        EXPECT_EQ(t.IsLocked(), 1);
        FAPI_TASK header;
        ASSERT_TRUE(QueueHeader(h, header));
        EXPECT_EQ(header.SendDate, FapiMakeDate(2001, 3, 1));
        EXPECT_NE(header.PageTotalAndLock & FAPI_TASK_LOCK_BIT, 0);
        // A second hold succeeds but changes nothing, so a single release is enough to return to
        // 2000.
        EXPECT_EQ(t.Lock(1), 1) << "already held";
        ASSERT_TRUE(QueueHeader(h, header));
        EXPECT_EQ(header.SendDate, FapiMakeDate(2001, 3, 1)) << "no second year";

        ASSERT_EQ(t.Lock(0), 1);
        ASSERT_TRUE(QueueHeader(h, header));
        EXPECT_EQ(header.SendDate, FapiMakeDate(2000, 3, 1)) << "round " << round;
        EXPECT_EQ(header.PageTotalAndLock & FAPI_TASK_LOCK_BIT, 0);
        EXPECT_EQ(t.IsLocked(), 0);
    }
    // The entries stay as they were: only the header is written.
    CFAPI_Task again(h);
    EXPECT_STREQ(again.GetPhoneEntry(0)->LastName, "Rossi");
}

TEST_F(EngineTask, HoldIsDecidedOnTheFreshRecord)
{
    int h = Submit(FAPI_TASK_READY, FapiMakeDate(2010, 7, 4));
    // Both copies are taken before the hold, so b's copy goes out of date as soon as a holds the
    // task.
    CFAPI_Task a(h), b(h);
    ASSERT_NE(b.GetRecord(), nullptr);
    ASSERT_EQ(a.Lock(1), 1);
    // b still holds the copy from before: it must see that the task is held already.
    EXPECT_EQ(b.Lock(1), 1);
    FAPI_TASK header;
    ASSERT_TRUE(QueueHeader(h, header));
    EXPECT_EQ(header.SendDate, FapiMakeDate(2011, 7, 4)) << "the year moved once";
    // Fetched while the task is held, so this copy keeps the lock bit after a has released the
    // task.
    CFAPI_Task c(h);
    ASSERT_EQ(a.Lock(0), 1);
    // c's copy says held; the queue says released.
    EXPECT_EQ(c.IsLocked(), 1);
    // Going by its own copy, c would move the year from 2010 to 2009. It goes by the queue
    // instead, and its copy says released afterwards.
    EXPECT_EQ(c.Lock(0), 1);
    ASSERT_TRUE(QueueHeader(h, header));
    EXPECT_EQ(header.SendDate, FapiMakeDate(2010, 7, 4)) << "not moved back twice";
    EXPECT_EQ(c.IsLocked(), 0);

    // The status that counts is the one in the queue now.
    header.Status = FAPI_TASK_SENDING;
    ASSERT_TRUE(WriteHeader(h, header));
    // This copy is fetched while the queue says sending, and the queue is then set back to ready.
    // A decision based on the copy would refuse the hold.
    CFAPI_Task d(h);
    header.Status = FAPI_TASK_READY;
    ASSERT_TRUE(WriteHeader(h, header));
    EXPECT_EQ(d.Lock(1), 1) << "ready again in the queue";
    ASSERT_EQ(d.Lock(0), 1);
}

TEST_F(EngineTask, HoldOnACopyWhoseEntriesChangedInTheQueueChangesNothing)
{
    int h = Submit(FAPI_TASK_READY, FapiMakeDate(2010, 7, 4));
    // Both copies start with one document. The second object then makes the queued record longer,
    // so the first one no longer matches it in size or entry count.
    CFAPI_Task old(h), other(h);
    ASSERT_NE(old.GetRecord(), nullptr);
    // Another program gives the queued task a second document.
    FILEENTRY f = {};
    strcpy(f.Path, "C:\\SPOOL\\TWO.FAX");
    ASSERT_EQ(other.AddFileEntry(&f), 1);
    ASSERT_EQ(other.UpdateTask(), 1);
    FAPI_TASK before;
    ASSERT_TRUE(QueueHeader(h, before));
    const Bytes held = Held(old);

    // Hold writes only the header, and a fresh header counting two documents would not fit a held
    // record with one. The call therefore refuses and leaves both sides as they were.
    EXPECT_EQ(old.Lock(1), 0) << "the held copy is outdated";
    EXPECT_EQ(Held(old), held) << "the held copy is unchanged";
    FAPI_TASK after;
    ASSERT_TRUE(QueueHeader(h, after));
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0) << "the queue is unchanged";
    // Entries added to the held copy are still found where it says they are.
    ASSERT_EQ(old.AddFileEntry(&f), 1);
    ASSERT_NE(old.GetFileEntry(1), nullptr);
    EXPECT_STREQ(old.GetFileEntry(1)->Path, "C:\\SPOOL\\TWO.FAX");

    // A fresh copy of the same task can be held, so the refusal came from the outdated copy and
    // not from the task.
    CFAPI_Task fresh(h);
    EXPECT_EQ(fresh.GetFilesCount(), 2);
    EXPECT_EQ(fresh.Lock(1), 1);
}

TEST_F(EngineTask, OnlyReadyHeldOrFailedTasksOfThisSuiteAreHeld)
{
    const struct { unsigned char status; int result; } cases[] = {
        {FAPI_TASK_READY, 1}, {FAPI_TASK_ON_HOLD, 1}, {FAPI_TASK_FAILED, 1},
        {FAPI_TASK_SENDING, 0}, {FAPI_TASK_PROCESSING, 0}, {FAPI_TASK_SENT, 0},
        {FAPI_TASK_RETRY_LIMIT, 0},
    };
    for (const auto& c : cases) {
        int h = Submit(c.status);
        CFAPI_Task t(h);
        FAPI_TASK before;
        ASSERT_TRUE(QueueHeader(h, before));
        EXPECT_EQ(t.Lock(1), c.result) << "status " << (int)c.status;
        // A refusal must also leave the queue alone, so the header is compared byte for byte with
        // the one read before the call.
        if (c.result == 0) {
            FAPI_TASK after;
            ASSERT_TRUE(QueueHeader(h, after));
            EXPECT_EQ(memcmp(&before, &after, sizeof before), 0) << "unchanged";
        }
    }
    // The status is ready, which would be accepted, so the refusal can only come from user id 7 in
    // place of 1.
    int other = Submit(FAPI_TASK_READY, FapiMakeDate(2000, 1, 1), 7);
    CFAPI_Task foreign(other);
    EXPECT_EQ(foreign.Lock(1), 0) << "not made by this suite";
    // Without a record both calls answer 0.
    CFAPI_Task empty;
    EXPECT_EQ(empty.Lock(1), 0);
    EXPECT_EQ(empty.UpdateTask(), 0);
}

TEST_F(EngineTask, PollingTaskIsSubmittedAsEventThree)
{
    CFAPI_PollingTask poll;
    ASSERT_EQ(poll.Initialize(), 1);
    poll.GetTask().SetUserId(1);
    PHONEENTRY p = {};
    strcpy(p.FaxNumber, "555-0142");
    p.Poll = 1;
    ASSERT_EQ(poll.GetTask().AddPhoneEntry(&p), 1);
    // Set to 0 on purpose: the polling object's SubmitTask has to put 3 there itself, whatever the
    // task said before.
    poll.GetTask().SetEventType(0);
    int h = poll.SubmitTask();
    ASSERT_GE(h, 1);
    CFAPI_Task back(h);
    EXPECT_EQ(back.GetEventType(), 3);
    EXPECT_EQ(back.GetPhoneEntry(0)->Poll, 1);
}

// Runs last: it opens the engine, whose worker then sends every due task of the queue.
TEST_F(EngineTask, TaskBeingSentIsNotHeld)
{
    FAPI_CONFIG config = {};
    ASSERT_EQ(FapiGetConfig(&config, sizeof config), 0);
    FAPI_CONFIG slow = config;
    // Slow pages keep the task on the line long enough for the loop below to catch it; the saved
    // configuration is put back at the end.
    slow.PageTimeMs = 1500;
    slow.MaxRetries = 0;
    ASSERT_EQ(FapiSetConfig(&slow), 0);
    std::string folder = TestEngineRoot() + "WORK\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string doc = folder + "SENDING.FAX";
    // The document and its numbered files have to exist before the engine is opened, since the
    // task is due at once and the worker may take it immediately.
    for (const char* ext : {".FAX", ".001", ".002", ".003"}) {
        FILE* f = fopen((folder + "SENDING" + ext).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("page", f);
        fclose(f);
    }
    int h = Submit(FAPI_TASK_READY, FapiMakeDate(2000, 3, 1), 1, doc.c_str());
    // Fetched before the engine is opened, so this copy says ready throughout the test.
    CFAPI_Task t(h);
    ASSERT_NE(t.GetRecord(), nullptr);
    ASSERT_GE(FapiOpen("/e"), 0);
    bool sending = false;
    // Looks every 20 ms for up to 15 seconds. A busy line is not enough; it must be working on
    // this very task. The unsigned subtraction stays right when the tick count wraps.
    for (DWORD start = GetTickCount(); !sending && GetTickCount() - start < 15000; Sleep(20)) {
        FAPI_STATUS s = {};
        sending = FapiGetStatus(&s, sizeof s) == 0 && s.LineState != FAPI_LINE_IDLE && s.TaskHandle == h;
    }
    if (sending) {
        // Even a queue entry that still reads "ready" is not held while the line works on it.
        FAPI_TASK before;
        ASSERT_TRUE(QueueHeader(h, before));
        // With the queue saying ready, the refusal below can only come from what the line is
        // doing.
        before.Status = FAPI_TASK_READY;
        ASSERT_TRUE(WriteHeader(h, before));
        EXPECT_EQ(t.Lock(1), 0);
        FAPI_TASK after;
        ASSERT_TRUE(QueueHeader(h, after));
        EXPECT_EQ(after.PageTotalAndLock & FAPI_TASK_LOCK_BIT, 0);
        EXPECT_EQ(after.SendDate, before.SendDate);
    }
    // Cleaning up comes before the last assertion, because a failing ASSERT returns at once and
    // would leave the engine open with the slow settings.
    FapiDeleteTask(0);
    FapiClose();
    FapiSetConfig(&config);
    ASSERT_TRUE(sending) << "the worker never took the task";
}

}  // namespace
