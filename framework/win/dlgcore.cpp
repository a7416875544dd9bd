// Dialogs: modal dialogs with the framework's own modal loop, modeless dialogs, and the
// dialog data exchange with its validations.
#include "afximpl.h"

#include <float.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

// Runs template-based dialogs, either modeless or inside a modal loop with the parent disabled,
// and exchanges values between controls and variables. Both routes hook window creation, so the
// object is attached before WM_INITDIALOG leads to OnInitDialog, and both read WF_CONTINUEMODAL
// afterwards to learn whether initialisation already ended the dialog. CInitPlacement objects form
// a per-thread stack that notes moves during initialisation and decides on centring. UpdateData
// passes a CDataExchange to DoDataExchange; the control it prepared last ties a DDX_ call to the
// DDV_ check that follows, and a failed check throws, which UpdateData turns into FALSE.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

// The dialog procedure the system's dialog manager calls from the dialog's own window
// procedure: only WM_INITDIALOG needs it, everything else goes through the message map.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  // The lookup succeeds because the creation hook attached the object before this message arrived.
  // A window without a CDialog gets TRUE, which leaves the initial focus to the dialog manager.
  CDialog* pDlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
  if (pDlg == NULL) return TRUE;
  // The dialog opens centred once it has initialised, unless it placed itself meanwhile.
  CInitPlacement placement(hWnd);
  BOOL bResult = TRUE;
  // Called inside AfxCallWndProc (through DefWindowProc), but the dialog manager's frames
  // lie between: catch here too.
  try {
    bResult = pDlg->OnInitDialog();
  } catch (CException* e) {
    // Only the window and message number are filled in; the exception handler takes a MSG to know
    // which message was being processed.
    MSG msg = {hWnd, message, 0, 0, 0, {0, 0}};
    AfxProcessWndProcException(e, &msg);
    e->Delete();
    // Ending the dialog here clears WF_CONTINUEMODAL while creation is still under way. DoModal
    // then skips its loop, and CreateIndirect destroys the window and returns FALSE.
    pDlg->EndDialog(IDCANCEL);
  } catch (...) {
    AfxMessageBox(AFX_IDP_INTERNAL_FAILURE, MB_ICONSTOP);
    pDlg->EndDialog(IDCANCEL);
  }
  // (A dialog its OnInitDialog destroyed is gone, perhaps with its object.)
  if (CWnd::FromHandlePermanent(hWnd) == pDlg) placement.End(pDlg, pDlg->CheckAutoCenter());
  // TRUE asks the dialog manager to set the initial focus, FALSE says that OnInitDialog has set
  // it. After an exception the value is still the initial TRUE.
  return bResult;
}

/////////////////////////////////////////////////////////////////////////////
// CInitPlacement

CInitPlacement::CInitPlacement(HWND hWnd) : m_hWnd(hWnd) {
  // Pushes this object on the thread's stack, so a dialog created during another one's
  // initialisation gets its own record. The links point at the objects themselves, so they have to
  // be destroyed in reverse order of construction, as locals are.
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  m_pPrevious = pState->m_pInitPlacement;
  pState->m_pInitPlacement = this;
}

CInitPlacement::~CInitPlacement() { AfxGetThreadState()->m_pInitPlacement = m_pPrevious; }

// Searches from the innermost dialog outwards, because the window asked about may belong to an
// outer initialisation that is still running. NULL means the window is not initialising on this
// thread.
CInitPlacement* CInitPlacement::Find(HWND hWnd) {
  for (CInitPlacement* p = AfxGetThreadState()->m_pInitPlacement; p != NULL; p = p->m_pPrevious)
    if (p->m_hWnd == hWnd) return p;
  return NULL;
}

// Centres only when no move of the window's own was noted; a record still suspended counts as not
// placed. The handle comparison and IsWindow come before GetStyle, so the style is not read from a
// window that has gone. Child dialogs stay where their parent put them.
void CInitPlacement::End(CWnd* pWnd, BOOL bAutoCenter) {
  BOOL bCenter = (m_nState == watching || m_nState == suspended) && bAutoCenter && pWnd->m_hWnd == m_hWnd &&
                 ::IsWindow(m_hWnd) && !(pWnd->GetStyle() & WS_CHILD);
  // The state changes before CenterWindow runs, so the move that centring makes is not noted as a
  // placement.
  m_nState = ended;
  if (bCenter) pWnd->CenterWindow();
}

