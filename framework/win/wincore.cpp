// Windows: the window procedure, handle maps, creation hook, subclassing, message dispatch
// with reflection to child controls, and the modal loop.
#include "afximpl.h"

#include <new>
#include <stdio.h>

// Ties window handles to CWnd objects and carries system messages to their handlers. While
// CreateEx runs, a thread hook attaches the object and installs AfxWndProc before WM_NCCREATE;
// SubclassWindow does the same to an existing window. AfxWndProc finds the object, AfxCallWndProc
// records the message in the thread state, and OnWndMsg searches the message maps; what is not
// handled goes to the window's earlier procedure. Default and the reflection methods reread the
// recorded message, so it must be restored after each nested call. OnNcDestroy undoes the tie as
// the window goes.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These objects hold special handle values for z-order calls, not real windows, and the destructor
// names them so that it does not try to destroy one.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// The window procedure a window had before the framework subclassed it, kept on the window
// itself so that the message still reaches it after the CWnd is gone.
const char kOldProcProp[] = "VlFrame.OldWndProc";

// Gives NULL for a window that carries no such property; callers then fall back on the system's
// default procedure.
WNDPROC OldProcOf(HWND hWnd) { return (WNDPROC)::GetPropA(hWnd, kOldProcProp); }

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  if (code == HCBT_CREATEWND && pState->m_pWndInit != NULL) {
    HWND hWnd = (HWND)wParam;
    CWnd* pWndInit = pState->m_pWndInit;
    // Cleared before anything else runs, so that a further window created from PreSubclassWindow
    // is not attached to the same object.
    pState->m_pWndInit = NULL;
    pWndInit->Attach(hWnd);
    // Here m_hWnd is already valid, but the window still has its own procedure and has not
    // received WM_NCCREATE.
    pWndInit->PreSubclassWindow();
    WNDPROC* ppSuper = pWndInit->GetSuperWndProcAddr();
    WNDPROC oldProc = (WNDPROC)::SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    // If AfxWndProc were stored as the earlier procedure, DefWindowProc would call straight back
    // into it and recurse without end.
    if (oldProc != AfxWndProc) {
      *ppSuper = oldProc;
      ::SetPropA(hWnd, kOldProcProp, (HANDLE)oldProc);
    }
  }
  return ::CallNextHookEx(pState->m_hHookOldCbtFilter, code, wParam, lParam);
}

// Shows a failure that is not a framework exception (or a memory shortage) as the framework
// shows its own.
void ReportForeignException(UINT nIDP, LPCTSTR lpszDefault) {
  CString strMessage;
  // The built-in text is used when the string resource cannot be loaded.
  if (!strMessage.LoadString(nIDP)) strMessage = lpszDefault;
  AfxMessageBox(strMessage, MB_ICONSTOP);
}

// A top-level window that took the activation while its program was not yet in front (its
// dialog set the focus on a control before it was shown) and then came to the front by being
// shown is told so: the system sends it no further activation, and it would keep the caption
// drawn for an inactive window until another window had been active in its place.
void DrawActiveWhenShownInFront(HWND hWnd, const WINDOWPOS* pos) {
  // The activation message is sent just for a change that shows the window and does not ask to
  // leave activation alone.
  if (pos == NULL || !(pos->flags & SWP_SHOWWINDOW) || (pos->flags & SWP_NOACTIVATE)) return;
  if (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD) return;
  if (::GetForegroundWindow() != hWnd || !::IsWindowVisible(hWnd)) return;
  ::SendMessage(hWnd, WM_NCACTIVATE, TRUE, 0);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// Window procedure

LRESULT AFXAPI AfxProcessWndProcException(CException* e, const MSG* pMsg) {
  CWinThread* pThread = AfxGetThread();
  if (pThread != NULL) return pThread->ProcessWndProcException(e, pMsg);
  // No thread object: the same rules as CWinThread's.
  LRESULT lResult = 0;
  UINT nIDP = AFX_IDP_INTERNAL_FAILURE;
  // A result of -1 makes the window's creation fail. After a failed WM_PAINT the area is marked
  // valid, since the system would otherwise send WM_PAINT again and the error box would return
  // without end.
  if (pMsg->message == WM_CREATE) lResult = -1;
  else if (pMsg->message == WM_PAINT) ::ValidateRect(pMsg->hwnd, NULL);
  else if (pMsg->message == WM_COMMAND && pMsg->lParam == 0) {
    nIDP = AFX_IDP_COMMAND_FAILURE;
    lResult = TRUE;
  }
  // A CUserException is passed over in silence; other exceptions are reported with the text chosen
  // above as the fallback.
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) e->ReportError(MB_ICONEXCLAMATION | MB_SYSTEMMODAL, nIDP);
  else if (!e->IsKindOf(RUNTIME_CLASS(CUserException))) e->ReportError(MB_ICONSTOP, nIDP);
  return lResult;
}

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  // Handlers send messages that come through here again. If a WM_SIZE handler sets another
  // window's text, WM_SETTEXT is recorded meanwhile, and a later call of Default must find WM_SIZE
  // again.
  MSG oldState = pState->m_lastSentMsg;
  pState->m_lastSentMsg.hwnd = hWnd;
  pState->m_lastSentMsg.message = nMsg;
  pState->m_lastSentMsg.wParam = wParam;
  pState->m_lastSentMsg.lParam = lParam;

  // The window's handlers run in the module state the window was created in.
  AFX_MODULE_STATE* pPrevModule = NULL;
  // The switch is made only for a window with a module state that differs from the current one.
  // The flag is kept in a local, so the way back does not depend on the object.
  BOOL bSwitch = pWnd->m_pModuleState != NULL && pWnd->m_pModuleState != AfxGetModuleState();
  if (bSwitch) pPrevModule = AfxSetModuleState(pWnd->m_pModuleState);

  // A dialog or sheet that moves itself while it initialises chose its place.
  if (nMsg == WM_WINDOWPOSCHANGED) CInitPlacement::NoteMove(hWnd, (const WINDOWPOS*)lParam);

  LRESULT lResult = 0;
  // No exception may unwind into the system's code that called the window procedure.
  try {
    // An override of PostNcDestroy may delete the object during this call, so the code below uses
    // the handle and locals but not pWnd.
    lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    if (nMsg == WM_WINDOWPOSCHANGED) DrawActiveWhenShownInFront(hWnd, (const WINDOWPOS*)lParam);
  } catch (CException* e) {
    // Nested calls have put their records back by now, so this is the message whose handler threw.
    // The exception is deleted here once it has been processed.
    lResult = AfxProcessWndProcException(e, &pState->m_lastSentMsg);
    e->Delete();
  } catch (const std::bad_alloc&) {
    lResult = nMsg == WM_CREATE ? -1 : 0;
    ReportForeignException(AFX_IDP_FAILED_MEMORY_ALLOC, "Insufficient memory to perform operation.");
  } catch (...) {
    lResult = nMsg == WM_CREATE ? -1 : 0;
    if (nMsg == WM_PAINT) ::ValidateRect(hWnd, NULL);
    ReportForeignException(AFX_IDP_INTERNAL_FAILURE, "An unsupported operation was attempted.");
  }

  // This is reached after a caught exception too, because the handlers above fall through to it
  // instead of returning.
  if (bSwitch) AfxSetModuleState(pPrevModule);
  pState->m_lastSentMsg = oldState;
  return lResult;
}

// A window that has this procedure but no matching object, for instance after Detach, still works:
// its messages go to the procedure saved on the window, or to the system's default.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (pWnd == NULL || pWnd->m_hWnd != hWnd) {
    WNDPROC oldProc = OldProcOf(hWnd);
    if (oldProc != NULL) return ::CallWindowProc(oldProc, hWnd, nMsg, wParam, lParam);
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
  }
  return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

