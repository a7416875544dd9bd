// A scripted engine for the line steward's tests: the state, the status block, the queues,
// the options and texts are plain members; every call is recorded by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <vlpcfg.h>

#include "stwengine.h"

// Plays the engine from plain members that a test sets before or between calls. Results come
// straight from those members, and changes are told by comparing a caller's stamp with a counter,
// so a test changes the data and then bumps the counter. Calls worth counting push their name into
// calls, which Count searches. Queue locks can be refused a set number of times, always, or for
// certain access handles. The defaults describe an engine that accepts everything and has empty
// queues.
class CFakeEngine : public CStewardEngine
{
public:
    int32_t state = 0;
    FAPI_STATUS status{};
    // Returned by GetStatus after the block is copied, so even a failing call fills the buffer.
    int32_t statusResult = 0;
    VOX_STATUS vox{};
    uint32_t voiceCaps = 0;
    // A counter not yet bumped reads as 0, which a stamp of 0 takes as no change.
    std::map<int, uint32_t> counters;     // counter -> current value
    uint32_t voxCounter = 0;
    DWORD settingsCounter = 0;
    std::vector<FAPI_MESSAGE_ENTRY> received;
    std::vector<FAPI_TASK> scheduled;
    std::vector<int> unreadable;          // received indexes whose read fails
    int lockRefusals[3] = {0, 0, 0};      // refusals still to give per queue (-1: always)
    std::vector<uint32_t> busyHandles;    // access handles whose locks are refused
    // Success is 0 for the blocks and Open, but 1 for Close.
    int32_t optionBlockResult = 0, initBlockResult = 0, openResult = 0, closeResult = 1;
    int ringUpdateResult = 1;
    std::map<int, unsigned long> options;
    std::map<int, std::string> strings;
    std::map<int, std::string> product;
    std::vector<std::string> calls;
    std::string openedWith;
    FAPI_OPTION_BLOCK lastOptions{};
    FAPI_INIT_BLOCK lastInit{};

    // Counts exact names only; a queue call carries its queue number, as in "Lock1".
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == name;
        return n;
    }
    void Bump(int counter) { ++counters[counter]; }

    int32_t SetOptionBlock(uint32_t kind, const FAPI_OPTION_BLOCK* b) override
    {
        calls.push_back("SetOptionBlock");
        // Kept as a copy, so a test can look at the block after the caller's own is gone.
        lastOptions = *b;
        // Only kind 2 gets the scripted answer; another kind is refused with -3 whatever the test
        // has set.
        return kind == 2 ? optionBlockResult : -3;
    }
    int32_t SetInitBlock(const FAPI_INIT_BLOCK* b) override
    {
        calls.push_back("SetInitBlock");
        lastInit = *b;
        return initBlockResult;
    }
    int32_t Open(const char* line) override
    {
        calls.push_back("Open");
        openedWith = line;
        return openResult;
    }
    int32_t Close() override
    {
        calls.push_back("Close");
        return closeResult;
    }
    int32_t GetState() override { return state; }
    int32_t GetStatus(FAPI_STATUS* s, uint32_t size) override
    {
        calls.push_back("GetStatus");
        // Copies the smaller of the two sizes, so neither the caller's buffer nor the block is
        // overrun.
        memcpy(s, &status, size < sizeof status ? size : sizeof status);
        return statusResult;
    }
    // The stamp belongs to the caller, so several watchers can follow one counter independently.
    // Two bumps between calls are seen as one change.
    int32_t CounterChanged(int32_t counter, uint32_t* stamp) override
    {
        uint32_t now = counters[counter];
        if (*stamp == now)
            return 0;
        *stamp = now;
        return 1;
    }
    int32_t QueueLock(uint32_t access, int32_t q, uint32_t* count) override
    {
        calls.push_back("Lock" + std::to_string(q));
        // Comes before the counted refusals, so a busy handle does not use one up.
        for (uint32_t busy : busyHandles)
            if (busy == access)
                return FAPI_ERR_LOCKED;
        if (lockRefusals[q] != 0) {
            // A positive number runs down to 0 and then the lock is granted; -1 is never changed
            // and refuses for good. A refused lock leaves count as it was.
            if (lockRefusals[q] > 0)
                --lockRefusals[q];
            return FAPI_ERR_LOCKED;
        }
        *count = q == FAPI_QUEUE_RECEIVED ? uint32_t(received.size()) : uint32_t(scheduled.size());
        return 0;
    }
    int32_t QueueRead(uint32_t, int32_t q, int32_t i, void* buffer, uint32_t size) override
    {
        if (q == FAPI_QUEUE_RECEIVED) {
            // An index listed here fails with a store error even if an entry exists, unlike one
            // past the end, which is not found.
            for (int u : unreadable)
                if (u == i)
                    return FAPI_ERR_STORE;
            // The negative test comes first, because the cast would turn -1 into a huge index.
            if (i < 0 || size_t(i) >= received.size())
                return FAPI_ERR_NOT_FOUND;
            memcpy(buffer, &received[i], size < sizeof(FAPI_MESSAGE_ENTRY) ? size : sizeof(FAPI_MESSAGE_ENTRY));
            return 0;
        }
        if (i < 0 || size_t(i) >= scheduled.size())
            return FAPI_ERR_NOT_FOUND;
        memcpy(buffer, &scheduled[i], size < sizeof(FAPI_TASK) ? size : sizeof(FAPI_TASK));
        return 0;
    }
    // Only recorded: the fake keeps no lock state, so reads work without a lock.
    int32_t QueueUnlock(uint32_t, int32_t q, uint32_t*) override
    {
        calls.push_back("Unlock" + std::to_string(q));
        return 0;
    }
    // Returns at once, so tests of retries count the waits without spending the time.
    void Sleep(uint32_t) override { calls.push_back("Sleep"); }
    uint32_t VoiceCapabilities() override { return voiceCaps; }
    int32_t VoxStatus(VOX_STATUS* s) override
    {
        *s = vox;
        return 0;
    }
    // Works as CounterChanged does, with a counter of its own.
    int32_t VoxStatusUpdated(uint32_t* stamp) override
    {
        if (*stamp == voxCounter)
            return 0;
        *stamp = voxCounter;
        return 1;
    }
    int SettingsChanged(DWORD* stamp) override
    {
        if (*stamp == settingsCounter)
            return 0;
        *stamp = settingsCounter;
        return 1;
    }
    unsigned long Option(int id) override
    {
        // An option that was not set reads as 0, and find, unlike the index operator, adds no
        // entry for it.
        auto it = options.find(id);
        return it == options.end() ? 0 : it->second;
    }
    CString ConfigString(int id) override
    {
        auto it = strings.find(id);
        return it == strings.end() ? CString() : CString(it->second.c_str());
    }
    CString ProductString(int id) override
    {
        auto it = product.find(id);
        return it == product.end() ? CString() : CString(it->second.c_str());
    }
    int UpdateDistinctiveRing(HWND) override
    {
        calls.push_back("UpdateDistinctiveRing");
        // Here 0 is the failure, the reverse of the block calls.
        return ringUpdateResult;
    }
};

// Copies text into a fixed field of an engine record (no terminator when it fills it).
template <size_t N>
inline void PutText(char (&field)[N], const char* text)
{
    memset(field, 0, N);
    // A shorter text is padded with zeros up to N; a longer one is cut at N characters.
    strncpy(field, text, N);
}
