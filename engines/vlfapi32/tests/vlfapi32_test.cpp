// The fax/telephony engine stand-in as its callers see it, across processes: this program
// starts copies of itself ("--child ...") to play the line steward (the process that opened
// the engine and runs its worker), a second program holding a queue lock, or one that dies
// holding it.
#include <windows.h>
#include <shlwapi.h>
#include "engineroot.h"
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cfgids.h"
#include "cfgstore.h"
#include "monitor.h"
#include "simapi.h"
#include "vlfapi32.h"

#include "guitest.h"
#include "hostrun.h"
#include "t4codec.h"
#include "smallvolume.h"
#include "testfiles.h"

namespace {

using vltest::ReadText;
using vltest::WriteText;

std::string g_self;
std::string g_root;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Starts this program with the arguments; the child inherits the engine's spool folder.
struct Child {
    PROCESS_INFORMATION pi{};
    Child() = default;
    explicit Child(const std::string& args) { Start(args); }
    void Start(const std::string& args)
    {
        STARTUPINFOA si{};
        si.cb = sizeof(si);
        std::string cmd = "\"" + g_self + "\" " + args;
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) << "system error " << GetLastError();
    }
    DWORD Wait(DWORD ms = 90000)
    {
        DWORD code = 9999;
        if (pi.hProcess && WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    // Ends the child as a crash would, with this exit code, and waits for it.
    void Kill(UINT code)
    {
        TerminateProcess(pi.hProcess, code);
        Wait();
    }
    ~Child()
    {
        if (pi.hProcess) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
};

// The flag that tells a worker child to close the engine.
std::string StopFlag() { return g_root + "stop.flag"; }

// Tells a worker child to close the engine and waits for it. The test removes the flag itself
// once the child is gone: the child cannot, as the flag may still be open for writing here
// when it sees it, and a flag left behind would stop the next worker at once.
DWORD StopWorker(Child& worker)
{
    WriteText(StopFlag(), "stop");
    DWORD code = worker.Wait();
    DeleteFileA(StopFlag().c_str());
    return code;
}

template <class F>
bool WaitFor(F cond, DWORD ms = 60000)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (cond()) return true;
        Sleep(2);
    }
    return cond();
}

// Starts a child as the line steward: it opens the engine and runs its worker. True once the
// engine is ready; this thread's messages are pumped meanwhile (a monitor window of the test
// may be sent notices).
bool StartWorker(Child& worker)
{
    worker.Start("--child worker");
    return vltest::PumpUntil([] { return FapiGetState(nullptr, 0, 0) == FAPI_STATE_READY; }, 60000);
}

// The folders of the calls the simulated line carried out ("CALL00001\" ...), each with the
// line's outgoing folder in front, in the order they were made.
std::vector<std::string> Calls()
{
    char out[MAX_PATH];
    if (SimGetFolder(0, out, sizeof(out)) != 0) return {};
    std::vector<std::string> calls;
    for (int i = 1; i < 1000; ++i) {
        char n[32];
        snprintf(n, sizeof(n), "CALL%05d", i);
        if (Exists(std::string(out) + n)) calls.push_back(std::string(out) + n + "\\");
    }
    return calls;
}

// The calls made since `before` (what Calls() answered then).
std::vector<std::string> CallsSince(const std::vector<std::string>& before)
{
    std::vector<std::string> since;
    for (const std::string& call : Calls())
        if (std::find(before.begin(), before.end(), call) == before.end()) since.push_back(call);
    return since;
}

// A fax document with n page files, as the fax utility library leaves it for the engine.
std::string MakeDocument(const std::string& name, int pages)
{
    std::string folder = g_root + "WORK\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string doc = folder + name + ".FAX";
    WriteText(doc, "PGIM document " + name);
    for (int p = 1; p <= pages; ++p) {
        char ext[8];
        snprintf(ext, sizeof(ext), ".%03d", p);
        WriteText(folder + name + ext, "page " + std::to_string(p) + " of " + name);
    }
    return doc;
}

std::vector<uint8_t> MakeTask(const char* number, const std::vector<std::string>& docs)
{
    size_t size = sizeof(FAPI_TASK) + sizeof(PHONEENTRY) + docs.size() * sizeof(FILEENTRY);
    std::vector<uint8_t> rec(size, 0);
    auto* t = reinterpret_cast<FAPI_TASK*>(rec.data());
    t->TotalSize = uint32_t(size);
    t->HeaderSize = 54;
    t->EventType = FAPI_EVENT_SEND;
    t->PhoneNumbersCount = 1;
    t->FilesCount = uint16_t(docs.size());
    t->ResultCode = FAPI_RESULT_NOT_TRIED;
    memcpy(t->UserFile, "QX000001.SCH", 12);
    t->UserID = 1;
    t->PhoneEntrySize = sizeof(PHONEENTRY);
    t->FileEntrySize = sizeof(FILEENTRY);
    auto* p = reinterpret_cast<PHONEENTRY*>(rec.data() + 54);
    strcpy(p->FaxNumber, number);
    strcpy(p->FirstName, "Ada");
    strcpy(p->LastName, "Lovelace");
    for (size_t i = 0; i < docs.size(); ++i) {
        auto* f = reinterpret_cast<FILEENTRY*>(rec.data() + 54 + sizeof(PHONEENTRY) + i * sizeof(FILEENTRY));
        strcpy(f->Path, docs[i].c_str());
    }
    return rec;
}

int Submit(std::vector<uint8_t>& rec) { return FapiSubmitTask(reinterpret_cast<FAPI_TASK*>(rec.data())); }

// Locks as the suite's readers do: retried after FapiSleep(100) while another holds it.
void Lock(uint32_t access, int queue, uint32_t& n)
{
    while (FapiQueueLock(access, queue, &n) != 0) FapiSleep(100);
}

// Reads a task header; the lock is retried for a while when the worker holds it.
bool ReadTask(int handle, FAPI_TASK& out)
{
    uint32_t n = 0;
    DWORD start = GetTickCount();
    while (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &n) != 0) {
        if (GetTickCount() - start > 5000) return false;
        Sleep(1);
    }
    int r = FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &out, sizeof(out));
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n);
    return r == 0;
}

// Whether the task, read into t, is no longer waiting or being sent.
bool Finished(int handle, FAPI_TASK& t)
{
    return ReadTask(handle, t) && t.Status != FAPI_TASK_READY && t.Status != FAPI_TASK_SENDING;
}

// Waits until the task is finished; false when it is not after a minute.
bool WaitUntilDone(int handle, FAPI_TASK& t)
{
    return WaitFor([&] { return Finished(handle, t); });
}

DWORD WINAPI TryLockScheduled(void*)
{
    uint32_t c = 0;
    return FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &c) == 0 ? 0 : 1;
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"TRANS.LOG", "RECV.LOG", "SCHD.LOG", "RECV.NEW"}) DeleteFileA((g_root + f).c_str());
        DeleteFileA(StopFlag().c_str());
        SimPushOutcome(-1);
        SimSetState(0, 0);
        SimHoldSteps(0);
        FAPI_CONFIG c{};
        ASSERT_EQ(FapiGetConfig(&c, sizeof(c)), 0);
        c.PageTimeMs = 160;
        c.RetryDelaySeconds = 0;
        c.MaxRetries = 2;
        ASSERT_EQ(FapiSetConfig(&c), 0);
    }
};

// ---- Records and queues ----------------------------------------------------------------------

TEST_F(Engine, SubmitChecksTheRecord)
{
    std::string doc = MakeDocument("CHECK", 1);
    std::vector<uint8_t> good = MakeTask("100", {doc});
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    } cases[] = {
        {"total below the header", [](std::vector<uint8_t>& r) { reinterpret_cast<FAPI_TASK*>(r.data())->TotalSize = 40; }},
        {"total beyond the entries", [](std::vector<uint8_t>& r) { reinterpret_cast<FAPI_TASK*>(r.data())->TotalSize += 1; }},
        {"more files than entries", [](std::vector<uint8_t>& r) { reinterpret_cast<FAPI_TASK*>(r.data())->FilesCount = 2; }},
        {"header size", [](std::vector<uint8_t>& r) { reinterpret_cast<FAPI_TASK*>(r.data())->HeaderSize = 20; }},
        {"phone entry size", [](std::vector<uint8_t>& r) { reinterpret_cast<FAPI_TASK*>(r.data())->PhoneEntrySize = 10; }},
        {"event type", [](std::vector<uint8_t>& r) { reinterpret_cast<FAPI_TASK*>(r.data())->EventType = 9; }},
        {"over 65,535 bytes", [](std::vector<uint8_t>& r) { reinterpret_cast<FAPI_TASK*>(r.data())->TotalSize = 70000; }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        EXPECT_EQ(Submit(bad), FAPI_ERR_BAD_RECORD) << c.what;
    }
    EXPECT_EQ(FapiSubmitTask(nullptr), FAPI_ERR_BAD_ARGUMENT);

    int h1 = Submit(good);
    int h2 = Submit(good);
    ASSERT_GE(h1, 1);
    ASSERT_GE(h2, 1);
    EXPECT_NE(h1, h2);

    // Retrieved byte for byte, with the engine's handle in it; size 4 gives the size.
    uint32_t size = 0;
    ASSERT_EQ(FapiRetrieveTask(h2, &size, 4), 0);
    ASSERT_EQ(size, good.size());
    std::vector<uint8_t> back(size);
    ASSERT_EQ(FapiRetrieveTask(h2, back.data(), size), 0);
    std::vector<uint8_t> want = good;
    reinterpret_cast<FAPI_TASK*>(want.data())->TaskHandle = int16_t(h2);
    EXPECT_EQ(back, want);

    EXPECT_EQ(FapiDeleteTask(h1), 0);
    EXPECT_NE(FapiRetrieveTask(h1, &size, 4), 0);
    EXPECT_LT(FapiDeleteTask(h1), 0);
}