void AFXAPI AfxHookWindowCreate(CWnd* pWnd) {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  // The hook is installed once per thread and then stays. What arms it for one creation is
  // m_pWndInit, set last, so a failed installation leaves nothing armed.
  if (pState->m_hHookOldCbtFilter == NULL) {
    pState->m_hHookOldCbtFilter = ::SetWindowsHookEx(WH_CBT, CbtFilterHook, NULL, ::GetCurrentThreadId());
    if (pState->m_hHookOldCbtFilter == NULL) AfxThrowMemoryException();
  }
  pState->m_pWndInit = pWnd;
}

// The hook clears m_pWndInit when it attaches the object, so a value still present means that
// creation never got that far. It must be cleared, or the thread's next window would be attached
// to the wrong object.
BOOL AFXAPI AfxUnhookWindowCreate() {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  if (pState->m_pWndInit != NULL) {
    pState->m_pWndInit = NULL;
    return FALSE;  // the window was never created
  }
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// Window classes

BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass) {
  WNDCLASS wndcls;
  // A class already registered under this name counts as success, whatever its attributes are.
  if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &wndcls)) return TRUE;
  return ::RegisterClass(lpWndClass) != 0;
}

// The name is built from the attributes, so equal arguments lead to the same registered class. The
// returned pointer refers to a buffer of this thread that the next call rewrites; a caller that
// needs two names at once must copy the first.
LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  // One name per combination of attributes, kept for the life of the process.
  static thread_local char szName[96];
  HINSTANCE hInst = AfxGetFrameworkHandle();
  snprintf(szName, sizeof(szName), "Afx:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor,
           (void*)hbrBackground, (void*)hIcon);
  WNDCLASS wndcls;
  if (::GetClassInfo(hInst, szName, &wndcls)) return szName;
  memset(&wndcls, 0, sizeof(wndcls));
  // The class belongs to the framework's module while CreateEx passes the instance handle of the
  // program; CS_GLOBALCLASS lets the name be found from there.
  wndcls.style = nClassStyle | CS_GLOBALCLASS;
  // The creation hook puts AfxWndProc in front of this for each window and keeps DefWindowProc as
  // the procedure to forward to.
  wndcls.lpfnWndProc = ::DefWindowProc;
  wndcls.hInstance = hInst;
  wndcls.hIcon = hIcon;
  wndcls.hCursor = hCursor;
  wndcls.hbrBackground = hbrBackground;
  wndcls.lpszClassName = szName;
  if (!AfxRegisterClass(&wndcls)) AfxThrowResourceException();
  return szName;
}

/////////////////////////////////////////////////////////////////////////////
// CWnd: handle maps and subclassing

CWnd::CWnd()
    : m_hWnd(NULL), m_pfnSuper(NULL), m_nFlags(0), m_nModalResult(-1), m_pModuleState(NULL), m_hWndOwner(NULL),
      m_hWndToolTip(NULL) {}

// Wraps a handle without entering it in a map. Such an object receives no messages, and its
// destructor leaves the window alone, because the permanent map does not name it as the owner.
CWnd::CWnd(HWND hWnd)
    : m_hWnd(hWnd), m_pfnSuper(NULL), m_nFlags(0), m_nModalResult(-1), m_pModuleState(NULL), m_hWndOwner(NULL),
      m_hWndToolTip(NULL) {}

CWnd::~CWnd() {
  // The derived parts are gone by now, so virtual calls and the message map are CWnd's own. A
  // class that must act on destruction has to destroy its window earlier, in its own destructor.
  if (m_hWnd != NULL && this != &wndTop && this != &wndBottom && this != &wndTopMost && this != &wndNoTopMost &&
      AfxLookupPermanentWnd(m_hWnd) == this) {
    // The window still exists: destroy it, so that it never calls a deleted object.
    DestroyWindow();
  }
}

// Unlike FromHandle this makes no wrapper, so NULL means that no object has been attached to the
// window.
CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) { return hWnd == NULL ? NULL : AfxLookupPermanentWnd(hWnd); }

// A window without an attached object gets a temporary wrapper, which DeleteTempMap later
// discards. Callers may use the result at once but must not store it.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (hWnd == NULL) return NULL;
  if (CWnd* p = AfxLookupPermanentWnd(hWnd)) return p;
  return AfxGetThreadState()->m_mapHWND.FromHandle(hWnd, [hWnd] { return new CWnd(hWnd); });
}

void PASCAL CWnd::DeleteTempMap() {
  // With its handle cleared, a temporary wrapper's destructor finds no window to deal with.
  AfxGetThreadState()->m_mapHWND.DeleteTemp([](CWnd* p) { p->m_hWnd = NULL; });
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (hWndNew == NULL) return FALSE;
  m_hWnd = hWndNew;
  // CreateEx has set this already; for a subclassed window it is set here. AfxCallWndProc switches
  // to it for each message.
  if (m_pModuleState == NULL) m_pModuleState = AfxGetModuleState();
  // The temporary entry goes before the permanent one is made, so the handle does not stay in both
  // maps.
  AfxGetThreadState()->m_mapHWND.RemoveHandle(hWndNew);
  AfxSetPermanentWnd(hWndNew, this);
  return TRUE;
}

// Lets go of the window without destroying it or restoring its procedure; UnsubclassWindow does
// the latter. The map entry is removed only if it is this object's, so another wrapper cannot cut
// off the real owner.
HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd != NULL) {
    if (AfxLookupPermanentWnd(hWnd) == this) AfxRemovePermanentWnd(hWnd);
    m_hWnd = NULL;
  }
  return hWnd;
}

WNDPROC* CWnd::GetSuperWndProcAddr() { return &m_pfnSuper; }
void CWnd::PreSubclassWindow() {}

// The object is attached first, because AfxWndProc looks it up as soon as it is installed. The
// window must not belong to another object that is still in use, since its map entry is replaced.
BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC* lplpfn = GetSuperWndProcAddr();
  WNDPROC oldWndProc = (WNDPROC)::SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
  if (oldWndProc != AfxWndProc) {
    *lplpfn = oldWndProc;
    ::SetPropA(hWnd, kOldProcProp, (HANDLE)oldWndProc);
  } else if (*lplpfn == NULL) {
    // Already ours (another wrapper went away): keep forwarding to the original procedure.
    *lplpfn = OldProcOf(hWnd);
  }
  return TRUE;
}

// Returns FALSE if the parent has no control with this ID, and nothing has changed then.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), nID);
  return hWndControl != NULL && SubclassWindow(hWndControl);
}

// Puts the earlier procedure back and removes the property before detaching. Clearing the stored
// pointer lets the same object subclass another window later.
HWND CWnd::UnsubclassWindow() {
  WNDPROC* lplpfn = GetSuperWndProcAddr();
  if (m_hWnd != NULL && *lplpfn != NULL) {
    ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)*lplpfn);
    ::RemovePropA(m_hWnd, kOldProcProp);
  }
  *lplpfn = NULL;
  return Detach();
}

