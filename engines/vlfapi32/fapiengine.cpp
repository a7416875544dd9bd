// The engine object, the connection, the queues and the counters.
#define VLFAPI32_BUILD
#include "fapiengine.h"

#include <string.h>

#include <algorithm>

#include "vlfapi32.h"

namespace fapi {

using eng::CallTrace;
using eng::MutexHold;

constexpr uint32_t kMagic = 0x49504146;  // "FAPI"

Engine& Engine::Get()
{
    static Engine* e = new Engine();  // lives as long as the process; never torn down in DllMain
    return *e;
}

// Joins the state shared by the processes of this spool folder, or sets it up as the first one. If
// the section cannot be mapped, the engine works on its own fallback block, and other processes
// then see none of its counters or status.
Engine::Engine() : section_(eng::ObjectName("FapiState"), sizeof(SharedState))
{
    state_ = section_.Data() ? static_cast<SharedState*>(section_.Data()) : &fallback_;
    for (int q = 0; q < 3; ++q)
        queueMutex_[q] = std::make_unique<eng::NamedMutex>(eng::ObjectName(("Queue" + std::to_string(q)).c_str()));
    statusMutex_ = std::make_unique<eng::NamedMutex>(eng::ObjectName("Status"));
    configMutex_ = std::make_unique<eng::NamedMutex>(eng::ObjectName("Config"));
    {
        // Holds off other processes that start at the same moment, so that the defaults are
        // written once and not over values already changed.
        MutexHold hold(*configMutex_, 5000);
        // A new section is all zeros and cannot match the magic; a match means another process has
        // already filled in the defaults.
        if (state_->magic != kMagic) {
            state_->magic = kMagic;
            for (int i = 0; i < kConfigHandles; ++i) state_->configHandleSlot[i] = -1;
            state_->speakerVolume = 1;
            state_->micVolume = 1;
        }
    }
}

// Gives the full path of a queue's file and creates its folder. The folder is the configured one
// for that kind of queue, else the configured spool folder, else the spool root. The configuration
// is read anew each time, so a changed folder takes effect on the next call, and the config mutex
// is taken while reading it.
std::string Engine::QueuePath(int q)
{
    static const char* const names[3] = {"TRANS.LOG", "RECV.LOG", "SCHD.LOG"};
    FAPI_CONFIG c = ReadConfig();
    std::string folder = eng::GetField(q == FAPI_QUEUE_RECEIVED ? c.ReceiveFolder : c.LogFolder, 260);
    if (folder.empty()) folder = eng::GetField(c.SpoolFolder, sizeof(c.SpoolFolder));
    if (folder.empty()) folder = eng::SpoolRoot();
    folder = eng::WithSlash(folder);
    eng::MakeFolders(folder);
    return folder + names[q];
}

// Cuts the file name off the received queue's path: "D:\IN\RECV.LOG" gives "D:\IN\". The folder
// therefore exists once this returns.
std::string Engine::ReceiveFolder()
{
    std::string p = QueuePath(FAPI_QUEUE_RECEIVED);
    return p.substr(0, p.find_last_of('\\') + 1);
}

std::string Engine::OutgoingFolder()
{
    std::string f = eng::SpoolRoot() + "LINE\\OUT\\";
    eng::MakeFolders(f);
    return f;
}

// Tells watchers that a queue's contents have changed; call it after the save, so that whoever
// reacts finds the new records. The stamp serves FapiQueueChanged, and the counters that received
// and scheduled items have besides serve FapiCounterChanged.
void Engine::Changed(int q)
{
    InterlockedIncrement(&state_->queueStamps[q]);
    if (q == FAPI_QUEUE_RECEIVED) Bump(FAPI_COUNTER_RECEIVED);
    if (q == FAPI_QUEUE_SCHEDULED) Bump(FAPI_COUNTER_SCHEDULED);
}

void Engine::Bump(int counter)
{
    // Counters are numbered from 1 to 4, and any other number is ignored, so the array is not
    // written outside that range.
    if (counter >= 1 && counter <= 4) InterlockedIncrement(&state_->counters[counter]);
}

// Returns a copy taken under the status mutex, and notes in statusSeen which value of the status
// counter this reading corresponds to.
FAPI_STATUS Engine::ReadStatus()
{
    MutexHold hold(*statusMutex_, 2000);
    InterlockedExchange(&state_->statusSeen, state_->counters[FAPI_COUNTER_STATUS]);
    return state_->status;
}

// Reads the stored configuration. A file that is missing, unreadable or not exactly the size of
// the structure is passed over as a whole in favour of the defaults, so after a change to
// FAPI_CONFIG's size an existing file no longer counts.
FAPI_CONFIG Engine::ReadConfig()
{
    FAPI_CONFIG c{};
    std::vector<uint8_t> bytes;
    MutexHold hold(*configMutex_, 5000);
    if (eng::ReadWholeFile(eng::SpoolRoot() + "FAPI.CFG", bytes) && bytes.size() == sizeof(c)) {
        memcpy(&c, bytes.data(), sizeof(c));
    } else {
        c.Size = sizeof(c);
        c.MaxRetries = 2;
        c.RetryDelaySeconds = 60;
        c.PageTimeMs = 200;
        std::string root = eng::SpoolRoot();
        // Takes off the trailing backslash that SpoolRoot guarantees; QueuePath puts one back when
        // it uses the folder.
        root.pop_back();
        eng::SetField(c.SpoolFolder, sizeof(c.SpoolFolder), root);
    }
    c.Size = sizeof(c);
    return c;
}

bool Engine::WriteConfig(const FAPI_CONFIG& c)
{
    MutexHold hold(*configMutex_, 5000);
    FAPI_CONFIG copy = c;
    // The size is stamped here whatever the caller left in the field. The mutex keeps a reader in
    // another process from meeting the file in mid-replacement.
    copy.Size = sizeof(copy);
    return eng::WriteFileAtomic(eng::SpoolRoot() + "FAPI.CFG", &copy, sizeof(copy));
}

// Hands out an id that no entry of the given log uses, or 0 when none is free. The counter lives
// in the shared state, so processes continue one sequence, and an id freed by a deletion is not
// reused until the counter comes round again.
uint16_t Engine::NextEntryId(const QueueStore& received)
{
    if (state_->nextEntryId == 0) {
        LONG top = 0;
        for (const auto& r : received.records) top = std::max<LONG>(top, reinterpret_cast<const FAPI_MESSAGE_ENTRY*>(r.data())->EntryId);
        // Seeds the counter from the highest id in the log: with 41 on file it becomes 42, and 42
        // is the first id given. The exchange happens only while the counter is still 0, so of two
        // processes seeding at once one wins and the other goes on from its value.
        InterlockedCompareExchange(&state_->nextEntryId, top + 1, 0);
    }
    for (int tries = 0; tries < 0x10000; ++tries) {
        uint16_t id = uint16_t(InterlockedIncrement(&state_->nextEntryId) - 1);
        // The counter is wider than an id and wraps when cut to 16 bits: after 65535 comes 0,
        // which is skipped because it stands for failure.
        if (id == 0) continue;
        bool used = std::any_of(received.records.begin(), received.records.end(), [id](const std::vector<uint8_t>& r) {
            return reinterpret_cast<const FAPI_MESSAGE_ENTRY*>(r.data())->EntryId == id;
        });
        if (!used) return id;
    }
    return 0;
}

// Moves the entries of the kept store into the received log. FapiQueueLock calls it with the
// received queue's mutex held, which it needs since it loads, changes and saves the log in
// separate steps.
void Engine::JoinKeptReceived()
{
    QueueStore kept = KeptReceived();
    if (!eng::FileExists(kept.Path())) return;
    QueueStore log = Store(FAPI_QUEUE_RECEIVED);
    // Both stores must load before anything is changed; otherwise saving could replace a log that
    // merely failed to load.
    if (log.Load() != QueueStore::State::Ok || kept.Load() != QueueStore::State::Ok) return;
    for (auto& r : kept.records) {
        auto* m = reinterpret_cast<FAPI_MESSAGE_ENTRY*>(r.data());
        const uint16_t id = m->EntryId;
        // The search covers kept entries already appended in this loop, so two kept entries with
        // the same id are told apart too.
        if (std::any_of(log.records.begin(), log.records.end(), [id](const std::vector<uint8_t>& l) {
                return reinterpret_cast<const FAPI_MESSAGE_ENTRY*>(l.data())->EntryId == id;
            })) {
            const uint16_t fresh = NextEntryId(log);
            if (!fresh) return;   // a full log: they stay kept
            m->EntryId = fresh;
        }
        log.records.push_back(r);
    }
    // The log is saved before the kept file is deleted, so a stop between the two leaves the
    // entries in both places, not in neither.
    if (!log.Save()) return;   // still kept: nothing is lost
    DeleteFileA(kept.Path().c_str());
    Changed(FAPI_QUEUE_RECEIVED);
}

// Hands out a task handle from 1 to 32767 that the given queue does not use, or -1 when all are
// taken. Seeding works as in NextEntryId. Both task queues draw on the one counter, but only the
// records passed in are checked for a clash.
int16_t Engine::NextTaskHandle(const QueueStore& scheduled)
{
    if (state_->nextTaskHandle == 0) {
        LONG top = 0;
        for (const auto& r : scheduled.records) top = std::max<LONG>(top, reinterpret_cast<const FAPI_TASK*>(r.data())->TaskHandle);
        InterlockedCompareExchange(&state_->nextTaskHandle, top + 1, 0);
    }
    for (int tries = 0; tries < 0x8000; ++tries) {
        LONG v = InterlockedIncrement(&state_->nextTaskHandle) - 1;
        // Maps the growing counter onto the positive 16-bit range: 1 gives 1, 32767 gives 32767,
        // and 32768 starts again at 1.
        int16_t h = int16_t(((v - 1) % 0x7FFF) + 1);
        bool used = std::any_of(scheduled.records.begin(), scheduled.records.end(), [h](const std::vector<uint8_t>& r) {
            return reinterpret_cast<const FAPI_TASK*>(r.data())->TaskHandle == h;
        });
        if (!used) return h;
    }
    return -1;
}

// Takes the oldest queued outcome and moves the rest up: with 3 and 5 waiting it returns 3 and
// leaves 5 in front. With nothing queued the outcome is success. The config mutex makes the read,
// the move and the new count one step for all processes.
int32_t Engine::TakeOutcome()
{
    MutexHold hold(*configMutex_, 5000);
    LONG n = state_->outcomeCount;
    if (n <= 0) return OUTCOME_SUCCESS;
    int32_t first = state_->outcomes[0];
    memmove(state_->outcomes, state_->outcomes + 1, sizeof(int32_t) * (kOutcomeSlots - 1));
    state_->outcomeCount = n - 1;
    return first;
}

int32_t Engine::PeekOutcome()
{
    MutexHold hold(*configMutex_, 5000);
    return state_->outcomeCount > 0 ? state_->outcomes[0] : int32_t(OUTCOME_SUCCESS);
}

// Appends an outcome for TakeOutcome to find later. A negative value empties the queue instead,
// and an outcome that finds all kOutcomeSlots places taken is dropped without notice.
void Engine::PushOutcome(int32_t outcome)
{
    MutexHold hold(*configMutex_, 5000);
    if (outcome < 0) {
        state_->outcomeCount = 0;
        return;
    }
    if (state_->outcomeCount < kOutcomeSlots) { state_->outcomes[state_->outcomeCount] = outcome; state_->outcomeCount = state_->outcomeCount + 1; }
}

// Tells whether the process that opened the engine still runs. For this process the worker itself
// is the answer, since the process can live on after closing the engine.
bool Engine::OpenerAlive()
{
    DWORD pid = DWORD(state_->openerPid);
    if (!pid) return false;
    if (pid == GetCurrentProcessId()) return worker_ != nullptr;
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!p) return false;
    // A process handle becomes signalled when the process ends, so a wait of zero that times out
    // means it is still running.
    bool alive = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
    CloseHandle(p);
    return alive;
}

