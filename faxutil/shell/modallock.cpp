// The modal lock: another program's modal window (the viewer's preview) disables a window of
// this program through SetModalApp; while any window is locked, a hook on the thread's
// window messages brings the modal window forward when the user clicks a disabled window.
#include "utilshell.h"

#include "shellstate.h"

namespace {

LONG g_modalCount = 0;  // windows disabled through SetModalApp (per process)
HHOOK g_modalHook = NULL;

HWND TopLevelOwner(HWND hwnd) {
  HWND top = hwnd;
  for (HWND up = ::GetParent(top); up != NULL; up = ::GetParent(top)) top = up;
  return top;
}

}  // namespace

// Shared with the surrogate owner's hook: the answer to a click on a disabled window. The
// last active pop-up of the clicked window's top-level owner comes to the top when it is
// enabled; a click that would only activate it is turned into a null message. The replace
// function, when given, may substitute another pop-up for the one found.
void UtilBringModalPopupForward(CWPSTRUCT* cwp, HWND (*replace)(HWND popup)) {
  if (cwp == NULL || cwp->message != WM_SETCURSOR) return;
  if (HIWORD(cwp->lParam) != WM_LBUTTONDOWN) return;
  if (cwp->hwnd == NULL || ::IsWindowEnabled(cwp->hwnd)) return;
  HWND popup = ::GetLastActivePopup(TopLevelOwner(cwp->hwnd));
  if (replace != NULL) popup = replace(popup);
  if (popup == NULL || !::IsWindowEnabled(popup)) return;
  if (popup != ::GetActiveWindow()) cwp->message = WM_NULL;
  ::BringWindowToTop(popup);
}

extern "C" LRESULT CALLBACK MsgHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) UtilBringModalPopupForward((CWPSTRUCT*)lParam, NULL);
  return ::CallNextHookEx(g_modalHook, code, wParam, lParam);
}

extern "C" int WINAPI SetModalApp(HWND hwnd, int on) {
  UTIL_MANAGE_STATE();
  if (hwnd == NULL) return 0;
  if (on) {
    ::EnableWindow(hwnd, FALSE);
    if (g_modalCount++ == 0)
      g_modalHook = ::SetWindowsHookExA(WH_CALLWNDPROC, MsgHook, NULL, ::GetCurrentThreadId());
  } else {
    // An unpaired enable (a preview that re-enables both on close and on destroy) leaves the
    // count at 0, so that the next lock still installs its hook.
    if (g_modalCount > 0 && --g_modalCount == 0 && g_modalHook != NULL) {
      ::UnhookWindowsHookEx(g_modalHook);
      g_modalHook = NULL;
    }
    ::EnableWindow(hwnd, TRUE);
    ::BringWindowToTop(hwnd);
  }
  return 1;
}

// For tests: the number of windows locked and whether the hook is in place.
VLUTIL_API int UtilModalLockCount(BOOL* hooked) {
  if (hooked != NULL) *hooked = g_modalHook != NULL;
  return (int)g_modalCount;
}
