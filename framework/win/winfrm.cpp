// Frame windows: the view in the client area with the control bars laid out around it,
// command routing through the active view, the caption with the document's title, prompts
// on the status bar, tool tips of the bars, and the shell's DDE open conversation.
#include "afximpl.h"

#include <dde.h>

#include <vector>

// Runs a frame window around a view and its control bars. Create passes the creation context
// through the window's create parameters; OnCreate makes the view from it and then lays out the
// client area, and InitialUpdateFrame later activates and shows it. Commands go to the active view
// before the frame and the application, and m_pViewActive also decides focus, background erasing
// and the document named in the caption. Work put off until idle time is kept as bits in
// m_nIdleFlags. The object deletes itself after its window is gone, so frames must be made with
// new and left alone after a failed creation or DestroyWindow.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// Tool tip requests come in an ANSI and a wide form, both from any control ID, to one handler. The
// bar commands use the EX form, whose handler returns FALSE to let the command travel on when the
// frame has no such bar.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_ACTIVATE()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_DROPFILES()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiate)
  ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
  ON_MESSAGE(WM_DDE_TERMINATE, OnDDETerminate)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd()
    : m_bAutoMenuEnable(TRUE), m_hAccelTable(NULL), m_nIDHelp(0), m_nIdleFlags(0), m_nIDTracking(0),
      m_nIDLastMessage(0), m_bInRecalcLayout(FALSE), m_pViewActive(NULL), m_cModalStack(0), m_phWndDisable(NULL) {}

CFrameWnd::~CFrameWnd() {
  // Frees the list from BeginModalState in case the frame goes before its EndModalState.
  delete[] m_phWndDisable;
  if (m_hAccelTable != NULL) {
    ::DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = NULL;
  }
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // Covers frames created without a class name: double clicks, arrow cursor and window background,
  // the same class that Create picks for a NULL name.
  if (cs.lpszClass == NULL)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = NULL;
  if (lpszMenuName != NULL) {
    HINSTANCE hInst = AfxFindResourceHandle(lpszMenuName, RT_MENU);
    if (hInst == NULL || (hMenu = ::LoadMenu(hInst, lpszMenuName)) == NULL) {
      // No window was made that could delete the object by its last message, so it is done by
      // hand. The object is gone after this line, as callers must expect from a FALSE return.
      PostNcDestroy();
      return FALSE;
    }
  }
  if (m_strTitle.IsEmpty() && lpszWindowName != NULL) m_strTitle = lpszWindowName;
  if (lpszClassName == NULL)
    lpszClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  // rectDefault has CW_USEDEFAULT on the left and 0 on the right. Subtracting would overflow, and
  // the system needs to see CW_USEDEFAULT itself as the width to choose one.
  int cx = rect.right == 0 && rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  int cy = rect.bottom == 0 && rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                pParentWnd->GetSafeHwnd(), hMenu, (LPVOID)pContext)) {
    if (hMenu != NULL) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName) {
  // Loaded once per frame. A second call returns FALSE and keeps the table that is there.
  if (m_hAccelTable != NULL) return FALSE;
  m_hAccelTable = AfxLoadAccelerators(lpszResourceName);
  return m_hAccelTable != NULL;
}