/////////////////////////////////////////////////////////////////////////////
// Creation and destruction

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // An override can name a class before calling this one. COLOR_WINDOW + 1 is how Windows takes a
  // system colour in place of a brush: the index plus one.
  if (cs.lpszClass == NULL) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  CREATESTRUCT cs;
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // No WM_NCDESTROY will come for a window that was never made, so PostNcDestroy is called
  // directly; a class that deletes itself there is still released. The caller must then not touch
  // the object again.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // Set before creation because the window's first messages arrive while CreateWindowEx is still
  // running.
  m_pModuleState = AfxGetModuleState();
  AfxHookWindowCreate(this);
  // The object is attached inside this call, so m_hWnd is valid in its handlers before
  // CreateWindowEx has returned.
  HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  AfxUnhookWindowCreate();
  if (hWnd == NULL) {
    // A window that was attached and then refused its creation has been detached at its
    // WM_NCDESTROY already.
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // The rectangle's corners become a position and a size: left 10 and right 110 give x = 10 and a
  // width of 100. For a child window the menu argument carries the control ID.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  // WS_CHILD is added here, so this is for child windows; top-level ones go through CreateEx.
  // pContext reaches the creation messages as lpCreateParams.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), (HMENU)(UINT_PTR)nID, (LPVOID)pContext);
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == NULL) return FALSE;
  HWND hWnd = m_hWnd;
  // Found out beforehand, because destroying the window may delete a permanent object through
  // PostNcDestroy. The test after the call then stops at bPermanent and does not read m_hWnd.
  BOOL bPermanent = AfxLookupPermanentWnd(hWnd) == this;
  BOOL bResult = ::DestroyWindow(hWnd);
  // A temporary or attached-only wrapper is not told of WM_NCDESTROY: let go of the handle.
  if (!bPermanent && m_hWnd == hWnd) Detach();
  return bResult;
}

void CWnd::PostNcDestroy() {}

void CWnd::OnNcDestroy() {
  // The program (or thread) ends with its main window.
  CWinThread* pThread = AfxGetThread();
  if (pThread != NULL && pThread->m_pMainWnd == this) {
    // Losing the main window ends the message loop unless the current module state is marked as a
    // DLL's.
    if (!AfxGetModuleState()->m_bDLL) AfxPostQuitMessage(0);
    pThread->m_pMainWnd = NULL;
  }
  if (CWinApp* pApp = AfxGetApp()) {
    // The application object may keep its own pointer to this window when another thread object
    // owns it; it is cleared so that it does not dangle.
    if (pApp != pThread && pApp->m_pMainWnd == this) pApp->m_pMainWnd = NULL;
  }
  if (m_hWndToolTip != NULL) {
    ::DestroyWindow(m_hWndToolTip);
    m_hWndToolTip = NULL;
  }
  // Let the original procedure see the message, then take our procedure out again.
  WNDPROC pfnWndProc = (WNDPROC)::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC);
  // This runs while the object is still attached, since Default needs m_hWnd.
  Default();
  // The earlier procedure may have changed the window procedure during that call. Ours is replaced
  // only if what was installed before is still there.
  if ((WNDPROC)::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == pfnWndProc) {
    WNDPROC pfnSuper = *GetSuperWndProcAddr();
    if (pfnSuper != NULL) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)pfnSuper);
  }
  ::RemovePropA(m_hWnd, kOldProcProp);
  // Detaching comes before PostNcDestroy, which an override may use to delete the object. For that
  // reason nothing may follow that call.
  Detach();
  PostNcDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// Message dispatch

const MSG* PASCAL CWnd::GetCurrentMessage() {
  // AfxCallWndProc records just four fields; time and position are filled in when someone asks.
  // The pointer refers to the thread's record and holds good while the current message is being
  // handled.
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  pState->m_lastSentMsg.time = ::GetMessageTime();
  DWORD pos = ::GetMessagePos();
  // The casts keep negative screen coordinates, as on a monitor left of the main one: 0xFFF6
  // becomes -10, not 65526.
  pState->m_lastSentMsg.pt.x = (short)LOWORD(pos);
  pState->m_lastSentMsg.pt.y = (short)HIWORD(pos);
  return &pState->m_lastSentMsg;
}

// Passes on the message as it was recorded, not the arguments a handler received or changed.
// Calling it outside message handling would repeat whatever the record last held.
LRESULT CWnd::Default() {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  return DefWindowProc(pState->m_lastSentMsg.message, pState->m_lastSentMsg.wParam, pState->m_lastSentMsg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // The object's own pointer comes first. A wrapper that did not subclass the window has none, and
  // then the procedure saved on the window is used, which avoids going round through AfxWndProc.
  if (m_pfnSuper != NULL) return ::CallWindowProc(m_pfnSuper, m_hWnd, nMsg, wParam, lParam);
  WNDPROC pfnOld = OldProcOf(m_hWnd);
  if (pfnOld != NULL) return ::CallWindowProc(pfnOld, m_hWnd, nMsg, wParam, lParam);
  return ::DefWindowProc(m_hWnd, nMsg, wParam, lParam);
}

// A handler's result stands if one was found; otherwise the default procedure supplies it. An
// override sees each message here before the maps are searched.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

namespace {

// Command-UI state of a menu or accelerator command before it is routed: a disabled command
// is not carried out.
class CTestCmdUI : public CCmdUI {
 public:
  // Starts as enabled, so a command without an update handler is still carried out.
  CTestCmdUI() : m_bEnabled(TRUE) {}
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  // There is no menu item behind this object, so check marks and text have nowhere to go.
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCTSTR) override {}
  BOOL m_bEnabled;
};

}  // namespace

// The low word of wParam is the ID and the high word the notification code; lParam is NULL for
// menus and accelerators. TRUE means that the message needs no default handling.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = (HWND)lParam;
  int nCode = HIWORD(wParam);
  if (hWndCtrl == NULL) {
    // Menu (0) or accelerator (1): check the command is enabled.
    if (nID == 0) return FALSE;
    CTestCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &state, NULL);
    // TRUE here swallows a disabled command. An accelerator can send one even though its menu item
    // could not have been chosen.
    if (!state.m_bEnabled) return TRUE;
    // Menu and accelerator commands are routed with one code, so a single map entry serves both.
    nCode = CN_COMMAND;
  } else {
    // Notifications from controls are dropped while the thread state names this window as locked
    // out.
    if (AfxGetThreadState()->m_hLockoutNotifyWindow == m_hWnd) return TRUE;
    // The control that sent the notification has the first chance at it.
    if (ReflectLastMsg(hWndCtrl)) return TRUE;
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, NULL, NULL);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = (NMHDR*)lParam;
  HWND hWndCtrl = pNMHDR->hwndFrom;
  UINT nID = (UINT)pNMHDR->idFrom;
  int nCode = (int)pNMHDR->code;
  if (AfxGetThreadState()->m_hLockoutNotifyWindow == m_hWnd) return TRUE;
  if (ReflectLastMsg(hWndCtrl, pResult)) return TRUE;
  AFX_NOTIFY notify;
  notify.pResult = pResult;
  notify.pNMHDR = pNMHDR;
  // Code and WM_NOTIFY share one value, which keeps these entries apart from WM_COMMAND codes.
  // NM_CLICK is -2, so its low word 0xFFFE with WM_NOTIFY 0x004E gives 0x004EFFFE. The handler
  // gets the header and the result pointer through notify.
  return OnCmdMsg(nID, MAKELONG(nCode, WM_NOTIFY), &notify, NULL);
}

