// The traffic monitor across processes (see monitor.h for the design).
#define VLFAPI32_BUILD
#include "monitor.h"

#include <stddef.h>

#include <map>
#include <vector>

#include "enginecore.h"
#include "fapirec.h"

namespace fapi {

namespace {

// ---- Shared state (one section for every process) -------------------------------------------

struct MonitorSlot {
    uint64_t window;   // 0: free
    uint32_t pid;      // the window's process
    uint32_t kinds;    // notice kinds wanted (0: all)
    uint32_t cookie;   // this registration; notices posted for an earlier one are dropped
    uint32_t reserved;
};
static_assert(sizeof(MonitorSlot) == 24, "slot layout");

struct RingEntry {
    uint32_t seq;      // 0 while the entry is being written
    uint32_t kind;
    uint8_t source;
    uint8_t reserved[3];
    uint32_t length;
    uint8_t data[kNoticeBytes];
};
static_assert(sizeof(RingEntry) == 16 + kNoticeBytes, "ring entry layout");

struct MonitorShared {
    volatile LONG active;   // slots in use; read without the lock to skip idle work
    uint32_t nextSeq;
    uint32_t nextCookie;
    uint32_t reserved;
    MonitorSlot slots[kMonitors];
    RingEntry ring[kNoticeRing];
};
static_assert(offsetof(MonitorShared, slots) == 16, "monitor section layout");

MonitorShared* Shared()
{
    static eng::SharedSection* section = new eng::SharedSection(eng::ObjectName("FapiMonitor"), sizeof(MonitorShared));
    return static_cast<MonitorShared*>(section->Data());
}

eng::NamedMutex& SharedMutex()
{
    static eng::NamedMutex* m = new eng::NamedMutex(eng::ObjectName("Monitor"));
    return *m;
}

// The private message that tells a window's process a notice waits in the ring:
// wParam = sequence number, lParam = registration cookie.
UINT RingMessage()
{
    static const UINT msg = RegisterWindowMessageA(eng::ObjectName("MonitorNotice").c_str());
    return msg;
}

constexpr DWORD kLockMs = 1000;

HWND WindowOf(const MonitorSlot& s) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(s.window)); }

// A slot whose window is gone, or now belongs to another process, is dead.
bool Alive(const MonitorSlot& s)
{
    HWND w = WindowOf(s);
    DWORD owner = 0;
    return IsWindow(w) && GetWindowThreadProcessId(w, &owner) && owner == s.pid;
}

void FreeSlot(MonitorShared& m, MonitorSlot& s)
{
    s = MonitorSlot{};
    InterlockedDecrement(&m.active);
}

// A notice for a window of the calling thread, handed over once the mutex is released.
struct Pending {
    HWND window;
    uint32_t seq;
    uint32_t cookie;
};

// Called with the mutex held.
void Publish(MonitorShared& m, uint8_t source, const uint8_t* bytes, uint32_t n, std::vector<Pending>& now)
{
    uint32_t seq = ++m.nextSeq;
    if (seq == 0) seq = ++m.nextSeq;
    RingEntry& r = m.ring[seq % kNoticeRing];
    r.seq = 0;
    r.kind = FAPI_NOTICE_TRAFFIC;
    r.source = source;
    r.length = n;
    if (n) memcpy(r.data, bytes, n);
    MemoryBarrier();
    r.seq = seq;
    for (MonitorSlot& s : m.slots) {
        if (!s.window || (s.kinds && !(s.kinds & r.kind))) continue;
        if (!Alive(s)) {
            FreeSlot(m, s);
            continue;
        }
        // The calling thread's own windows get the notice during the call, as a sent message
        // would be: a program that sends a command sees the answers before the call returns.
        if (s.pid == GetCurrentProcessId() && GetWindowThreadProcessId(WindowOf(s), nullptr) == GetCurrentThreadId()) {
            now.push_back({WindowOf(s), seq, s.cookie});
            continue;
        }
        // Posting never waits for the window; a full queue only loses this notice.
        if (!PostMessageA(WindowOf(s), RingMessage(), WPARAM(seq), LPARAM(s.cookie)) &&
            GetLastError() == ERROR_INVALID_WINDOW_HANDLE)
            FreeSlot(m, s);
    }
}

// ---- This process's windows -----------------------------------------------------------------

struct LocalMonitor {
    WNDPROC original = nullptr;
    bool unicode = false;
    bool active = false;     // false: stopped, but someone subclassed over us; we only pass on
    UINT message = FAPI_NOTICE_MESSAGE;
    uint32_t cookie = 0;
};