// One resource ID serves the title string, icon, menu and accelerators. The last three are
// optional: a missing menu is passed as NULL, because Create treats a menu name that fails to load
// as an error.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString strTitle;
  strTitle.LoadString(nIDResource);
  int n = strTitle.Find('\n');
  // Only the first line of the resource string is the title: "Paint\nDrawing" gives "Paint".
  if (n >= 0) strTitle = strTitle.Left(n);
  m_strTitle = strTitle;
  HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_GROUP_ICON);
  HICON hIcon = hInst ? ::LoadIcon(hInst, MAKEINTRESOURCE(nIDResource)) : NULL;
  LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1), hIcon);
  LPCTSTR lpszMenu = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_MENU) ? MAKEINTRESOURCE(nIDResource) : NULL;
  // After a failure the object may already be deleted, so nothing of it is touched on the way out.
  if (!Create(lpszClass, strTitle, dwDefaultStyle, rectDefault, pParentWnd, lpszMenu, 0L, pContext)) return FALSE;
  LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  // A frame made for a document shows the view's initial state when the template says so.
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // lpCreateParams is the pContext that Create handed to CreateEx. A return of -1 makes the system
  // give up creating the window.
  return OnCreateHelper(lpcs, (CCreateContext*)lpcs->lpCreateParams);
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (!OnCreateClient(lpcs, pContext)) return -1;
  // The view was created with an empty rectangle and gets its real size here.
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // A frame without a context or view class is fine and simply has no view. An override can build
  // a different client area, but something must carry AFX_IDW_PANE_FIRST for RecalcLayout to size
  // it.
  if (pContext != NULL && pContext->m_pNewViewClass != NULL) {
    if (CreateView(pContext, AFX_IDW_PANE_FIRST) == NULL) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  CWnd* pView = (CWnd*)pContext->m_pNewViewClass->CreateObject();
  if (pView == NULL) return NULL;
  // A view that fails to be created has deleted itself with its window.
  if (!pView->CreateEx(WS_EX_CLIENTEDGE, NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext))
    return NULL;
  return pView;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  // Changed before the notifications, so a view that asks for the active view from OnActivateView
  // sees the new one. The old view is told first, then the new one. With bNotify FALSE neither is
  // told.
  m_pViewActive = pViewNew;
  if (bNotify && pViewOld != NULL) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  if (bNotify && pViewNew != NULL) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
  return m_pViewActive != NULL ? m_pViewActive->GetDocument() : NULL;
}

// Finishes a frame after its document is ready. The order matters: the view is chosen without
// notice, the descendants get WM_INITIALUPDATE, the frame is shown, and only then is the view
// activated, so it is filled before it is seen.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  (void)pDoc;
  CView* pView = NULL;
  if (GetActiveView() == NULL) {
    // No view is active yet, so the window in the first pane is taken if it is a CView. The
    // permanent lookup returns NULL for a window without an object of its own.
    CWnd* pWnd = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
    if (pWnd != NULL && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
      pView = (CView*)pWnd;
      SetActiveView(pView, FALSE);
    }
  } else {
    pView = GetActiveView();
  }
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    int nCmdShow = -1;
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL && pApp->m_pMainWnd == this && pApp->m_nCmdShow != -1) {
      // The program's show command serves the main window's first showing.
      nCmdShow = pApp->m_nCmdShow;
      // Used up by being set to -1, so later frames and showings do not start minimized or
      // maximized because of it.
      pApp->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
    if (pView != NULL) pView->OnActivateView(TRUE, pView, pView);
  }
  // A status bar that shows nothing yet shows the idle prompt.
  CWnd* pMessageBar = GetMessageBar();
  if (pMessageBar != NULL && pMessageBar->GetWindowTextLength() == 0) SetMessageText(AFX_IDS_IDLEMESSAGE);
  OnUpdateFrameTitle(TRUE);
}

// -1 means show as needed: a hidden frame is shown, a minimized one restored, and one already in
// view keeps its state. Unless the command hides or minimizes it, the frame is then raised.
void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) {
    if (!IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic()) nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE) {
    BringWindowToTop();
    CWnd* pPopup = GetLastActivePopup();
    // The frame's last active popup, such as an open dialog, is raised after it so that it does
    // not end up behind.
    if (pPopup != NULL && pPopup != this) pPopup->BringWindowToTop();
  }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // Without FWS_ADDTOTITLE the caption is the program's own business and is left alone.
  if ((GetStyle() & FWS_ADDTOTITLE) == 0) return;
  CDocument* pDoc = GetActiveDocument();
  UpdateFrameTitleForDocument(bAddToTitle && pDoc != NULL ? (LPCTSTR)pDoc->GetTitle() : NULL);
}

