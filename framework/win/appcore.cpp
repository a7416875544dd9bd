// Threads and the application object: the message pump with idle processing, the program's
// entry, regular DLLs with their own application object, command lines, settings, help,
// message boxes and the wait cursor.
#include "afximpl.h"

#include <process.h>
#include <stdio.h>
#include <string.h>
#include <vector>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

// GetModuleHandleEx accepts an address anywhere inside a loaded module's image. The reference
// count stays as it was, so the handle must not be passed to FreeLibrary. An address in no module,
// such as a heap block, gives NULL.
HMODULE ModuleOfAddress(const void* p) {
  HMODULE h = NULL;
  if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)p, &h))
    return NULL;
  return h;
}

// The copy comes from malloc through _strdup, so it has to be released with FreeString and not
// with delete. NULL stays NULL, which the settings code reads as "not set".
char* DupString(LPCTSTR s) { return s == NULL ? NULL : _strdup(s); }
// Takes the pointer by reference so that it can be reset. free accepts NULL, so a field that was
// never set, or was already freed, does no harm.
void FreeString(LPCTSTR& s) {
  free((void*)s);
  s = NULL;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// The pump

BOOL AfxIsIdleMessage(MSG* pMsg, POINT& ptLast, UINT& nMsgLast) {
  // Mouse moves that did not move, painting and the caret blink timer are not activity.
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // The message is compared as well as the position: going from WM_MOUSEMOVE to WM_NCMOUSEMOVE
    // at the same point still counts as activity.
    if (ptLast.x == pMsg->pt.x && ptLast.y == pMsg->pt.y && pMsg->message == nMsgLast) return FALSE;
    ptLast = pMsg->pt;
    nMsgLast = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

// Fetches and handles one message in the caller's buffer. FALSE stands for WM_QUIT; a message that
// a filter or a translation step swallowed still returns TRUE, so the calling loop goes on. A
// negative nFilterCode, as PumpMessage passes, skips the filter hooks.
BOOL AfxPumpOneMessage(CWinThread* pThread, MSG* pMsg, int nFilterCode) {
  if (!::GetMessage(pMsg, NULL, 0, 0)) return FALSE;
  // The thread's message filter hooks see every message of a modal loop first (the system's
  // own dialog loop does the same for its dialogs).
  if (nFilterCode >= 0 && ::CallMsgFilter(pMsg, nFilterCode)) return TRUE;
  // This message has done its work by waking GetMessage, so it is neither translated nor
  // dispatched.
  if (pMsg->message == WM_KICKIDLE) return TRUE;
  BOOL bHandled = FALSE;
  try {
    if (pThread != NULL) {
      bHandled = pThread->PreTranslateMessage(pMsg);
    } else {
      CWnd* pMainWnd = AfxGetMainWnd();
      bHandled = CWnd::WalkPreTranslateTree(pMainWnd->GetSafeHwnd(), pMsg);
    }
  } catch (CException* e) {
    // A failure during translation is reported here and the message counts as handled. It is then
    // not dispatched after being half processed, and the loop survives.
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
    bHandled = TRUE;
  }
  if (!bHandled) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
  }
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CWinThread

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread()
    : m_pMainWnd(NULL), m_pActiveWnd(NULL), m_bAutoDelete(TRUE), m_hThread(NULL), m_nThreadID(0),
      m_pfnThreadProc(NULL), m_pThreadParams(NULL), m_nMsgLast(0) {
  memset(&m_msgCur, 0, sizeof(m_msgCur));
  // Together with m_nMsgLast of 0, which equals neither mouse message, this makes the first mouse
  // move count as activity wherever the cursor is.
  m_ptCursorLast.x = m_ptCursorLast.y = -1;
}

// Sets up a worker thread: ThreadEntry calls a non-NULL procedure directly and then uses neither
// InitInstance nor Run.
CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread() {
  m_pfnThreadProc = pfnThreadProc;
  m_pThreadParams = pParam;
}

CWinThread::~CWinThread() {
  // Closing the handle does not stop a running thread. CWinApp sets the field to NULL in its own
  // destructor, which runs before this one, because it holds a pseudo handle.
  if (m_hThread != NULL) ::CloseHandle(m_hThread);
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  // The state looked at is that of the thread running this destructor. The test keeps another
  // object's registration intact when a thread deletes a CWinThread that is not its own.
  if (pState->m_pCurrentWinThread == this) pState->m_pCurrentWinThread = NULL;
}

// Start-up handshake data. It lives on the creator's stack in CreateThread, so the new thread may
// read it just until it signals hEvent; afterwards CreateThread can return and the block is gone.
struct CWinThread::StartupData {
  CWinThread* pThread;
  HANDLE hEvent;
  HANDLE hEvent2;
  BOOL bError;
};

// First code of a new thread. It registers the thread object, signals hEvent, waits on hEvent2 and
// then runs either the worker procedure or the InitInstance, Run and ExitInstance sequence.
unsigned __stdcall CWinThread::ThreadEntry(void* pParam) {
  StartupData* pStartup = (StartupData*)pParam;
  CWinThread* pThread = pStartup->pThread;
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  pState->m_pCurrentWinThread = pThread;
  // Copied before hEvent is signalled, because pStartup may no longer exist after that. This
  // thread also closes the handle, since the creator does not wait for it to finish with it.
  HANDLE hEvent2 = pStartup->hEvent2;
  ::SetEvent(pStartup->hEvent);
  // Wait until the creator has set the priority and resumed us (when asked to start suspended).
  ::WaitForSingleObject(hEvent2, INFINITE);
  ::CloseHandle(hEvent2);

  UINT nResult = 0;
  try {
    if (pThread->m_pfnThreadProc != NULL) {
      nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    } else if (!pThread->InitInstance()) {
      if (pThread->m_pMainWnd != NULL) pThread->m_pMainWnd->DestroyWindow();
      nResult = (UINT)pThread->ExitInstance();
    } else {
      nResult = (UINT)pThread->Run();
    }
  } catch (CException* e) {
    // No exception leaves a thread procedure.
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
    nResult = (UINT)-1;
  } catch (...) {
    AfxMessageBox(AFX_IDP_INTERNAL_FAILURE, MB_ICONSTOP);
    nResult = (UINT)-1;
  }
  // pThread may be deleted by this call, so nothing after it may touch the object. The result is
  // kept in a local and reaches the C run-time as the thread's exit code through the return.
  AfxEndThread(nResult, TRUE);
  return nResult;
}

// Starts the thread and returns once it has registered itself in its thread state. On failure both
// events are closed, the result is FALSE and the object stays with the caller.
BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  StartupData startup;
  startup.pThread = this;
  // Both events are manual-reset and start unsignalled, so a SetEvent that comes before the
  // matching wait is not lost.
  startup.hEvent = ::CreateEvent(NULL, TRUE, FALSE, NULL);
  startup.hEvent2 = ::CreateEvent(NULL, TRUE, FALSE, NULL);
  startup.bError = FALSE;
  if (startup.hEvent == NULL || startup.hEvent2 == NULL) {
    if (startup.hEvent) ::CloseHandle(startup.hEvent);
    if (startup.hEvent2) ::CloseHandle(startup.hEvent2);
    return FALSE;
  }
  unsigned nThreadID = 0;
  // The creation flags passed here are 0 even when a suspended start is wanted: the thread must
  // run far enough to signal hEvent, or the wait below would never end. _beginthreadex reports
  // failure with 0, which the NULL test catches.
  m_hThread = (HANDLE)_beginthreadex(lpSecurityAttrs, nStackSize, &ThreadEntry, &startup, 0, &nThreadID);
  if (m_hThread == NULL) {
    ::CloseHandle(startup.hEvent);
    ::CloseHandle(startup.hEvent2);
    return FALSE;
  }
  m_nThreadID = nThreadID;
  ::WaitForSingleObject(startup.hEvent, INFINITE);
  ::CloseHandle(startup.hEvent);
  // The thread now waits on hEvent2: suspend it first when asked, then let it go on (it runs
  // once resumed).
  if (dwCreateFlags & CREATE_SUSPENDED) ::SuspendThread(m_hThread);
  ::SetEvent(startup.hEvent2);
  return TRUE;
}

// m_pActiveWnd takes precedence while it is set. AfxGetMainWnd asks this method, so accelerators,
// command help and similar callers follow the change too.
CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd != NULL) return m_pActiveWnd;
  return m_pMainWnd;
}

