// The entry guard of the library's long operations: one thread of a process at a time may be
// inside; that thread may enter again (nesting). The count and the thread are checked and
// changed under a lock, so two threads entering at once cannot both get in.
#include "utilshell.h"
#include "shellres.h"

#include "shellstate.h"

namespace {

struct EntryGuard {
  CRITICAL_SECTION lock;
  unsigned count = 0;
  DWORD thread = 0;
  EntryGuard() { ::InitializeCriticalSection(&lock); }
  ~EntryGuard() { ::DeleteCriticalSection(&lock); }
};

EntryGuard& Guard() {
  static EntryGuard guard;
  return guard;
}

// Message 7410 owned by the window or the active window; a beep when the text is missing.
void ShowInUse(HWND hwnd) {
  CString text = UtilLoadString(IDS_UTIL_IN_USE);
  if (text.IsEmpty()) {
    ::MessageBeep(0);
    return;
  }
  CString caption = UtilLoadString(IDS_UTIL_ERROR_CAPTION);
  ::MessageBoxA(hwnd != NULL ? hwnd : ::GetActiveWindow(), text, caption, MB_OK | MB_ICONERROR);
}

}  // namespace

int EnterUtilityDll(HWND hwnd) {
  UTIL_MANAGE_STATE();
  EntryGuard& g = Guard();
  DWORD self = ::GetCurrentThreadId();
  ::EnterCriticalSection(&g.lock);
  if (g.count > 0 && g.thread != self) {
    ::LeaveCriticalSection(&g.lock);
    ShowInUse(hwnd);
    return 0;
  }
  g.thread = self;
  int result = (int)++g.count;
  ::LeaveCriticalSection(&g.lock);
  return result;
}

int ExitUtilityDll() {
  UTIL_MANAGE_STATE();
  EntryGuard& g = Guard();
  ::EnterCriticalSection(&g.lock);
  if (g.count > 0) --g.count;
  if (g.count == 0) g.thread = 0;
  int result = (int)g.count;
  ::LeaveCriticalSection(&g.lock);
  return result;
}