// For document a.txt in a frame titled App the caption is "a.txt - App" with FWS_PREFIXTITLE and
// "App - a.txt" without it. With no document name it is just "App".
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
  CString strTitle;
  if (lpszDocName == NULL || *lpszDocName == '\0') strTitle = m_strTitle;
  else if (GetStyle() & FWS_PREFIXTITLE) strTitle.Format("%s - %s", lpszDocName, (LPCTSTR)m_strTitle);
  else if (m_strTitle.IsEmpty()) strTitle = lpszDocName;
  else strTitle.Format("%s - %s", (LPCTSTR)m_strTitle, lpszDocName);
  CString strOld;
  GetWindowText(strOld);
  // Set only when it differs, which saves redrawing the caption on repeated idle updates.
  if (strOld != strTitle) SetWindowText(strTitle);
}

/////////////////////////////////////////////////////////////////////////////
// Layout

void CFrameWnd::RecalcLayout(BOOL) {
  // Moving the children can lead back here through size messages; the flag stops such a nested
  // layout. It must be cleared on the way out, or the frame would not be laid out again.
  if (m_bInRecalcLayout || m_hWnd == NULL) return;
  m_bInRecalcLayout = TRUE;
  m_nIdleFlags &= ~idleLayout;
  AFX_SIZEPARENTPARAMS layout;
  ::GetClientRect(m_hWnd, &layout.rect);
  layout.sizeTotal.cx = layout.sizeTotal.cy = 0;
  layout.bStretch = TRUE;
  // The 8 is only the starting room, which grows as needed. Collecting the moves lets the windows
  // change place together instead of one after another.
  layout.hDWP = ::BeginDeferWindowPos(8);
  // Each bar takes its strip in creation order; the pane gets what is left.
  HWND hWndPane = NULL;
  for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != NULL; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(hChild) == AFX_IDW_PANE_FIRST) {
      hWndPane = hChild;
      continue;
    }
    ::SendMessage(hChild, WM_SIZEPARENT, 0, (LPARAM)&layout);
  }
  if (hWndPane != NULL) {
    CRect rect(layout.rect);
    // Bars can use up more than a small frame has. The pane then gets a width or height of 0
    // instead of a negative one.
    if (rect.right < rect.left) rect.right = rect.left;
    if (rect.bottom < rect.top) rect.bottom = rect.top;
    // The handle becomes NULL if starting or extending the batch failed, and the pane is then
    // moved directly.
    if (layout.hDWP != NULL)
      layout.hDWP = ::DeferWindowPos(layout.hDWP, hWndPane, NULL, rect.left, rect.top, rect.Width(), rect.Height(),
                                     SWP_NOACTIVATE | SWP_NOZORDER);
    else
      ::SetWindowPos(hWndPane, NULL, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (layout.hDWP != NULL) ::EndDeferWindowPos(layout.hDWP);
  m_bInRecalcLayout = FALSE;
}

// NULL when the frame has no child with this ID or when that child is not a control bar, so the
// cast is made only after the class check.
CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  CWnd* pWnd = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, (int)nID));
  return pWnd != NULL && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ? (CControlBar*)pWnd : NULL;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (bDelay) DelayRecalcLayout();
  else RecalcLayout();
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  // The menu command's ID is also the bar's child window ID. With no such bar in this frame the
  // update is passed on to other handlers.
  CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
  if (pBar == NULL) {
    pCmdUI->ContinueRouting();
    return;
  }
  // Reads the bar's own style bit. IsWindowVisible would also say no while the frame itself is
  // hidden.
  pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* pBar = GetControlBar(nID);
  if (pBar == NULL) return FALSE;
  ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimized frame has no client area worth dividing; restoring it brings another WM_SIZE.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // The view covers the client area; erasing under it only flickers.
  if (m_pViewActive != NULL) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  // The frame passes the keyboard focus to the active view, so typing goes there after the frame
  // is activated. It keeps the focus itself when there is no view window.
  if (m_pViewActive != NULL && m_pViewActive->m_hWnd != NULL) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  // The same view stands in for both old and new: the view did not change, its frame became active
  // again.
  if (nState != WA_INACTIVE && !bMinimized && m_pViewActive != NULL)
    m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
}