// A thread class that does not override this does not reach Run: ThreadEntry goes straight to
// ExitInstance.
BOOL CWinThread::InitInstance() { return FALSE; }

// When Run ends, the current message is WM_QUIT, whose wParam is the code given to
// PostQuitMessage. If no message was ever fetched, the zeroed structure gives 0.
int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }

BOOL CWinThread::IsIdleMessage(MSG* pMsg) { return AfxIsIdleMessage(pMsg, m_ptCursorLast, m_nMsgLast); }

// The message goes into m_msgCur because Run inspects it afterwards and ExitInstance reads the
// exit code from it.
BOOL CWinThread::PumpMessage() { return AfxPumpOneMessage(this, &m_msgCur, -1); }

// Alternates between idle work while the queue is empty and draining the queue. For example, if
// OnIdle(0) returns TRUE and OnIdle(1) returns FALSE, idling stops and PumpMessage blocks in
// GetMessage until something arrives.
int CWinThread::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    // PM_NOREMOVE leaves the message in the queue for PumpMessage; this is just a test for whether
    // there is time to idle.
    while (bIdle && !::PeekMessage(&m_msgCur, NULL, 0, 0, PM_NOREMOVE)) {
      // Stays FALSE when OnIdle throws, so a failing idle handler is not called again at once in
      // an endless series of error boxes.
      BOOL bMore = FALSE;
      try {
        bMore = OnIdle(lIdleCount++);
      } catch (CException* e) {
        e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
        e->Delete();
      }
      if (!bMore) bIdle = FALSE;
    }
    // The queue is emptied before idling is considered again, so idle work does not run between
    // messages that are already waiting.
    do {
      if (!PumpMessage()) return ExitInstance();
      // TRUE here means that the message was real activity, after which idle work is due again
      // from count 0. Messages such as WM_PAINT leave the idle state as it was.
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&m_msgCur, NULL, 0, 0, PM_NOREMOVE));
  }
}

// Count 0 or below refreshes the command UI, a higher count cleans up. The result is TRUE just for
// negative counts, so an override that wants further rounds has to ask for them itself, as
// CWinApp::OnIdle does.
BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // Command-UI updates of the main window and its descendants.
    CWnd* pMainWnd = m_pMainWnd;
    // A hidden or not yet created main window has no visible buttons or panes to refresh, so the
    // update is skipped.
    if (pMainWnd != NULL && pMainWnd->m_hWnd != NULL && pMainWnd->IsWindowVisible()) {
      AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0, TRUE, TRUE);
    }
  } else {
    // Free the temporary wrappers made for handles.
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // A non-zero count means that some code still relies on temporary wrappers, so they are left
    // for a later round. Otherwise the lock and unlock pair is used for its clean-up effect.
    if (pState->m_nTempMapLock == 0) {
      AfxLockTempMaps();
      AfxUnlockTempMaps(TRUE);
    }
  }
  return lCount < 0;
}

// Looks up messages that were posted to the thread itself. The search goes from the most derived
// class's map to its bases, so a derived entry hides a base entry for the same message, and the
// first match ends it.
BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != NULL; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : NULL) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      // There are two kinds of entry. A fixed message below 0xC000 is compared directly. A
      // registered message has 0xC000 in nMessage and the address of a variable in nSig, because
      // its number is known only at run time: message 0xC123 matches when that variable holds
      // 0xC123.
      BOOL bMatch = (e->nMessage == pMsg->message && e->nMessage < 0xC000 && e->nSig == AfxSig_vwl) ||
                    (e->nMessage == 0xC000 && pMsg->message >= 0xC000 && *(UINT*)e->nSig == pMsg->message);
      if (bMatch) {
        (this->*reinterpret_cast<void (CWinThread::*)(WPARAM, LPARAM)>(e->pfn))(pMsg->wParam, pMsg->lParam);
        // The handler returns nothing, so finding an entry is what counts as handled.
        return TRUE;
      }
    }
  }
  return FALSE;
}