TEST_F(Engine, HeaderWriteKeepsTheEntriesAndTheHandle)
{
    std::string doc = MakeDocument("HDR", 1);
    std::vector<uint8_t> rec = MakeTask("200", {doc});
    int h = Submit(rec);
    ASSERT_GE(h, 1);
    uint32_t n = 0;
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &n), 0);
    FAPI_TASK head{};
    ASSERT_EQ(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, h, &head, 54), 0);
    head.Status = FAPI_TASK_ON_HOLD;
    head.PageTotalAndLock |= FAPI_TASK_LOCK_BIT;
    head.TaskHandle = 999;  // the key is the engine's
    EXPECT_EQ(FapiQueueWrite(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, h, &head, 54), 0);
    EXPECT_EQ(FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n), 0);
    std::vector<uint8_t> back(rec.size());
    ASSERT_EQ(FapiRetrieveTask(h, back.data(), uint32_t(back.size())), 0);
    auto* t = reinterpret_cast<FAPI_TASK*>(back.data());
    EXPECT_EQ(t->Status, FAPI_TASK_ON_HOLD);
    EXPECT_EQ(t->TaskHandle, h);
    EXPECT_EQ(0, memcmp(back.data() + 54, rec.data() + 54, rec.size() - 54));
}

TEST_F(Engine, ReceivedEntriesGetFreshIdsAndFollowTheirMailbox)
{
    FAPI_MESSAGE_ENTRY e{};
    e.EntryId = 7;
    memcpy(e.BaseName, "RECV000 ", 8);
    uint32_t n = 0;
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_GE(FapiQueueWrite(100, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, -1, &e, sizeof(e)), 0);
    EXPECT_GE(FapiQueueWrite(200, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, -1, &e, sizeof(e)), 0);
    EXPECT_GE(FapiQueueWrite(100, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, -1, &e, sizeof(e)), 0);
    ASSERT_EQ(FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n), 0);

    ASSERT_EQ(FapiQueueLock(100, FAPI_QUEUE_RECEIVED, &n), 0);
    EXPECT_EQ(n, 2u);
    std::set<uint16_t> ids;
    for (uint32_t i = 0; i < n; ++i) {
        FAPI_MESSAGE_ENTRY r{};
        ASSERT_EQ(FapiQueueRead(100, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int(i), &r, sizeof(r)), 0);
        EXPECT_EQ(r.Mailbox, 100u);
        ids.insert(r.EntryId);
    }
    FAPI_MESSAGE_ENTRY none{};
    EXPECT_LT(FapiQueueRead(100, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 2, &none, sizeof(none)), 0);
    // Deleting by index moves the following entries down.
    EXPECT_EQ(FapiQueueDelete(100, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 0), 0);
    ASSERT_EQ(FapiQueueUnlock(100, FAPI_QUEUE_RECEIVED, &n), 0);
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    EXPECT_EQ(n, 2u);
    for (uint32_t i = 0; i < n; ++i) {
        FAPI_MESSAGE_ENTRY r{};
        ASSERT_EQ(FapiQueueRead(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int(i), &r, sizeof(r)), 0);
        ids.insert(r.EntryId);
    }
    ASSERT_EQ(FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    EXPECT_EQ(ids.size(), 3u) << "every appended entry has its own id";
    EXPECT_EQ(ids.count(7), 0u);
}

TEST_F(Engine, CountersOnlyIncreaseAndStayApart)
{
    uint32_t s2 = 0, s3 = 0;
    FapiCounterChanged(FAPI_COUNTER_SCHEDULED, &s2);
    FapiCounterChanged(FAPI_COUNTER_STATUS, &s3);
    EXPECT_EQ(FapiCounterChanged(FAPI_COUNTER_SCHEDULED, &s2), 0);
    uint32_t before = s3;
    EXPECT_EQ(FapiBumpCounter(FAPI_COUNTER_STATUS), 0);
    EXPECT_EQ(FapiCounterChanged(FAPI_COUNTER_STATUS, &s3), 1);
    EXPECT_GT(s3, before);
    EXPECT_EQ(FapiCounterChanged(FAPI_COUNTER_STATUS, &s3), 0);
    EXPECT_EQ(FapiCounterChanged(FAPI_COUNTER_SCHEDULED, &s2), 0) << "a status bump is not a queue change";
    EXPECT_LT(FapiBumpCounter(5), 0);
    EXPECT_LT(FapiBumpCounter(0), 0);
    EXPECT_EQ(FapiCounterChanged(9, &s2), 0);

    // Another process bumps; this one sees it.
    uint32_t s4 = 0;
    FapiCounterChanged(FAPI_COUNTER_PROGRAM, &s4);
    Child c("--child bump 4");
    EXPECT_EQ(c.Wait(), 0u);
    EXPECT_EQ(FapiCounterChanged(FAPI_COUNTER_PROGRAM, &s4), 1);
}

// ---- Locks across processes --------------------------------------------------------------------

TEST_F(Engine, LockIsReentrantForItsHolderAndRefusedToOthers)
{
    uint32_t n = 0;
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &n), 0);
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &n), 0) << "the holder locks again (the outbox, then UpdateTask)";
    {
        Child other("--child trylock 2");
        EXPECT_EQ(other.Wait(), 1u) << "another process is refused";
    }
    HANDLE th = CreateThread(nullptr, 0, TryLockScheduled, nullptr, 0, nullptr);
    WaitForSingleObject(th, 10000);
    DWORD code = 0;
    GetExitCodeThread(th, &code);
    CloseHandle(th);
    EXPECT_EQ(code, 1u) << "another thread is refused";
    EXPECT_EQ(FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n), 0);
    {
        Child other("--child trylock 2");
        EXPECT_EQ(other.Wait(), 1u) << "still held once";
    }
    EXPECT_EQ(FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n), 0);
    {
        Child other("--child trylock 2");
        EXPECT_EQ(other.Wait(), 0u) << "released";
    }
    EXPECT_NE(FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n), 0) << "nothing left to release";
}

TEST_F(Engine, CrashedHolderDoesNotLeaveTheQueueLocked)
{
    Child dying("--child lockanddie 1");
    EXPECT_EQ(dying.Wait(), 3u);
    uint32_t n = 0;
    EXPECT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    EXPECT_EQ(FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n), 0);
}

// ---- The worker in another process -----------------------------------------------------------

TEST_F(Engine, TaskSubmittedHereIsSentByTheWorkerOfAnotherProcess)
{
    const std::vector<std::string> before = Calls();
    EXPECT_LT(FapiGetState(nullptr, 0, 0), 0) << "nobody has opened the engine yet";
    Child steward;
    ASSERT_TRUE(StartWorker(steward));

    // Each step of the call stays until this test has read it: the steps last 40 ms, and a
    // test descheduled on a loaded machine for longer would miss one.
    SimHoldSteps(1);
    std::string doc = MakeDocument("REPORT", 2);
    std::vector<uint8_t> rec = MakeTask("555-0100", {doc});
    int h = Submit(rec);
    ASSERT_GE(h, 1);

    std::set<int> activities;
    int maxPage = 0, lastProgress = -1;
    bool sawSending = false, sawNumber = false;
    FAPI_TASK t{};
    uint32_t stamp = 0;
    int polls = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (FapiCounterChanged(FAPI_COUNTER_STATUS, &stamp)) {
            FAPI_STATUS s{};
            FapiGetStatus(&s, sizeof(s));
            if (s.LineState == FAPI_LINE_SENDING && s.TaskHandle == h) {
                sawSending = true;
                activities.insert(s.Activity);
                if (s.CurrentPage > maxPage) maxPage = s.CurrentPage;
                if (!strcmp(s.DialedNumber, "555-0100")) sawNumber = true;
                lastProgress = s.PageProgress;
            }
        }
        if (++polls % 20) return false;  // the status is watched closely, the queue now and then
        return Finished(h, t);
    }));
    SimHoldSteps(0);
    (void)lastProgress;
    EXPECT_TRUE(sawSending);
    EXPECT_TRUE(sawNumber);
    for (int a : {FAPI_ACT_DIALING, FAPI_ACT_CONNECTED, FAPI_ACT_PAGE, FAPI_ACT_END_OF_PAGE})
        EXPECT_TRUE(activities.count(a)) << "activity " << a;
    EXPECT_EQ(maxPage, 2);
    EXPECT_EQ(t.Status, FAPI_TASK_SENT);
    EXPECT_EQ(t.ResultCode, FAPI_RESULT_SENT);
    EXPECT_EQ(t.AttemptsCount, 1);
    EXPECT_EQ(t.PageCount, 2);
    FAPI_STATUS idle{};
    ASSERT_TRUE(WaitFor([&] { FapiGetStatus(&idle, sizeof(idle)); return idle.LineState == FAPI_LINE_IDLE; }));

    // The far end got both pages and a record of the call.
    const std::vector<std::string> calls = CallsSince(before);
    ASSERT_EQ(calls.size(), 1u);
    const std::string& call = calls[0];
    EXPECT_EQ(ReadText(call + "REPORT.001"), "page 1 of REPORT");
    EXPECT_EQ(ReadText(call + "REPORT.002"), "page 2 of REPORT");
    std::string record = ReadText(call + "CALL.TXT");
    EXPECT_NE(record.find("Number=555-0100"), std::string::npos) << record;
    EXPECT_NE(record.find("Pages=2"), std::string::npos) << record;
    EXPECT_NE(record.find("Time="), std::string::npos) << record;

    // The log queue holds the finished task.
    uint32_t n = 0;
    Lock(0, FAPI_QUEUE_LOG, n);
    ASSERT_GE(n, 1u);
    FAPI_TASK logged{};
    EXPECT_EQ(FapiQueueRead(0, FAPI_QUEUE_LOG, FAPI_BY_INDEX, int(n - 1), &logged, sizeof(logged)), 0);
    FapiQueueUnlock(0, FAPI_QUEUE_LOG, &n);
    EXPECT_EQ(logged.TaskHandle, h);
    EXPECT_EQ(logged.Status, FAPI_TASK_SENT);

    EXPECT_EQ(StopWorker(steward), 0u);
    EXPECT_LT(FapiGetState(nullptr, 0, 0), 0);
}