/////////////////////////////////////////////////////////////////////////////
// Commands and prompts

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // The base class gets the message first, and a message it takes does not reach the accelerators.
  // Those are tried for keyboard messages only.
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != NULL)
    return ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg);
  return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active view (and through it the document) first, then the frame, then the application.
  CView* pView = GetActiveView();
  // The first target that returns TRUE ends the search, so a view's handler overrides the frame's
  // for the same command.
  if (pView != NULL && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp != NULL && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A command ends any prompt shown for it.
  m_nIDTracking = 0;
  return CWnd::OnCommand(wParam, lParam);
}

// The prompt is the part of the command's string before the line break; OnToolTipText uses the
// part after it. "Open a file\nOpen" gives the prompt "Open a file". An unknown ID or 0 gives an
// empty prompt.
void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
  rMessage.Empty();
  CString str;
  if (nID == 0 || !str.LoadString(nID)) return;
  int n = str.Find('\n');
  rMessage = n >= 0 ? str.Left(n) : str;
}

CWnd* CFrameWnd::GetMessageBar() { return CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR)); }

// Text in lParam wins over a string ID in wParam, and with both 0 the status bar is cleared. The
// ID is remembered even if there is no status bar, and the previous one is returned so a caller
// can put it back.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  UINT nIDLast = m_nIDLastMessage;
  CWnd* pMessageBar = GetMessageBar();
  if (pMessageBar != NULL) {
    CString strMessage;
    if (lParam != 0) strMessage = (LPCTSTR)lParam;
    else if (wParam != 0) GetMessageString((UINT)wParam, strMessage);
    pMessageBar->SetWindowText(strMessage);
  }
  m_nIDLastMessage = (UINT)wParam;
  return nIDLast;
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) { SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)lpszText); }
void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, (WPARAM)nID); }

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  // This pair of values is how the system reports a closed menu.
  if (nFlags == 0xFFFF && hSysMenu == NULL) {
    // The menu closed.
    m_nIDTracking = 0;
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    return;
  }
  // For a popup nItemID is a position in the menu and not a command, and a separator has no
  // command. Tracking 0 instead blanks the prompt.
  if (nFlags & (MF_SEPARATOR | MF_POPUP | MF_SYSMENU)) m_nIDTracking = 0;
  else m_nIDTracking = nItemID;
  SetMessageText(m_nIDTracking);
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  UINT_PTR nID = pNMHDR->idFrom;
  BOOL bAnsi = pNMHDR->code == TTN_NEEDTEXTA;
  UINT uFlags = bAnsi ? ((TOOLTIPTEXTA*)pNMHDR)->uFlags : ((TOOLTIPTEXTW*)pNMHDR)->uFlags;
  // For a tool that is a whole window idFrom holds its handle, and the control ID, which is also
  // the string ID, has to be fetched from it.
  if (uFlags & TTF_IDISHWND) nID = (UINT_PTR)::GetDlgCtrlID((HWND)nID);
  CString strTip;
  // A bar whose tool tips are off shows none: the bar whose tip control asks, or that owns it.
  BOOL bShow = TRUE;
  for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != NULL; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    CWnd* pBar = CWnd::FromHandlePermanent(hChild);
    if (pBar == NULL || !pBar->IsKindOf(RUNTIME_CLASS(CControlBar))) continue;
    // The tip window can be tied to a bar as its owner or as its parent; for tool bars the control
    // is also asked which tip window it uses. If no bar matches, the tip is shown.
    BOOL bMine = ::GetWindow(pNMHDR->hwndFrom, GW_OWNER) == hChild || ::GetParent(pNMHDR->hwndFrom) == hChild;
    if (!bMine && pBar->IsKindOf(RUNTIME_CLASS(CToolBar)))
      bMine = (HWND)::SendMessage(hChild, TB_GETTOOLTIPS, 0, 0) == pNMHDR->hwndFrom;
    if (bMine) {
      bShow = (((CControlBar*)pBar)->GetBarStyle() & CBRS_TOOLTIPS) != 0;
      break;
    }
  }
  if (bShow && nID != 0) {
    CString str;
    if (str.LoadString((UINT)nID)) {
      int n = str.Find('\n');
      // The tip is the text after the line break, so "Open a file\nOpen" shows "Open". A string
      // without a break gives no tip.
      strTip = n >= 0 ? str.Mid(n + 1) : CString();
    }
  }
  if (bAnsi) {
    TOOLTIPTEXTA* pTTT = (TOOLTIPTEXTA*)pNMHDR;
    // szText holds 80 characters, so a longer tip is cut to 79 and the null.
    lstrcpynA(pTTT->szText, strTip, (int)(sizeof(pTTT->szText)));
    pTTT->lpszText = pTTT->szText;
  } else {
    TOOLTIPTEXTW* pTTT = (TOOLTIPTEXTW*)pNMHDR;
    int n = ::MultiByteToWideChar(CP_ACP, 0, strTip, -1, pTTT->szText, (int)(sizeof(pTTT->szText) / sizeof(WCHAR)));
    // The conversion returns 0 when it fails, also when the text with its null does not fit. The
    // tip is then made empty so that half-written text is not shown.
    if (n == 0) pTTT->szText[0] = 0;
    pTTT->szText[sizeof(pTTT->szText) / sizeof(WCHAR) - 1] = 0;
    pTTT->lpszText = pTTT->szText;
  }
  *pResult = 0;
  return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  UINT nVK = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
  // The low bit of GetKeyState is the toggle state, on or off; the high bit would only say whether
  // the key is held down.
  pCmdUI->Enable((::GetKeyState((int)nVK) & 1) != 0);
}

