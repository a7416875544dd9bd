// A window thread that waits for the scheduled queue's lock while another program holds it:
// what the waiting window did meanwhile.
#pragma once

#include <windows.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "simapi.h"
#include "vlfapi32.h"

namespace queuewait {

struct Seen {
  bool waited = false;    // the engine refused the window thread the lock
  bool answered = false;  // a message another thread sent the window was answered
  bool painted = false;   // the window was painted
};

// Holds the lock on a thread of its own (the engine's lock belongs to a thread: this one
// stands for the other program) and runs work on this thread. Once the engine has refused
// work the lock (the engine's call log, at log, says so), sends window a message, asks for a
// paint, posts it command and frees the lock.
inline Seen WhileTheQueueIsHeld(const std::string& log, HWND window, UINT command, const std::function<void()>& work) {
  Seen seen;
  DeleteFileA(log.c_str());
  HANDLE held = CreateEventA(NULL, TRUE, FALSE, NULL), release = CreateEventA(NULL, TRUE, FALSE, NULL);
  std::thread holder([&] {
    uint32_t count = 0;
    if (FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count) != 0) return;
    SetEvent(held);
    WaitForSingleObject(release, INFINITE);
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
  });
  if (WaitForSingleObject(held, 30000) == WAIT_OBJECT_0) {
    SimSetLog(log.c_str());
    std::thread observer([&] {
      for (DWORD start = GetTickCount(); !seen.waited && GetTickCount() - start < 60000; Sleep(10)) {
        std::ifstream f(log);
        for (std::string line; std::getline(f, line);)
          if (line.find("FapiQueueLock(") != std::string::npos && line.find(") -> 0") == std::string::npos)
            seen.waited = true;
      }
      if (seen.waited) {
        DWORD_PTR result = 0;
        seen.answered = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result) != 0;
        InvalidateRect(window, NULL, TRUE);
        for (DWORD start = GetTickCount(); !seen.painted && GetTickCount() - start < 20000; Sleep(10))
          seen.painted = !GetUpdateRect(window, NULL, FALSE);
        PostMessageA(window, WM_COMMAND, command, 0);
      }
      SetEvent(release);
    });
    work();
    observer.join();
    SimSetLog(NULL);
  }
  SetEvent(release);
  holder.join();
  CloseHandle(held);
  CloseHandle(release);
  return seen;
}

}  // namespace queuewait