// Moves made while suspended do not count as the dialog placing itself. Calls are not counted:
// after two suspends a single resume watches again. A record already in the placed or ended state
// is left as it is, so resuming cannot undo a noted move.
void CInitPlacement::Suspend(HWND hWnd, BOOL bSuspend) {
  CInitPlacement* p = Find(hWnd);
  if (p == NULL) return;
  if (bSuspend && p->m_nState == watching) p->m_nState = suspended;
  else if (!bSuspend && p->m_nState == suspended) p->m_nState = watching;
}

void CInitPlacement::NoteMove(HWND hWnd, const WINDOWPOS* pPos) {
  // A change with SWP_NOMOVE alters only size, order or visibility, so a dialog that merely
  // resizes itself is still centred.
  if (pPos == NULL || (pPos->flags & SWP_NOMOVE)) return;
  CInitPlacement* p = Find(hWnd);
  if (p != NULL && p->m_nState == watching) p->m_nState = placed;
}

CDialog::CDialog()
    : m_lpszTemplateName(NULL), m_hDialogTemplate(NULL), m_lpDialogTemplate(NULL), m_lpDialogInit(NULL),
      m_pParentWnd(NULL), m_hWndTop(NULL), m_nIDHelp(0), m_bModal(FALSE) {}

// Only the pointer to the name is kept, so a string name has to stay valid until the template is
// loaded. A numeric name also becomes the help id; a string name leaves that at 0.
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
  m_pParentWnd = pParentWnd;
  m_lpszTemplateName = lpszTemplateName;
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = LOWORD((UINT_PTR)lpszTemplateName);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog() {
  m_pParentWnd = pParentWnd;
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
  m_nIDHelp = nIDTemplate;
}

// Destroys a window that is still attached. Derived parts are already gone at this point, so
// virtual calls made from here reach CDialog's versions and not a derived class's overrides.
CDialog::~CDialog() {
  if (m_hWnd != NULL) DestroyWindow();
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // A help id set earlier, for example by a constructor, is kept; the template's number only fills
  // in a missing one.
  if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0) m_nIDHelp = LOWORD((UINT_PTR)lpszTemplateName);
  HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
  if (hInst == NULL) return FALSE;
  HRSRC hResource = ::FindResource(hInst, lpszTemplateName, RT_DIALOG);
  HGLOBAL hTemplate = hResource ? ::LoadResource(hInst, hResource) : NULL;
  if (hTemplate == NULL) return FALSE;
  // The module in which the template was found is passed along, so the dialog is created against
  // that module and not the default resource module.
  return CreateIndirect((LPCDLGTEMPLATE)::LockResource(hTemplate), pParentWnd, NULL, hInst);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit, HINSTANCE hInst) {
  if (pParentWnd == NULL && !(((const DLGTEMPLATE*)lpDialogTemplate)->style & WS_CHILD)) pParentWnd = AfxGetMainWnd();
  m_lpDialogInit = lpDialogInit;
  if (hInst == NULL) hInst = AfxGetResourceHandle();
  // The same starting state as in DoModal. An EndDialog call inside OnInitDialog clears
  // WF_CONTINUEMODAL, which is how the test after creation notices it.
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  m_pModuleState = AfxGetModuleState();
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParam(hInst, lpDialogTemplate, pParentWnd->GetSafeHwnd(), AfxDlgProc, 0);
  // When unhooking reports FALSE, the window never took over the object, so no window destruction
  // will run the final cleanup and it is called by hand. It may delete the object, hence the check
  // of the local hWnd before any member is read.
  if (!AfxUnhookWindowCreate()) PostNcDestroy();
  // A window that ended has run PostNcDestroy, which may have deleted this object: the
  // members are not touched again then.
  if (hWnd == NULL) return FALSE;
  if (!(m_nFlags & WF_CONTINUEMODAL)) {
    // OnInitDialog ended the dialog.
    ::DestroyWindow(hWnd);
    return FALSE;
  }
  return TRUE;
}