// Returns TRUE if a handler took the message, with its result in *pResult. Commands and
// notifications have their own routing and do not reach the search below.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* pNMHDR = (NMHDR*)lParam;
    // A notification without a sender window is left to the default procedure.
    if (pNMHDR != NULL && pNMHDR->hwndFrom != NULL && OnNotify(wParam, lParam, &lResult)) {
      if (pResult) *pResult = lResult;
      return TRUE;
    }
    return FALSE;
  }

  // The colour messages of every control kind share one handler with the kind as argument.
  UINT nCtlColor = 0;
  UINT nFind = message;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    // WM_CTLCOLORSTATIC is 0x138 and WM_CTLCOLORMSGBOX 0x132, so a static text gives 6, which is
    // CTLCOLOR_STATIC.
    nCtlColor = message - WM_CTLCOLORMSGBOX;
    nFind = WM_CTLCOLOR;
  } else if (message == WM_CTLCOLOR + WM_REFLECT_BASE) {
    // Reflected colour message: lParam is the kind (see ReflectChildNotify).
  }

  // The search goes from the most derived class to its bases and stops at the first match, so a
  // derived handler hides the base's unless it calls it.
  const AFX_MSGMAP_ENTRY* e = NULL;
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != NULL && e == NULL;
       pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : NULL) {
    for (const AFX_MSGMAP_ENTRY* p = pMap->lpEntries; p->nSig != AfxSig_end; ++p) {
      // The tests for zero keep out command and notification entries, which carry a code or an ID.
      if (p->nMessage == nFind && p->nCode == 0 && p->nID == 0 && p->nLastID == 0 && nFind < 0xC000) {
        e = p;
        break;
      }
      // The number of a registered message is known only at run time, so the entry keeps the
      // address of the variable that holds it in place of a signature.
      if (p->nMessage == 0xC000 && nFind >= 0xC000 && *(UINT*)p->nSig == nFind) {
        e = p;
        break;
      }
    }
  }
  if (e == NULL) return FALSE;

  // Registered messages are always LRESULT (WPARAM, LPARAM).
  UINT_PTR nSig = e->nMessage == 0xC000 ? (UINT_PTR)AfxSig_lwl : e->nSig;
  AFX_PMSG pfn = e->pfn;
  typedef CWnd W;
  // Coordinates are signed: a mouse captured by the window can report -5 when it is to the left of
  // it.
  CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
  // The map stores handlers as one general pointer type, and the signature code tells the real
  // one. Cast and arguments must match the handler's declaration exactly; a wrong code would call
  // it with a wrong argument list. A new code needs a case here, or its handlers are not called.
  switch (nSig) {
    // Where a handler returns nothing and its case sets no result, the sender gets 0.
    case AfxSig_vv:
      (this->*reinterpret_cast<void (W::*)()>(pfn))();
      break;
    case AfxSig_lwl:
      lResult = (this->*reinterpret_cast<LRESULT (W::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      break;
    case AfxSig_is:
      lResult = (this->*reinterpret_cast<int (W::*)(LPCREATESTRUCT)>(pfn))((LPCREATESTRUCT)lParam);
      break;
    case AfxSig_bs:
      lResult = (this->*reinterpret_cast<BOOL (W::*)(LPCREATESTRUCT)>(pfn))((LPCREATESTRUCT)lParam);
      break;
    case AfxSig_bD:
      // The DC and window objects made from handles here can be temporary, so handlers should not
      // keep their pointers.
      lResult = (this->*reinterpret_cast<BOOL (W::*)(CDC*)>(pfn))(CDC::FromHandle((HDC)wParam));
      break;
    case AfxSig_vwii:
      (this->*reinterpret_cast<void (W::*)(UINT, int, int)>(pfn))((UINT)wParam, (short)LOWORD(lParam),
                                                                  (short)HIWORD(lParam));
      break;
    case AfxSig_vii:
      (this->*reinterpret_cast<void (W::*)(int, int)>(pfn))((short)LOWORD(lParam), (short)HIWORD(lParam));
      break;
    case AfxSig_vt:
      (this->*reinterpret_cast<void (W::*)(UINT_PTR)>(pfn))((UINT_PTR)wParam);
      break;
    // WM_CAPTURECHANGED names its window in lParam, while the other messages of this kind use
    // wParam.
    case AfxSig_vW:
      (this->*reinterpret_cast<void (W::*)(CWnd*)>(pfn))(CWnd::FromHandle(message == WM_CAPTURECHANGED ? (HWND)lParam
                                                                                                     : (HWND)wParam));
      break;
    case AfxSig_vbw:
      (this->*reinterpret_cast<void (W::*)(BOOL, UINT)>(pfn))((BOOL)wParam, (UINT)lParam);
      break;
    case AfxSig_vwWb:
      (this->*reinterpret_cast<void (W::*)(UINT, CWnd*, BOOL)>(pfn))(LOWORD(wParam), CWnd::FromHandle((HWND)lParam),
                                                                     HIWORD(wParam) != 0);
      break;
    case AfxSig_vbh:
      (this->*reinterpret_cast<void (W::*)(BOOL, DWORD)>(pfn))((BOOL)wParam, (DWORD)lParam);
      break;
    case AfxSig_vb:
      (this->*reinterpret_cast<void (W::*)(BOOL)>(pfn))((BOOL)wParam);
      break;
    // nCtlColor was worked out before the search, from the original message number.
    case AfxSig_hDWw:
      lResult = (LRESULT)(this->*reinterpret_cast<HBRUSH (W::*)(CDC*, CWnd*, UINT)>(pfn))(
          CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), nCtlColor);
      break;
    // The reflected form of the colour message: the control already knows its window, so it is
    // given just the kind.
    case AfxSig_hDw:
      lResult = (LRESULT)(this->*reinterpret_cast<HBRUSH (W::*)(CDC*, UINT)>(pfn))(CDC::FromHandle((HDC)wParam),
                                                                                   (UINT)lParam);
      break;
    case AfxSig_vOWNER:
      (this->*reinterpret_cast<void (W::*)(int, LPDRAWITEMSTRUCT)>(pfn))((int)wParam, (LPDRAWITEMSTRUCT)lParam);
      // The handler returns nothing, but the sender expects TRUE for an owner-draw message that
      // was processed.
      lResult = TRUE;
      break;
    case AfxSig_vMEASURE:
      (this->*reinterpret_cast<void (W::*)(int, LPMEASUREITEMSTRUCT)>(pfn))((int)wParam, (LPMEASUREITEMSTRUCT)lParam);
      lResult = TRUE;
      break;
    case AfxSig_iCOMPARE:
      lResult = (this->*reinterpret_cast<int (W::*)(int, LPCOMPAREITEMSTRUCT)>(pfn))((int)wParam,
                                                                                    (LPCOMPAREITEMSTRUCT)lParam);
      break;
    case AfxSig_vDELETE:
      (this->*reinterpret_cast<void (W::*)(int, LPDELETEITEMSTRUCT)>(pfn))((int)wParam, (LPDELETEITEMSTRUCT)lParam);
      lResult = TRUE;
      break;
    case AfxSig_vDRAWr:
      (this->*reinterpret_cast<void (W::*)(LPDRAWITEMSTRUCT)>(pfn))((LPDRAWITEMSTRUCT)lParam);
      lResult = TRUE;
      break;
    case AfxSig_vMEASUREr:
      (this->*reinterpret_cast<void (W::*)(LPMEASUREITEMSTRUCT)>(pfn))((LPMEASUREITEMSTRUCT)lParam);
      lResult = TRUE;
      break;
    case AfxSig_iCOMPAREr:
      lResult = (this->*reinterpret_cast<int (W::*)(LPCOMPAREITEMSTRUCT)>(pfn))((LPCOMPAREITEMSTRUCT)lParam);
      break;
    case AfxSig_vDELETEr:
      (this->*reinterpret_cast<void (W::*)(LPDELETEITEMSTRUCT)>(pfn))((LPDELETEITEMSTRUCT)lParam);
      lResult = TRUE;
      break;
    case AfxSig_iwWw:
      lResult = (this->*reinterpret_cast<int (W::*)(UINT, CListBox*, UINT)>(pfn))(
          LOWORD(wParam), (CListBox*)CWnd::FromHandle((HWND)lParam), HIWORD(wParam));
      break;
    case AfxSig_iww:
      lResult = (this->*reinterpret_cast<int (W::*)(UINT, UINT)>(pfn))(LOWORD(wParam), HIWORD(wParam));
      break;
    case AfxSig_vwwW:
      (this->*reinterpret_cast<void (W::*)(UINT, UINT, CScrollBar*)>(pfn))(
          LOWORD(wParam), (short)HIWORD(wParam), (CScrollBar*)CWnd::FromHandle((HWND)lParam));
      break;
    case AfxSig_vww:
      (this->*reinterpret_cast<void (W::*)(UINT, UINT)>(pfn))(LOWORD(wParam), (short)HIWORD(wParam));
      break;
    // For key messages lParam splits into the repeat count and the flags.
    case AfxSig_vwww:
      (this->*reinterpret_cast<void (W::*)(UINT, UINT, UINT)>(pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vwp:
      (this->*reinterpret_cast<void (W::*)(UINT, CPoint)>(pfn))((UINT)wParam, point);
      break;
    // The wheel distance is signed, +120 for a notch forward and -120 for one back, and must not
    // be widened as an unsigned word.
    case AfxSig_bwsp:
      lResult = (this->*reinterpret_cast<BOOL (W::*)(UINT, short, CPoint)>(pfn))(LOWORD(wParam), (short)HIWORD(wParam),
                                                                                point);
      break;
    case AfxSig_bWww:
      // Hit-test codes can be negative, as HTERROR is -2, hence the cast of the low word.
      lResult = (this->*reinterpret_cast<BOOL (W::*)(CWnd*, UINT, UINT)>(pfn))(CWnd::FromHandle((HWND)wParam),
                                                                              (short)LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_iWww:
      lResult = (this->*reinterpret_cast<int (W::*)(CWnd*, UINT, UINT)>(pfn))(CWnd::FromHandle((HWND)wParam),
                                                                             (short)LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vMINMAX:
      (this->*reinterpret_cast<void (W::*)(MINMAXINFO*)>(pfn))((MINMAXINFO*)lParam);
      break;
    case AfxSig_vwl2:
      (this->*reinterpret_cast<void (W::*)(UINT, LPARAM)>(pfn))((UINT)wParam, lParam);
      break;
    case AfxSig_vwlr:
      (this->*reinterpret_cast<void (W::*)(UINT, LPARAM)>(pfn))((UINT)wParam, lParam);
      break;
    case AfxSig_vM:
      (this->*reinterpret_cast<void (W::*)(CMenu*)>(pfn))(CMenu::FromHandle((HMENU)wParam));
      break;
    case AfxSig_vMwb:
      (this->*reinterpret_cast<void (W::*)(CMenu*, UINT, BOOL)>(pfn))(CMenu::FromHandle((HMENU)wParam),
                                                                      LOWORD(lParam), HIWORD(lParam) != 0);
      break;
    case AfxSig_vwwh:
      (this->*reinterpret_cast<void (W::*)(UINT, UINT, HMENU)>(pfn))(LOWORD(wParam), HIWORD(wParam), (HMENU)lParam);
      break;
    case AfxSig_vWp:
      (this->*reinterpret_cast<void (W::*)(CWnd*, CPoint)>(pfn))(CWnd::FromHandle((HWND)wParam), point);
      break;
    case AfxSig_vHDROP:
      (this->*reinterpret_cast<void (W::*)(HDROP)>(pfn))((HDROP)wParam);
      break;
    case AfxSig_b:
      lResult = (this->*reinterpret_cast<BOOL (W::*)()>(pfn))();
      break;
    case AfxSig_lp:
      lResult = (this->*reinterpret_cast<LRESULT (W::*)(CPoint)>(pfn))(point);
      break;
    case AfxSig_bb:
      lResult = (this->*reinterpret_cast<BOOL (W::*)(BOOL)>(pfn))((BOOL)wParam);
      break;
    case AfxSig_vCALC:
      (this->*reinterpret_cast<void (W::*)(BOOL, NCCALCSIZE_PARAMS*)>(pfn))((BOOL)wParam, (NCCALCSIZE_PARAMS*)lParam);
      break;
    case AfxSig_vPOS:
      (this->*reinterpret_cast<void (W::*)(WINDOWPOS*)>(pfn))((WINDOWPOS*)lParam);
      break;
    case AfxSig_vs:
      (this->*reinterpret_cast<void (W::*)(LPCTSTR)>(pfn))((LPCTSTR)lParam);
      break;
    case AfxSig_wv:
      lResult = (this->*reinterpret_cast<UINT (W::*)()>(pfn))();
      break;
    case AfxSig_bWCDS:
      lResult = (this->*reinterpret_cast<BOOL (W::*)(CWnd*, COPYDATASTRUCT*)>(pfn))(CWnd::FromHandle((HWND)wParam),
                                                                                   (COPYDATASTRUCT*)lParam);
      break;
    case AfxSig_bHELPINFO:
      lResult = (this->*reinterpret_cast<BOOL (W::*)(HELPINFO*)>(pfn))((HELPINFO*)lParam);
      break;
    default:
      // An unknown signature counts as unhandled, so the message still gets its default
      // processing.
      return FALSE;
  }
  if (pResult != NULL) *pResult = lResult;
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// Reflection

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  // Only an attached object can take a reflected message. For a plain control the result is FALSE
  // and the parent goes on with its own handling.
  CWnd* pWnd = CWnd::FromHandlePermanent(hWndChild);
  if (pWnd == NULL) return FALSE;
  return pWnd->SendChildNotifyLastMsg(pResult);
}

// The message comes from the thread's record, not from arguments, so this works only while the
// parent is handling the message in question.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  return OnChildNotify(pState->m_lastSentMsg.message, pState->m_lastSentMsg.wParam, pState->m_lastSentMsg.lParam,
                       pResult);
}

// The control's first look at a message sent to its parent. A class can override it to act ahead
// of the message map, as CListView does for WM_DRAWITEM.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (uMsg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      // The added base lets the control's map tell a message about itself from the same message
      // sent to it as a parent.
      return OnWndMsg(WM_REFLECT_BASE + uMsg, wParam, lParam, pResult);
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      // The ID is 0 because the entry sits in the control's own map, where it needs no ID. Naming
      // CWnd skips derived overrides of OnCmdMsg, so the command is not routed on to other
      // targets.
      if (CWnd::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), NULL, NULL)) {
        if (pResult != NULL) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      NMHDR* pNMHDR = (NMHDR*)lParam;
      AFX_NOTIFY notify;
      notify.pResult = pResult;
      notify.pNMHDR = pNMHDR;
      return CWnd::OnCmdMsg(0, MAKELONG((int)pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, NULL);
    }
    default:
      if (uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC) {
        // The control's CtlColor receives the kind of control in place of the window.
        return OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, (LPARAM)(uMsg - WM_CTLCOLORMSGBOX), pResult);
      }
      return FALSE;
  }
}