void Engine::ReclaimAbandonedCall()
{
    // A call whose worker died with its process (a line steward ended mid-send) is over as
    // soon as any program looks, not only when the next line steward starts: its task is
    // ready again and the line shows idle.
    const LONG task = state_->currentTask;
    if (task == 0 || OpenerAlive()) return;
    // Waits not at all, so that a status query is never held up by a program working on the queue.
    // The mutex is re-entrant, so this also succeeds when FapiQueueLock already holds it on this
    // thread.
    MutexHold hold(*queueMutex_[FAPI_QUEUE_SCHEDULED], 0);
    if (!hold.Held()) return;  // another program holds the queue: a later look does it
    // Of several programs that notice the dead call only the one that swaps the task out goes on.
    // The swap also fails if the current task has changed since it was read above.
    if (InterlockedCompareExchange(&state_->currentTask, 0, task) != task) return;
    QueueStore s = Store(FAPI_QUEUE_SCHEDULED);
    if (s.Load() == QueueStore::State::Ok) {
        for (auto& r : s.records) {
            auto* t = reinterpret_cast<FAPI_TASK*>(r.data());
            // Only a record still marked as sending is put back; one that was given another status
            // in the meantime keeps it.
            if (t->TaskHandle != task || t->Status != FAPI_TASK_SENDING) continue;
            t->Status = FAPI_TASK_READY;
            if (s.Save()) Changed(FAPI_QUEUE_SCHEDULED);
            break;
        }
    }
    UpdateStatus([](FAPI_STATUS& st) { st = FAPI_STATUS{}; });
}

