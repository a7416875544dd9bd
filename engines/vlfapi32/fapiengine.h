// Inner working of the fax/telephony engine stand-in: the state every process shares and the
// engine object of one process.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <memory>
#include <string>

#include "enginecore.h"
#include "fapirec.h"
#include "queuestore.h"

namespace fapi {

// Outcomes the simulated line gives to the next outgoing calls.
enum Outcome : int32_t {
    OUTCOME_SUCCESS = 0,
    OUTCOME_BUSY = 1,
    OUTCOME_NO_ANSWER = 2,
    OUTCOME_ERROR = 3,
    OUTCOME_NO_DIALTONE = 4,
};

constexpr int kOutcomeSlots = 64;
constexpr int kSlots = 256;
constexpr int kConfigHandles = 32;

// Volatile state shared by every process (a named shared memory section).
struct SharedState {
    uint32_t magic;
    volatile LONG counters[5];          // 1 received, 2 scheduled, 3 status, 4 program
    volatile LONG queueStamps[3];
    volatile LONG nextEntryId;          // 0: not yet taken from the store
    volatile LONG nextTaskHandle;       // 0: not yet taken from the store
    volatile LONG openerPid;            // process that opened the engine (runs the worker)
    volatile LONG forcedState;          // FapiGetState answer set by the line simulator
    volatile LONG hasForcedState;
    volatile LONG abortHandle;          // task to abort; -1 the one in progress; 0 none
    volatile LONG currentTask;          // task being sent; 0 none
    volatile LONG modemOwnerPid;        // FapiAcquireModem holder
    volatile LONG outcomeCount;
    int32_t outcomes[kOutcomeSlots];    // consumed from the front
    uint8_t slotReserved[kSlots];
    int32_t configHandleSlot[kConfigHandles];   // -1 free
    uint8_t configHandleUsed[kConfigHandles];
    uint32_t currentLocation;
    // Voice line.
    volatile LONG lineOpen, offHook, audioPath, speakerphone, mute, micVolume, speakerVolume;
    volatile LONG eventsEnabled, eventsPending;
    FAPI_STATUS status;                 // guarded by the status mutex
    uint8_t lastError[64];
    // Line simulator: while holdSteps is set, the worker keeps each status of a call until a
    // program has read it; statusSeen is the status counter as of the last read.
    volatile LONG holdSteps;
    volatile LONG statusSeen;
    // A reception asked for by any process (receive now, or a call handed over); the worker
    // of the process that opened the engine serves it.
    volatile LONG receiveNow;
    // The simulated modem as the line simulator scripted it (SimSetModem); zero is the
    // factory modem: one line device, probes that succeed, four play formats.
    volatile LONG modemDevices;         // line devices offered; 0 = 1
    volatile LONG probeResult;          // what a probe answers after its progress
    volatile LONG probeHold;            // the probe's progress waits until it is cancelled
    volatile LONG probeClassesSet;
    volatile LONG probeClasses;         // the fax classes and voice types a probe reports
    volatile LONG playFormatsSet;
    volatile LONG playFormats;
    // Passes over the scheduled queue the worker has finished (SimWorkerPasses).
    volatile LONG workerPasses;
    // The voice devices the simulated modem reports able to play (SimSetModem); while
    // playDevicesSet is 0 every device it has can play.
    volatile LONG playDevicesSet;
    volatile LONG playDevices;
};

class Engine {
public:
    static Engine& Get();

    SharedState& S() { return *state_; }

    // Queue files and their locks.
    eng::NamedMutex& QueueMutex(int q) { return *queueMutex_[q]; }
    std::string QueuePath(int q);
    QueueStore Store(int q) { return QueueStore(QueuePath(q), q == FAPI_QUEUE_RECEIVED ? sizeof(FAPI_MESSAGE_ENTRY) : 0); }
    // Received items that arrived while the received log could not be read: kept in a store
    // of the same format beside it ("RECV.NEW"), since the damaged log is never rewritten
    // (a restored copy brings its entries back).
    QueueStore KeptReceived() { return QueueStore(ReceiveFolder() + "RECV.NEW", sizeof(FAPI_MESSAGE_ENTRY)); }
    // Under the received queue's lock: once the log reads again, the kept items join it
    // (with fresh ids where the log uses theirs) and the kept store goes.
    void JoinKeptReceived();
    // Folder of received item files (the folder of RECV.LOG).
    std::string ReceiveFolder();
    std::string OutgoingFolder();

    void Changed(int q);                // a queue changed: its stamp and its counter move
    void Bump(int counter);

    // Status block.
    FAPI_STATUS ReadStatus();
    template <class F>
    void UpdateStatus(F change)
    {
        // The counter moves with the change, under the same lock, so that a reader's
        // statusSeen names exactly the status it got.
        eng::MutexHold hold(*statusMutex_, 2000);
        change(state_->status);
        Bump(FAPI_COUNTER_STATUS);
    }

    // Configuration block (persistent).
    FAPI_CONFIG ReadConfig();
    bool WriteConfig(const FAPI_CONFIG& c);

    // Fresh ids, taken under the queue lock of their queue.
    uint16_t NextEntryId(const QueueStore& received);
    int16_t NextTaskHandle(const QueueStore& scheduled);

    // Outcome script.
    int32_t TakeOutcome();
    int32_t PeekOutcome();
    void PushOutcome(int32_t outcome);

    // Is the process that opened the engine alive?
    bool OpenerAlive();
    // Ends a call whose worker's process is gone: its task ready again, the line idle.
    void ReclaimAbandonedCall();

    // Worker of this process (started by FapiOpen).
    void StartWorker();
    void StopWorker();
    bool WorkerRunning() const { return worker_ != nullptr; }

private:
    Engine();
    static DWORD WINAPI WorkerMain(void* self);
    void WorkerLoop();

    eng::SharedSection section_;
    SharedState* state_;
    SharedState fallback_{};
    std::unique_ptr<eng::NamedMutex> queueMutex_[3];
    std::unique_ptr<eng::NamedMutex> statusMutex_;
    std::unique_ptr<eng::NamedMutex> configMutex_;
    HANDLE worker_ = nullptr;
    HANDLE stopEvent_ = nullptr;
};

// One pass of the worker over the scheduled queue: sends every due task once. Public for
// the worker thread; returns true when a task was worked on.
bool WorkOnce(Engine& e);

// The line's folder of documents a polled remote machine offers.
std::string PollFolder();
// A remote machine polls this one: the polling task's documents go out as a call. The number
// of documents, or a negative error (-27: nothing to poll).
int32_t ServePoll(Engine& e);

// Stores a received item (what SimDeliver does once the call is over): the new entry id, or
// a negative error.
int32_t StoreReceived(int32_t kind, const char* source, uint32_t mailbox, const char* name, const char* number,
                      const char* remoteId, int32_t result);


}  // namespace fapi