TEST_F(Engine, BusyIsRetriedThenFailsWithTheBusyResult)
{
    for (int i = 0; i < 3; ++i) ASSERT_EQ(SimPushOutcome(1), 0);
    Child steward;
    ASSERT_TRUE(StartWorker(steward));
    std::string doc = MakeDocument("BUSY", 1);
    std::vector<uint8_t> rec = MakeTask("555-0199", {doc});
    int h = Submit(rec);
    ASSERT_GE(h, 1);
    FAPI_TASK t{};
    std::set<int> attemptsSeenWaiting;
    ASSERT_TRUE(WaitFor([&] {
        if (!ReadTask(h, t)) return false;
        if (t.Status == FAPI_TASK_READY && t.AttemptsCount > 0) attemptsSeenWaiting.insert(t.AttemptsCount);
        return t.Status != FAPI_TASK_READY && t.Status != FAPI_TASK_SENDING;
    }));
    EXPECT_EQ(t.Status, FAPI_TASK_RETRY_LIMIT);
    EXPECT_EQ(t.ResultCode, FAPI_RESULT_BUSY);
    EXPECT_EQ(t.AttemptsCount, 3) << "one call and two retries";
    EXPECT_EQ(t.PageCount, 0);

    // The script is used up: the next call goes through.
    int h2 = Submit(rec);
    ASSERT_TRUE(WaitFor([&] { return ReadTask(h2, t) && t.Status == FAPI_TASK_SENT; }));
    EXPECT_EQ(StopWorker(steward), 0u);
}

// Working offline (the configuration's option, set and cleared by the suite's programs): the
// worker makes no call and the task waits in the queue as it was submitted, until the option
// is cleared, and then it is sent.
TEST_F(Engine, WorkingOfflineHoldsTasksInTheQueueUntilTheOptionIsCleared)
{
    ASSERT_TRUE(vlcfg::SetOption(CFG_WORK_OFFLINE, 1));
    struct Online {
        ~Online() { vlcfg::SetOption(CFG_WORK_OFFLINE, 0); }
    } online;
    Child steward;
    ASSERT_TRUE(StartWorker(steward));
    std::string doc = MakeDocument("OFFLINE", 1);
    std::vector<uint8_t> rec = MakeTask("555-0140", {doc});
    int h = Submit(rec);
    ASSERT_GE(h, 1);
    // Two passes of the worker from now: one of them began after the task was queued.
    const int32_t passes = SimWorkerPasses();
    ASSERT_TRUE(WaitFor([&] { return SimWorkerPasses() - passes >= 2; }));
    FAPI_TASK t{};
    ASSERT_TRUE(ReadTask(h, t));
    EXPECT_EQ(t.Status, FAPI_TASK_READY) << "sent while offline";
    EXPECT_EQ(t.AttemptsCount, 0);
    EXPECT_EQ(t.ResultCode, FAPI_RESULT_NOT_TRIED);
    FAPI_STATUS s{};
    FapiGetStatus(&s, sizeof(s));
    EXPECT_EQ(s.LineState, FAPI_LINE_IDLE);

    ASSERT_TRUE(vlcfg::SetOption(CFG_WORK_OFFLINE, 0));
    ASSERT_TRUE(WaitUntilDone(h, t));
    EXPECT_EQ(t.Status, FAPI_TASK_SENT);
    EXPECT_EQ(t.AttemptsCount, 1);
    EXPECT_EQ(StopWorker(steward), 0u);
}

// A page file of rows of pels (1 black), coded one-dimensionally as the fax utility library
// writes one: "PGIM", the page container, its height and its coded data.
std::string CodedPageFile(const std::vector<std::vector<uint8_t>>& rows, int width)
{
    CT4Encoder encoder;
    encoder.Begin(T4_CODING_1D, width, 1);
    for (const auto& row : rows) {
        std::vector<int32_t> positions(1, 0);
        uint8_t colour = 0;
        for (int x = 0; x < width; ++x)
            if (row[size_t(x)] != colour) positions.push_back(x), colour ^= 1;
        positions.push_back(width);
        encoder.WriteLine(positions.data(), int(positions.size()) - 1);
    }
    encoder.End();
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const std::string coded(reinterpret_cast<const char*>(encoder.Data()), encoder.Size());
    const uint16_t height = uint16_t(rows.size());
    const std::string body = u32(0) + u32(2) + std::string(reinterpret_cast<const char*>(&height), 2) + u32(0xF000000A) +
                             u32(uint32_t(8 + coded.size())) + u32(1) + u32(uint32_t(coded.size())) + coded;
    return std::string("PGIM\x10\0\x01\0", 8) + std::string(8, '\0') + u32(0xF0474150) + u32(uint32_t(body.size())) + body;
}

// The one-dimensionally coded data of a page file ("" when it has none).
std::string CodedData(const std::string& page)
{
    auto u32 = [&](size_t at) { uint32_t v = 0; if (at + 4 <= page.size()) memcpy(&v, page.data() + at, 4); return v; };
    auto find = [&](size_t from, size_t to, uint32_t tag, size_t* size) -> size_t {
        while (from + 8 <= to) {
            if (u32(from) == tag) { *size = u32(from + 4); return from + 8; }
            from += 8 + size_t(u32(from + 4));
        }
        return std::string::npos;
    };
    size_t size = 0;
    const size_t top = find(16, page.size(), 0xF0474150, &size);
    if (top == std::string::npos) return "";
    const size_t data = find(top, top + size, 0xF000000A, &size);
    if (data == std::string::npos) return "";
    const size_t oneD = find(data, data + size, 1, &size);
    return oneD == std::string::npos ? "" : page.substr(oneD, size);
}

// A document with a header document (named bare in the file entry, found in the work folder)
// goes out with the header line on each page: the page the far end gets, decoded by
// fax2tiff, holds the page's own ink and the header's, on the page's own height.
TEST_F(Engine, HeaderLinesAreStampedOnTheDocumentsPages)
{
    const std::string work = g_root + "HEADWORK\\";
    CreateDirectoryA(work.c_str(), nullptr);
    ASSERT_TRUE(vlcfg::SetString(CFGSTR_WORK_DIR, work.c_str()));
    const int width = 1728;
    auto rows = [&](int height, int y0, int y1, int x0, int x1) {
        std::vector<std::vector<uint8_t>> r(size_t(height), std::vector<uint8_t>(size_t(width), 0));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) r[size_t(y)][size_t(x)] = 1;
        return r;
    };
    const std::string doc = MakeDocument("STAMPED", 0);
    WriteText(g_root + "WORK\\STAMPED.001", CodedPageFile(rows(60, 30, 60, 100, 300), width));
    WriteText(g_root + "WORK\\STAMPED.002", CodedPageFile(rows(40, 0, 40, 0, 8), width));
    WriteText(work + "PG000001.FAX", "PGIM header document");
    WriteText(work + "PG000001.001", CodedPageFile(rows(20, 5, 10, 1000, 1200), width));
    WriteText(work + "PG000001.002", CodedPageFile(rows(20, 5, 10, 1300, 1400), width));
    std::vector<uint8_t> rec = MakeTask("555-0150", {doc});
    auto* fe = reinterpret_cast<FILEENTRY*>(rec.data() + 54 + sizeof(PHONEENTRY));
    memcpy(fe->HeaderFile, "PG000001.FAX", 12);  // fills the field: no terminator

    const std::vector<std::string> before = Calls();
    Child steward;
    ASSERT_TRUE(StartWorker(steward));
    int h = Submit(rec);
    ASSERT_GE(h, 1);
    FAPI_TASK t{};
    ASSERT_TRUE(WaitUntilDone(h, t));
    EXPECT_EQ(t.Status, FAPI_TASK_SENT);
    EXPECT_EQ(StopWorker(steward), 0u);
    const std::vector<std::string> calls = CallsSince(before);
    ASSERT_FALSE(calls.empty()) << "no call went out";
    const std::string& call = calls[0];

    vltest::HostDir dir("vlfapi32-stamp");
    const struct {
        int page, height;
        int inkX, inkY;      // the page's own ink
        int headX, headY;    // the header's
        int blankX, blankY;  // neither
    } pages[] = {{1, 60, 200, 40, 1100, 7, 200, 7}, {2, 40, 4, 20, 1350, 7, 1100, 7}};
    for (const auto& c : pages) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        const std::string data = CodedData(ReadText(call + "STAMPED.00" + std::to_string(c.page)));
        ASSERT_FALSE(data.empty());
        WriteText(dir.W("p.g3"), data);
        std::string report;
        ASSERT_EQ(vltest::RunHost(dir, "fax2tiff -v -1 -X 1728 -R 196 -o " + dir.U("p.tif") + " " + dir.U("p.g3") +
                                           " && convert " + dir.U("p.tif") + " -compress none " + dir.U("p.pbm"),
                                  &report),
                  0)
            << report;
        EXPECT_NE(report.find("\n0 total bad rows"), std::string::npos) << report;
        // Plain PBM: "P1", width, height, then the pels as digits.
        std::istringstream pbm(ReadText(dir.W("p.pbm")));
        std::string magic;
        int w = 0, hgt = 0;
        pbm >> magic >> w >> hgt;
        ASSERT_EQ(magic, "P1");
        ASSERT_EQ(w, width);
        // fax2tiff reads the return to control's EOLs as empty rows of their own.
        ASSERT_GE(hgt, c.height);
        std::vector<char> pels;
        for (char ch; pbm >> ch;) pels.push_back(ch);
        ASSERT_GE(pels.size(), size_t(w) * hgt);
        auto at = [&](int x, int y) { return pels[size_t(y) * w + x] == '1'; };
        EXPECT_TRUE(at(c.inkX, c.inkY)) << "the page's own ink";
        EXPECT_TRUE(at(c.headX, c.headY)) << "the header line";
        EXPECT_FALSE(at(c.blankX, c.blankY));
        for (int y = c.height; y < hgt; ++y) EXPECT_FALSE(at(c.headX, y)) << "row " << y << " past the page";
    }
}