struct Locals {
    CRITICAL_SECTION cs;
    std::map<HWND, LocalMonitor> windows;
    Locals() { InitializeCriticalSection(&cs); }
};

Locals& Local()
{
    static Locals* l = new Locals();
    return *l;
}

class LocalLock {
public:
    LocalLock() { EnterCriticalSection(&Local().cs); }
    ~LocalLock() { LeaveCriticalSection(&Local().cs); }
    LocalLock(const LocalLock&) = delete;
    LocalLock& operator=(const LocalLock&) = delete;
};

LRESULT CALLBACK MonitorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

WNDPROC CurrentProc(HWND w, bool unicode)
{
    return reinterpret_cast<WNDPROC>(unicode ? GetWindowLongPtrW(w, GWLP_WNDPROC) : GetWindowLongPtrA(w, GWLP_WNDPROC));
}

WNDPROC SetProc(HWND w, bool unicode, WNDPROC proc)
{
    LONG_PTR p = reinterpret_cast<LONG_PTR>(proc);
    return reinterpret_cast<WNDPROC>(unicode ? SetWindowLongPtrW(w, GWLP_WNDPROC, p) : SetWindowLongPtrA(w, GWLP_WNDPROC, p));
}

// Clears the shared slot of a window of this process.
void ReleaseSlot(HWND w)
{
    MonitorShared* m = Shared();
    if (!m) return;
    eng::MutexHold hold(SharedMutex(), kLockMs);
    if (!hold.Held()) return;
    for (MonitorSlot& s : m->slots)
        if (s.window && WindowOf(s) == w && s.pid == GetCurrentProcessId()) FreeSlot(*m, s);
}

// Ends monitoring of a window: its slot goes, and our procedure leaves the window unless
// another was put over it (then it stays, passing every message on). Local lock held.
void Forget(HWND w)
{
    ReleaseSlot(w);
    auto it = Local().windows.find(w);
    if (it == Local().windows.end()) return;
    if (CurrentProc(w, it->second.unicode) == MonitorProc) {
        SetProc(w, it->second.unicode, it->second.original);
        Local().windows.erase(it);
    } else {
        it->second.active = false;
    }
}

struct Block {
    FAPI_MONITOR_NOTICE notice;
    uint8_t data[kNoticeBytes + 1];
};

// The block this thread is handing to a window now (innermost first), so that a window can
// tell the engine's notice from a message anybody else sent or posted it.
struct Handing {
    const Block* block;
    uint32_t length;
    Handing* outer;
};
thread_local Handing* t_handing = nullptr;

// Copies notice seq out of the ring and hands it to the window; the block lives on this
// stack frame until the window's procedure has returned.
void Deliver(HWND w, const LocalMonitor& mon, uint32_t seq)
{
    Block block{};
    static_assert(offsetof(Block, data) == sizeof(FAPI_MONITOR_NOTICE), "traffic bytes follow the notice");
    MonitorShared* m = Shared();
    if (!m) return;
    {
        eng::MutexHold hold(SharedMutex(), kLockMs);
        if (!hold.Held()) return;
        const RingEntry& r = m->ring[seq % kNoticeRing];
        if (r.seq != seq || r.length > kNoticeBytes) return;  // overwritten meanwhile: lost
        block.notice.Kind = r.kind;
        block.notice.Source = r.source;
        block.notice.DataLength = r.length;
        memcpy(block.data, r.data, r.length);
    }
    block.notice.DataAddress = uint32_t(reinterpret_cast<uintptr_t>(block.data));
    LPARAM lp = reinterpret_cast<LPARAM>(&block.notice);
    Handing handing{&block, block.notice.DataLength, t_handing};
    t_handing = &handing;
    if (mon.unicode)
        CallWindowProcW(mon.original, w, mon.message, 0, lp);
    else
        CallWindowProcA(mon.original, w, mon.message, 0, lp);
    t_handing = handing.outer;
}

// Hands notice seq to a window of this process if it still monitors under that cookie.
void DeliverIfCurrent(HWND w, uint32_t seq, uint32_t cookie)
{
    LocalMonitor mon;
    {
        LocalLock lock;
        auto it = Local().windows.find(w);
        if (it == Local().windows.end()) return;
        mon = it->second;
    }
    if (mon.active && mon.cookie == cookie) Deliver(w, mon, seq);
}