// The last call a window's object gets, after its handle is gone. A frame on the stack or embedded
// in another object would break here.
void CFrameWnd::PostNcDestroy() { delete this; }

namespace {

// The enabled top-level windows of the frame's process that the frame owns, directly or
// through windows it owns.
struct OwnedWindows {
  HWND hWndFrame;
  DWORD dwProcess;
  std::vector<HWND> found;
};

// TRUE keeps the enumeration going, also for windows passed over. Windows already disabled are
// left out so that EndModalState does not enable something that was disabled for another reason.
BOOL CALLBACK CollectOwnedWindow(HWND hWnd, LPARAM lParam) {
  OwnedWindows* p = reinterpret_cast<OwnedWindows*>(lParam);
  DWORD dwProcess = 0;
  ::GetWindowThreadProcessId(hWnd, &dwProcess);
  if (hWnd == p->hWndFrame || dwProcess != p->dwProcess || !::IsWindowEnabled(hWnd)) return TRUE;
  // Follows the chain of owners upwards, so a dialog opened by one of the frame's dialogs is found
  // as well.
  for (HWND hOwner = ::GetWindow(hWnd, GW_OWNER); hOwner != NULL; hOwner = ::GetWindow(hOwner, GW_OWNER)) {
    if (hOwner == p->hWndFrame) {
      p->found.push_back(hWnd);
      break;
    }
  }
  return TRUE;
}

}  // namespace

void CFrameWnd::BeginModalState() {
  // Calls nest, and only the outermost one disables windows. The count rises even without a
  // window, so a matching EndModalState stays balanced.
  if (m_cModalStack++ > 0 || m_hWnd == NULL) return;
  OwnedWindows owned = {m_hWnd, 0, {}};
  ::GetWindowThreadProcessId(m_hWnd, &owned.dwProcess);
  ::EnumWindows(CollectOwnedWindow, reinterpret_cast<LPARAM>(&owned));
  delete[] m_phWndDisable;
  // One extra slot for the NULL that ends the list: three windows found take four slots.
  m_phWndDisable = new HWND[owned.found.size() + 1];
  size_t n = 0;
  for (HWND hWnd : owned.found) {
    ::EnableWindow(hWnd, FALSE);
    m_phWndDisable[n++] = hWnd;
  }
  m_phWndDisable[n] = NULL;
}

