// CPumpingWait: waits of a window's thread that paint, answer sent messages and work only the
// job window's input, keeping every other posted message for after the wait.
#include "afxwait.h"
#include "afximpl.h"

namespace {

// Two wait loops, one on a kernel handle and one on a polling function, sleep in slices of at most
// 250 ms and pump the thread's message queue between them. Painting and the job window's messages
// are worked at once, timers and input for other windows are dropped, and the rest is put aside in
// m_kept. Both loops leave through Finish, which posts the kept messages back and turns a quit
// taken on the way into the result; ReportGaveUp reads that result afterwards.
const UINT kSysTimer = 0x0118;  // the system's own timer: caret blink, scroll repeat
const int kMessagesPerRound = 512;  // a window that never validates cannot hold the wait
const DWORD kCheckEvery = 250;  // the cancel check runs at least this often

BOOL IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_MOUSEHOVER ||
         message == WM_MOUSELEAVE || message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE;
}

// Milliseconds left of the limit counted from dwStart (INFINITE for none).
DWORD TimeLeft(DWORD dwStart, DWORD dwTimeLimit) {
  if (dwTimeLimit == INFINITE) return INFINITE;
  // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 it gives
  // 32 ms.
  DWORD dwGone = ::GetTickCount() - dwStart;
  return dwGone >= dwTimeLimit ? 0 : dwTimeLimit - dwGone;
}

}  // namespace

CPumpingWait::CPumpingWait(HWND hWndJob)
    : m_hWndJob(hWndJob), m_result(done), m_bAbandoned(FALSE), m_dwError(0), m_bQuit(FALSE), m_nQuitCode(0) {}

CPumpingWait::~CPumpingWait() {}

BOOL CPumpingWait::IsForJob(HWND hWnd) const {
  return hWnd != NULL && m_hWndJob != NULL && (hWnd == m_hWndJob || ::IsChild(m_hWndJob, hWnd));
}

BOOL CPumpingWait::IsCancelled() const {
  if (m_hWndJob != NULL && !::IsWindow(m_hWndJob)) return TRUE;  // the user closed it
  return m_cancelCheck && m_cancelCheck();
}

BOOL CPumpingWait::PumpWaiting() {
  MSG msg;
  for (int n = 0; n < kMessagesPerRound && ::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE); ++n) {
    // Taken off the queue here, the quit would be lost to the message loops outside, so its code
    // is kept for Finish to post again.
    if (msg.message == WM_QUIT) {
      m_bQuit = TRUE;
      m_nQuitCode = (int)msg.wParam;
      return FALSE;
    }
    if (msg.message == WM_PAINT) {
      ::DispatchMessage(&msg);
      continue;
    }
    // Tested before the job window's branch, so that window's own timers are dropped too.
    if (msg.message == WM_TIMER) continue;  // due again at its next period, after the wait
    if (IsForJob(msg.hwnd)) {
      if (::CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
      BOOL bHandled = FALSE;
      // An exception leaving the pump would skip Finish and lose the kept messages.
      try {
        bHandled = CWnd::WalkPreTranslateTree(m_hWndJob, &msg);
      } catch (CException* e) {
        e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
        e->Delete();
        bHandled = TRUE;
      }
      // The pretranslation may have destroyed the job window.
      if (!bHandled && ::IsWindow(m_hWndJob)) bHandled = ::IsDialogMessage(m_hWndJob, &msg);
      if (!bHandled) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      continue;
    }
    if (msg.message == kSysTimer || IsUserInput(msg.message)) continue;
    m_kept.push_back(Kept{msg.hwnd, msg.message, msg.wParam, msg.lParam});
  }
  return TRUE;
}