// The dialog colours the application chose (SetDialogBkColor): none until it chooses.
static HBRUSH g_hbrDialogBk = NULL;
static COLORREF g_crDialogBk = 0, g_crDialogText = 0;

// The brush and colours are shared by the whole program and are read in CWnd::OnCtlColor. The new
// brush is in place before the old one is deleted, so the variable is not left with a deleted
// handle.
void CWinApp::SetDialogBkColor(COLORREF clrCtlBk, COLORREF clrCtlText) {
  HBRUSH old = g_hbrDialogBk;
  g_hbrDialogBk = ::CreateSolidBrush(clrCtlBk);
  g_crDialogBk = clrCtlBk;
  g_crDialogText = clrCtlText;
  if (old != NULL) ::DeleteObject(old);
}

// Default handlers of the messages whose defaults reflect to the child first.
HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  LRESULT lResult;
  // A control that answers with a null brush has made no choice, so the defaults below apply.
  if (pWnd != NULL && pWnd->SendChildNotifyLastMsg(&lResult) && lResult != 0) return (HBRUSH)lResult;
  // A dialog of the program, its static texts and its buttons, in the application's colours.
  if (g_hbrDialogBk != NULL && pDC != NULL &&
      (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN)) {
    char cls[16] = "";
    ::GetClassNameA(m_hWnd, cls, sizeof(cls));
    // "#32770" is the class Windows gives to dialogs; other parent windows keep the default
    // colours. A longer name is cut to fit the buffer and cannot match.
    if (lstrcmpiA(cls, "#32770") == 0) {
      pDC->SetTextColor(g_crDialogText);
      pDC->SetBkColor(g_crDialogBk);
      // The brush stays the application's: the system paints with it but does not delete it. The
      // two DC colours apply to the text drawn over it.
      return g_hbrDialogBk;
    }
  }
  return (HBRUSH)Default();
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (lpDrawItemStruct->CtlType == ODT_MENU) {
    // For a menu item hwndItem holds a menu handle, not a window, so it is looked up among the
    // menus. A menu without an attached object gets default handling.
    CMenu* pMenu = CMenu::FromHandlePermanent((HMENU)lpDrawItemStruct->hwndItem);
    if (pMenu != NULL) {
      pMenu->DrawItem(lpDrawItemStruct);
      return;
    }
  } else if (ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
    return;
  }
  Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct->CtlType != ODT_MENU) {
    // This structure has no window handle, so the control is found by its ID. A control that asks
    // before its object is attached cannot be reached this way.
    HWND hWndChild = ::GetDlgItem(m_hWnd, lpMeasureItemStruct->CtlID);
    if (hWndChild != NULL && ReflectLastMsg(hWndChild)) return;
  }
  Default();
}
int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  LRESULT lResult;
  // The control's own ordering is used if it gives one; lResult is read only when the call reports
  // success.
  if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &lResult)) return (int)lResult;
  return (int)Default();
}
void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
  if (ReflectLastMsg(lpDeleteItemStruct->hwndItem)) return;
  Default();
}
int CWnd::OnCharToItem(UINT, CListBox* pWnd, UINT) {
  LRESULT lResult;
  if (pWnd != NULL && ReflectLastMsg(pWnd->GetSafeHwnd(), &lResult)) return (int)lResult;
  return (int)Default();
}
int CWnd::OnVKeyToItem(UINT, CListBox* pWnd, UINT) {
  LRESULT lResult;
  if (pWnd != NULL && ReflectLastMsg(pWnd->GetSafeHwnd(), &lResult)) return (int)lResult;
  return (int)Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // pScrollBar is NULL for the window's built-in bars, which have no control to reflect to.
  if (pScrollBar != NULL && ReflectLastMsg(pScrollBar->GetSafeHwnd())) return;
  Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar != NULL && ReflectLastMsg(pScrollBar->GetSafeHwnd())) return;
  Default();
}
void CWnd::OnParentNotify(UINT message, LPARAM lParam) {
  // For these two events lParam is the child's handle; for mouse buttons it holds coordinates and
  // must not be used as a window.
  if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY)) {
    if (ReflectLastMsg((HWND)lParam)) return;
  }
  Default();
}