LRESULT CALLBACK MonitorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    LocalMonitor mon;
    {
        LocalLock lock;
        auto it = Local().windows.find(w);
        if (it == Local().windows.end()) return DefWindowProcA(w, msg, wp, lp);
        mon = it->second;
        if (msg == WM_NCDESTROY) {
            // Destroyed while monitoring: the window goes out of the table on its own.
            ReleaseSlot(w);
            if (CurrentProc(w, mon.unicode) == MonitorProc) SetProc(w, mon.unicode, mon.original);
            Local().windows.erase(it);
        }
    }
    if (msg == RingMessage() && msg != 0) {
        DeliverIfCurrent(w, uint32_t(wp), uint32_t(lp));
        return 0;
    }
    return mon.unicode ? CallWindowProcW(mon.original, w, msg, wp, lp) : CallWindowProcA(mon.original, w, msg, wp, lp);
}

// The engine stays loaded once it has put its procedure on a window: the window may outlive
// any unloading of the library.
void PinEngine()
{
    static bool pinned = false;
    if (pinned) return;
    HMODULE self = nullptr;
    pinned = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                reinterpret_cast<LPCSTR>(&MonitorProc), &self) != 0;
}

}  // namespace

void Notice(uint8_t source, const void* bytes, size_t n)
{
    MonitorShared* m = Shared();
    if (!m || m->active <= 0 || (n && !bytes)) return;
    std::vector<Pending> now;
    {
        eng::MutexHold hold(SharedMutex(), kLockMs);
        if (!hold.Held()) return;  // the engine never waits long for its monitors
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        do {
            uint32_t part = uint32_t(n < kNoticeBytes ? n : kNoticeBytes);
            Publish(*m, source, p, part, now);
            p += part;
            n -= part;
        } while (n);
    }
    for (const Pending& d : now) {
        // Notices of other threads still queued for the window come first, in their order.
        MSG queued;
        while (PeekMessageA(&queued, d.window, RingMessage(), RingMessage(), PM_REMOVE))
            DeliverIfCurrent(queued.hwnd, uint32_t(queued.wParam), uint32_t(queued.lParam));
        DeliverIfCurrent(d.window, d.seq, d.cookie);
    }
}

bool IsNoticeBeingHanded(const void* notice)
{
    for (const Handing* h = t_handing; h; h = h->outer)
        if (notice == &h->block->notice)
            return h->block->notice.DataLength == h->length && h->length <= kNoticeBytes;
    return false;
}

int32_t StartMonitor(HWND window, uint32_t message, uint32_t kinds)
{
    DWORD owner = 0;
    if (!window || !IsWindow(window) || !GetWindowThreadProcessId(window, &owner) || owner != GetCurrentProcessId())
        return FAPI_ERR_BAD_ARGUMENT;
    MonitorShared* m = Shared();
    if (!m || !RingMessage()) return FAPI_ERR_GENERAL;

    LocalLock lock;
    uint32_t cookie = 0;
    {
        eng::MutexHold hold(SharedMutex(), kLockMs);
        if (!hold.Held()) return FAPI_ERR_LOCKED;
        MonitorSlot* slot = nullptr;
        for (MonitorSlot& s : m->slots) {
            if (!s.window) continue;
            if (!Alive(s)) FreeSlot(*m, s);
            else if (WindowOf(s) == window) slot = &s;
        }
        if (!slot) {
            for (MonitorSlot& s : m->slots)
                if (!s.window) {
                    slot = &s;
                    break;
                }
            if (!slot) return FAPI_ERR_FULL;
            slot->window = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
            slot->pid = GetCurrentProcessId();
            if (++m->nextCookie == 0) ++m->nextCookie;
            slot->cookie = m->nextCookie;
            InterlockedIncrement(&m->active);
        }
        slot->kinds = kinds;
        cookie = slot->cookie;
    }

    auto it = Local().windows.find(window);
    if (it == Local().windows.end()) {
        LocalMonitor mon;
        mon.unicode = IsWindowUnicode(window) != 0;
        SetLastError(0);
        mon.original = SetProc(window, mon.unicode, MonitorProc);
        if (!mon.original) {
            ReleaseSlot(window);
            return FAPI_ERR_GENERAL;
        }
        PinEngine();
        it = Local().windows.emplace(window, mon).first;
    }
    it->second.active = true;
    it->second.message = message ? message : FAPI_NOTICE_MESSAGE;
    it->second.cookie = cookie;
    return 0;
}

int32_t StopMonitor(HWND window)
{
    LocalLock lock;
    if (window) {
        Forget(window);
        return 0;
    }
    std::vector<HWND> all;
    for (const auto& w : Local().windows) all.push_back(w.first);
    for (HWND w : all) Forget(w);
    return 0;
}

}  // namespace fapi