// The wait before a busy call is tried again is kept with the task: a line steward started
// after the one that made the call keeps to it, and a task that is due goes first.
TEST_F(Engine, RetryDelayOutlivesTheLineStewardThatMadeTheCall)
{
    FAPI_CONFIG c{};
    FapiGetConfig(&c, sizeof(c));
    c.RetryDelaySeconds = 3600;
    FapiSetConfig(&c);
    ASSERT_EQ(SimPushOutcome(1), 0);
    std::string doc = MakeDocument("LATER", 1);
    std::vector<uint8_t> rec = MakeTask("555-0177", {doc});
    int busy = Submit(rec);
    ASSERT_GE(busy, 1);
    FAPI_TASK t{};
    {
        Child first("--child worker");
        ASSERT_TRUE(WaitFor([&] { return ReadTask(busy, t) && t.Status == FAPI_TASK_READY && t.AttemptsCount == 1; }));
        first.Kill(5);
    }
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint32_t now =
        uint32_t(((unsigned long long)ft.dwHighDateTime << 32 | ft.dwLowDateTime) / 10000000ull - 11644473600ull);
    EXPECT_GE(t.NextTry, now + 3500);
    EXPECT_LE(t.NextTry, now + 3600);

    Child second;
    ASSERT_TRUE(StartWorker(second));
    int due = Submit(rec);
    ASSERT_GE(due, 1);
    FAPI_TASK d{};
    ASSERT_TRUE(WaitFor([&] { return ReadTask(due, d) && d.Status == FAPI_TASK_SENT; }));
    EXPECT_EQ(d.NextTry, 0u) << "a copied record is a new task";
    ASSERT_TRUE(ReadTask(busy, t));
    EXPECT_EQ(t.Status, FAPI_TASK_READY) << "still waiting for its retry";
    EXPECT_EQ(t.AttemptsCount, 1);

    // Once its time has come, it is tried.
    uint32_t n = 0;
    Lock(0, FAPI_QUEUE_SCHEDULED, n);
    t.NextTry = now - 1;
    EXPECT_EQ(FapiQueueWrite(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, busy, &t, sizeof(t)), 0);
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n);
    ASSERT_TRUE(WaitFor([&] { return ReadTask(busy, t) && t.Status == FAPI_TASK_SENT; }));
    EXPECT_EQ(t.AttemptsCount, 2);
    EXPECT_EQ(StopWorker(second), 0u);
}

// A task given a new send time while it waits for a busy call's retry (the Outbox's Send Now)
// goes at that time: the wait ends with it. A change that keeps the send time keeps the wait.
TEST_F(Engine, ANewSendTimeEndsTheWaitForARetry)
{
    FAPI_CONFIG c{};
    FapiGetConfig(&c, sizeof(c));
    c.RetryDelaySeconds = 3600;
    FapiSetConfig(&c);
    ASSERT_EQ(SimPushOutcome(1), 0);
    std::vector<uint8_t> rec = MakeTask("555-0178", {MakeDocument("NOWAIT", 1)});
    Child steward;
    ASSERT_TRUE(StartWorker(steward));
    const int h = Submit(rec);
    ASSERT_GE(h, 1);
    FAPI_TASK t{};
    ASSERT_TRUE(WaitFor([&] { return ReadTask(h, t) && t.Status == FAPI_TASK_READY && t.AttemptsCount == 1; }));
    ASSERT_NE(t.NextTry, 0u);
    auto write = [&](const FAPI_TASK& header) {
        uint32_t n = 0;
        Lock(0, FAPI_QUEUE_SCHEDULED, n);
        EXPECT_EQ(FapiQueueWrite(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, h, &header, sizeof(header)), 0);
        FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n);
    };

    FAPI_TASK same = t;
    same.AttemptsCount = 0;
    write(same);
    ASSERT_TRUE(ReadTask(h, t));
    EXPECT_EQ(t.NextTry, same.NextTry) << "the send time is as it was";

    SYSTEMTIME now;
    GetLocalTime(&now);
    FAPI_TASK again = t;
    again.SendDate = FapiMakeDate(now.wYear, now.wMonth, now.wDay);
    again.SendTime = FapiMakeTime(now.wHour, now.wMinute);
    write(again);
    ASSERT_TRUE(WaitFor([&] { return ReadTask(h, t) && t.Status == FAPI_TASK_SENT; }));
    EXPECT_EQ(t.AttemptsCount, 1) << "tried once more after the count was cleared";
    EXPECT_EQ(StopWorker(steward), 0u);
}

// The suite names a recipient's cover page by its page file alone: the engine finds it in
// the work folder of the configuration, wherever the task's documents lie, and sends each
// recipient the cover page that is theirs.
TEST_F(Engine, BareCoverFilesAreTheWorkFoldersPagesOneForEachRecipient)
{
    const std::string work = g_root + "SUITEWORK\\";
    CreateDirectoryA(work.c_str(), nullptr);
    ASSERT_TRUE(vlcfg::SetString(CFGSTR_WORK_DIR, work.c_str()));
    for (int p = 1; p <= 2; ++p) WriteText(work + "CV000007.00" + std::to_string(p), "cover for recipient " + std::to_string(p));
    WriteText(work + "CV000007.FAX", "PGIM cover document");
    const std::string doc = MakeDocument("LETTER", 2);  // not in the work folder
    ASSERT_EQ(doc.find(work), std::string::npos);

    std::vector<uint8_t> one = MakeTask("555-0201", {doc});
    std::vector<uint8_t> rec(one.begin(), one.begin() + 54 + sizeof(PHONEENTRY));
    rec.insert(rec.end(), one.begin() + 54, one.begin() + 54 + sizeof(PHONEENTRY));
    rec.insert(rec.end(), one.begin() + 54 + sizeof(PHONEENTRY), one.end());
    auto* t = reinterpret_cast<FAPI_TASK*>(rec.data());
    t->TotalSize = uint32_t(rec.size());
    t->PhoneNumbersCount = 2;
    auto* who = reinterpret_cast<PHONEENTRY*>(rec.data() + 54);
    strcpy(who[1].FaxNumber, "555-0202");
    memcpy(who[0].CoverFile, "CV000007.001", 12);  // fills the field: no terminator
    memcpy(who[1].CoverFile, "CV000007.002", 12);

    const std::vector<std::string> before = Calls();
    Child steward;
    ASSERT_TRUE(StartWorker(steward));
    int h = FapiSubmitTask(t);
    ASSERT_GE(h, 1);
    FAPI_TASK done{};
    ASSERT_TRUE(WaitUntilDone(h, done));
    EXPECT_EQ(done.ResultCode, FAPI_RESULT_SENT) << "a cover file is found in the work folder";
    EXPECT_EQ(done.Status, FAPI_TASK_SENT);
    EXPECT_EQ(done.PageCount, 6);

    const std::vector<std::string> calls = CallsSince(before);
    ASSERT_EQ(calls.size(), 2u);
    for (int r = 0; r < 2; ++r) {
        const std::string& call = calls[r];
        const std::string mine = "CV000007.00" + std::to_string(r + 1), theirs = "CV000007.00" + std::to_string(2 - r);
        EXPECT_NE(ReadText(call + "CALL.TXT").find("Pages=3"), std::string::npos) << ReadText(call + "CALL.TXT");
        EXPECT_EQ(ReadText(call + mine), "cover for recipient " + std::to_string(r + 1));
        EXPECT_FALSE(Exists(call + theirs)) << "only the recipient's own cover page";
        EXPECT_EQ(ReadText(call + "LETTER.002"), "page 2 of LETTER");
    }
    EXPECT_EQ(StopWorker(steward), 0u);
}