void CFrameWnd::EndModalState() {
  // A call without a matching BeginModalState is ignored, and an inner one just lowers the count:
  // after two Begins the windows come back at the second End.
  if (m_cModalStack == 0 || --m_cModalStack > 0) return;
  if (m_phWndDisable == NULL) return;
  // A window destroyed meanwhile is passed over.
  for (HWND* p = m_phWndDisable; *p != NULL; ++p)
    if (::IsWindow(*p)) ::EnableWindow(*p, TRUE);
  delete[] m_phWndDisable;
  m_phWndDisable = NULL;
}

void CFrameWnd::OnClose() {
  CWinApp* pApp = AfxGetApp();
  CDocument* pDoc = GetActiveDocument();
  // The document may refuse (the user cancelled saving it).
  if (pDoc != NULL && !pDoc->CanCloseFrame(this)) return;
  if (pApp != NULL && pApp->m_pMainWnd == this) {
    // With an active document CanCloseFrame has already asked. With none active, the documents
    // still open are asked about here, and one refusal keeps the program running.
    if (pDoc == NULL && !pApp->SaveAllModified()) return;
    if (pApp->m_pszHelpFilePath != NULL) ::WinHelp(m_hWnd, pApp->m_pszHelpFilePath, HELP_QUIT, 0);
    // Closing the documents destroys their frames, this one among them.
    pApp->CloseAllDocuments(FALSE);
    // CloseAllDocuments may have deleted this object, so the check goes through the local pApp and
    // touches no member. A NULL main window is taken to mean the frame has gone, and what remains
    // is to end the message loop.
    if (pApp->m_pMainWnd == NULL) {
      AfxPostQuitMessage(0);
      return;
    }
  }
  if (pDoc != NULL) pDoc->PreCloseFrame(this);
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // WM_DESTROY reaches the frame before its children are destroyed. Clearing the pointer now keeps
  // later messages from being passed to a view that is going away.
  m_pViewActive = NULL;
  CWnd::OnDestroy();
}

void CFrameWnd::OnDropFiles(HDROP hDropInfo) {
  SetActiveWindow();
  // An index of -1 asks for the number of files instead of a name.
  UINT nFiles = ::DragQueryFileA(hDropInfo, (UINT)-1, NULL, 0);
  CWinApp* pApp = AfxGetApp();
  // One document at a time: the first file.
  if (nFiles > 0 && pApp != NULL) {
    char szFile[MAX_PATH];
    if (::DragQueryFileA(hDropInfo, 0, szFile, MAX_PATH) > 0) pApp->OpenDocumentFile(szFile);
  }
  ::DragFinish(hDropInfo);
}