// Gives the message its chances in order: thread message map, window tree up to the main window,
// then the main window for messages from elsewhere. TRUE stops AfxPumpOneMessage from dispatching
// it.
BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // A message without a window was posted to the thread, or to no window, so DispatchMessage could
  // not deliver it to a handler.
  if (pMsg->hwnd == NULL && DispatchThreadMessageEx(pMsg)) return TRUE;
  CWnd* pMainWnd = AfxGetMainWnd();
  if (CWnd::WalkPreTranslateTree(pMainWnd->GetSafeHwnd(), pMsg)) return TRUE;
  // A modeless window outside the main window still gets the main window's accelerators.
  if (pMainWnd != NULL && pMsg->hwnd != NULL) {
    // FromHandle may make a temporary wrapper. It is used at once and must not be stored, because
    // idle processing frees such wrappers.
    CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
    // Messages from inside the main window are left out here, since the walk above already offered
    // them to it.
    if (pWnd->GetTopLevelParent() != pMainWnd) return pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL CWinThread::ProcessMessageFilter(int code, LPMSG lpMsg) {
  (void)code;
  (void)lpMsg;
  // FALSE lets the message continue on its way; an override returns TRUE to swallow it.
  return FALSE;
}

// Picks a result that suits the failed message and reports the error. The exception is not deleted
// here, so it remains the caller's to dispose of.
LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* pMsg) {
  LRESULT lResult = 0;
  UINT nIDP = AFX_IDP_INTERNAL_FAILURE;
  if (pMsg->message == WM_CREATE) {
    lResult = -1;  // the window is not created
  } else if (pMsg->message == WM_PAINT) {
    ::ValidateRect(pMsg->hwnd, NULL);  // no endless repainting
  } else if (pMsg->message == WM_COMMAND && pMsg->lParam == 0) {
    // lParam is 0 for menu and accelerator commands, while a control's notification carries the
    // control's handle. The user therefore gets the command wording just for commands.
    nIDP = AFX_IDP_COMMAND_FAILURE;
    lResult = TRUE;
  }
  // Low memory gets its own box style. A CUserException is passed over in silence, because by
  // convention the user has already been told about the problem when it is thrown.
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) e->ReportError(MB_ICONEXCLAMATION | MB_SYSTEMMODAL, nIDP);
  else if (!e->IsKindOf(RUNTIME_CLASS(CUserException))) e->ReportError(MB_ICONSTOP, nIDP);
  return lResult;
}

// Objects with m_bAutoDelete set must come from new. CWinApp clears the flag because it is a
// static object.
void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

// Creates the thread suspended in all cases, so that the priority is set before the procedure
// runs. Once resumed, an auto-deleting object can vanish at any time; a caller that needs the
// pointer should ask for CREATE_SUSPENDED and clear m_bAutoDelete before resuming.
CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    // No thread is running, so the object would otherwise have no owner left to free it.
    pThread->Delete();
    return NULL;
  }
  pThread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
  return pThread;
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // The class must derive from CWinThread, since the cast is not checked, and must support dynamic
  // creation, or CreateObject gives NULL.
  CWinThread* pThread = (CWinThread*)pThreadClass->CreateObject();
  if (pThread == NULL) AfxThrowMemoryException();
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    pThread->Delete();
    return NULL;
  }
  pThread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
  return pThread;
}

// Tidies up what the framework keeps for the calling thread. The thread state goes last, because
// the lines before it and the CWinThread destructor still use it.
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete) {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  CWinThread* pThread = pState->m_pCurrentWinThread;
  if (pThread != NULL && bDelete) pThread->Delete();
  // Needed even after Delete: with bDelete FALSE or m_bAutoDelete FALSE the object survives and
  // its destructor has not cleared the pointer.
  pState->m_pCurrentWinThread = NULL;
  AfxTermThreadState();
  (void)nExitCode;
}

CWinThread* AFXAPI AfxGetThread() {
  CWinThread* pThread = AfxGetThreadState()->m_pCurrentWinThread;
  if (pThread != NULL) {
    // Inside a regular DLL's entry point, the DLL's application object is the thread object
    // of its own code on the program's main thread.
    AFX_MODULE_STATE* pModule = AfxGetModuleState();
    // The last comparison limits the swap to the program's main thread. A secondary thread that
    // calls into the DLL still gets its own thread object.
    if (pModule->m_bDLL && pModule->m_pCurrentWinApp != NULL && pThread == AfxGetAppModuleState()->m_pCurrentWinApp)
      return pModule->m_pCurrentWinApp;
    return pThread;
  }
  // A thread without an object of its own, such as one started directly through the system, is
  // given the application object.
  return AfxGetApp();
}

void AFXAPI AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

/////////////////////////////////////////////////////////////////////////////
// CWinApp

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND(ID_HELP, OnHelp)
  ON_COMMAND(ID_HELP_INDEX, OnHelpIndex)
  ON_COMMAND(ID_HELP_USING, OnHelpUsing)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(DupString(lpszAppName)), m_hInstance(NULL), m_hPrevInstance(NULL), m_lpCmdLine(NULL), m_nCmdShow(SW_SHOWNORMAL),
      m_pszExeName(NULL), m_pszHelpFilePath(NULL), m_pszProfileName(NULL), m_pszRegistryKey(NULL),
      m_nWaitCursorCount(0), m_hcurWaitCursorRestore(NULL), m_pRecentFileList(NULL), m_atomApp(0),
      m_atomSystemTopic(0), m_hDevMode(NULL), m_hDevNames(NULL) {
  // The application object is a static object of its module: the module holding it owns it.
  HMODULE hModule = ModuleOfAddress(this);
  // An object created on the heap lies in no module's image, so it is assigned to the program's
  // module.
  if (hModule == NULL) hModule = ::GetModuleHandle(NULL);
  AFX_MODULE_STATE* pModuleState = AfxGetModuleStateOf(hModule);
  // Static constructors run before the program's entry function, which is how AfxWinMain already
  // finds the object through AfxGetApp.
  pModuleState->m_pCurrentWinApp = this;
  m_hInstance = hModule;
  if (!pModuleState->m_bDLL) {
    AfxGetThreadState()->m_pCurrentWinThread = this;
    // This pseudo handle means "the calling thread" wherever it is used, so it refers to the main
    // thread only when used on that thread.
    m_hThread = ::GetCurrentThread();
    m_nThreadID = ::GetCurrentThreadId();
  }
  // The object is static, so CWinThread::Delete must not call delete on it.
  m_bAutoDelete = FALSE;
  if (m_pszAppName != NULL) pModuleState->m_lpszCurrentAppName = m_pszAppName;
}