// Brings the shared state back to idle and then starts this process's worker thread; a second call
// does nothing. The clean-up comes before the thread exists, so it cannot undo something the new
// worker has begun.
void Engine::StartWorker()
{
    if (worker_) return;
    // A task left "sending" by a worker that died with its process is ready again.
    {
        MutexHold hold(*queueMutex_[FAPI_QUEUE_SCHEDULED], 10000);
        QueueStore s = Store(FAPI_QUEUE_SCHEDULED);
        if (hold.Held() && s.Load() == QueueStore::State::Ok) {
            bool changed = false;
            for (auto& r : s.records) {
                auto* t = reinterpret_cast<FAPI_TASK*>(r.data());
                if (t->Status == FAPI_TASK_SENDING) {
                    t->Status = FAPI_TASK_READY;
                    changed = true;
                }
            }
            if (changed && s.Save()) Changed(FAPI_QUEUE_SCHEDULED);
        }
    }
    state_->currentTask = 0;
    UpdateStatus([](FAPI_STATUS& st) { st = FAPI_STATUS{}; });
    // Manual-reset, so the signal stays up: WorkerLoop waits on the event in two places, and an
    // auto-reset event used up by the idle wait would leave the loop's own test waiting for a
    // signal already gone.
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    worker_ = CreateThread(nullptr, 0, &Engine::WorkerMain, this, 0, nullptr);
}

// Asks the worker to stop and waits up to 30 seconds for it, since the event is looked at only
// between passes. Clearing worker_ makes OpenerAlive say no for this process and lets StartWorker
// run again.
void Engine::StopWorker()
{
    if (!worker_) return;
    SetEvent(stopEvent_);
    WaitForSingleObject(worker_, 30000);
    CloseHandle(worker_);
    CloseHandle(stopEvent_);
    worker_ = nullptr;
    stopEvent_ = nullptr;
}

