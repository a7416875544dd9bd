// The surrogate owner window.
#include "surrogatewnd.h"

#include <cfgids.h>
#include <vlpcfg.h>

// Keeps a hidden frame standing in for the real owner window of a dialog. The constructor records
// the owner, creates the frame over it and hooks the messages sent to windows of the current
// thread; from then on the frame passes its enable and position changes to the owner. The three
// handles are static, so the hook callback can reach them without an object.
void UtilBringModalPopupForward(CWPSTRUCT* cwp, HWND (*replace)(HWND popup));

HWND CSurrogateWnd::s_hwndOwner = NULL;
HWND CSurrogateWnd::s_hwndSurrogate = NULL;
HHOOK CSurrogateWnd::s_hook = NULL;

BEGIN_MESSAGE_MAP(CSurrogateWnd, CFrameWnd)
  ON_WM_ENABLE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CSurrogateWnd::CSurrogateWnd(CWnd* parent) {
  s_hwndOwner = parent != NULL ? parent->GetSafeHwnd() : NULL;
  CRect rect(0, 0, 0, 0);
  if (s_hwndOwner != NULL) {
    ::GetWindowRect(s_hwndOwner, &rect);
    if (::GetMenu(s_hwndOwner) != NULL) rect.OffsetRect(0, ::GetSystemMetrics(SM_CYMENU));
  }
  CString caption = GetConfigString(CFGSTR_FAX_PRINTER, 0);
  if (Create(NULL, caption, WS_OVERLAPPEDWINDOW, rect, NULL)) {
    s_hwndSurrogate = m_hWnd;
    s_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, HookProc, NULL, ::GetCurrentThreadId());
  }
}

CSurrogateWnd::~CSurrogateWnd() {
  if (m_hWnd != NULL) DestroyWindow();
}

// Swaps the owner's last active pop-up for the surrogate's. GetLastActivePopup returns the window
// itself when it has no pop-up, so the answer may be the frame.
HWND CSurrogateWnd::ReplacePopup(HWND popup) {
  if (s_hwndOwner != NULL && s_hwndSurrogate != NULL &&
      popup == ::GetLastActivePopup(s_hwndOwner))
    return ::GetLastActivePopup(s_hwndSurrogate);
  return popup;
}

LRESULT CALLBACK CSurrogateWnd::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) UtilBringModalPopupForward((CWPSTRUCT*)lParam, ReplacePopup);
  return ::CallNextHookEx(s_hook, code, wParam, lParam);
}

void CSurrogateWnd::OnEnable(BOOL bEnable) {
  if (s_hwndOwner != NULL) ::EnableWindow(s_hwndOwner, bEnable);
  CFrameWnd::OnEnable(bEnable);
}

void CSurrogateWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  if (s_hwndOwner != NULL)
    ::SetWindowPos(s_hwndOwner, m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CFrameWnd::OnWindowPosChanged(pos);
}

BOOL CSurrogateWnd::DestroyWindow() {
  // Cleared before the frame goes, so ReplacePopup hands pop-ups back unchanged during the
  // teardown.
  s_hwndSurrogate = NULL;
  if (s_hook != NULL) {
    ::UnhookWindowsHookEx(s_hook);
    s_hook = NULL;
  }
  if (s_hwndOwner != NULL) {
    HWND popup = ::GetLastActivePopup(s_hwndOwner);
    if (popup != NULL) ::BringWindowToTop(popup);
  }
  return CFrameWnd::DestroyWindow();
}