// Menus of a plain window are updated through its own command routing.
void CWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  Default();
  // The items of the system menu are kept up to date by the system.
  if (bSysMenu || pPopupMenu == NULL) return;
  CCmdUI state;
  state.m_pMenu = pPopupMenu;
  state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pPopupMenu->GetMenuItemID(state.m_nIndex);
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == (UINT)-1) {
      // An ID of -1 marks a submenu. It has no command of its own, so the ID of its first item
      // stands for it; a submenu that starts with a separator or another submenu is skipped.
      state.m_pSubMenu = pPopupMenu->GetSubMenu(state.m_nIndex);
      if (state.m_pSubMenu == NULL || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
          state.m_nID == (UINT)-1)
        continue;
      state.DoUpdate(this, FALSE);
    } else {
      state.m_pSubMenu = NULL;
      // FALSE leaves an item without a handler as it is, instead of greying it.
      state.DoUpdate(this, FALSE);
    }
    // A handler may have removed or added items.
    UINT nCount = pPopupMenu->GetMenuItemCount();
    if (nCount < state.m_nIndexMax) {
      // Steps back by the number of items removed, then past those that still carry the ID just
      // updated. If 6 items become 4 at index 3, the index goes to 1 before that skip.
      state.m_nIndex -= (state.m_nIndexMax - nCount);
      while (state.m_nIndex < nCount && pPopupMenu->GetMenuItemID(state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    state.m_nIndexMax = nCount;
  }
}

// CWnd maps the messages that need reflection, clean-up or menu updating. Others find no entry
// here and go to the default procedure; the one-line handlers at the end are used when a derived
// class maps the message and calls its base.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_CTLCOLOR()
  ON_WM_COMPAREITEM()
  ON_WM_DELETEITEM()
  ON_WM_VKEYTOITEM()
  ON_WM_CHARTOITEM()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_PARENTNOTIFY()
  ON_WM_NCDESTROY()
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

/////////////////////////////////////////////////////////////////////////////
// Pre-translation and the modal loop

BOOL CWnd::PreTranslateMessage(MSG* pMsg) {
  // The tip control needs to see mouse messages to time its display. FALSE is returned in any
  // case, so the message is still dispatched.
  if (m_hWndToolTip != NULL && pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST) {
    ::SendMessage(m_hWndToolTip, TTM_RELAYEVENT, 0, (LPARAM)pMsg);
  }
  return FALSE;
}

// Offers a message to its target window and then to each parent in turn until one takes it. The
// test for hWndStop follows the call, so that window has its turn as well.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd != NULL && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

// IsDialogMessage handles Tab, Enter, Escape and mnemonics. It may dispatch the message itself, so
// TRUE means that the caller must not dispatch it again.
BOOL CWnd::PreTranslateInput(LPMSG lpMsg) {
  if ((lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) &&
      (lpMsg->message < WM_MOUSEFIRST || lpMsg->message > WM_MOUSELAST))
    return FALSE;
  return ::IsDialogMessage(m_hWnd, lpMsg);
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// Records the result and asks the loop to stop, but does not destroy the window. The posted
// message matters when the loop is waiting on an empty queue: without it the loop would notice
// only at the next input.
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wake the loop
  }
}