DWORD WINAPI Engine::WorkerMain(void* self)
{
    static_cast<Engine*>(self)->WorkerLoop();
    return 0;
}

void Engine::WorkerLoop()
{
    // A wait of zero is just a look at the stop event: WAIT_TIMEOUT means no stop has been asked
    // for.
    while (WaitForSingleObject(stopEvent_, 0) == WAIT_TIMEOUT) {
        bool worked = false;
        try {
            worked = WorkOnce(*this);
        } catch (...) {
            worked = false;  // never let an exception leave the thread
        }
        // Counts idle and failed passes too, so the number keeps moving as long as the loop turns.
        InterlockedIncrement(&state_->workerPasses);
        // After a pass with work the next follows at once. Otherwise the worker rests 100 ms, on
        // the stop event and not in a Sleep, so a stop cuts the rest short.
        if (!worked) WaitForSingleObject(stopEvent_, 100);
    }
}

// ---------------------------------------------------------------------------------------------
// Queue access helpers.

namespace {

// The queue number indexes the mutexes, the stamps and the file names, so exported calls check it
// before using it.
bool ValidQueue(int32_t q) { return q >= 0 && q <= 2; }

// Indexes of the records visible through an access handle (received items: 0 sees every
// mailbox, a mailbox number sees its own entries; task queues: every record).
std::vector<size_t> Visible(const QueueStore& s, int32_t queue, uint32_t access)
{
    // With entries of mailboxes 3, 1 and 3, access 3 gives {0, 2}, so the caller's index 1 means
    // record 2 of the file.
    std::vector<size_t> v;
    for (size_t i = 0; i < s.records.size(); ++i) {
        if (queue == FAPI_QUEUE_RECEIVED && access != 0 &&
            reinterpret_cast<const FAPI_MESSAGE_ENTRY*>(s.records[i].data())->Mailbox != access)
            continue;
        v.push_back(i);
    }
    return v;
}

// Finds the record addressed by index (among the visible ones) or by task handle; -1 none.
long long Locate(const QueueStore& s, int32_t queue, uint32_t access, int32_t by, int32_t which)
{
    if (by == FAPI_BY_HANDLE) {
        // Received entries have no task handle, and reading one through the task layout would
        // compare unrelated bytes.
        if (queue == FAPI_QUEUE_RECEIVED) return -1;
        for (size_t i = 0; i < s.records.size(); ++i)
            if (reinterpret_cast<const FAPI_TASK*>(s.records[i].data())->TaskHandle == which) return (long long)i;
        return -1;
    }
    std::vector<size_t> v = Visible(s, queue, access);
    if (which < 0 || size_t(which) >= v.size()) return -1;
    return (long long)v[size_t(which)];
}

// Runs an operation on a queue under its lock (waiting for it when another holds it).
template <class F>
int32_t WithQueue(int32_t queue, F op)
{
    // The store is loaded afresh under the lock and op works on that copy, so a change lasts only
    // if op saves it before returning. A thread that already holds the queue through FapiQueueLock
    // passes straight through, because the mutex is re-entrant.
    Engine& e = Engine::Get();
    MutexHold hold(e.QueueMutex(queue), 10000);
    if (!hold.Held()) return FAPI_ERR_LOCKED;
    QueueStore s = e.Store(queue);
    if (s.Load() != QueueStore::State::Ok) return FAPI_ERR_STORE;
    return op(e, s);
}

}  // namespace

}  // namespace fapi

using namespace fapi;
using eng::CallTrace;

// ---- Engine --------------------------------------------------------------------------------

extern "C" int32_t ENGAPI FapiOpen(const char* commandLine)
{
    CallTrace t("FapiOpen");
    t.ArgS("commandLine", commandLine);
    Engine& e = Engine::Get();
    // The results tell the cases apart: 0 when this process has the worker, 1 when another process
    // does and nothing is started here.
    if (e.WorkerRunning()) return t.Done(0);
    if (e.OpenerAlive()) return t.Done(1);  // opened by another process, whose worker sends
    // Set before the worker starts, so that other programs already see a live opener and leave the
    // clean-up of old calls to StartWorker.
    InterlockedExchange(&e.S().openerPid, LONG(GetCurrentProcessId()));
    e.StartWorker();
    e.Bump(FAPI_COUNTER_STATUS);
    return t.Done(0);
}

extern "C" int32_t ENGAPI FapiClose(void)
{
    CallTrace t("FapiClose");
    Engine& e = Engine::Get();
    // A process that has no worker changes nothing here, so a program that merely shares the
    // engine cannot close it for the one that opened it.
    if (e.WorkerRunning()) {
        e.StopWorker();
        // Clears the opener only if it is still this process, so another one that has taken the
        // place meanwhile is not wiped out.
        InterlockedCompareExchange(&e.S().openerPid, 0, LONG(GetCurrentProcessId()));
        e.Bump(FAPI_COUNTER_STATUS);
    }
    return t.Done(1);
}