// Only stores the template pointer and the parent for a later DoModal. The memory is not copied,
// so the template has to outlive that call.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

HWND CDialog::PreModal() {
  AfxUnhookWindowCreate();
  // GetSafeOwner picks the owner for the dialog and also reports a top-level window through
  // m_hWndTop, which PostModal enables again.
  HWND hWnd = CWnd::GetSafeOwner(m_pParentWnd, &m_hWndTop)->GetSafeHwnd();
  return hWnd;
}

void CDialog::PostModal() {
  AfxUnhookWindowCreate();
  // Leaves the object without a window handle, so the same object can run DoModal again.
  Detach();
  // The window may have been destroyed while the dialog was running, so the stored handle is
  // checked first.
  if (::IsWindow(m_hWndTop)) ::EnableWindow(m_hWndTop, TRUE);
  m_hWndTop = NULL;
}

// Creates the dialog as a modeless window and runs the framework's own message loop for it.
// Returns the value given to EndDialog, or -1 when the template is missing, the window cannot be
// created or an exception ends the run. A template name takes precedence over a stored template
// handle.
INT_PTR CDialog::DoModal() {
  // The template: given in memory, or a resource found through the module's resource chain.
  LPCDLGTEMPLATE lpDialogTemplate = m_lpDialogTemplate;
  HINSTANCE hInst = AfxGetResourceHandle();
  HGLOBAL hDialogTemplate = m_hDialogTemplate;
  if (m_lpszTemplateName != NULL) {
    hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC hResource = hInst ? ::FindResource(hInst, m_lpszTemplateName, RT_DIALOG) : NULL;
    hDialogTemplate = hResource ? ::LoadResource(hInst, hResource) : NULL;
  }
  // A loaded resource or stored handle replaces the in-memory pointer. With no template at all the
  // function returns before PreModal, so no window has been disabled yet.
  if (hDialogTemplate != NULL) lpDialogTemplate = (LPCDLGTEMPLATE)::LockResource(hDialogTemplate);
  if (lpDialogTemplate == NULL) return -1;

  HWND hWndParent = PreModal();
  BOOL bEnableParent = FALSE;
  // Only a parent that was enabled is disabled, and bEnableParent remembers it. A parent someone
  // else had already disabled therefore stays disabled when this dialog ends.
  if (hWndParent != NULL && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = TRUE;
  }
  m_bModal = TRUE;
  try {
    // Stays -1 when creation fails, and that becomes the return value.
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    m_pModuleState = AfxGetModuleState();
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(hInst, lpDialogTemplate, hWndParent, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    // If OnInitDialog already called EndDialog, the flag is clear: the loop is skipped and the
    // result given there is returned.
    if (hWnd != NULL && (m_nFlags & WF_CONTINUEMODAL)) {
      // The loop shows the dialog when its message queue first runs idle, so it appears with its
      // initialisation complete. DS_NOIDLEMSG in the template stops the idle messages to the
      // parent.
      DWORD dwFlags = MLF_SHOWONIDLE;
      if (GetStyle() & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
      RunModalLoop(dwFlags);
    }
    // Hidden first, so the dialog is off the screen before the parent accepts input again. The
    // handle is NULL when creation failed.
    if (m_hWnd != NULL) SetWindowPos(NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  } catch (CException* e) {
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
    m_nModalResult = -1;
  }
  m_bModal = FALSE;
  // The parent has to be enabled and activated before DestroyWindow. A disabled window cannot be
  // activated, so destroying the active dialog first would let the system activate some other
  // window, possibly another application's.
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent != NULL && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  DestroyWindow();
  PostModal();
  return m_nModalResult;
}

// Ends the loop, or an initialisation still in progress, through EndModalLoop, which records the
// result. A modal dialog's window is not touched here: DoModal hides and destroys it once the loop
// returns.
void CDialog::EndDialog(int nResult) {
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
  else m_nModalResult = nResult;
  if (!m_bModal && !(m_nFlags & WF_MODALLOOP) && m_hWnd != NULL) {
    // A modeless dialog hides; its owner destroys it (OnOK/OnCancel of modeless dialogs call
    // DestroyWindow).
    ::EndDialog(m_hWnd, nResult);
  }
}

// FALSE when the template's style already chooses a position: centred by the system, at the mouse,
// or at screen coordinates.
BOOL CDialog::CheckAutoCenter() {
  return !(GetStyle() & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN));
}

BOOL CDialog::OnInitDialog() {
  // Combo box and list box items of the template, then the data.
  if (m_lpszTemplateName != NULL) ExecuteDlgInit(m_lpszTemplateName);
  if (!UpdateData(FALSE)) return FALSE;
  return TRUE;  // the system sets the focus to the first control; the dialog is centred after
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // the focus is on the control that failed
  EndDialog(IDOK);
}

// Ends without calling UpdateData, so the variables keep the values they had before the user's
// edits.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return Default(); }

// A context already in lParam wins; otherwise the template's id is used. TRUE reports the request
// as handled, and FALSE is returned only when neither gives a context.
LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM lParam) {
  if (lParam == 0 && m_nIDHelp != 0) lParam = m_nIDHelp;
  if (lParam != 0) {
    if (CWinApp* pApp = AfxGetApp()) pApp->WinHelp(lParam);
    return TRUE;
  }
  return FALSE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // The dialog's keyboard interface (tab, arrows, default button, Esc), for the controls the
  // dialog manager can reach; a key for one inside a hidden or disabled child dialog goes to
  // the control alone (the manager's mnemonic search would never find it and never end).
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    if ((pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && AfxIsDialogReachable(m_hWnd, pMsg->hwnd))
      return ::IsDialogMessage(m_hWnd, pMsg);
  }
  return FALSE;
}

// Tests the windows strictly between the control and the dialog; the styles of these two
// themselves are not examined. If the walk runs out of parents without meeting hWndDlg the answer
// is TRUE as well, so the caller checks IsChild first.
BOOL AFXAPI AfxIsDialogReachable(HWND hWndDlg, HWND hWnd) {
  if (hWnd == NULL || hWnd == hWndDlg) return TRUE;
  for (HWND hWndParent = ::GetParent(hWnd); hWndParent != NULL && hWndParent != hWndDlg; hWndParent = ::GetParent(hWndParent)) {
    // Both bits are compared at once: the parent must be visible and not disabled. A hidden one
    // gives 0 and a visible but disabled one gives both bits, and neither equals WS_VISIBLE.
    if ((::GetWindowLongPtr(hWndParent, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) return FALSE;
  }
  return TRUE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Only commands and their user-interface updates travel on to the application. Other control
  // notifications, and ids from 0xF000 up, stop here.
  if (((UINT)nCode != CN_COMMAND && (UINT)nCode != CN_UPDATE_COMMAND_UI) || nID >= 0xF000) return FALSE;
  // Commands the dialog does not handle go to the application last.
  CWinApp* pApp = AfxGetApp();
  if (pApp != NULL && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

// Nothing to exchange by default. An override lists its DDX_ calls, each followed directly by the
// DDV_ checks for the same control, because those act on the control prepared last.
void CDialog::DoDataExchange(CDataExchange*) {}

// Runs the exchange in one direction: TRUE reads the controls into the variables, FALSE loads the
// controls. A failure stops at the control concerned, so variables exchanged before it have
// already received their new values.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // Notifications the exchange causes (EN_CHANGE of SetWindowText) do not reach the handlers.
  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  // The previous lockout window is saved and put back, so an exchange nested inside another
  // dialog's exchange does not lift the outer lockout.
  HWND hWndOldLockout = pState->m_hLockoutNotifyWindow;
  pState->m_hLockoutNotifyWindow = m_hWnd;
  BOOL bOK = FALSE;
  try {
    DoDataExchange(&dx);
    bOK = TRUE;
  } catch (CUserException* e) {
    // A validation failed: it has shown its message and put the focus back.
    e->Delete();
  } catch (CException* e) {
    // Restored before the report, because ReportError opens a message box and messages are
    // dispatched while it is up.
    pState->m_hLockoutNotifyWindow = hWndOldLockout;
    e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    e->Delete();
    return FALSE;
  }
  pState->m_hLockoutNotifyWindow = hWndOldLockout;
  return bOK;
}

/////////////////////////////////////////////////////////////////////////////
// CDataExchange

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(NULL), m_bEditLastControl(FALSE) {}

// Throws instead of returning NULL, so the DDX_ functions use the handle unchecked. UpdateData
// catches this exception in its general handler, reports it and returns FALSE.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  if (hWndCtrl == NULL) AfxThrowNotSupportedException();  // a control of the exchange is missing
  m_hWndLastControl = hWndCtrl;
  m_bEditLastControl = FALSE;
  return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND hWndCtrl = PrepareCtrl(nIDC);
  // Set after PrepareCtrl, which clears it. Fail then also selects the text, and DDV_MaxChars
  // sends its limit only to a control marked this way.
  m_bEditLastControl = TRUE;
  return hWndCtrl;
}

// Never returns: it throws in both directions, and callers rely on that to keep a rejected value
// out of their variable. The focus moves by WM_NEXTDLGCTL with lParam 1, meaning wParam is a
// window handle; unlike SetFocus this also keeps the default button's border right.
void CDataExchange::Fail() {
  if (!m_bSaveAndValidate) {
    // Only loading failed (a value out of range for its control): nothing to give back.
  } else if (m_hWndLastControl != NULL) {
    if (m_bEditLastControl) {
      // The whole text is selected, ready to be typed over.
      ::SendMessage(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, (WPARAM)m_hWndLastControl, 1L);
      ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    } else {
      ::SendMessage(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, (WPARAM)m_hWndLastControl, 1L);
    }
  }
  AfxThrowUserException();
}

/////////////////////////////////////////////////////////////////////////////
// DDX

namespace {

// The buffer holds nLen characters plus the terminator. GetWindowTextLength may report more than
// the real length, so ReleaseBuffer measures the string again after the copy.
CString WindowText(HWND hWnd) {
  int nLen = ::GetWindowTextLength(hWnd);
  CString s;
  ::GetWindowText(hWnd, s.GetBufferSetLength(nLen), nLen + 1);
  s.ReleaseBuffer();
  return s;
}

// Sets the text only when it differs (avoids flicker and needless change notifications).
void SetWindowTextIfChanged(HWND hWnd, LPCTSTR lpszNew) {
  if (WindowText(hWnd) != lpszNew) ::SetWindowText(hWnd, lpszNew);
}

// Shows the message first and then lets Fail move the focus, so the control has it once the box is
// closed. Like Fail, it does not return.
void FailWithPrompt(CDataExchange* pDX, UINT nIDPrompt) {
  AfxMessageBox(nIDPrompt, MB_ICONEXCLAMATION, (UINT)-1);
  pDX->Fail();
}

void FailWithRange(CDataExchange* pDX, UINT nIDPrompt, LPCTSTR lpszMin, LPCTSTR lpszMax) {
  CString prompt;
  AfxFormatString2(prompt, nIDPrompt, lpszMin, lpszMax);
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, nIDPrompt);
  pDX->Fail();
}

// A signed whole number with optional blanks around it; FALSE for anything else.
BOOL ParseSigned(const CString& text, long long& value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == '\0') return FALSE;
  char* end;
  // strtoll sets errno only on overflow and never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  value = strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return FALSE;
  while (*end == ' ' || *end == '\t') end++;
  // Whatever follows the digits must be blanks: " 12 " gives 12, while "12a" stops at the a and
  // returns FALSE. Base 10 also means that "010" is ten, not octal.
  return *end == '\0';
}

BOOL ParseUnsigned(const CString& text, unsigned long long& value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  // strtoull accepts a minus sign and wraps the result, so "-1" would become the largest 64-bit
  // value. The sign is therefore refused beforehand.
  if (*p == '\0' || *p == '-') return FALSE;
  char* end;
  errno = 0;
  value = strtoull(p, &end, 10);
  if (end == p || errno == ERANGE) return FALSE;
  while (*end == ' ' || *end == '\t') end++;
  return *end == '\0';
}

BOOL ParseReal(const CString& text, double& value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == '\0') return FALSE;
  char* end;
  value = strtod(p, &end);
  if (end == p) return FALSE;
  while (*end == ' ' || *end == '\t') end++;
  return *end == '\0';
}

// Serves the integer types whose range fits in long long. The number is parsed at 64 bits and
// checked against the target's limits before the cast, so it cannot be cut off: for a BYTE, "300"
// parses but exceeds 255 and is refused. On failure FailWithPrompt throws and value stays
// unchanged.
template <class T>
void TextSigned(CDataExchange* pDX, int nIDC, T& value, long long minVal, long long maxVal, UINT nIDPrompt) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v;
    if (!ParseSigned(WindowText(hWndCtrl), v) || v < minVal || v > maxVal) FailWithPrompt(pDX, nIDPrompt);
    value = (T)v;
  } else {
    // The longest text, -9223372036854775808, needs 20 characters and a terminator, so 32 is
    // enough.
    char sz[32];
    snprintf(sz, sizeof(sz), "%lld", (long long)value);
    SetWindowTextIfChanged(hWndCtrl, sz);
  }
}