CWinApp::~CWinApp() {
  AFX_MODULE_STATE* pModuleState = AfxGetModuleStateOf(m_hInstance);
  // The module state is cleared only if it still refers to this object. The name is dropped here
  // because its string is freed further down.
  if (pModuleState->m_pCurrentWinApp == this) {
    pModuleState->m_pCurrentWinApp = NULL;
    pModuleState->m_lpszCurrentAppName = NULL;
  }
  m_hThread = NULL;  // the pseudo handle of the main thread is not closed
  while (!m_templateList.IsEmpty()) delete (CDocTemplate*)m_templateList.RemoveHead();
  delete m_pRecentFileList;
  m_pRecentFileList = NULL;
  if (m_hDevMode != NULL) ::GlobalFree(m_hDevMode);
  if (m_hDevNames != NULL) ::GlobalFree(m_hDevNames);
  if (m_atomApp != 0) ::GlobalDeleteAtom(m_atomApp);
  if (m_atomSystemTopic != 0) ::GlobalDeleteAtom(m_atomSystemTopic);
  FreeString(m_pszAppName);
  FreeString(m_pszExeName);
  FreeString(m_pszHelpFilePath);
  FreeString(m_pszProfileName);
  FreeString(m_pszRegistryKey);
}

// Fills in the module handles and derives the names that are still NULL, so values set earlier
// survive and a second call changes none of them. For C:\Apps\Demo.exe the results are Demo,
// C:\Apps\Demo.HLP and Demo.INI. The executable name comes first because the title and the INI
// name fall back on it.
void CWinApp::SetCurrentHandles() {
  AFX_MODULE_STATE* pModuleState = AfxGetModuleStateOf(m_hInstance);
  pModuleState->m_hCurrentInstanceHandle = m_hInstance;
  // A resource module that was already chosen is kept.
  if (pModuleState->m_hCurrentResourceHandle == NULL) pModuleState->m_hCurrentResourceHandle = m_hInstance;

  char szPath[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(m_hInstance, szPath, MAX_PATH);
  // A truncated path returns the full buffer size, so the terminator is then forced into the last
  // place. A failed call returns 0 and leaves an empty string.
  szPath[n < MAX_PATH ? n : MAX_PATH - 1] = '\0';
  char* pszName = strrchr(szPath, '\\');
  pszName = pszName ? pszName + 1 : szPath;
  char szExe[MAX_PATH];
  strcpy(szExe, pszName);
  if (char* pDot = strrchr(szExe, '.')) *pDot = '\0';
  if (m_pszExeName == NULL) m_pszExeName = DupString(szExe);

  if (m_pszHelpFilePath == NULL) {
    // The spare bytes hold ".HLP" when the path has no extension to cut off.
    char szHelp[MAX_PATH + 8];
    strcpy(szHelp, szPath);
    char* pDot = strrchr(szHelp, '.');
    char* pSlash = strrchr(szHelp, '\\');
    // The dot must come after the last backslash: in C:\my.dir\demo it belongs to the folder, and
    // cutting there would lose the file name.
    if (pDot != NULL && (pSlash == NULL || pDot > pSlash)) *pDot = '\0';
    strcat(szHelp, ".HLP");
    m_pszHelpFilePath = DupString(szHelp);
  }

  if (m_pszAppName == NULL) {
    // The title string of the module's own resources, else the module's name.
    char szTitle[256];
    if (::LoadStringA(m_hInstance, AFX_IDS_APP_TITLE, szTitle, sizeof(szTitle)) > 0) m_pszAppName = DupString(szTitle);
    else m_pszAppName = DupString(m_pszExeName);
  }
  pModuleState->m_lpszCurrentAppName = m_pszAppName;

  if (m_pszProfileName == NULL) {
    char szIni[MAX_PATH + 8];
    // The name has no path, so the profile functions place the file in the Windows directory.
    snprintf(szIni, sizeof(szIni), "%s.INI", m_pszExeName);
    m_pszProfileName = DupString(szIni);
  }
}

BOOL CWinApp::InitApplication() { return TRUE; }
// Unlike the base class, TRUE is the default: a program goes on to Run, and a regular DLL is
// allowed to load.
BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
  return (int)m_msgCur.wParam;
}

int CWinApp::Run() {
  if (m_pMainWnd == NULL && !AfxGetModuleState()->m_bDLL) {
    // Nothing would ever end the loop.
    AfxPostQuitMessage(0);
  }
  return CWinThread::Run();
}

// Stretches idling to two rounds. Count 0 updates the command UI and asks for more, count 1 frees
// the temporary wrappers and returns FALSE, which ends the idle loop in Run.
BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWinThread::OnIdle(lCount);
    return TRUE;  // more idle work: the temporary maps
  }
  if (lCount == 1) CWinThread::OnIdle(lCount);
  return lCount < 1;
}

void CWinApp::OnAppExit() {
  // WM_CLOSE lets the main window ask about unsaved work or refuse, which posting a quit message
  // would bypass.
  if (m_pMainWnd != NULL) m_pMainWnd->SendMessage(WM_CLOSE);
  else AfxPostQuitMessage(0);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  CWnd* pMainWnd = AfxGetMainWnd();
  HWND hWnd = pMainWnd->GetSafeHwnd();
  if (!::WinHelp(hWnd, m_pszHelpFilePath, nCmd, dwData)) AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP);
}