extern "C" int32_t ENGAPI FapiGetState(uint32_t* version, uint32_t, uint32_t)
{
    Engine& e = Engine::Get();
    if (version) *version = 5;
    int32_t state;
    // A forced state overrides the real one, even when no process has the engine open.
    if (e.S().hasForcedState)
        state = e.S().forcedState;
    else
        state = e.OpenerAlive() ? FAPI_STATE_READY : -2;  // -2: the engine is not loaded
    CallTrace t("FapiGetState");
    t.ArgP("version", version);
    return t.Done(state);
}

extern "C" int32_t ENGAPI FapiGetConfig(FAPI_CONFIG* config, uint32_t size)
{
    CallTrace t("FapiGetConfig");
    t.ArgU("size", size);
    if (!config || size == 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    FAPI_CONFIG c = Engine::Get().ReadConfig();
    // Copies no more than the caller has room for; a shorter block receives just the leading
    // bytes, and the log shows the same number.
    memcpy(config, &c, std::min<uint32_t>(size, sizeof(c)));
    return t.DoneOut(0, config, std::min<uint32_t>(size, sizeof(c)));
}

extern "C" int32_t ENGAPI FapiSetConfig(const FAPI_CONFIG* config)
{
    CallTrace t("FapiSetConfig");
    t.ArgB("config", config, config ? sizeof(*config) : 0);
    if (!config) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    return t.Done(Engine::Get().WriteConfig(*config) ? 0 : FAPI_ERR_STORE);
}

extern "C" int32_t ENGAPI FapiGetStatus(FAPI_STATUS* status, uint32_t size)
{
    CallTrace t("FapiGetStatus");
    t.ArgU("size", size);
    if (!status || size == 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // Comes before the reading, so that a call whose process has died is reported as idle and not
    // as still running.
    Engine::Get().ReclaimAbandonedCall();
    FAPI_STATUS s = Engine::Get().ReadStatus();
    memcpy(status, &s, std::min<uint32_t>(size, sizeof(s)));
    return t.DoneOut(0, status, std::min<uint32_t>(size, sizeof(s)));
}

extern "C" int32_t ENGAPI FapiSetOptionBlock(uint32_t kind, const FAPI_OPTION_BLOCK* block)
{
    CallTrace t("FapiSetOptionBlock");
    t.ArgU("kind", kind).ArgB("block", block, block ? sizeof(*block) : 0);
    // The block is logged and its Size compared with the structure; none of its contents are kept
    // here.
    return t.Done(block && block->Size == sizeof(*block) ? 0 : FAPI_ERR_BAD_ARGUMENT);
}

extern "C" int32_t ENGAPI FapiSetInitBlock(const FAPI_INIT_BLOCK* block)
{
    CallTrace t("FapiSetInitBlock");
    t.ArgB("block", block, block ? sizeof(*block) : 0);
    return t.Done(block && block->Size == sizeof(*block) ? 0 : FAPI_ERR_BAD_ARGUMENT);
}

extern "C" int32_t ENGAPI FapiSleep(uint32_t milliseconds)
{
    CallTrace t("FapiSleep");
    t.ArgU("milliseconds", milliseconds);
    Sleep(milliseconds);
    return t.Done(0);
}

// ---- Tasks ---------------------------------------------------------------------------------

extern "C" int32_t ENGAPI FapiSubmitTask(const FAPI_TASK* record)
{
    CallTrace t("FapiSubmitTask");
    // Decides how much to log: the whole record if its stated size is within the limit, else just
    // the fixed part, so an absurd TotalSize does not send the log through foreign memory.
    size_t size = record && record->TotalSize <= FAPI_MAX_TASK_SIZE ? record->TotalSize : (record ? sizeof(FAPI_TASK) : 0);
    t.ArgB("record", record, size);
    if (!record) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
    // A stated size above the limit is passed on as 0, so the check is never told to go by it.
    if (!QueueStore::ValidTask(bytes, FAPI_MAX_TASK_SIZE < record->TotalSize ? 0 : record->TotalSize))
        return t.Done(FAPI_ERR_BAD_RECORD);
    Engine& e = Engine::Get();
    // These two events act on the line at once and are not queued. They need a live opener,
    // because its worker does the work, and they return 0 instead of a handle.
    if (record->EventType == FAPI_EVENT_RECEIVE_NOW || record->EventType == FAPI_EVENT_TAKE_OVER_CALL) {
        if (!e.OpenerAlive()) return t.Done(FAPI_ERR_NOT_OPEN);
        // Receiving now answers the call that rings; with none on the line nobody answers.
        if (record->EventType == FAPI_EVENT_RECEIVE_NOW && e.ReadStatus().Activity != FAPI_ACT_RINGING)
            return t.Done(-FAPI_RESULT_NO_ANSWER);
        // The request is left as a flag in the shared state, where it can be seen from other
        // processes, since the opener may not be this one.
        InterlockedExchange(&e.S().receiveNow, 1);
        e.UpdateStatus([](FAPI_STATUS& s) {
            s.LineState = FAPI_LINE_RECEIVING;
            s.Activity = FAPI_ACT_CONNECTING;
        });
        return t.Done(0);
    }
    int32_t r = WithQueue(FAPI_QUEUE_SCHEDULED, [&](Engine& en, QueueStore& s) -> int32_t {
        // Copies all TotalSize bytes, so whatever follows the fixed part of the record is stored
        // with it, and the caller's record stays untouched.
        std::vector<uint8_t> rec(bytes, bytes + record->TotalSize);
        FAPI_TASK* h = reinterpret_cast<FAPI_TASK*>(rec.data());
        int16_t handle = en.NextTaskHandle(s);
        if (handle <= 0) return FAPI_ERR_FULL;
        // The handle in the submitted record is replaced; the new one is also the return value, by
        // which the caller later retrieves or deletes the task.
        h->TaskHandle = handle;
        h->NextTry = 0;  // a new task is tried when due, whatever record it was copied from
        if (h->Status == FAPI_TASK_READY_ALT) h->Status = FAPI_TASK_READY;
        s.records.push_back(std::move(rec));
        if (!s.Save()) return FAPI_ERR_STORE;
        en.Changed(FAPI_QUEUE_SCHEDULED);
        return handle;
    });
    return t.Done(r);
}

extern "C" int32_t ENGAPI FapiRetrieveTask(int32_t handle, void* buffer, uint32_t size)
{
    CallTrace t("FapiRetrieveTask");
    t.Arg("handle", handle).ArgU("size", size);
    if (!buffer || size == 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // Stays 0 when the task is not found, so the log then shows an empty block, "out=[]", and not
    // the caller's old buffer contents.
    size_t copied = 0;
    int32_t r = WithQueue(FAPI_QUEUE_SCHEDULED, [&](Engine&, QueueStore& s) -> int32_t {
        long long i = Locate(s, FAPI_QUEUE_SCHEDULED, 0, FAPI_BY_HANDLE, handle);
        if (i < 0) return FAPI_ERR_NOT_FOUND;
        const auto& rec = s.records[size_t(i)];
        copied = std::min<size_t>(size, rec.size());
        memcpy(buffer, rec.data(), copied);
        return 0;
    });
    return t.DoneOut(r, buffer, copied);
}

extern "C" int32_t ENGAPI FapiDeleteTask(int32_t handle)
{
    CallTrace t("FapiDeleteTask");
    t.Arg("handle", handle);
    Engine& e = Engine::Get();
    // Handle 0 means the call now on the line, whichever it is: it is asked to abort through the
    // value -1, and its task record stays in the queue.
    if (handle == 0) {
        if (!e.S().currentTask) return t.Done(FAPI_ERR_NOT_FOUND);
        InterlockedExchange(&e.S().abortHandle, -1);
        return t.Done(0);
    }
    int32_t r = WithQueue(FAPI_QUEUE_SCHEDULED, [&](Engine& en, QueueStore& s) -> int32_t {
        long long i = Locate(s, FAPI_QUEUE_SCHEDULED, 0, FAPI_BY_HANDLE, handle);
        if (i < 0) return FAPI_ERR_NOT_FOUND;
        s.records.erase(s.records.begin() + i);
        if (!s.Save()) return FAPI_ERR_STORE;
        // The abort is requested only once the record is off the disk, so a failed save leaves
        // both the task and its call as they were.
        if (en.S().currentTask == handle) InterlockedExchange(&en.S().abortHandle, handle);
        en.Changed(FAPI_QUEUE_SCHEDULED);
        return 0;
    });
    return t.Done(r);
}

extern "C" int32_t ENGAPI FapiSubmitCallTask(uint32_t line, const FAPI_TASK* record)
{
    CallTrace t("FapiSubmitCallTask");
    t.ArgU("line", line).ArgB("record", record, record ? sizeof(*record) : 0);
    if (!record || record->EventType != FAPI_EVENT_TAKE_OVER_CALL) return t.Done(FAPI_ERR_BAD_RECORD);
    Engine& e = Engine::Get();
    // Goes straight to connected, where FapiSubmitTask shows connecting for the same event, as the
    // call handed over is already up.
    e.UpdateStatus([](FAPI_STATUS& s) {
        s.LineState = FAPI_LINE_RECEIVING;
        s.Activity = FAPI_ACT_CONNECTED;
    });
    InterlockedExchange(&e.S().receiveNow, 1);
    return t.Done(0);
}

// ---- Queues --------------------------------------------------------------------------------

extern "C" int32_t ENGAPI FapiQueueLock(uint32_t access, int32_t queue, uint32_t* count)
{
    CallTrace t("FapiQueueLock");
    t.ArgU("access", access).Arg("queue", queue);
    if (!ValidQueue(queue)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    Engine& e = Engine::Get();
    // Held per thread and re-entrant for the holder; another thread or process is refused
    // at once. A holder that died leaves the mutex abandoned, which the next caller takes.
    if (!e.QueueMutex(queue).Acquire(0)) return t.Done(FAPI_ERR_LOCKED);
    // The queue is put in order before it is counted, so the count and the reads that follow under
    // this lock see revived tasks and joined entries. The lock stays held on return; each
    // successful call needs one FapiQueueUnlock from the same thread.
    if (queue == FAPI_QUEUE_SCHEDULED) e.ReclaimAbandonedCall();
    if (queue == FAPI_QUEUE_RECEIVED) e.JoinKeptReceived();
    if (count) {
        QueueStore s = e.Store(queue);
        *count = s.Load() == QueueStore::State::Ok ? uint32_t(Visible(s, queue, access).size()) : 0;
        t.ArgU("count", *count);
    }
    return t.Done(0);
}

extern "C" int32_t ENGAPI FapiQueueUnlock(uint32_t access, int32_t queue, uint32_t* count)
{
    CallTrace t("FapiQueueUnlock");
    t.ArgU("access", access).Arg("queue", queue);
    if (!ValidQueue(queue)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    // Fails if this thread does not hold the lock, as a mutex can be released only by its owner.
    return t.Done(Engine::Get().QueueMutex(queue).Release() ? 0 : FAPI_ERR_LOCKED);
}

extern "C" int32_t ENGAPI FapiLockQueueFile(int32_t queue, uint32_t* out)
{
    CallTrace t("FapiLockQueueFile");
    t.Arg("queue", queue);
    uint32_t n = 0;
    // Access 0 counts the entries of every mailbox. The inner call writes its own log line, ahead
    // of this one's.
    int32_t r = FapiQueueLock(0, queue, &n);
    if (out) *out = n;
    return t.Done(r);
}

extern "C" int32_t ENGAPI FapiUnlockQueueFile(int32_t queue, uint32_t* out)
{
    CallTrace t("FapiUnlockQueueFile");
    t.Arg("queue", queue);
    if (out) *out = 0;
    return t.Done(FapiQueueUnlock(0, queue, nullptr));
}

extern "C" int32_t ENGAPI FapiQueueRead(uint32_t access, int32_t queue, int32_t by, int32_t which, void* buffer,
                                        uint32_t size)
{
    CallTrace t("FapiQueueRead");
    t.ArgU("access", access).Arg("queue", queue).Arg("by", by).Arg("which", which).ArgU("size", size);
    if (!ValidQueue(queue) || !buffer || size == 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    size_t copied = 0;
    int32_t r = WithQueue(queue, [&](Engine&, QueueStore& s) -> int32_t {
        // An index counts the records visible to this access handle and holds only until the queue
        // changes; callers reading in a row keep the queue locked meanwhile.
        long long i = Locate(s, queue, access, by, which);
        if (i < 0) return FAPI_ERR_NOT_FOUND;
        const auto& rec = s.records[size_t(i)];
        copied = std::min<size_t>(size, rec.size());
        memcpy(buffer, rec.data(), copied);
        return 0;
    });
    return t.DoneOut(r, buffer, copied);
}

extern "C" int32_t ENGAPI FapiQueueWrite(uint32_t access, int32_t queue, int32_t by, int32_t which,
                                         const void* record, uint32_t size)
{
    CallTrace t("FapiQueueWrite");
    t.ArgU("access", access).Arg("queue", queue).Arg("by", by).Arg("which", which).ArgB("record", record, record ? size : 0);
    if (!ValidQueue(queue) || !record || size == 0) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    const uint8_t* src = static_cast<const uint8_t*>(record);
    int32_t r = WithQueue(queue, [&](Engine& e, QueueStore& s) -> int32_t {
        if (queue == FAPI_QUEUE_RECEIVED) {
            if (size < sizeof(FAPI_MESSAGE_ENTRY)) return FAPI_ERR_BAD_RECORD;
            // Received entries have a fixed size, so bytes beyond the structure are dropped.
            std::vector<uint8_t> rec(src, src + sizeof(FAPI_MESSAGE_ENTRY));
            auto* m = reinterpret_cast<FAPI_MESSAGE_ENTRY*>(rec.data());
            long long idx = -1;
            if (which == -1 && by == FAPI_BY_INDEX) {
                // A new entry always gets a fresh id; it belongs to the access handle.
                m->EntryId = e.NextEntryId(s);
                if (access) m->Mailbox = access;
                // 65535 is also the number of non-zero 16-bit ids, so a log of that length has
                // none left to give.
                if (s.records.size() >= 0xFFFF) return FAPI_ERR_FULL;
                s.records.push_back(rec);
                // The index returned counts as the caller sees it: behind one entry of mailbox 1
                // and one of mailbox 2, an entry added with access 2 is number 1, though it is
                // record 2 of the file.
                idx = (long long)Visible(s, queue, access).size() - 1;
            } else {
                long long i = Locate(s, queue, access, by, which);
                if (i < 0) return FAPI_ERR_NOT_FOUND;
                s.records[size_t(i)] = rec;
                idx = which;
            }
            if (!s.Save()) return FAPI_ERR_STORE;
            // Moves just the stamp, not the counter of the queue; a caller that wants both raised
            // follows up with FapiQueueUpdated.
            InterlockedIncrement(&e.S().queueStamps[queue]);
            return int32_t(which == -1 ? idx : 0);
        }
        // Task queues: a whole record when size equals its total size, else its first bytes.
        if (which == -1 && by == FAPI_BY_INDEX) {
            if (!QueueStore::ValidTask(src, size) || reinterpret_cast<const FAPI_TASK*>(src)->TotalSize != size)
                return FAPI_ERR_BAD_RECORD;
            std::vector<uint8_t> rec(src, src + size);
            int16_t h = e.NextTaskHandle(s);
            if (h <= 0) return FAPI_ERR_FULL;
            reinterpret_cast<FAPI_TASK*>(rec.data())->TaskHandle = h;
            s.records.push_back(std::move(rec));
            if (!s.Save()) return FAPI_ERR_STORE;
            InterlockedIncrement(&e.S().queueStamps[queue]);
            return int32_t(s.records.size() - 1);
        }
        long long i = Locate(s, queue, access, by, which);
        if (i < 0) return FAPI_ERR_NOT_FOUND;
        std::vector<uint8_t>& rec = s.records[size_t(i)];
        int16_t handle = reinterpret_cast<FAPI_TASK*>(rec.data())->TaskHandle;
        std::vector<uint8_t> updated;
        // The length is tested first, so TotalSize is read only from a buffer that holds a full
        // header. A whole record may be longer or shorter than the one it replaces.
        if (size >= FAPI_TASK_HEADER_SIZE && reinterpret_cast<const FAPI_TASK*>(src)->TotalSize == size) {
            if (!QueueStore::ValidTask(src, size)) return FAPI_ERR_BAD_RECORD;
            updated.assign(src, src + size);
        } else {
            updated = rec;
            // Lays the given bytes over the start of the old record: 40 bytes written to a record
            // of 300 leave the last 260 as they were. The result is checked as a whole, since the
            // new bytes can include the header's own size field.
            memcpy(updated.data(), src, std::min<size_t>(size, updated.size()));
            if (!QueueStore::ValidTask(updated.data(), updated.size())) return FAPI_ERR_BAD_RECORD;
        }
        FAPI_TASK* head = reinterpret_cast<FAPI_TASK*>(updated.data());
        const FAPI_TASK* was = reinterpret_cast<const FAPI_TASK*>(rec.data());
        head->TaskHandle = handle;  // the key stays
        // A task given a new send time (sent now, or put off) goes at that time: the wait for
        // a busy call's retry ends with it.
        if (queue == FAPI_QUEUE_SCHEDULED && (head->SendDate != was->SendDate || head->SendTime != was->SendTime))
            head->NextTry = 0;
        // The stored record changes only here, after every check, so a refused write leaves it as
        // it was.
        rec.swap(updated);
        if (!s.Save()) return FAPI_ERR_STORE;
        InterlockedIncrement(&e.S().queueStamps[queue]);
        return 0;
    });
    return t.Done(r);
}

extern "C" int32_t ENGAPI FapiQueueDelete(uint32_t access, int32_t queue, int32_t by, int32_t which)
{
    CallTrace t("FapiQueueDelete");
    t.ArgU("access", access).Arg("queue", queue).Arg("by", by).Arg("which", which);
    if (!ValidQueue(queue)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    int32_t r = WithQueue(queue, [&](Engine& e, QueueStore& s) -> int32_t {
        long long i = Locate(s, queue, access, by, which);
        if (i < 0) return FAPI_ERR_NOT_FOUND;
        // Later records move down by one: after index 2 is deleted, the old index 3 is the new 2.
        // Deleting several by index therefore works from the highest down.
        s.records.erase(s.records.begin() + i);
        if (!s.Save()) return FAPI_ERR_STORE;
        InterlockedIncrement(&e.S().queueStamps[queue]);
        return 0;
    });
    return t.Done(r);
}

extern "C" int32_t ENGAPI FapiQueueChanged(uint32_t access, int32_t queue, uint32_t* stamp)
{
    CallTrace t("FapiQueueChanged");
    t.ArgU("access", access).Arg("queue", queue);
    if (!ValidQueue(queue) || !stamp) return t.Done(0);
    uint32_t now = uint32_t(Engine::Get().S().queueStamps[queue]);
    // The caller keeps the stamp it saw last, and any difference counts as a change, so several
    // changes between two calls are reported once. Invalid arguments read as no change.
    if (*stamp == now) return t.Done(0);
    *stamp = now;
    return t.Done(1);
}

extern "C" int32_t ENGAPI FapiQueueUpdated(int32_t queue, uint32_t, uint32_t)
{
    CallTrace t("FapiQueueUpdated");
    t.Arg("queue", queue);
    if (!ValidQueue(queue)) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    Engine::Get().Changed(queue);
    return t.Done(0);
}

extern "C" int32_t ENGAPI FapiCounterChanged(int32_t counter, uint32_t* stamp)
{
    if (counter < 1 || counter > 4 || !stamp) return 0;
    // Read once, so the value compared is also the value stored; a bump in between is then
    // reported by the next call and not lost.
    uint32_t now = uint32_t(Engine::Get().S().counters[counter]);
    CallTrace t("FapiCounterChanged");
    t.Arg("counter", counter).ArgU("stamp", *stamp);
    if (*stamp == now) return t.Done(0);
    *stamp = now;
    return t.Done(1);
}

extern "C" int32_t ENGAPI FapiBumpCounter(int32_t counter)
{
    CallTrace t("FapiBumpCounter");
    t.Arg("counter", counter);
    if (counter < 1 || counter > 4) return t.Done(FAPI_ERR_BAD_ARGUMENT);
    Engine::Get().Bump(counter);
    return t.Done(0);
}