template <class T>
void TextUnsigned(CDataExchange* pDX, int nIDC, T& value, unsigned long long maxVal, UINT nIDPrompt) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    unsigned long long v;
    if (!ParseUnsigned(WindowText(hWndCtrl), v) || v > maxVal) FailWithPrompt(pDX, nIDPrompt);
    value = (T)v;
  } else {
    char sz[32];
    snprintf(sz, sizeof(sz), "%llu", (unsigned long long)value);
    SetWindowTextIfChanged(hWndCtrl, sz);
  }
}

// nDigits limits the significant digits only when loading; saving takes the number at the full
// precision typed.
void TextReal(CDataExchange* pDX, int nIDC, double& value, int nDigits) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v;
    if (!ParseReal(WindowText(hWndCtrl), v)) FailWithPrompt(pDX, AFX_IDP_PARSE_REAL);
    value = v;
  } else {
    char sz[64];
    snprintf(sz, sizeof(sz), "%.*g", nDigits, value);
    SetWindowTextIfChanged(hWndCtrl, sz);
  }
}

}  // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = WindowText(hWndCtrl);
  else SetWindowTextIfChanged(hWndCtrl, value);
}

// nMaxLen counts the terminator: with 10, at most 9 characters are stored and longer text is cut
// without a message.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    ::GetWindowText(hWndCtrl, value, nMaxLen);
  } else {
    SetWindowTextIfChanged(hWndCtrl, value);
  }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextSigned(pDX, nIDC, value, 0, 255, AFX_IDP_PARSE_BYTE); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
  TextSigned(pDX, nIDC, value, SHRT_MIN, SHRT_MAX, AFX_IDP_PARSE_INT);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextSigned(pDX, nIDC, value, INT_MIN, INT_MAX, AFX_IDP_PARSE_INT); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  TextSigned(pDX, nIDC, value, LONG_MIN, LONG_MAX, AFX_IDP_PARSE_INT);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextUnsigned(pDX, nIDC, value, UINT_MAX, AFX_IDP_PARSE_UINT); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value) {
  TextUnsigned(pDX, nIDC, value, ULONG_MAX, AFX_IDP_PARSE_UINT);
}
// Shown with FLT_DIG (6) digits to hide conversion noise: 0.1f widened to double would print as
// 0.100000001490116 at 15 digits, but prints as 0.1 here. The variable is written only when
// saving, so loading does not round it.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
  double d = value;
  TextReal(pDX, nIDC, d, FLT_DIG);
  if (pDX->m_bSaveAndValidate) value = (float)d;
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG); }

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = (int)::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0);
  } else {
    // The states are 0 unchecked, 1 checked and 2 indeterminate. value is a reference, so loading
    // an invalid 5 also resets the caller's variable to 0.
    if (value < 0 || value > 2) value = 0;  // not a check state
    ::SendMessage(hWndCtrl, BM_SETCHECK, (WPARAM)value, 0);
  }
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  // nIDC is the first button of a group; value is the index of the checked one, -1 for none.
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  int iButton = 0;
  // The test comes after the body because the first button itself carries WS_GROUP. The walk in
  // z-order ends at the next control with that style, or at the last sibling.
  do {
    // Controls that are not radio buttons are passed over without being counted: with radio,
    // label, radio in the group, checking the last one gives index 1.
    if (::SendMessage(hWndCtrl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0) != 0) value = iButton;
      } else {
        ::SendMessage(hWndCtrl, BM_SETCHECK, (iButton == value), 0);
      }
      iButton++;
    }
    hWndCtrl = ::GetWindow(hWndCtrl, GW_HWNDNEXT);
  } while (hWndCtrl != NULL && !(::GetWindowLongPtr(hWndCtrl, GWL_STYLE) & WS_GROUP));
}