void CWinApp::OnHelp() { WinHelp(0, HELP_INDEX); }
void CWinApp::OnHelpIndex() { WinHelp(0, HELP_INDEX); }
void CWinApp::OnHelpUsing() { WinHelp(0, HELP_HELPONHELP); }

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
  // The search uses the group type, because the name given to LoadCursor refers to a cursor group
  // and not to a single image. If no module has it, the result is NULL.
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR);
  return hInst ? ::LoadCursor(hInst, lpszResourceName) : NULL;
}
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON);
  return hInst ? ::LoadIcon(hInst, lpszResourceName) : NULL;
}

// Counts nested waits: nCode is 1 to begin, -1 to end and 0 to show the hourglass again. Starting
// from an arrow, the counts 1, 2, 1, 0 save the arrow at the first step, keep the hourglass
// through the middle ones and bring the arrow back at the end.
void CWinApp::DoWaitCursor(int nCode) {
  m_nWaitCursorCount += nCode;
  if (m_nWaitCursorCount > 0) {
    HCURSOR hcurPrev = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    // Saved just on the step from 0 to 1. On a nested begin the previous cursor is the hourglass
    // itself, and saving that would lose the real one.
    if (nCode > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = hcurPrev;
  } else {
    // Keeps an unmatched end from leaving a negative count, which would make the next begin
    // ineffective.
    m_nWaitCursorCount = 0;
    ::SetCursor(m_hcurWaitCursorRestore);
  }
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  (void)nIDPrompt;
  HWND hWndTop = NULL;
  // Finding the owner can disable a top-level window, which is then handed back in hWndTop and
  // must be enabled again after the box closes.
  CWnd* pOwner = CWnd::GetSafeOwner(NULL, &hWndTop);
  // An icon is chosen only when the caller gave none: MB_YESNO gets the question mark, MB_OK the
  // exclamation mark. Types not listed, such as MB_RETRYCANCEL, stay without one.
  if ((nType & MB_ICONMASK) == 0) {
    switch (nType & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL:
        nType |= MB_ICONEXCLAMATION;
        break;
      case MB_YESNO:
      case MB_YESNOCANCEL:
        nType |= MB_ICONQUESTION;
        break;
    }
  }
  int nResult = ::MessageBox(pOwner->GetSafeHwnd(), lpszPrompt, m_pszAppName, nType);
  if (hWndTop != NULL) ::EnableWindow(hWndTop, TRUE);
  return nResult;
}

/////////////////////////////////////////////////////////////////////////////
// Settings

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  // A non-NULL key switches the profile methods from the INI file to the registry. Call this once
  // the application name is known, as in InitInstance, since the name is copied into the path
  // below: HKEY_CURRENT_USER, Software, registry key, application name.
  FreeString(m_pszRegistryKey);
  m_pszRegistryKey = DupString(lpszRegistryKey);
  // The profile becomes the application's key under the company key.
  FreeString(m_pszProfileName);
  m_pszProfileName = DupString(m_pszAppName != NULL ? m_pszAppName : m_pszExeName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString str;
  str.LoadString(nIDRegistryKey);
  SetRegistryKey(str);
}

// Opens the application's key and creates missing levels on the way. The caller must close the
// result; NULL means that no registry key is set or that a step failed.
HKEY CWinApp::GetAppRegistryKey() {
  if (m_pszRegistryKey == NULL || m_pszProfileName == NULL) return NULL;
  HKEY hSoftKey = NULL, hCompanyKey = NULL, hAppKey = NULL;
  DWORD dw;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE | KEY_READ, &hSoftKey) == ERROR_SUCCESS) {
    if (::RegCreateKeyExA(hSoftKey, m_pszRegistryKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, NULL,
                          &hCompanyKey, &dw) == ERROR_SUCCESS) {
      ::RegCreateKeyExA(hCompanyKey, m_pszProfileName, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, NULL,
                        &hAppKey, &dw);
    }
  }
  // The parent keys can be closed here, because an open subkey does not depend on its parent's
  // handle.
  if (hSoftKey != NULL) ::RegCloseKey(hSoftKey);
  if (hCompanyKey != NULL) ::RegCloseKey(hCompanyKey);
  return hAppKey;
}

// The section is created if it is missing, so even reading a setting can leave an empty key
// behind. The caller closes the returned handle.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) {
  HKEY hAppKey = GetAppRegistryKey();
  if (hAppKey == NULL) return NULL;
  HKEY hSectionKey = NULL;
  DWORD dw;
  ::RegCreateKeyExA(hAppKey, lpszSection, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, NULL, &hSectionKey, &dw);
  ::RegCloseKey(hAppKey);
  return hSectionKey;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (m_pszRegistryKey != NULL) {
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (hSecKey == NULL) return (UINT)nDefault;
    DWORD dwValue = 0, dwType = 0, dwCount = sizeof(DWORD);
    LONG lResult = ::RegQueryValueExA(hSecKey, lpszEntry, NULL, &dwType, (LPBYTE)&dwValue, &dwCount);
    ::RegCloseKey(hSecKey);
    // Type and size must both fit. An entry of the same name stored as a string yields the default
    // instead of misread bytes.
    if (lResult == ERROR_SUCCESS && dwType == REG_DWORD && dwCount == sizeof(DWORD)) return (UINT)dwValue;
    return (UINT)nDefault;
  }
  return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  if (m_pszRegistryKey != NULL) {
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (hSecKey == NULL) return FALSE;
    DWORD dw = (DWORD)nValue;
    LONG lResult = ::RegSetValueExA(hSecKey, lpszEntry, 0, REG_DWORD, (LPBYTE)&dw, sizeof(dw));
    ::RegCloseKey(hSecKey);
    return lResult == ERROR_SUCCESS;
  }
  // Large enough for the longest value, -2147483648, which takes 11 characters and a terminator.
  char szT[16];
  snprintf(szT, sizeof(szT), "%d", nValue);
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, szT, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  if (m_pszRegistryKey != NULL) {
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (hSecKey == NULL) return lpszDefault;
    CString strValue;
    DWORD dwType = 0, dwCount = 0;
    // The first query passes no buffer and just obtains the type and the size, which the second
    // one needs for GetBuffer.
    LONG lResult = ::RegQueryValueExA(hSecKey, lpszEntry, NULL, &dwType, NULL, &dwCount);
    if (lResult == ERROR_SUCCESS && dwType == REG_SZ) {
      lResult = ::RegQueryValueExA(hSecKey, lpszEntry, NULL, &dwType, (LPBYTE)strValue.GetBuffer((int)dwCount), &dwCount);
      // Sets the string's length from the terminator that the query copied in; without it the
      // length would not match the contents.
      strValue.ReleaseBuffer();
    }
    ::RegCloseKey(hSecKey);
    if (lResult == ERROR_SUCCESS && dwType == REG_SZ) return strValue;
    return lpszDefault;
  }
  // GetProfileBinary passes NULL here, and a missing entry then comes back as an empty string.
  if (lpszDefault == NULL) lpszDefault = "";
  // Grow the buffer until the value fits.
  for (DWORD nSize = 256;; nSize *= 2) {
    std::vector<char> buf(nSize);
    DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault, buf.data(), nSize, m_pszProfileName);
    // A result of nSize - 1 may have been cut off, so the size is doubled. A value of 300
    // characters returns 255 with the first buffer and 300 with the one of 512. The limit of 65536
    // ends the loop.
    if (n < nSize - 1 || nSize >= 65536) return CString(buf.data());
  }
}