// ---- Damaged store -------------------------------------------------------------------------

TEST_F(Engine, DamagedQueueFileIsAnEngineErrorAndLosesNothingElse)
{
    std::string doc = MakeDocument("KEEP", 1);
    std::vector<uint8_t> rec = MakeTask("300", {doc});
    int h = Submit(rec);
    ASSERT_GE(h, 1);
    FAPI_MESSAGE_ENTRY e{};
    memcpy(e.BaseName, "ITEM    ", 8);
    uint32_t n = 0;
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    ASSERT_GE(FapiQueueWrite(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, -1, &e, sizeof(e)), 0);
    ASSERT_GE(FapiQueueWrite(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, -1, &e, sizeof(e)), 0);
    ASSERT_EQ(FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    std::string recv = g_root + "RECV.LOG";
    std::string good = ReadText(recv);
    ASSERT_EQ(good.size(), 4u + 2 * 136);

    const std::string damaged[] = {
        good.substr(0, good.size() - 10),              // truncated
        good.substr(0, 3),                             // shorter than its header
        std::string("\x05\x00\x86\x00", 4) + good.substr(4),  // claims six records
        std::string("\x01\x00\x10\x00", 4) + good.substr(4),  // wrong record size
    };
    for (const auto& bad : damaged) {
        WriteText(recv, bad);
        ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n), 0) << "callers never spin on a damaged file";
        EXPECT_EQ(n, 0u);
        FAPI_MESSAGE_ENTRY r{};
        EXPECT_EQ(FapiQueueRead(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 0, &r, sizeof(r)), FAPI_ERR_STORE);
        EXPECT_EQ(FapiQueueWrite(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, -1, &e, sizeof(e)), FAPI_ERR_STORE);
        EXPECT_EQ(FapiQueueDelete(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 0), FAPI_ERR_STORE);
        EXPECT_EQ(FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n), 0);
        EXPECT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 0, "x", "1", "", 0), 0) << "what arrives is kept";
        EXPECT_EQ(ReadText(recv), bad) << "the damaged file is left as it was";
        // The other queues are untouched and keep working.
        FAPI_TASK t{};
        EXPECT_TRUE(ReadTask(h, t));
        EXPECT_EQ(t.TaskHandle, h);
    }
    // Put back, everything reads again, and what arrived meanwhile follows it.
    WriteText(recv, good);
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    EXPECT_EQ(n, 2u + std::size(damaged));
    FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n);
    EXPECT_EQ(ReadText(recv).substr(0, 4 + 2 * 136).substr(4), good.substr(4)) << "the old entries as they were";

    // A damaged scheduled queue refuses new tasks rather than overwrite what it held.
    std::string sched = g_root + "SCHD.LOG";
    std::string tasks = ReadText(sched);
    WriteText(sched, tasks.substr(0, tasks.size() - 1));
    EXPECT_EQ(Submit(rec), FAPI_ERR_STORE);
    EXPECT_EQ(ReadText(sched), tasks.substr(0, tasks.size() - 1));
}

// ---- Delivery by the line simulator ------------------------------------------------------------

TEST_F(Engine, DeliveredFaxIsSeenByAPollerByteForByte)
{
    std::string doc = MakeDocument("INFAX", 3);
    uint32_t stamp = 0;
    FapiCounterChanged(FAPI_COUNTER_RECEIVED, &stamp);
    Child sim("--child deliver \"" + doc + "\"");
    ASSERT_TRUE(WaitFor([&] { return FapiCounterChanged(FAPI_COUNTER_RECEIVED, &stamp) != 0; }));
    EXPECT_EQ(sim.Wait(), 0u);

    uint32_t n = 0;
    ASSERT_EQ(FapiQueueLock(1234, FAPI_QUEUE_RECEIVED, &n), 0);
    ASSERT_EQ(n, 1u);
    FAPI_MESSAGE_ENTRY e{};
    ASSERT_EQ(FapiQueueRead(1234, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 0, &e, sizeof(e)), 0);
    FapiQueueUnlock(1234, FAPI_QUEUE_RECEIVED, &n);
    std::string file = ReadText(g_root + "RECV.LOG");
    ASSERT_EQ(file.size(), 4u + 136);
    EXPECT_EQ(0, memcmp(file.data() + 4, &e, 136)) << "the entry as the store holds it";
    EXPECT_EQ(e.Kind, FAPI_KIND_FAX);
    EXPECT_EQ(e.Mailbox, 1234u);
    EXPECT_EQ(e.PageCount, 3);
    EXPECT_EQ(std::string(e.Name, 30), std::string("Caller") + std::string(24, ' '));
    std::string base(e.BaseName, 8);
    char folder[MAX_PATH];
    ASSERT_EQ(SimGetFolder(1, folder, sizeof(folder)), 0);
    EXPECT_EQ(ReadText(std::string(folder) + base + ".FAX"), "PGIM document INFAX");
    EXPECT_EQ(ReadText(std::string(folder) + base + ".003"), "page 3 of INFAX");
}

