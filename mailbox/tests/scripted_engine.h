// A scripted mailbox engine for the store's tests: a map of records in memory, a change
// stamp, and switches that put it into the states a shared database shows now and then
// (busy opens and closes, mailboxes that cannot be read, a list that changes between two
// calls, missing defaults). It counts opens and closes so that tests can check that every
// operation closes what it opened, and that no call is made outside a cycle.
#pragma once

#include <map>
#include <string.h>

#include "mbxengine.h"

namespace scripted {

struct State {
    std::map<uint32_t, MAILBOX_RECORD> records;
    uint32_t defaultNumber = 0;
    uint32_t stamp = 1;
    int busyOpens = 0;        // answers busy this many times (-1: always)
    int busyCloses = 0;       // answers busy on close this many times
    bool failOpen = false;    // answers a hard failure
    bool failDefaults = false;
    uint32_t unreadable = 0;  // this number cannot be read
    bool shrinkOnce = false;  // the second numbers call of a pair answers one fewer
    int openCalls = 0, closeCalls = 0, opened = 0, callsOutside = 0;
    int updates = 0, adds = 0;
};

inline State& S()
{
    static State state;
    return state;
}

inline void Reset() { S() = State(); }

inline void Touch() { ++S().stamp; }

inline void Check() { if (S().opened != 1) ++S().callsOutside; }

inline MAILBOX_RECORD MakeRecord(uint32_t number, int16_t type, const char* name)
{
    MAILBOX_RECORD r;
    memset(&r, 0, sizeof r);
    r.Size = sizeof r;
    r.Type = type;
    r.Number = number;
    strncpy(r.Name, name, sizeof r.Name - 1);
    return r;
}

inline int32_t ENGAPI Open(uint32_t, uint32_t, const char*)
{
    ++S().openCalls;
    if (S().failOpen)
        return VOX_STORE_FAILED;
    if (S().busyOpens != 0) {
        if (S().busyOpens > 0)
            --S().busyOpens;
        return VOX_STORE_BUSY;
    }
    ++S().opened;
    return VOX_STORE_OPENED;
}

inline int32_t ENGAPI Close()
{
    ++S().closeCalls;
    if (S().busyCloses > 0) {
        --S().busyCloses;
        return 0;
    }
    --S().opened;
    return 1;
}

inline int32_t ENGAPI Exists(uint32_t n) { Check(); return S().records.count(n) ? 1 : 0; }

inline int32_t ENGAPI Numbers(uint32_t* out, int32_t count)
{
    Check();
    int32_t total = (int32_t)S().records.size();
    if (out == nullptr)
        return total;
    if (S().shrinkOnce) {
        S().shrinkOnce = false;
        --total;
    }
    int32_t i = 0;
    for (auto& kv : S().records) {
        if (i >= count || i >= total)
            break;
        out[i++] = kv.first;
    }
    return i;
}

inline int32_t ENGAPI GetDefault(uint32_t* n)
{
    Check();
    if (S().defaultNumber == 0)
        return 0;
    *n = S().defaultNumber;
    return 1;
}

inline int32_t ENGAPI SetDefault(uint32_t n)
{
    Check();
    if (!S().records.count(n))
        return 0;
    S().defaultNumber = n;
    Touch();
    return 1;
}

inline int32_t ENGAPI Defaults(int32_t type, MAILBOX_RECORD* r, uint32_t size)
{
    Check();
    if (S().failDefaults || size != sizeof *r || type < 1 || type > 3)
        return 0;
    *r = MakeRecord(0, (int16_t)type, "");
    r->PasswordRequired = 1;
    r->AskPasswordLocally = 1;
    if (type == MAILBOX_TYPE_VOICE) {
        r->Voice.NotifyFaxType = 3;
        r->Voice.MaxMessageLength = 120;
    }
    return 1;
}

inline int32_t ENGAPI Read(uint32_t n, MAILBOX_RECORD* r, uint32_t size)
{
    Check();
    auto it = S().records.find(n);
    if (it == S().records.end() || n == S().unreadable || size != sizeof *r)
        return 0;
    *r = it->second;
    return 1;
}

inline int32_t ENGAPI Add(const MAILBOX_RECORD* r)
{
    Check();
    ++S().adds;
    if (S().records.count(r->Number))
        return 0;
    S().records[r->Number] = *r;
    Touch();
    return 1;
}

inline int32_t ENGAPI Update(const MAILBOX_RECORD* r)
{
    Check();
    ++S().updates;
    S().records[r->Number] = *r;
    Touch();
    return 1;
}

inline int32_t ENGAPI Delete(uint32_t n)
{
    Check();
    if (!S().records.erase(n))
        return 0;
    Touch();
    return 1;
}

inline int32_t ENGAPI Changed(uint32_t* stamp)
{
    Check();
    if (*stamp == S().stamp)
        return 0;
    *stamp = S().stamp;
    return 1;
}

inline const MBX_ENGINE& Engine()
{
    static const MBX_ENGINE engine = {Open, Close, Exists, Numbers, GetDefault, SetDefault,
                                      Defaults, Read, Add, Update, Delete, Changed};
    return engine;
}

}  // namespace scripted
