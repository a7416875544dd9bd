// CPumpingWait: a wait of a window's thread that keeps its windows alive.
//
// A thread that owns windows and must wait (for a mutex another program holds, a process, an
// event, or a lock it tries again) waits here instead of in a loop of its own. While it waits:
//   - every window of the thread is painted (WM_PAINT) and messages sent to the thread by
//     other threads and programs are answered;
//   - the job window handed in (the window that offers the user a Cancel: a job or status
//     window) and its controls get their input and posted messages, through the framework's
//     PreTranslateMessage and the dialog manager (Tab, Enter, Escape, mnemonics);
//   - nothing else runs: messages posted to other windows or to the thread (commands among
//     them) are kept and posted again, in their order, when the wait ends; timers are not
//     dispatched (they fire again later), so a timer handler that started the wait never runs
//     again inside itself; mouse and keyboard input for other windows is dropped, as it is
//     for the disabled owner of a modal dialog.
//   - a WM_QUIT ends the wait, and is posted again (after the kept messages) for the program's
//     own loop.
//
// The result tells the cases apart: done (the handle was signalled or the condition met),
// cancelled (the user cancelled in the job window, or closed it), quit (the program is
// ending), gaveUp (the time limit passed), failed (the handle or the polled call failed; the
// system error is kept). A cancel is never a failure: callers say nothing on a cancel and
// report the others. The wait shows no message itself; ReportGaveUp shows the caller's text
// (from the caller's own string table) or the framework's standard one.
//
//   CPumpingWait wait(m_hWnd);
//   wait.SetCancelCheck([this] { return m_bCancelled != FALSE; });
//   switch (wait.WaitFor(hMutex, 30000)) { ... }
//
// A wait object serves one wait at a time on the thread that created it; waits may nest (a
// wait started from a job window's handler inside another wait keeps its own messages).
#pragma once

#include "afxwin.h"

#include <functional>
#include <vector>

class AFX_API CPumpingWait {
 public:
  enum Result { done, cancelled, quit, gaveUp, failed };
  // What a polled condition answers each time it is tried.
  enum PollState { pollDone, pollAgain, pollFailed };

  // hWndJob: the window whose input is worked during the wait (NULL: none; no user input is
  // taken, and only the time limit or a quit ends the wait early).
  explicit CPumpingWait(HWND hWndJob = NULL);
  ~CPumpingWait();
  CPumpingWait(const CPumpingWait&) = delete;
  CPumpingWait& operator=(const CPumpingWait&) = delete;

  // Asked after the job window's messages have been worked: TRUE when the user cancelled.
  // A job window that is destroyed during the wait counts as a cancel as well.
  void SetCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }

  // Waits until hObject is signalled (a mutex is then owned by this thread, as after
  // WaitForSingleObject). dwTimeLimit in milliseconds, INFINITE for none.
  Result WaitFor(HANDLE hObject, DWORD dwTimeLimit = INFINITE);
  // Tries poll at once and again every dwInterval milliseconds until it answers pollDone or
  // pollFailed. The condition is tried on this thread, never while a message is dispatched.
  Result WaitUntil(const std::function<PollState()>& poll, DWORD dwTimeLimit = INFINITE, DWORD dwInterval = 100);

  Result GetResult() const { return m_result; }
  // The mutex waited on was left by a holder that ended without releasing it (the result is
  // done: this thread owns it now, and what it guards may be half written).
  BOOL WasAbandoned() const { return m_bAbandoned; }
  // The system error of a failed handle wait (0 for a failed poll).
  DWORD GetError() const { return m_dwError; }

  // Shows the message for a wait that gave up or failed: lpszText (the caller's own words,
  // naming what it waited for), or the framework's standard text when NULL. Nothing is shown
  // for the other results. Returns TRUE when a message was shown.
  BOOL ReportGaveUp(LPCTSTR lpszText = NULL) const;

 private:
  struct Kept {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // Works every message now in the queue; FALSE when a WM_QUIT ended the wait.
  BOOL PumpWaiting();
  BOOL IsForJob(HWND hWnd) const;
  BOOL IsCancelled() const;
  void Finish();

  HWND m_hWndJob;
  std::function<bool()> m_cancelCheck;
  std::vector<Kept> m_kept;
  Result m_result;
  BOOL m_bAbandoned;
  DWORD m_dwError;
  BOOL m_bQuit;
  int m_nQuitCode;
};