// A fax that arrives while the received log cannot be read is kept (its pages in the receive
// folder, its entry beside the log) and joins the log, with an id of its own, once the log
// has been restored.
TEST_F(Engine, FaxArrivingAtADamagedReceivedLogIsKeptUntilTheLogIsRestored)
{
    uint32_t n = 0;
    ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 0, "first", "1", "", 0), 0);
    ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 0, "second", "2", "", 0), 0);
    const std::string recv = g_root + "RECV.LOG";
    const std::string good = ReadText(recv);
    WriteText(recv, good.substr(0, good.size() - 10));

    std::string doc = MakeDocument("LATE", 2);
    Child sim("--child deliver \"" + doc + "\"");
    EXPECT_EQ(sim.Wait(), 0u) << "the line's delivery is taken";
    EXPECT_EQ(ReadText(recv), good.substr(0, good.size() - 10)) << "the damaged log is never rewritten";
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    EXPECT_EQ(n, 0u);
    FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n);

    WriteText(recv, good);
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n), 0);
    ASSERT_EQ(n, 3u);
    FAPI_MESSAGE_ENTRY entries[3] = {};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FapiQueueRead(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, i, &entries[i], sizeof entries[i]), 0);
    FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n);
    EXPECT_EQ(std::string(entries[0].Name, 5), "first");
    EXPECT_EQ(std::string(entries[1].Name, 6), "second");
    EXPECT_EQ(entries[2].Kind, FAPI_KIND_FAX);
    EXPECT_EQ(entries[2].PageCount, 2);
    EXPECT_NE(entries[2].EntryId, entries[0].EntryId);
    EXPECT_NE(entries[2].EntryId, entries[1].EntryId);
    char folder[MAX_PATH];
    ASSERT_EQ(SimGetFolder(1, folder, sizeof(folder)), 0);
    EXPECT_EQ(ReadText(std::string(folder) + std::string(entries[2].BaseName, 8) + ".002"), "page 2 of LATE");
    EXPECT_EQ(GetFileAttributesA((g_root + "RECV.NEW").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing is kept twice";
}

TEST_F(Engine, DeliveryIntoAFullReceiveFolderIsRefusedAndLeavesNoPageFile)
{
    // A fax whose pages do not fit where the document and the store files still do.
    std::string folder = g_root + "WORK\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string doc = folder + "BIGFAX.FAX";
    WriteText(doc, "PGIM document BIGFAX");
    for (const char* page : {"BIGFAX.001", "BIGFAX.002"})
        WriteText(folder + page, std::string(64 * 1024, 'p'));
    vltest::SmallVolume volume(g_root.substr(0, g_root.size() - 1));
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    ASSERT_TRUE(volume.Fill(32)) << volume.FreeBytes();

    // A child process whose engine keeps its folders on the volume takes the delivery.
    SetEnvironmentVariableA("VL_ENGINE_ROOT", volume.Path().c_str());
    Child sim("--child deliver \"" + doc + "\"");
    SetEnvironmentVariableA("VL_ENGINE_ROOT", g_root.substr(0, g_root.size() - 1).c_str());
    EXPECT_EQ(sim.Wait(), 1u) << "the delivery is refused";
    std::vector<std::string> left;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(volume.File("IN*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do
            left.push_back(found.cFileName);
        while (FindNextFileA(h, &found));
        FindClose(h);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " files of the refused item, the first " << left[0];
}

TEST_F(Engine, CallLogRecordsFunctionArgumentsAndBytes)
{
    std::string log = g_root + "calls.log";
    DeleteFileA(log.c_str());
    ASSERT_EQ(SimSetLog(log.c_str()), 0);
    FAPI_STATUS s{};
    FapiGetStatus(&s, sizeof(s));
    FapiBumpCounter(4);
    Child c("--child bump 2");
    EXPECT_EQ(c.Wait(), 0u);
    SimSetLog(nullptr);
    std::string text = ReadText(log);
    EXPECT_NE(text.find("FapiGetStatus(size=709, out=[0000"), std::string::npos) << text;
    EXPECT_NE(text.find("FapiBumpCounter(counter=4) -> 0"), std::string::npos) << text;
    EXPECT_NE(text.find("FapiBumpCounter(counter=2) -> 0"), std::string::npos) << "the other process logs too";
}

TEST_F(Engine, SimulatedModemAndLine)
{
    // Slots: scratch copies are reserved once, profiles and CDREx go with the slot.
    ASSERT_EQ(FapiReserveSlot(100, 3, 0), 0);
    EXPECT_NE(FapiReserveSlot(100, 3, 0), 0);
    FAPI_MODEM_PROFILE p{};
    ASSERT_EQ(FapiReadProfile(0, 0, &p, sizeof(p)), 0);
    EXPECT_STREQ(p.ModemName, "Vellora Sim Voice Modem");
    p.Byte808 = 1;
    strcpy(p.CallerIdInit, "AT+VCID=1");
    ASSERT_EQ(FapiWriteProfile(100, 0, &p), 0);
    FAPI_MODEM_PROFILE back{};
    ASSERT_EQ(FapiReadProfile(100, 0, &back, sizeof(back)), 0);
    EXPECT_EQ(0, memcmp(&back, &p, sizeof(p)));
    uint32_t handle = 0;
    ASSERT_EQ(FapiOpenConfigHandle(&handle), 0);
    ASSERT_EQ(FapiSelectConfigSlot(handle, 100), 0);
    CDREx c{};
    c.CheckWord159 = 7;
    c.RingServicesOn = 1;
    ASSERT_EQ(FapiWriteCDREx(handle, &c), 0);
    CDREx c2{};
    ASSERT_EQ(FapiReadCDREx(handle, &c2, sizeof(c2)), 0);
    EXPECT_EQ(0, memcmp(&c, &c2, sizeof(c)));
    EXPECT_EQ(VapiGetPlayQualitiesEx(handle), 4);
    char fmt[18];
    EXPECT_EQ(VapiGetPlayFormatEx(handle, 0, fmt, sizeof(fmt)), 18);
    ASSERT_EQ(FapiCloseConfigHandle(handle), 0);
    EXPECT_EQ(FapiFreeSlot(100, 0), 0);

    // Probe with progress; a callback that says stop cancels.
    static int calls;
    calls = 0;
    FAPI_MODEM_PROFILE probe{};
    EXPECT_EQ(FapiProbeModem(100, 1, &probe, sizeof(probe), [](int32_t pct) -> int32_t { ++calls; return pct < 50; }),
              FAPI_PROBE_CANCELLED);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(FapiProbeModem(100, 1, &probe, sizeof(probe), nullptr), 0);
    EXPECT_NE(probe.Capability1, 0u);

    // Modem database (ordinal 904).
    char list[FAPI_MODEM_DB_BUFFER];
    ASSERT_EQ(FapiQueryModemDatabase(nullptr, nullptr, list, sizeof(list), nullptr), 0);
    EXPECT_STREQ(list, "Vellora");
    EXPECT_STREQ(list + 8, "Generic");
    EXPECT_EQ(list[16], 0);
    ASSERT_EQ(FapiQueryModemDatabase("Generic", nullptr, list, sizeof(list), nullptr), 0);
    EXPECT_STREQ(list, "Class 1 Fax Modem");
    FAPI_MODEM_PROFILE db{};
    ASSERT_EQ(FapiQueryModemDatabase("Generic", "Class 2 Fax Modem", nullptr, 0, &db), 0);
    EXPECT_STREQ(db.DatabaseModel, "Class 2 Fax Modem");
    EXPECT_LT(FapiQueryModemDatabase("Nobody", nullptr, list, sizeof(list), nullptr), 0);

    // Voice line: acquire, open, dial, events, hang up, release.
    ASSERT_EQ(FapiAcquireModem(0, 0, 0), 0);
    ASSERT_EQ(VapiOpenLine(), 1);
    FAPI_VOICE_CAPS vc{};
    VapiGetCapabilities(&vc, sizeof(vc));
    EXPECT_TRUE(vc.CapabilityBits & FAPI_VOICE_CAP_SPEAKERPHONE);
    EXPECT_EQ(VapiSetSpeakerVolume(2), 2);
    ASSERT_EQ(SimPushOutcome(4), 0);
    EXPECT_EQ(VapiDial("5551234", 10, 1, 0), VAPI_DIAL_NO_DIALTONE);
    EXPECT_EQ(VapiDial("5551234", 10, 1, 0), VAPI_DIAL_OK);
    FAPI_STATUS st{};
    FapiGetStatus(&st, sizeof(st));
    EXPECT_EQ(st.LineState, FAPI_LINE_VOICE);
    EXPECT_STREQ(st.DialedNumber, "5551234");
    VapiEnableEvents(VAPI_EVENT_CALL_MASK, 0);
    VapiClearEvents(0xFFFFFFFF);
    EXPECT_EQ(VapiTestEvents(0x1000), 0);
    SimRaiseEvents(0x1000);
    EXPECT_NE(VapiTestEvents(0x1000), 0);
    EXPECT_EQ(VapiTestEvents(0x800000), 0);
    VapiSetAudioPath(0, 0);
    VapiOnHook();
    VapiCloseLine();
    FapiReleaseModem(0, 1, 0);

    // Telephony: one line device, asked for its size first; two locations.
    FAPI_LINE_DEVICE d{};
    ASSERT_EQ(TapiGetLineDevice(nullptr, 0, &d, sizeof(d)), 0);
    ASSERT_GT(d.NeededSize, sizeof(d));
    std::vector<char> dev(d.NeededSize);
    ASSERT_EQ(TapiGetLineDevice(nullptr, 0, dev.data(), d.NeededSize), 0);
    EXPECT_STREQ(dev.data() + reinterpret_cast<FAPI_LINE_DEVICE*>(dev.data())->NameOffset, "Vellora Sim Voice Modem");
    EXPECT_NE(TapiGetLineDevice(nullptr, 1, &d, sizeof(d)), 0);
    FAPI_LOCATION_LIST l{};
    ASSERT_EQ(TapiGetLocations(nullptr, &l, sizeof(l)), 0);
    std::vector<char> locs(l.NeededSize);
    ASSERT_EQ(TapiSetLocation(nullptr, 1), 0);
    ASSERT_EQ(TapiGetLocations(nullptr, locs.data(), l.NeededSize), 0);
    auto* list2 = reinterpret_cast<FAPI_LOCATION_LIST*>(locs.data());
    EXPECT_EQ(list2->Count, 2u);
    EXPECT_EQ(list2->CurrentLocation, 1u);
    auto* second = reinterpret_cast<FAPI_LOCATION_ENTRY*>(locs.data() + list2->FirstEntryOffset + 20);
    EXPECT_STREQ(locs.data() + second->NameOffset, "Office");
    TapiSetLocation(nullptr, 0);
}

TEST_F(Engine, ScriptedModemDevicesProbesAndPlayFormats)
{
    // More line devices; a probe finds fax classes only on the fax modem.
    ASSERT_EQ(SimSetModem(SIM_MODEM_DEVICES, 3), 0);
    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
        std::vector<char> dev(256);
        if (TapiGetLineDevice(nullptr, i, dev.data(), uint32_t(dev.size()))) break;
        names.push_back(dev.data() + reinterpret_cast<FAPI_LINE_DEVICE*>(dev.data())->NameOffset);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Vellora Sim Voice Modem", "Vellora Sim Fax Modem", "Vellora Sim Data Modem"}));
    FAPI_MODEM_PROFILE p{};
    strcpy(p.ModemName, "Vellora Sim Fax Modem");
    ASSERT_EQ(FapiProbeModem(100, 1, &p, sizeof(p), nullptr), 0);
    EXPECT_EQ(p.FaxClasses, (1u << 1) | (1u << 2));
    ASSERT_EQ(SimSetModem(SIM_MODEM_PROBE_CLASSES, 1u << 22), 0);
    ASSERT_EQ(FapiProbeModem(100, 1, &p, sizeof(p), nullptr), 0);
    EXPECT_EQ(p.FaxClasses, 1u << 22);

    // A failing probe answers its error after the progress; a held one waits for the cancel.
    ASSERT_EQ(SimSetModem(SIM_MODEM_PROBE_RESULT, uint32_t(-5)), 0);
    EXPECT_EQ(FapiProbeModem(100, 1, &p, sizeof(p), nullptr), -5);
    ASSERT_EQ(SimSetModem(SIM_MODEM_PROBE_HOLD, 1), 0);
    static int held;
    held = 0;
    EXPECT_EQ(FapiProbeModem(100, 1, &p, sizeof(p), [](int32_t pct) -> int32_t { return pct == 50 && ++held < 20; }),
              FAPI_PROBE_CANCELLED);
    EXPECT_EQ(held, 20);

    // Play formats of the voice line.
    uint32_t handle = 0;
    ASSERT_EQ(FapiOpenConfigHandle(&handle), 0);
    ASSERT_EQ(SimSetModem(SIM_MODEM_PLAY_FORMATS, 0), 0);
    EXPECT_EQ(VapiGetPlayQualitiesEx(handle), 0);
    char fmt[18];
    EXPECT_EQ(VapiGetPlayFormatEx(handle, 0, fmt, sizeof(fmt)), 0);
    EXPECT_NE(SimSetModem(SIM_MODEM_PLAY_FORMATS, 5), 0);

    // Reset: the factory modem again.
    ASSERT_EQ(SimSetModem(SIM_MODEM_RESET, 0), 0);
    EXPECT_EQ(VapiGetPlayQualitiesEx(handle), 4);
    EXPECT_NE(TapiGetLineDevice(nullptr, 1, fmt, sizeof(fmt)), 0);
    EXPECT_EQ(FapiProbeModem(100, 1, &p, sizeof(p), nullptr), 0);
    FapiCloseConfigHandle(handle);
}

// ---- Traffic monitor ---------------------------------------------------------------------------

using Transcript = std::vector<std::pair<int, std::string>>;  // source, traffic bytes

// What the test's monitor windows were handed, in order of arrival; each record is checked
// while its window handles it, when it must still be whole.
struct SeenNotices {
    Transcript traffic;
    std::vector<HWND> windows;
    int badRecords = 0;
};
SeenNotices g_seen;

LRESULT CALLBACK MonitorWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != FAPI_NOTICE_MESSAGE) return DefWindowProcA(w, msg, wp, lp);
    const auto* n = reinterpret_cast<const FAPI_MONITOR_NOTICE*>(lp);
    FAPI_MONITOR_NOTICE want{};
    want.Kind = FAPI_NOTICE_TRAFFIC;
    want.Source = n->Source;
    want.DataLength = n->DataLength;
    // On 32-bit targets the address field is the address of the bytes behind the record.
    want.DataAddress = sizeof(void*) == 4 ? uint32_t(reinterpret_cast<uintptr_t>(FapiNoticeData(n))) : n->DataAddress;
    if (wp != 0 || memcmp(n, &want, sizeof(want)) != 0 || n->Source > 3 || !FapiIsMonitorNotice(n)) ++g_seen.badRecords;
    g_seen.traffic.push_back({n->Source, std::string(reinterpret_cast<const char*>(FapiNoticeData(n)), n->DataLength)});
    g_seen.windows.push_back(w);
    return 1;
}

HWND MonitorWindow()
{
    static bool registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = MonitorWndProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "VlMonitorTest";
        return RegisterClassA(&c) != 0;
    }();
    return registered ? CreateWindowA("VlMonitorTest", "monitor", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)
                      : nullptr;
}