// Loading selects the first item that begins with value, ignoring case, so "Ann" may select
// "Anna"; DDX_LBStringExact compares whole items. With no match the selection is cleared, and
// saving without a selection empties value.
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    int nIndex = (int)::SendMessage(hWndCtrl, LB_GETCURSEL, 0, 0);
    if (nIndex != -1) {
      int nLen = (int)::SendMessage(hWndCtrl, LB_GETTEXTLEN, nIndex, 0);
      ::SendMessage(hWndCtrl, LB_GETTEXT, nIndex, (LPARAM)value.GetBufferSetLength(nLen));
      value.ReleaseBuffer();
    } else {
      value.Empty();
    }
  } else if (::SendMessage(hWndCtrl, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value) == LB_ERR) {
    ::SendMessage(hWndCtrl, LB_SETCURSEL, (WPARAM)-1, 0);
  }
}

void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    DDX_LBString(pDX, nIDC, value);
  } else {
    // With no match i is -1, which LB_SETCURSEL takes as a request to clear the selection.
    int i = (int)::SendMessage(hWndCtrl, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
    ::SendMessage(hWndCtrl, LB_SETCURSEL, (WPARAM)i, 0);
  }
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(hWndCtrl, LB_GETCURSEL, 0, 0);
  else ::SendMessage(hWndCtrl, LB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2) together, so both bits
  // have to be compared. Testing for a nonzero result would take the other two styles for
  // drop-down lists too.
  if ((::GetWindowLongPtr(hWndCtrl, GWL_STYLE) & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST) pDX->m_bEditLastControl = TRUE;
  if (pDX->m_bSaveAndValidate) {
    // A drop-down list has no edit text: the selected item's text.
    if ((::GetWindowLongPtr(hWndCtrl, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST) {
      int nIndex = (int)::SendMessage(hWndCtrl, CB_GETCURSEL, 0, 0);
      if (nIndex != -1) {
        int nLen = (int)::SendMessage(hWndCtrl, CB_GETLBTEXTLEN, nIndex, 0);
        ::SendMessage(hWndCtrl, CB_GETLBTEXT, nIndex, (LPARAM)value.GetBufferSetLength(nLen));
        value.ReleaseBuffer();
      } else {
        value.Empty();
      }
    } else {
      value = WindowText(hWndCtrl);
    }
  } else {
    // Matches by prefix, as the list box version does. Without a match the text goes into the edit
    // part, or, in a drop-down list, which has none, the selection is cleared.
    if (::SendMessage(hWndCtrl, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value) == CB_ERR) {
      if ((::GetWindowLongPtr(hWndCtrl, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST) ::SetWindowText(hWndCtrl, value);
      else ::SendMessage(hWndCtrl, CB_SETCURSEL, (WPARAM)-1, 0);
    }
  }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    DDX_CBString(pDX, nIDC, value);
  } else {
    int i = (int)::SendMessage(hWndCtrl, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
    // A text that is not in the list is still shown when the combo box has an edit part; only a
    // drop-down list ends up with no selection.
    if (i < 0) {
      if ((::GetWindowLongPtr(hWndCtrl, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST) ::SetWindowText(hWndCtrl, value);
      else ::SendMessage(hWndCtrl, CB_SETCURSEL, (WPARAM)-1, 0);
    } else {
      ::SendMessage(hWndCtrl, CB_SETCURSEL, (WPARAM)i, 0);
    }
  }
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(hWndCtrl, CB_GETCURSEL, 0, 0);
  else ::SendMessage(hWndCtrl, CB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = ::GetScrollPos(hWndCtrl, SB_CTL);
  else ::SetScrollPos(hWndCtrl, SB_CTL, value, TRUE);
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // Attaches once, normally during the first load from OnInitDialog; later exchanges in either
  // direction find the handle set and do nothing. They then skip PrepareCtrl too, so the last
  // prepared control remains the one before.
  if (rControl.m_hWnd == NULL) {
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWndCtrl)) AfxThrowNotSupportedException();
  }
}

/////////////////////////////////////////////////////////////////////////////
// DDV

void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
  // The limit itself is allowed: with nChars 10, ten characters pass and eleven fail. The other
  // branch is also reached when saving an acceptable value and then just sends the same limit
  // again.
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    char szT[32];
    snprintf(szT, sizeof(szT), "%d", nChars);
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_PARSE_STRING_SIZE, szT);
    AfxMessageBox(prompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
    pDX->Fail();
  } else if (pDX->m_hWndLastControl != NULL && pDX->m_bEditLastControl) {
    // Loading: the edit control refuses to take more.
    ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, nChars, 0);
  }
}

namespace {
void MinMaxSigned(CDataExchange* pDX, long long value, long long minVal, long long maxVal) {
  // Limits are checked only when saving, so an out-of-range variable is still loaded and shown,
  // and is refused once the user confirms it. Both bounds are inclusive.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char szMin[32], szMax[32];
  snprintf(szMin, sizeof(szMin), "%lld", minVal);
  snprintf(szMax, sizeof(szMax), "%lld", maxVal);
  FailWithRange(pDX, AFX_IDP_PARSE_INT_RANGE, szMin, szMax);
}
void MinMaxUnsigned(CDataExchange* pDX, unsigned long long value, unsigned long long minVal, unsigned long long maxVal) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char szMin[32], szMax[32];
  snprintf(szMin, sizeof(szMin), "%llu", minVal);
  snprintf(szMax, sizeof(szMax), "%llu", maxVal);
  FailWithRange(pDX, AFX_IDP_PARSE_INT_RANGE, szMin, szMax);
}
void MinMaxReal(CDataExchange* pDX, double value, double minVal, double maxVal, int nDigits) {
  // Written as the condition for acceptance: a NaN fails every comparison and is therefore
  // reported as out of range instead of slipping through.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char szMin[64], szMax[64];
  snprintf(szMin, sizeof(szMin), "%.*g", nDigits, minVal);
  snprintf(szMax, sizeof(szMax), "%.*g", nDigits, maxVal);
  FailWithRange(pDX, AFX_IDP_PARSE_REAL_RANGE, szMin, szMax);
}
}  // namespace

// The integer checks widen their arguments to 64 bits, signed or unsigned to match the type, so a
// large DWORD such as 4294967295 is compared and printed as itself and not as -1.
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) { MinMaxUnsigned(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) { MinMaxSigned(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { MinMaxSigned(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { MinMaxSigned(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { MinMaxUnsigned(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) { MinMaxUnsigned(pDX, value, minVal, maxVal); }
// The bounds are printed with FLT_DIG digits, so a limit of 0.1f appears in the message as 0.1,
// just as DDX_Text shows the value.
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) {
  MinMaxReal(pDX, value, minVal, maxVal, FLT_DIG);
}
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  MinMaxReal(pDX, value, minVal, maxVal, DBL_DIG);
}
