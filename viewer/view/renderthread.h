// The pacing of background rendering. Pages render into their bitmaps a slice at a time on
// the main thread; an idle-priority worker only decides when the next slice is asked for, by
// sending WM_USER+100 to a hidden window of the main thread again and again until every view
// answers that nothing is left. The worker touches no document, view or graphics object.
#pragma once

#include <afxwin.h>

#include <atomic>

#define WM_RENDER_SLICE (WM_USER + 100)

class CRenderThread : public CWnd {
 public:
  CRenderThread();
  virtual ~CRenderThread();

  // The hidden window, the wake event and the worker; FALSE (with everything torn down) when
  // one of them cannot be made.
  BOOL Create();
  // Wakes the worker for one burst of slices.
  void Kick();
  // Ends the worker (delivering a slice request it may be sending meanwhile), then closes the
  // event and destroys the window.
  void Destroy();

  // Windows asked for slices after the views of the application's documents.
  void AddClient(CWnd* pWnd);
  void RemoveClient(CWnd* pWnd);

  BOOL IsRunning() const { return m_pThread != NULL; }

  // The thread the application runs; page views kick it.
  static CRenderThread* GetCurrent() { return s_pCurrent; }
  // Shows or clears the application's busy cursor (set by the application).
  static void (*s_pfnSetBusyCursor)(BOOL busy);

 protected:
  // Asks every view of the open documents, then every client, for a slice; 1 at the first
  // that reports more work.
  virtual LRESULT OnRenderSlice(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  static UINT AFX_CDECL WorkerProc(LPVOID pParam);

  std::atomic<int> m_quit;  // written by the main thread before it signals the event
  HANDLE m_hWake;
  CWinThread* m_pThread;
  HWND m_hTarget;  // the hidden window, as the worker sees it
  CPtrArray m_clients;
  static CRenderThread* s_pCurrent;
};

// The application's busy cursor while a visible page renders.
void SetRenderBusyCursor(BOOL busy);