// Pumps until n notices have come, then a little longer to catch any extra one.
Transcript Collect(size_t n, DWORD ms = 60000)
{
    vltest::PumpUntil([&] { return g_seen.traffic.size() >= n; }, ms);
    vltest::PumpFor(100);
    return g_seen.traffic;
}

void ClearSeen() { g_seen = SeenNotices{}; }

const std::string OK = "\r\nOK\r\n";
const std::string CONNECT = "\r\nCONNECT\r\n";

TEST_F(Engine, TrafficNoticesReachTheMonitorWindow)
{
    ClearSeen();
    for (HWND bad : {HWND(nullptr), GetDesktopWindow()})
        EXPECT_EQ(FapiStartMonitor(bad, FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC), FAPI_ERR_BAD_ARGUMENT) << bad;
    HWND w = MonitorWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FapiStartMonitor(w, FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC), 0);
    // A record that the engine is not handing over is none of its notices.
    FAPI_MONITOR_NOTICE forged{};
    forged.Kind = FAPI_NOTICE_TRAFFIC;
    EXPECT_EQ(FapiIsMonitorNotice(&forged), 0);
    EXPECT_EQ(FapiIsMonitorNotice(nullptr), 0);
    ASSERT_EQ(FapiAcquireModem(0, 0, 0), 0);
    // The answers of this thread's own commands are handled before the call returns.
    EXPECT_EQ(VapiSendCommand("ATi1!", 5, 5), 0);
    EXPECT_EQ(g_seen.traffic, (Transcript{{0, "ATi1!"}, {1, OK}}));
    EXPECT_EQ(VapiSendCommand("", 0, 5), 0);
    // Traffic longer than one notice comes as consecutive notices, nothing lost.
    std::string longCommand;
    for (int i = 0; i < 2500; ++i) longCommand += char(i % 256);
    EXPECT_EQ(VapiSendCommand(longCommand.data(), uint32_t(longCommand.size()), 5), 0);
    FapiReleaseModem(0, 0, 0);
    const Transcript& seen = g_seen.traffic;
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(g_seen.badRecords, 0);
    EXPECT_EQ(seen[2], std::make_pair(0, std::string()));
    EXPECT_EQ(seen[3], std::make_pair(1, OK));
    EXPECT_EQ(seen[4].second.size(), 1024u);
    EXPECT_EQ(seen[5].second.size(), 1024u);
    EXPECT_EQ(seen[4].second + seen[5].second + seen[6].second, longCommand);
    EXPECT_EQ(seen[6].first, 0);
    EXPECT_EQ(seen[7], std::make_pair(1, OK));
    ClearSeen();

    // Notices of another process wait in the window's queue and still come first.
    Child talker("--child command AT&V");
    EXPECT_EQ(talker.Wait(30000), 0u);
    EXPECT_TRUE(g_seen.traffic.empty());
    VapiSendCommand("ATZ", 3, 5);
    EXPECT_EQ(g_seen.traffic, (Transcript{{0, "AT&V"}, {1, OK}, {0, "ATZ"}, {1, OK}}));
    ClearSeen();

    // Stopping ends the notices, also those already on their way; starting again takes only
    // what comes after.
    Child late("--child command ATI");
    EXPECT_EQ(late.Wait(30000), 0u);
    ASSERT_EQ(FapiStopMonitor(w), 0);
    VapiSendCommand("ATZ", 3, 5);
    ASSERT_EQ(FapiStartMonitor(w, FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC), 0);
    EXPECT_TRUE(Collect(1, 300).empty()) << "nothing from before the stop";
    VapiSendCommand("AT&F", 4, 5);
    EXPECT_EQ(g_seen.traffic, (Transcript{{0, "AT&F"}, {1, OK}}));
    FapiStopMonitor(w);
    DestroyWindow(w);
}

TEST_F(Engine, TrafficOfOtherProcessesReachesTheMonitorWindowInOrder)
{
    ClearSeen();
    HWND w = MonitorWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FapiStartMonitor(w, FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC), 0);

    // A task sent by the worker of the line steward's process.
    Child steward;
    ASSERT_TRUE(StartWorker(steward));
    std::vector<uint8_t> rec = MakeTask("555-0100", {MakeDocument("WATCHED", 2)});
    int h = Submit(rec);
    ASSERT_GE(h, 1);
    FAPI_TASK t{};
    ASSERT_TRUE(vltest::PumpUntil([&] { return ReadTask(h, t) && t.Status == FAPI_TASK_SENT; }, 60000));
    Transcript page = {{0, "AT+FTM=96\r"}, {1, CONNECT}, {1, OK}};
    Transcript call = {{0, "ATDT555-0100\r"}, {1, CONNECT}};
    call.insert(call.end(), page.begin(), page.end());
    call.insert(call.end(), page.begin(), page.end());
    call.insert(call.end(), {{0, "ATH0\r"}, {1, OK}});
    EXPECT_EQ(Collect(call.size()), call);
    EXPECT_EQ(StopWorker(steward), 0u);
    ClearSeen();

    // A fax delivered by the line simulator in a third process.
    Child sim("--child deliver \"" + MakeDocument("WATCHIN", 3) + "\"");
    ASSERT_EQ(sim.Wait(), 0u);
    Transcript in = {{1, "\r\nRING\r\n"}, {0, "ATA\r"}, {1, CONNECT}};
    for (int p = 0; p < 3; ++p) in.insert(in.end(), {{0, "AT+FRM=96\r"}, {1, CONNECT}, {1, OK}});
    in.insert(in.end(), {{0, "ATH0\r"}, {1, OK}});
    EXPECT_EQ(Collect(in.size()), in);
    EXPECT_EQ(g_seen.badRecords, 0);
    FapiStopMonitor(w);
    DestroyWindow(w);
}

TEST_F(Engine, MonitorsThatVanishedWithoutStoppingAreDropped)
{
    ClearSeen();
    HWND w = MonitorWindow();
    ASSERT_EQ(FapiStartMonitor(w, FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC), 0);
    // One window is destroyed while monitoring, one dies with its process.
    HWND destroyed = MonitorWindow();
    ASSERT_EQ(FapiStartMonitor(destroyed, FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC), 0);
    DestroyWindow(destroyed);
    std::string flag = g_root + "monitoring.flag";
    DeleteFileA(flag.c_str());
    {
        Child crashed("--child monitor");
        ASSERT_TRUE(WaitFor([&] { return Exists(flag); }, 30000));
        crashed.Kill(7);
    }

    // Traffic of another process still reaches the live window, and nobody waits for the others.
    Child talker("--child command AT&V");
    EXPECT_EQ(talker.Wait(30000), 0u);
    EXPECT_EQ(Collect(2, 10000), (Transcript{{0, "AT&V"}, {1, OK}}));

    // Their places are free again: the table holds the live window and as many new ones as fit.
    std::vector<HWND> more;
    for (int i = 1; i < fapi::kMonitors; ++i) {
        more.push_back(MonitorWindow());
        EXPECT_EQ(FapiStartMonitor(more.back(), FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC), 0) << i;
    }
    more.push_back(MonitorWindow());
    EXPECT_EQ(FapiStartMonitor(more.back(), FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC), FAPI_ERR_FULL);

    // Stopping every monitor of this process ends the notices for all of its windows.
    ClearSeen();
    EXPECT_EQ(FapiStopMonitor(nullptr), 0);
    Child again("--child command ATI");
    EXPECT_EQ(again.Wait(30000), 0u);
    EXPECT_TRUE(Collect(1, 300).empty());
    for (HWND m : more) DestroyWindow(m);
    DestroyWindow(w);
}