void CPumpingWait::Finish() {
  // Posting back has to wait until pumping is over, or PeekMessage would fetch the same messages
  // again. m_kept holds them in order of arrival.
  for (const Kept& k : m_kept) {
    if (k.hWnd == NULL)
      ::PostThreadMessage(::GetCurrentThreadId(), k.message, k.wParam, k.lParam);
    else if (::IsWindow(k.hWnd))
      ::PostMessage(k.hWnd, k.message, k.wParam, k.lParam);
  }
  m_kept.clear();
  // A quit overrides the result set by the loop. WM_QUIT is delivered once the posted messages are
  // used up, so the kept ones come first.
  if (m_bQuit) {
    m_result = quit;
    ::PostQuitMessage(m_nQuitCode);
  }
}

CPumpingWait::Result CPumpingWait::WaitFor(HANDLE hObject, DWORD dwTimeLimit) {
  m_bAbandoned = FALSE;
  m_dwError = 0;
  m_bQuit = FALSE;
  const DWORD dwStart = ::GetTickCount();
  for (;;) {
    DWORD dwLeft = TimeLeft(dwStart, dwTimeLimit);
    DWORD r = ::MsgWaitForMultipleObjects(1, &hObject, FALSE, dwLeft < kCheckEvery ? dwLeft : kCheckEvery, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) {
      // An abandoned mutex is acquired all the same, hence done, with a flag beside it.
      m_bAbandoned = r == WAIT_ABANDONED_0;
      m_result = done;
      break;
    }
    if (r == WAIT_FAILED) {
      m_dwError = ::GetLastError();
      m_result = failed;
      break;
    }
    if (!PumpWaiting()) break;
    if (IsCancelled()) {
      m_result = cancelled;
      break;
    }
    // dwLeft was taken before the wait, so a limit of 0 still tests the object and pumps once.
    if (dwLeft == 0) {
      m_result = gaveUp;
      break;
    }
  }
  Finish();
  return m_result;
}

CPumpingWait::Result CPumpingWait::WaitUntil(const std::function<PollState()>& poll, DWORD dwTimeLimit, DWORD dwInterval) {
  m_bAbandoned = FALSE;
  m_dwError = 0;
  m_bQuit = FALSE;
  const DWORD dwStart = ::GetTickCount();
  for (;;) {
    PollState state = poll();
    if (state != pollAgain) {
      m_result = state == pollDone ? done : failed;
      break;
    }
    const DWORD dwTried = ::GetTickCount();
    BOOL bEnded = FALSE;
    for (;;) {
      DWORD dwLeft = TimeLeft(dwStart, dwTimeLimit);
      DWORD dwToPoll = TimeLeft(dwTried, dwInterval);
      // With a limit of 600 and an interval of 200, polls come at about 0, 200 and 400; at 600 the
      // limit is tested first and ends the wait without another poll.
      if (dwLeft == 0) {
        m_result = gaveUp;
        bEnded = TRUE;
        break;
      }
      if (dwToPoll == 0) break;
      DWORD dwSlice = dwToPoll < dwLeft ? dwToPoll : dwLeft;
      if (dwSlice > kCheckEvery) dwSlice = kCheckEvery;
      DWORD r = ::MsgWaitForMultipleObjects(0, NULL, FALSE, dwSlice, QS_ALLINPUT);
      if (r == WAIT_FAILED) {
        m_dwError = ::GetLastError();
        m_result = failed;
        bEnded = TRUE;
        break;
      }
      if (!PumpWaiting() || IsCancelled()) {
        m_result = cancelled;  // a quit is set by Finish
        bEnded = TRUE;
        break;
      }
    }
    if (bEnded) break;
  }
  Finish();
  return m_result;
}

BOOL CPumpingWait::ReportGaveUp(LPCTSTR lpszText) const {
  if (m_result != gaveUp && m_result != failed) return FALSE;
  if (lpszText != NULL)
    AfxMessageBox(lpszText, MB_OK | MB_ICONEXCLAMATION);
  else
    AfxMessageBox(m_result == gaveUp ? AFX_IDP_WAIT_GAVE_UP : AFX_IDP_WAIT_FAILED, MB_OK | MB_ICONEXCLAMATION);
  return TRUE;
}
