/*
 * Drives background rendering as a request loop between two threads. Kick sets an event, the
 * worker wakes and sends WM_RENDER_SLICE to the hidden window, and OnRenderSlice, running on the
 * thread that owns the window, passes the request on to views and clients. The reply steers the
 * worker: 1 brings another request at once, 0 sends it back to waiting. Kick does nothing until
 * Create has made the event.
 */
#include "renderthread.h"

CRenderThread* CRenderThread::s_pCurrent = NULL;
void (*CRenderThread::s_pfnSetBusyCursor)(BOOL) = NULL;

void SetRenderBusyCursor(BOOL busy) {
  if (CRenderThread::s_pfnSetBusyCursor != NULL) CRenderThread::s_pfnSetBusyCursor(busy);
}

BEGIN_MESSAGE_MAP(CRenderThread, CWnd)
  ON_MESSAGE(WM_RENDER_SLICE, OnRenderSlice)
END_MESSAGE_MAP()

CRenderThread::CRenderThread() : m_quit(0), m_hWake(NULL), m_pThread(NULL), m_hTarget(NULL) {}

CRenderThread::~CRenderThread() { Destroy(); }

BOOL CRenderThread::Create() {
  if (m_hWnd != NULL) return TRUE;
  m_quit = 0;
  // A message-only window: it only ever receives the worker's requests.
  if (!CreateEx(0, AfxRegisterWndClass(0), _T(""), 0, 0, 0, 0, 0, HWND_MESSAGE, NULL)) {
    Destroy();
    return FALSE;
  }
  m_hTarget = m_hWnd;
  // Auto-reset: kicks that arrive during a burst merge into one signal, so they cause one more
  // burst at most.
  m_hWake = ::CreateEvent(NULL, FALSE, FALSE, NULL);
  if (m_hWake == NULL) {
    Destroy();
    return FALSE;
  }
  // Started suspended so that m_bAutoDelete is cleared before the thread can finish; Destroy waits
  // on the thread's handle and deletes the object itself.
  m_pThread = AfxBeginThread(WorkerProc, this, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
  if (m_pThread == NULL) {
    Destroy();
    return FALSE;
  }
  m_pThread->m_bAutoDelete = FALSE;
  m_pThread->ResumeThread();
  s_pCurrent = this;
  return TRUE;
}

void CRenderThread::Kick() {
  if (m_hWake != NULL) ::SetEvent(m_hWake);
}

void CRenderThread::Destroy() {
  if (m_pThread != NULL) {
    m_quit = 1;
    ::SetEvent(m_hWake);
    // At idle priority, other busy threads could keep the worker from running long enough to see
    // the flag.
    m_pThread->SetThreadPriority(THREAD_PRIORITY_HIGHEST);
    // The worker may be inside a send to this thread: peeking delivers it, so the worker
    // returns from it and sees the flag.
    while (::WaitForSingleObject(m_pThread->m_hThread, 500) == WAIT_TIMEOUT) {
      MSG msg;
      ::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE);
    }
    delete m_pThread;
    m_pThread = NULL;
  }
  if (m_hWake != NULL) {
    ::CloseHandle(m_hWake);
    m_hWake = NULL;
  }
  if (m_hWnd != NULL) DestroyWindow();
  m_hTarget = NULL;
  if (s_pCurrent == this) s_pCurrent = NULL;
}

UINT AFX_CDECL CRenderThread::WorkerProc(LPVOID pParam) {
  CRenderThread* self = static_cast<CRenderThread*>(pParam);
  for (;;) {
    if (::WaitForSingleObject(self->m_hWake, INFINITE) != WAIT_OBJECT_0) return 1;
    for (;;) {
      // Checked before every request, so quitting waits for one slice at most, not the rest of the
      // burst.
      if (self->m_quit.load()) return 0;
      if (::SendMessage(self->m_hTarget, WM_RENDER_SLICE, 0, 0) == 0) break;
    }
  }
}

void CRenderThread::AddClient(CWnd* pWnd) {
  for (INT_PTR i = 0; i < m_clients.GetSize(); ++i)
    if (m_clients[i] == pWnd) return;
  m_clients.Add(pWnd);
}

void CRenderThread::RemoveClient(CWnd* pWnd) {
  for (INT_PTR i = 0; i < m_clients.GetSize(); ++i)
    if (m_clients[i] == pWnd) {
      m_clients.RemoveAt(i);
      return;
    }
}

LRESULT CRenderThread::OnRenderSlice(WPARAM, LPARAM) {
  // Every view of every document of every template, in the framework's order.
  if (CWinApp* app = AfxGetApp()) {
    for (POSITION tp = app->GetFirstDocTemplatePosition(); tp != NULL;) {
      CDocTemplate* tmpl = app->GetNextDocTemplate(tp);
      for (POSITION dp = tmpl->GetFirstDocPosition(); dp != NULL;) {
        CDocument* doc = tmpl->GetNextDoc(dp);
        for (POSITION vp = doc->GetFirstViewPosition(); vp != NULL;) {
          CView* view = doc->GetNextView(vp);
          // Each request starts again from the first view, so a later view gets slices only once
          // those before it answer 0.
          if (view->GetSafeHwnd() != NULL && view->SendMessage(WM_RENDER_SLICE) != 0) return 1;
        }
      }
    }
  }
  for (INT_PTR i = 0; i < m_clients.GetSize(); ++i) {
    CWnd* pWnd = static_cast<CWnd*>(m_clients[i]);
    if (pWnd->GetSafeHwnd() != NULL && pWnd->SendMessage(WM_RENDER_SLICE) != 0) return 1;
  }
  SetRenderBusyCursor(FALSE);
  return 0;
}
