// The engine's traffic monitor: windows that get a notice (FAPI_MONITOR_NOTICE) for every
// exchange with the modem, whichever process of the suite made it.
//
// A notice is written into a ring in a named shared section under the monitor mutex and a
// private message carrying its sequence number is posted to every monitoring window. The
// window's own process has subclassed the window when it started monitoring: on that message
// it copies the notice out of the ring into a block on its stack and hands the window the
// caller's message (WM_USER+1) with the block's address, so the record stays valid until the
// window has handled it and no process ever sees an address of another. Traffic made by the
// window's own thread is handed over before the engine call returns (after any notices still
// queued for the window), as a sent message would be. The ring is of a
// fixed size: a window that falls too far behind loses its oldest notices, never blocks the
// engine. A window that vanished without stopping (its process died, or it was destroyed) is
// dropped the next time anybody looks at it.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string.h>

namespace fapi {

// Who spoke: the engine to the modem, or the modem to the engine.
enum TrafficSource : uint8_t {
    TRAFFIC_TO_MODEM = 0,
    TRAFFIC_FROM_MODEM = 1,
};

constexpr int kMonitors = 8;             // windows monitoring at once, over all processes
constexpr int kNoticeRing = 256;         // notices kept for windows that have not taken them yet
constexpr uint32_t kNoticeBytes = 1024;  // longer traffic goes out as consecutive notices

// Reports traffic to every monitoring window; does next to nothing while none is monitoring.
void Notice(uint8_t source, const void* bytes, size_t n);
inline void Notice(uint8_t source, const char* text) { Notice(source, text, strlen(text)); }

// window must belong to the calling process. 0, FAPI_ERR_BAD_ARGUMENT, FAPI_ERR_FULL.
int32_t StartMonitor(HWND window, uint32_t message, uint32_t kinds);
// A null window stops every monitor of the calling process.
int32_t StopMonitor(HWND window);
// Whether notice is the notice this thread is handing to a window right now, unchanged.
bool IsNoticeBeingHanded(const void* notice);

}  // namespace fapi