// NULL has a meaning: no value deletes the entry and no entry deletes the section. The INI
// function in the last line follows the same convention.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (m_pszRegistryKey != NULL) {
    if (lpszEntry == NULL) {
      // Removes the whole section.
      HKEY hAppKey = GetAppRegistryKey();
      if (hAppKey == NULL) return FALSE;
      // RegDeleteKey removes the key together with its values but refuses if it has subkeys, so
      // this relies on sections being flat.
      LONG lResult = ::RegDeleteKeyA(hAppKey, lpszSection);
      ::RegCloseKey(hAppKey);
      return lResult == ERROR_SUCCESS;
    }
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (hSecKey == NULL) return FALSE;
    LONG lResult;
    // Deleting an entry that does not exist is an error to the registry, so the result is then
    // FALSE.
    if (lpszValue == NULL) lResult = ::RegDeleteValueA(hSecKey, lpszEntry);
    else lResult = ::RegSetValueExA(hSecKey, lpszEntry, 0, REG_SZ, (const BYTE*)lpszValue, (DWORD)strlen(lpszValue) + 1);
    ::RegCloseKey(hSecKey);
    return lResult == ERROR_SUCCESS;
  }
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

// On TRUE the caller owns *ppData and must release it with delete[]. On FALSE the outputs are NULL
// and 0.
BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  *ppData = NULL;
  *pBytes = 0;
  if (m_pszRegistryKey != NULL) {
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (hSecKey == NULL) return FALSE;
    DWORD dwType = 0, dwCount = 0;
    LONG lResult = ::RegQueryValueExA(hSecKey, lpszEntry, NULL, &dwType, NULL, &dwCount);
    if (lResult == ERROR_SUCCESS && dwType == REG_BINARY) {
      *ppData = new BYTE[dwCount ? dwCount : 1];
      lResult = ::RegQueryValueExA(hSecKey, lpszEntry, NULL, &dwType, *ppData, &dwCount);
      *pBytes = dwCount;
    }
    ::RegCloseKey(hSecKey);
    if (lResult == ERROR_SUCCESS && dwType == REG_BINARY) return TRUE;
    // Also reached when nothing was allocated; delete[] on NULL has no effect.
    delete[] *ppData;
    *ppData = NULL;
    *pBytes = 0;
    return FALSE;
  }
  // In an INI file each byte is two letters 'A'+nibble, low nibble first.
  CString str = GetProfileString(lpszSection, lpszEntry, NULL);
  int nLen = str.GetLength();
  // A missing entry arrives as an empty string. An odd length cannot come from the two-letter
  // encoding, so it is rejected as well.
  if (nLen == 0 || (nLen % 2) != 0) return FALSE;
  // All letters are checked before memory is allocated, so damaged text leaves both outputs
  // untouched. 'A' to 'P' stand for 0 to 15.
  for (int i = 0; i < nLen; i++)
    if (str[i] < 'A' || str[i] > 'P') return FALSE;
  *pBytes = (UINT)nLen / 2;
  *ppData = new BYTE[*pBytes];
  // For example "PD": 'P' is 15 as the low nibble and 'D' is 3 as the high one, giving 3 * 16 + 15
  // = 0x3F.
  for (int i = 0; i < nLen; i += 2) (*ppData)[i / 2] = (BYTE)(((str[i + 1] - 'A') << 4) + (str[i] - 'A'));
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  if (m_pszRegistryKey != NULL) {
    HKEY hSecKey = GetSectionKey(lpszSection);
    if (hSecKey == NULL) return FALSE;
    LONG lResult = ::RegSetValueExA(hSecKey, lpszEntry, 0, REG_BINARY, pData, nBytes);
    ::RegCloseKey(hSecKey);
    return lResult == ERROR_SUCCESS;
  }
  // Two letters for each byte and one place for the terminator.
  std::vector<char> buf(nBytes * 2 + 1);
  for (UINT i = 0; i < nBytes; i++) {
    // The inverse of GetProfileBinary, low nibble first: 0xA1 becomes 'B' for 1 and then 'K' for
    // 10. The two methods have to be changed together.
    buf[i * 2] = (char)((pData[i] & 0x0F) + 'A');
    buf[i * 2 + 1] = (char)(((pData[i] >> 4) & 0x0F) + 'A');
  }
  buf[nBytes * 2] = '\0';
  return WriteProfileString(lpszSection, lpszEntry, buf.data());
}

/////////////////////////////////////////////////////////////////////////////
// Command line

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew) {}
CCommandLineInfo::~CCommandLineInfo() {}