TEST_F(Engine, TaskInProgressCanBeAborted)
{
    FAPI_CONFIG c{};
    FapiGetConfig(&c, sizeof(c));
    c.PageTimeMs = 400;
    FapiSetConfig(&c);
    Child steward;
    ASSERT_TRUE(StartWorker(steward));
    std::string doc = MakeDocument("LONG", 5);
    std::vector<uint8_t> rec = MakeTask("555-0142", {doc});
    int h = Submit(rec);
    ASSERT_GE(h, 1);
    FAPI_STATUS s{};
    ASSERT_TRUE(WaitFor([&] { FapiGetStatus(&s, sizeof(s)); return s.Activity == FAPI_ACT_PAGE; }));
    EXPECT_GE(FapiDeleteTask(0), 0);
    FAPI_TASK t{};
    ASSERT_TRUE(WaitFor([&] { return ReadTask(h, t) && t.Status != FAPI_TASK_SENDING; }));
    EXPECT_EQ(t.Status, FAPI_TASK_FAILED);
    EXPECT_EQ(t.ResultCode, FAPI_RESULT_ABORTED);
    EXPECT_LT(FapiDeleteTask(0), 0) << "nothing in progress now";
    EXPECT_EQ(StopWorker(steward), 0u);

    // A line steward that dies while sending ends its call: whoever looks next, at the line's
    // status (the display) or at the queue (the outbox), finds the line idle and the task
    // ready again, long before another line steward starts.
    int h2 = Submit(rec);
    ASSERT_GE(h2, 1);
    for (bool statusFirst : {true, false}) {
        {
            Child dying("--child worker");
            ASSERT_TRUE(WaitFor([&] {
                FapiGetStatus(&s, sizeof(s));
                return s.LineState == FAPI_LINE_SENDING && s.TaskHandle == h2;
            }));
            dying.Kill(5);
        }
        FAPI_STATUS after{};
        if (statusFirst) ASSERT_EQ(FapiGetStatus(&after, sizeof(after)), 0);
        ASSERT_TRUE(ReadTask(h2, t));
        if (!statusFirst) ASSERT_EQ(FapiGetStatus(&after, sizeof(after)), 0);
        EXPECT_EQ(t.Status, FAPI_TASK_READY) << (statusFirst ? "status read first" : "queue read first");
        EXPECT_EQ(after.LineState, FAPI_LINE_IDLE) << (statusFirst ? "status read first" : "queue read first");
        EXPECT_EQ(after.TaskHandle, 0);
        EXPECT_EQ(FapiAcquireModem(0, 0x2008, 0), 0) << "the line is free";
        FapiReleaseModem(0, 0x2008, 0);
    }
    EXPECT_LT(FapiGetState(nullptr, 0, 0), 0);
    c.PageTimeMs = 40;
    FapiSetConfig(&c);
    Child next("--child worker");
    ASSERT_TRUE(WaitFor([&] { return ReadTask(h2, t) && t.Status == FAPI_TASK_SENT; }));
    EXPECT_EQ(StopWorker(next), 0u);
}

TEST_F(Engine, PollingTasks)
{
    char pollFolder[MAX_PATH], out[MAX_PATH];
    ASSERT_EQ(SimGetFolder(3, pollFolder, sizeof(pollFolder)), 0);
    ASSERT_EQ(SimGetFolder(0, out, sizeof(out)), 0);
    Child steward;
    ASSERT_TRUE(StartWorker(steward));

    // The list handed out when polled (event type 3) stays queued and is never dialled.
    std::string offered = MakeDocument("OFFER", 2);
    std::vector<uint8_t> list = MakeTask("", {offered});
    auto* lt = reinterpret_cast<FAPI_TASK*>(list.data());
    lt->EventType = FAPI_EVENT_POLLING;
    int hl = FapiSubmitTask(lt);
    ASSERT_GE(hl, 1);

    // Poll only, the remote offers nothing: "no documents available to poll".
    std::vector<uint8_t> poll = MakeTask("555-0177", {});
    reinterpret_cast<FAPI_TASK*>(poll.data())->EventType = FAPI_EVENT_POLL_ONLY;
    int hp = Submit(poll);
    FAPI_TASK t{};
    ASSERT_TRUE(WaitUntilDone(hp, t));
    EXPECT_EQ(t.ResultCode, FAPI_RESULT_NOTHING_TO_POLL);
    EXPECT_EQ(t.Status, FAPI_TASK_FAILED);

    // The remote offers a document: it arrives in the received items.
    std::string remote = MakeDocument("REMOTE", 1);
    CopyFileA(remote.c_str(), (std::string(pollFolder) + "REMOTE.FAX").c_str(), FALSE);
    CopyFileA((g_root + "WORK\\REMOTE.001").c_str(), (std::string(pollFolder) + "REMOTE.001").c_str(), FALSE);
    uint32_t stamp = 0;
    FapiCounterChanged(FAPI_COUNTER_RECEIVED, &stamp);
    hp = Submit(poll);
    ASSERT_TRUE(WaitUntilDone(hp, t));
    EXPECT_EQ(t.Status, FAPI_TASK_SENT);
    EXPECT_EQ(t.ResultCode, FAPI_RESULT_SENT);
    EXPECT_NE(FapiCounterChanged(FAPI_COUNTER_RECEIVED, &stamp), 0);
    EXPECT_FALSE(Exists(std::string(pollFolder) + "REMOTE.FAX")) << "taken by the poll";

    ASSERT_TRUE(ReadTask(hl, t));
    EXPECT_EQ(t.Status, FAPI_TASK_READY) << "the polling list was not dialled";
    EXPECT_EQ(t.AttemptsCount, 0);
    // A remote machine polls this one: the list's documents go out.
    EXPECT_EQ(SimServePoll(), 1);
    ASSERT_EQ(FapiDeleteTask(hl), 0);
    EXPECT_EQ(SimServePoll(), -FAPI_RESULT_NOTHING_TO_POLL);
    EXPECT_EQ(StopWorker(steward), 0u);
}

// ---- Child roles -----------------------------------------------------------------------------

int ChildMain(int argc, char** argv)
{
    std::string role = argv[2];
    if (role == "bump") return FapiBumpCounter(atoi(argv[3])) == 0 ? 0 : 2;
    if (role == "trylock") {
        uint32_t n = 0;
        if (FapiQueueLock(0, atoi(argv[3]), &n) != 0) return 1;
        FapiQueueUnlock(0, atoi(argv[3]), &n);
        return 0;
    }
    if (role == "lockanddie") {
        uint32_t n = 0;
        if (FapiQueueLock(0, atoi(argv[3]), &n) != 0) return 1;
        ExitProcess(3);  // dies holding the lock
    }
    if (role == "worker") {
        if (FapiOpen("/e") < 0) return 1;
        // Works until the test tells it to stop, or its test program has ended (a test that
        // failed midway), however long that takes on a loaded machine.
        const std::string stop = StopFlag();
        char parent[16] = "";
        GetEnvironmentVariableA("VLFAPI32_TEST_PARENT", parent, sizeof(parent));
        HANDLE test = OpenProcess(SYNCHRONIZE, FALSE, DWORD(strtoul(parent, nullptr, 10)));
        while (!Exists(stop) && (test ? WaitForSingleObject(test, 20) == WAIT_TIMEOUT : (Sleep(20), true))) {
        }
        if (test) CloseHandle(test);
        return FapiClose() ? 0 : 2;
    }
    if (role == "monitor") {
        // Monitors with a window and waits to be killed.
        HWND w = MonitorWindow();
        if (!w || FapiStartMonitor(w, FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC) != 0) return 1;
        WriteText(g_root + "monitoring.flag", "on");
        Sleep(60000);
        return 0;
    }
    if (role == "command") return VapiSendCommand(argv[3], uint32_t(strlen(argv[3])), 5) == 0 ? 0 : 1;
    if (role == "deliver") {
        return SimDeliver(FAPI_KIND_FAX, argv[3], 1234, "Caller", "555-0111", "REMOTE", 0) > 0 ? 0 : 1;
    }
    return 99;
}

}  // namespace

int main(int argc, char** argv)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof(self));
    g_self = self;
    g_root = vltest::UseOwnEngineRoot("vlfapi32-test");
    // The configuration under a key of this program's own, emptied (the children inherit it).
    if (!GetEnvironmentVariableA("VL_CONFIG_ROOT", nullptr, 0)) {
        const char key[] = "Software\\VelloraTests\\Engine";
        SetEnvironmentVariableA("VL_CONFIG_ROOT", key);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    }
    if (argc >= 3 && std::string(argv[1]) == "--child") return ChildMain(argc, argv);
    SetEnvironmentVariableA("VLFAPI32_TEST_PARENT", std::to_string(GetCurrentProcessId()).c_str());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