int CWnd::RunModalLoop(DWORD dwFlags) {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  // Showing is put off only for a window that is still hidden, so its controls can be filled
  // before it appears.
  BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  CWinThread* pThread = AfxGetThread();
  MSG msgLocal;
  // With a thread object its current-message field is used, so code that reads it during the loop
  // sees the right message.
  MSG* pMsg = pThread != NULL ? &pThread->m_msgCur : &msgLocal;
  POINT ptLast = {-1, -1};
  UINT nMsgLast = 0;
  // Kept separately because Detach clears m_hWnd if the window is destroyed during the loop.
  HWND hWnd = m_hWnd;

  for (;;) {
    if (!ContinueModal()) break;
    // Idle: show the dialog once nothing is waiting, tell the owner, let the dialog do idle work.
    while (bIdle && !::PeekMessage(pMsg, NULL, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // The owner is told once per idle period, while the count is still 0.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent != NULL && lIdleCount == 0) {
        ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)m_hWnd);
      }
      // A non-zero answer asks for another round of idle work. Zero ends it until a message that
      // counts as activity sets bIdle again.
      if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++)) bIdle = FALSE;
      // Idle work can end the dialog, so this is checked before the pump, which could otherwise
      // wait for a message.
      if (!ContinueModal()) goto ExitModal;
    }
    do {
      // Time has passed when a timer is due: the dialog is shown before the timer's work
      // runs (which may look for it), even when the queue never went idle.
      if (bShowIdle && (pMsg->message == WM_TIMER || pMsg->message == 0x118)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // Waits if the queue is empty, then handles one message; FALSE means WM_QUIT.
      if (!AfxPumpOneMessage(pThread, pMsg, MSGF_DIALOGBOX)) {
        // WM_QUIT: leave the loop and pass the quit on.
        AfxPostQuitMessage((int)pMsg->wParam);
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return -1;
      }
      // The handler may have destroyed the window or called EndModalLoop.
      if (!::IsWindow(hWnd) || !ContinueModal()) goto ExitModal;
      if (bShowIdle && (pMsg->message == 0x118 || pMsg->message == WM_SYSKEYDOWN)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // ptLast and nMsgLast live outside the loop so that the helper can compare with the previous
      // message. After a message that counts, the next empty queue starts a new idle period.
      if (AfxIsIdleMessage(pMsg, ptLast, nMsgLast)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(pMsg, NULL, 0, 0, PM_NOREMOVE));
  }
ExitModal:
  // Members are used here after the window may be gone, so the CWnd object must outlive the loop.
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

/////////////////////////////////////////////////////////////////////////////
// Helpers

void CWnd::GetWindowText(CString& rString) const {
  // The reported length leaves out the terminator, hence nLen + 1. It may also exceed the real
  // text, so ReleaseBuffer sets the length again from the terminator.
  int nLen = ::GetWindowTextLength(m_hWnd);
  ::GetWindowText(m_hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
  rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND hWnd = ::GetDlgItem(m_hWnd, nID);
  // Emptied first, so a missing control yields an empty string and 0 instead of the caller's old
  // text.
  rString.Empty();
  if (hWnd == NULL) return 0;
  int nLen = ::GetWindowTextLength(hWnd);
  ::GetWindowText(hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
  rString.ReleaseBuffer();
  return rString.GetLength();
}

// The window uses the font without copying it, so the font must live as long as the window uses
// it.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) { ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)pFont->GetSafeHandle(), bRedraw); }
CFont* CWnd::GetFont() const { return CFont::FromHandle((HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD dwStyle = (DWORD)::GetWindowLongPtr(m_hWnd, GWL_STYLE);
  // Bits are removed first and then added, so a bit named in both ends up set: style 5 with remove
  // 1 and add 2 becomes 6.
  DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
  if (dwStyle == dwNewStyle) return FALSE;
  ::SetWindowLongPtr(m_hWnd, GWL_STYLE, dwNewStyle);
  // The system keeps the frame it has measured, so a style that affects the frame needs
  // SWP_FRAMECHANGED in nFlags to show. The other flags keep place, size and order as they are.
  if (nFlags != 0) ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD dwStyle = (DWORD)::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE);
  DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
  if (dwStyle == dwNewStyle) return FALSE;
  ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, dwNewStyle);
  if (nFlags != 0) ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

// A RECT is four LONGs in the order of two POINTs, so it is converted as a pair of corners.
void CWnd::ClientToScreen(LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, NULL, (LPPOINT)lpRect, 2); }
void CWnd::ScreenToClient(LPRECT lpRect) const { ::MapWindowPoints(NULL, m_hWnd, (LPPOINT)lpRect, 2); }

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const {
  // The system checks the length field, so it is filled in here for the caller.
  lpwndpl->length = sizeof(WINDOWPLACEMENT);
  return ::GetWindowPlacement(m_hWnd, lpwndpl);
}
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) {
  // Copied because the caller's structure is const and its length may not be set.
  WINDOWPLACEMENT wp = *lpwndpl;
  wp.length = sizeof(WINDOWPLACEMENT);
  return ::SetWindowPlacement(m_hWnd, &wp);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  // The system takes the focus from a window it disables and gives it to nobody: the dialog
  // then answers neither Enter nor Tab. The dialog moves it on first, as Tab does (a button
  // that disables itself when pressed by its mnemonic, say); with no other control to take
  // it the focus goes to the dialog itself.
  if (!bEnable && m_hWnd != NULL && (::GetWindowLong(m_hWnd, GWL_STYLE) & WS_CHILD)) {
    const HWND focus = ::GetFocus();
    const HWND parent = ::GetParent(m_hWnd);
    // The focus may be on a child inside the window, such as the edit field of a combo box, and
    // would be lost in the same way.
    if (focus != NULL && parent != NULL && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) {
      ::SendMessage(parent, WM_NEXTDLGCTL, 0, FALSE);
      // The focus is read again because a parent that is no dialog ignores the request, and a
      // dialog with one usable control comes back to that same control.
      const HWND now = ::GetFocus();
      if (now == NULL || now == m_hWnd || ::IsChild(m_hWnd, now)) ::SetFocus(parent);
    }
  }
  return ::EnableWindow(m_hWnd, bEnable);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  DWORD dwStyle = GetStyle();
  HWND hWndCenter = pAlternateOwner->GetSafeHwnd();
  if (hWndCenter == NULL) {
    // A child is centred on its parent and other windows on their owner, unless the caller named a
    // window.
    hWndCenter = (dwStyle & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  }
  RECT rcDlg;
  ::GetWindowRect(m_hWnd, &rcDlg);
  RECT rcArea, rcCenter;
  HWND hWndParent;
  if (!(dwStyle & WS_CHILD)) {
    if (hWndCenter != NULL) {
      DWORD dwCenter = (DWORD)::GetWindowLongPtr(hWndCenter, GWL_STYLE);
      // A hidden or minimised owner gives no useful place, so the work area takes over.
      if (!(dwCenter & WS_VISIBLE) || (dwCenter & WS_MINIMIZE)) hWndCenter = NULL;
    }
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcArea, 0);
    if (hWndCenter == NULL) rcCenter = rcArea;
    else ::GetWindowRect(hWndCenter, &rcCenter);
  } else {
    // A child is positioned in its parent's client coordinates, so both rectangles are brought
    // into that system.
    hWndParent = ::GetParent(m_hWnd);
    ::GetClientRect(hWndParent, &rcArea);
    ::GetClientRect(hWndCenter, &rcCenter);
    ::MapWindowPoints(hWndCenter, hWndParent, (POINT*)&rcCenter, 2);
  }
  int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
  // In an area from 0 to 1000 a window 300 wide starts at 500 - 150 = 350.
  int xLeft = (rcCenter.left + rcCenter.right) / 2 - w / 2;
  int yTop = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
  // The right and bottom edges are corrected before the left and top. A window larger than the
  // area thus keeps its top left corner, and with it the caption, in view.
  if (xLeft + w > rcArea.right) xLeft = rcArea.right - w;
  if (xLeft < rcArea.left) xLeft = rcArea.left;
  if (yTop + h > rcArea.bottom) yTop = rcArea.bottom - h;
  if (yTop < rcArea.top) yTop = rcArea.top;
  ::SetWindowPos(m_hWnd, NULL, xLeft, yTop, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Climbs only while the window is a child, because GetParent on a popup returns its owner and
// would lead on to another top-level window.
CWnd* CWnd::GetTopLevelParent() const {
  if (m_hWnd == NULL) return NULL;
  HWND hWnd = m_hWnd;
  HWND hWndParent;
  while ((::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD) && (hWndParent = ::GetParent(hWnd)) != NULL) hWnd = hWndParent;
  return CWnd::FromHandle(hWnd);
}

// Makes the same climb as GetTopLevelParent, and likewise returns NULL without a window.
CWnd* CWnd::GetParentOwner() const {
  if (m_hWnd == NULL) return NULL;
  HWND hWnd = m_hWnd;
  HWND hWndParent;
  while ((::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD) && (hWndParent = ::GetParent(hWnd)) != NULL) hWnd = hWndParent;
  return CWnd::FromHandle(hWnd);
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
  HWND hWnd = pParent->GetSafeHwnd();
  // With no usable parent the program's main window stands in for it.
  if (hWnd == NULL) {
    CWnd* pMain = AfxGetMainWnd();
    hWnd = pMain->GetSafeHwnd();
  }
  // The top-level window, then its last active popup.
  while (hWnd != NULL && (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
  HWND hWndTop = hWnd;
  if (hWnd != NULL) hWnd = ::GetLastActivePopup(hWnd);
  if (pWndTop != NULL) {
    // The top-level window is disabled only if it was enabled and is not itself the active popup.
    // *pWndTop tells the caller what to enable again; NULL there means nothing, so a window
    // disabled by someone else stays so.
    if (hWndTop != NULL && ::IsWindowEnabled(hWndTop) && hWndTop != hWnd) {
      *pWndTop = hWndTop;
      ::EnableWindow(hWndTop, FALSE);
    } else {
      *pWndTop = NULL;
    }
  }
  return CWnd::FromHandle(hWnd);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  // The IDs of the group must be consecutive; 0 means that none is checked.
  for (int nID = nIDFirstButton; nID <= nIDLastButton; nID++)
    if (IsDlgButtonChecked(nID)) return nID;
  return 0;
}

// Each child gets the message before its own children do. With bOnlyPerm, windows without an
// attached object are passed over, but the search still goes down through them.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    if (bOnlyPerm) {
      CWnd* pWnd = CWnd::FromHandlePermanent(hWndChild);
      // Calls the object directly, past any procedure installed over AfxWndProc.
      if (pWnd != NULL) AfxCallWndProc(pWnd, pWnd->m_hWnd, message, wParam, lParam);
    } else {
      ::SendMessage(hWndChild, message, wParam, lParam);
    }
    if (bDeep && ::GetTopWindow(hWndChild) != NULL) {
      // A short-lived wrapper that is in no map, made just to call this method on the child. Its
      // handle is cleared afterwards so that the destructor has nothing to examine.
      CWnd wnd(hWndChild);
      wnd.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
      wnd.m_hWnd = NULL;
    }
  }
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  CWnd wndTemp;
  for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    // Cut to 16 bits, as WM_COMMAND carries it: an ID of -1 becomes 65535.
    state.m_nID = (UINT)(WORD)::GetDlgCtrlID(hWndChild);
    CWnd* pWnd = CWnd::FromHandlePermanent(hWndChild);
    if (pWnd == NULL) {
      // One wrapper serves all controls without an object of their own, which avoids filling the
      // temporary map at each update. It is valid only until the next control.
      wndTemp.m_hWnd = hWndChild;
      pWnd = &wndTemp;
    }
    state.m_pOther = pWnd;
    // Push buttons that are the default are not disabled by a missing handler.
    BOOL bDisable = bDisableIfNoHndler;
    if (bDisable && (pWnd->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)) {
      // The low four bits hold the button's kind. Automatic check boxes and radio buttons work
      // without a command handler, and a group box has no command, so a missing handler does not
      // grey them.
      UINT nStyle = (UINT)(pWnd->GetStyle() & 0x0F);
      if (nStyle == BS_AUTOCHECKBOX || nStyle == BS_AUTO3STATE || nStyle == BS_GROUPBOX || nStyle == BS_AUTORADIOBUTTON)
        bDisable = FALSE;
    }
    state.DoUpdate(pTarget, bDisable);
  }
  wndTemp.m_hWnd = NULL;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  if (lpszCaption == NULL) lpszCaption = AfxGetAppName();
  return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WinHelp(dwData, nCmd);
}

// Each record is a control ID, a message number, a 32-bit length and that many bytes of data. A
// template without the resource is normal and counts as success.
BOOL CWnd::ExecuteDlgInit(LPCTSTR lpszResourceName) {
  // Combo and list box items kept in the template's RT_DLGINIT resource.
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(240));
  if (hInst == NULL) return TRUE;
  HRSRC hRsrc = ::FindResource(hInst, lpszResourceName, MAKEINTRESOURCE(240));
  if (hRsrc == NULL) return TRUE;
  const BYTE* p = (const BYTE*)::LockResource(::LoadResource(hInst, hRsrc));
  DWORD cb = ::SizeofResource(hInst, hRsrc);
  const BYTE* end = p + cb;
  // The 8 bytes of the record header must fit before it is read.
  while (p != NULL && p + 8 <= end) {
    WORD nIDC = *(const WORD*)p;
    if (nIDC == 0) break;
    WORD nMsg = *(const WORD*)(p + 2);
    DWORD dwLen = *(const DWORD*)(p + 4);
    p += 8;
    // A length that runs past the resource ends the loop before its data is used.
    if (p + dwLen > end) break;
    // Two stored numbers stand for the add-string messages and are replaced by their present
    // values; others are sent as they are.
    UINT msg = nMsg == 0x0403 ? LB_ADDSTRING : nMsg == 0x1234 ? CB_ADDSTRING : nMsg;
    ::SendDlgItemMessageA(m_hWnd, nIDC, msg, 0, (LPARAM)p);
    // A record with 6 bytes of data takes 14 in all; there is no padding between records.
    p += dwLen;
  }
  return TRUE;
}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu()); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, (HRGN)pRgn->GetSafeHandle(), bErase); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, (HRGN)prgnUpdate->GetSafeHandle(), flags);
}
// The returned object only wraps the DC, so each call must be matched by ReleaseDC, as with
// GetWindowDC.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc()); }
// Belongs in a WM_PAINT handler and must be matched by EndPaint with the same structure, or the
// window's update is not finished.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }

// Tool tips: every child control becomes a tool whose text the window gives on TTN_NEEDTEXT
// (mapped with ON_NOTIFY_EX(TTN_NEEDTEXT, 0, ...), the control's handle in idFrom).
BOOL CWnd::EnableToolTips(BOOL bEnable) {
  if (!bEnable) {
    // The tip window is kept for later use and only switched off; OnNcDestroy destroys it.
    if (m_hWndToolTip != NULL) ::SendMessage(m_hWndToolTip, TTM_ACTIVATE, FALSE, 0);
    m_nFlags &= ~WF_TOOLTIPS;
    return TRUE;
  }
  if (m_hWndToolTip == NULL) {
    m_hWndToolTip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, NULL, AfxGetInstanceHandle(), NULL);
    if (m_hWndToolTip == NULL) return FALSE;
  }
  // Takes in the children that exist now, so this belongs after they are created.
  for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    TOOLINFO ti;
    memset(&ti, 0, sizeof(ti));
    // The first version of the structure is accepted by older common controls too; they refuse a
    // larger size.
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    // uId is a window handle here, and the tip control watches that window's mouse messages by
    // itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = m_hWnd;
    ti.uId = (UINT_PTR)hWndChild;
    // No text is stored: each time a tip is due, the window in ti.hwnd is asked for it.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    ::SendMessage(m_hWndToolTip, TTM_ADDTOOL, 0, (LPARAM)&ti);
  }
  ::SendMessage(m_hWndToolTip, TTM_ACTIVATE, TRUE, 0);
  m_nFlags |= WF_TOOLTIPS;
  return TRUE;
}

// Default handlers: the window's original procedure.
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// The parameters are unnamed because Default takes the recorded message instead. FALSE from this
// one stops the window's creation.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return (BOOL)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
// The original procedure validates the window here. A derived handler that paints by itself uses
// BeginPaint for that and does not call this one.
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
BOOL CWnd::OnQueryEndSession() { return (BOOL)Default(); }
BOOL CWnd::OnQueryNewPalette() { return (BOOL)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
// The result comes from the original procedure; for a child window the system's default passes the
// wheel on to the parent.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
// The code returned decides how the system treats the mouse there, so an override can make client
// area act as a caption.
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return (BOOL)Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWinIniChange(LPCTSTR) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnTimeChange() { Default(); }
void CWnd::OnCancelMode() { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