// Called once for each word, with the leading '-' or '/' already removed from a flag. ParseLast
// comes after the word has been stored, so the final decision takes it into account.
void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag) ParseParamFlag(pszParam);
  else ParseParamNotFlag(pszParam);
  ParseLast(bLast);
}

// Whole words are compared without regard to case, so "pt" and "p" cannot be confused. Unknown
// flags are ignored.
void CCommandLineInfo::ParseParamFlag(const char* pszParam) {
  if (_stricmp(pszParam, "pt") == 0) m_nShellCommand = FilePrintTo;
  else if (_stricmp(pszParam, "p") == 0) m_nShellCommand = FilePrint;
  else if (_stricmp(pszParam, "Unregister") == 0 || _stricmp(pszParam, "Unregserver") == 0) m_nShellCommand = AppUnregister;
  else if (_stricmp(pszParam, "dde") == 0) m_nShellCommand = FileDDE;
  else if (_stricmp(pszParam, "Embedding") == 0) {
    m_bRunEmbedded = TRUE;
    m_bShowSplash = FALSE;
  } else if (_stricmp(pszParam, "Automation") == 0) {
    m_bRunAutomated = TRUE;
    m_bShowSplash = FALSE;
  }
}

// Words fill the fields in the order in which they come: file, then for FilePrintTo printer,
// driver and port. The pt flag must therefore stand before the printer name. Surplus words are
// dropped.
void CCommandLineInfo::ParseParamNotFlag(const char* pszParam) {
  if (m_strFileName.IsEmpty()) m_strFileName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) m_strPrinterName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) m_strDriverName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
  // FileNew is also the initial value, so here it means that no flag chose a command. A lone a.txt
  // becomes FileOpen, while /p a.txt stays FilePrint.
  if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}

// Splits the stored command line into words and hands them to rCmdInfo one at a time. The words
// are collected first because ParseParam must be told which is the last.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  // Words as the C run-time splits them: blanks separate, double quotes group (and are
  // removed), a backslash before a quote makes it literal.
  std::vector<CString> words;
  const char* p = m_lpCmdLine != NULL ? m_lpCmdLine : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '\0') break;
    CString word;
    BOOL bQuoted = FALSE;
    // Quotes may open and close inside a word: a"b c"d becomes the single word ab cd. An empty
    // pair of quotes gives an empty word, and an unclosed quote runs to the end of the line.
    while (*p != '\0' && (bQuoted || (*p != ' ' && *p != '\t'))) {
      // Other backslashes are copied as they stand, so paths such as C:\dir\a.txt need no
      // doubling.
      if (*p == '\\' && p[1] == '"') {
        word += '"';
        p += 2;
      } else if (*p == '"') {
        bQuoted = !bQuoted;
        p++;
      } else {
        word += *p++;
      }
    }
    words.push_back(word);
  }
  for (size_t i = 0; i < words.size(); i++) {
    // Points into the CString held by the vector, which does not change during this loop.
    LPCTSTR pszParam = words[i];
    BOOL bFlag = FALSE;
    BOOL bLast = i + 1 == words.size();
    // The quotes are already gone, so a quoted word that begins with '-' or '/' is a flag too.
    if (pszParam[0] == '-' || pszParam[0] == '/') {
      bFlag = TRUE;
      ++pszParam;
    }
    rCmdInfo.ParseParam(pszParam, bFlag, bLast);
  }
}

// Carries out the parsed command. FALSE tells the caller, usually InitInstance, that the program
// should not go on to its message loop, either because of a failure or because the work is done.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // A program without templates has nothing to make.
      if (GetFirstDocTemplatePosition() == NULL) return TRUE;
      // The command is routed first so that an application's own handler for it is used; OnFileNew
      // is the fallback when there is none.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, NULL, NULL)) OnFileNew();
      // Success is judged by whether a main window exists afterwards.
      return m_pMainWnd != NULL;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != NULL;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      // Has to be set before the document is opened, because windows are created and shown during
      // that step.
      m_nCmdShow = SW_HIDE;
      if (rCmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo && !SelectPrinter(rCmdInfo.m_strPrinterName))
        return FALSE;
      CDocument* pDoc = OpenDocumentFile(rCmdInfo.m_strFileName);
      if (pDoc == NULL) return FALSE;
      POSITION pos = pDoc->GetFirstViewPosition();
      // SendMessage returns only after the command has been handled, so the close that follows
      // does not overtake it.
      if (pos != NULL) pDoc->GetNextView(pos)->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
      // Printing from the command line ends the program.
      if (m_pMainWnd != NULL) m_pMainWnd->SendMessage(WM_CLOSE);
      return FALSE;
    }
    case CCommandLineInfo::FileDDE:
      // The shell sends the command by DDE: wait hidden.
      m_nCmdShow = SW_HIDE;
      return TRUE;
    case CCommandLineInfo::AppUnregister:
      return FALSE;
    default:
      return TRUE;
  }
}

/////////////////////////////////////////////////////////////////////////////
// Program and DLL entry

CWinApp* AFXAPI AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

CWnd* AFXAPI AfxGetMainWnd() {
  CWinThread* pThread = AfxGetThread();
  return pThread != NULL ? pThread->GetMainWnd() : NULL;
}

// Copies the entry arguments into the program's module state and application object. The handles
// are stored before SetCurrentHandles, which keeps a resource handle that is already set. A
// program without an application object is accepted.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  AFX_MODULE_STATE* pModuleState = AfxGetAppModuleState();
  pModuleState->m_hCurrentInstanceHandle = hInstance;
  pModuleState->m_hCurrentResourceHandle = hInstance;
  CWinApp* pApp = pModuleState->m_pCurrentWinApp;
  if (pApp != NULL) {
    pApp->m_hInstance = hInstance;
    pApp->m_hPrevInstance = hPrevInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    pApp->SetCurrentHandles();
  }
  AfxGetThreadState()->m_pCurrentWinThread = pApp;
  return TRUE;
}