// Runs before a menu opens and sends each of its items through command routing, so handlers can
// enable, check or rename it. The system menu is left to Windows.
void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || pPopupMenu == NULL) return;
  CCmdUI state;
  state.m_pMenu = pPopupMenu;
  state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pPopupMenu->GetMenuItemID(state.m_nIndex);
    // Separators have the ID 0 and nothing to update.
    if (state.m_nID == 0) continue;
    if (state.m_nID == (UINT)-1) {
      // A popup: updated by its first item's command.
      state.m_pSubMenu = pPopupMenu->GetSubMenu(state.m_nIndex);
      if (state.m_pSubMenu == NULL || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
          state.m_nID == (UINT)-1)
        continue;
      state.DoUpdate(this, TRUE);
    } else {
      state.m_pSubMenu = NULL;
      // An item with no handler is greyed only if m_bAutoMenuEnable is set and its ID lies below
      // 0xF000, where the system commands such as SC_CLOSE begin.
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // A handler may add or remove items, as one for a list of recent files does. If 10 items
    // became 8 at index 5, the index goes back to 3 and then past items with the ID just handled,
    // so items that moved up are not missed.
    UINT nCount = pPopupMenu->GetMenuItemCount();
    if (nCount < state.m_nIndexMax) {
      state.m_nIndex -= (state.m_nIndexMax - nCount);
      while (state.m_nIndex < nCount && pPopupMenu->GetMenuItemID(state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    state.m_nIndexMax = nCount;
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // Several requests made between two idle times end in one layout and one title update.
  if (m_nIdleFlags & idleLayout) RecalcLayout();
  if (m_nIdleFlags & idleTitle) OnUpdateFrameTitle(TRUE);
  m_nIdleFlags &= ~(idleLayout | idleTitle);
  return 0;
}

/////////////////////////////////////////////////////////////////////////////
// The shell's DDE conversation (application: the module's base name, topic "system")

LRESULT CFrameWnd::OnDDEInitiate(WPARAM wParam, LPARAM lParam) {
  // Answers only a client that names both this application and its system topic. An m_atomApp of 0
  // means no name was registered; without that check a request for any application, which also
  // carries 0, could match.
  CWinApp* pApp = AfxGetApp();
  ATOM aApp = (ATOM)LOWORD(lParam), aTopic = (ATOM)HIWORD(lParam);
  if (pApp != NULL && pApp->m_atomApp != 0 && aApp == pApp->m_atomApp && aTopic == pApp->m_atomSystemTopic) {
    // The answer carries references of its own to the atoms.
    char szName[256];
    ::GlobalGetAtomNameA(pApp->m_atomApp, szName, sizeof(szName));
    ATOM a1 = ::GlobalAddAtomA(szName);
    ::GlobalGetAtomNameA(pApp->m_atomSystemTopic, szName, sizeof(szName));
    ATOM a2 = ::GlobalAddAtomA(szName);
    ::SendMessage((HWND)wParam, WM_DDE_ACK, (WPARAM)m_hWnd, MAKELPARAM(a1, a2));
  }
  return 0;
}

LRESULT CFrameWnd::OnDDEExecute(WPARAM wParam, LPARAM lParam) {
  UINT_PTR unused = 0;
  HGLOBAL hData = NULL;
  // Execute messages carry their memory handle packed in lParam; if it cannot be unpacked there is
  // nothing to run or to acknowledge.
  if (!::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, (PUINT_PTR)&hData)) return 0;
  CString strCommand;
  if (LPCSTR p = hData != NULL ? (LPCSTR)::GlobalLock(hData) : NULL) {
    // Another process filled the block: read no further than it goes.
    SIZE_T cb = ::GlobalSize(hData);
    // Copied into a string of our own before the acknowledgement, because that hands the block
    // back to the client, which may free it.
    strCommand = CString(p, (int)strnlen(p, cb));
    ::GlobalUnlock(hData);
  }
  // Acknowledged before it runs, so the client is not kept waiting by what the command shows.
  ::PostMessage((HWND)wParam, WM_DDE_ACK, (WPARAM)m_hWnd,
                ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, 0x8000, (UINT_PTR)hData));
  // While a modal dialog is up, the command is dropped.
  if (!IsWindowEnabled()) return 0;
  CWinApp* pApp = AfxGetApp();
  if (pApp != NULL && !strCommand.IsEmpty()) {
    // OnDDECommand takes a writable string and may cut it up in place; ReleaseBuffer then sets the
    // length again from the first null.
    char* psz = strCommand.GetBuffer(strCommand.GetLength());
    pApp->OnDDECommand(psz);
    strCommand.ReleaseBuffer();
  }
  return 0;
}

LRESULT CFrameWnd::OnDDETerminate(WPARAM wParam, LPARAM) {
  ::PostMessage((HWND)wParam, WM_DDE_TERMINATE, (WPARAM)m_hWnd, 0);
  // Each side of a conversation ends it by posting a terminate message, so the client's is
  // answered with one of our own.
  return 0;
}