// Runs the program from start-up to exit code. From InitApplication on, each path passes through
// AfxWinTerm, including the one after a framework exception, which gives -1.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  int nReturnCode = -1;
  CWinApp* pApp = AfxGetApp();
  if (pApp == NULL || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
  try {
    if (!pApp->InitApplication()) {
      AfxWinTerm();
      return -1;
    }
    if (!pApp->InitInstance()) {
      // A start that failed halfway may have created the window already, so it is destroyed before
      // ExitInstance runs.
      if (pApp->m_pMainWnd != NULL) pApp->m_pMainWnd->DestroyWindow();
      nReturnCode = pApp->ExitInstance();
    } else {
      nReturnCode = pApp->Run();
    }
  } catch (CException* e) {
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
    nReturnCode = -1;
  }
  AfxWinTerm();
  return nReturnCode;
}

void AFXAPI AfxWinTerm() {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  if (pState->m_hHookOldCbtFilter != NULL) {
    ::UnhookWindowsHookEx(pState->m_hHookOldCbtFilter);
    pState->m_hHookOldCbtFilter = NULL;
  }
  // A lock left behind, for instance by an exception, would otherwise keep the temporary wrappers
  // from being freed at the end.
  pState->m_nTempMapLock = 0;
  AfxUnlockTempMaps(TRUE);
}

// Brings a regular DLL's application object to life. The handles are recorded even if there is no
// such object, and the DLL then loads without further steps.
BOOL AFXAPI AfxDllProcessAttach(HINSTANCE hInstance) {
  AFX_MODULE_STATE* pModuleState = AfxGetModuleStateOf(hInstance);
  pModuleState->m_bDLL = TRUE;
  pModuleState->m_hCurrentInstanceHandle = hInstance;
  pModuleState->m_hCurrentResourceHandle = hInstance;
  CWinApp* pApp = pModuleState->m_pCurrentWinApp;
  if (pApp == NULL) return TRUE;
  // Makes the DLL's module state current until the function returns, so AfxGetApp and resource
  // look-ups inside InitInstance refer to the DLL and not to the program.
  AFX_MANAGE_STATE(pModuleState);
  // Remains FALSE if InitInstance throws. As the result of a DLL's entry point, FALSE makes the
  // load fail.
  BOOL bResult = FALSE;
  try {
    pApp->m_hInstance = hInstance;
    pApp->SetCurrentHandles();
    bResult = pApp->InitInstance();
  } catch (CException* e) {
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
  } catch (...) {
  }
  return bResult;
}

void AFXAPI AfxDllProcessDetach(HINSTANCE hInstance) {
  AFX_MODULE_STATE* pModuleState = AfxGetModuleStateOf(hInstance);
  CWinApp* pApp = pModuleState->m_pCurrentWinApp;
  if (pApp == NULL) return;
  AFX_MANAGE_STATE(pModuleState);
  // No exception may leave the detach call. Unlike during attach, the error is discarded without a
  // message box, as the module is on its way out.
  try {
    pApp->ExitInstance();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

/////////////////////////////////////////////////////////////////////////////
// Message boxes, formatted strings, wait cursor

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  CWinApp* pApp = AfxGetApp();
  // With an application object the box goes through DoMessageBox, which supplies the title and
  // default icon. The code below serves modules without one.
  if (pApp != NULL) return pApp->DoMessageBox(lpszText, nType, nIDHelp);
  HWND hWndTop = NULL;
  CWnd* pOwner = CWnd::GetSafeOwner(NULL, &hWndTop);
  int nResult = ::MessageBox(pOwner->GetSafeHwnd(), lpszText, AfxGetAppName(), nType);
  if (hWndTop != NULL) ::EnableWindow(hWndTop, TRUE);
  return nResult;
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString string;
  // A missing string still produces a box that names its number, so the failure is not silent.
  if (!string.LoadString(nIDPrompt)) string.Format("Message %u is missing.", nIDPrompt);
  // -1 stands for "no help topic given", and the prompt's own number is used in its place.
  if (nIDHelp == (UINT)-1) nIDHelp = nIDPrompt;
  return AfxMessageBox(string, nType, nIDHelp);
}

// Replaces %1 to %9 by the matching strings: "%1 of %2" with "3" and "7" gives "3 of 7". A
// placeholder without a string disappears, and any other '%' is copied. Inserted text is not
// searched again, so a "%1" inside an argument stays as it is.
void AFXAPI AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString) {
  CString result;
  for (const char* p = lpszFormat; *p != '\0'; ++p) {
    if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
      int i = p[1] - '1';
      if (i < nString && rglpsz[i] != NULL) result += rglpsz[i];
      ++p;
    } else {
      result += *p;
    }
  }
  // Assigned at the end, so rString may also be the source of the format or of one of the strings.
  rString = result;
}

void AFXAPI AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz, int nString) {
  CString strFormat;
  strFormat.LoadString(nIDS);
  AfxFormatStrings(rString, strFormat, rglpsz, nString);
}

void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1) { AfxFormatStrings(rString, nIDS, &lpsz1, 1); }

void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2) {
  LPCTSTR rglpsz[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, nIDS, rglpsz, 2);
}

namespace {
int g_nWaitCount = 0;
HCURSOR g_hcurRestore = NULL;
void WaitCursorWithoutApp(int nCode) {
  g_nWaitCount += nCode;
  if (g_nWaitCount > 0) {
    HCURSOR hPrev = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    if (nCode > 0 && g_nWaitCount == 1) g_hcurRestore = hPrev;
  } else {
    g_nWaitCount = 0;
    ::SetCursor(g_hcurRestore);
  }
}
}  // namespace

// The constructor and destructor form a begin and end pair, so the cursor comes back when the
// scope is left, also by an exception. Nested objects are handled by the count.
CWaitCursor::CWaitCursor() {
  if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(1);
  else WaitCursorWithoutApp(1);
}
CWaitCursor::~CWaitCursor() {
  if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(-1);
  else WaitCursorWithoutApp(-1);
}
// Shows the hourglass again after something else, such as a message box, has changed the cursor.
// Passing 0 leaves the count alone, so the destructor still matches the constructor.
void CWaitCursor::Restore() {
  if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(0);
  else WaitCursorWithoutApp(0);
}
