// CStdModalDialog, CDisableF1Dialog and the F1 filter they share with CStdFileDialog.
#include "stdmodaldlg.h"


#include "stdwinapp.h"

#ifndef WM_COMMANDHELP
#define WM_COMMANDHELP 0x0365
#endif

// Registered when the library loads.
UINT g_nStdDlgsF1HelpMsg = ::RegisterWindowMessageA(STDDLGS_F1_HELP_MESSAGE);

namespace {

// The filter is a thread hook; the dialogs run on the user-interface thread.
thread_local int t_modalCount = 0;
// Nested modal dialogs share one hook: the first filter sets it, the last one removes it.
thread_local HHOOK t_hook = NULL;
thread_local HWND t_redirectFrom = NULL;
thread_local HWND t_redirectTo = NULL;

// Sees a dialog's messages before its modal loop dispatches them. F1 becomes a posted
// g_nStdDlgsF1HelpMsg to the parent of the control that had the key, with that control in wParam;
// the nonzero result drops the key itself.
LRESULT CALLBACK F1FilterProc(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = (MSG*)lParam;
  if (code == MSGF_DIALOGBOX && msg != NULL && msg->message == WM_KEYDOWN &&
      msg->wParam == VK_F1) {
    HWND target = ::GetParent(msg->hwnd);
    // In a file dialog the controls can belong to a frame around the CStdFileDialog window, whose
    // message map would then miss the request.
    if (target != NULL && target == t_redirectFrom && t_redirectTo != NULL) target = t_redirectTo;
    if (target != NULL) ::PostMessageA(target, g_nStdDlgsF1HelpMsg, (WPARAM)msg->hwnd, 0);
    return 1;
  }
  return ::CallNextHookEx(t_hook, code, wParam, lParam);
}

}  // namespace

CStdDlgF1Filter::CStdDlgF1Filter() {
  if (t_modalCount++ == 0)
    t_hook = ::SetWindowsHookExA(WH_MSGFILTER, F1FilterProc, NULL, ::GetCurrentThreadId());
}

CStdDlgF1Filter::~CStdDlgF1Filter() {
  if (--t_modalCount == 0 && t_hook != NULL) {
    ::UnhookWindowsHookEx(t_hook);
    t_hook = NULL;
  }
}

BOOL CStdDlgF1Filter::IsInstalled() { return t_hook != NULL; }

void CStdDlgF1Filter::Redirect(HWND from, HWND to) {
  // A NULL `to` clears the pair, so no target is left over after the file dialog ends.
  t_redirectFrom = to != NULL ? from : NULL;
  t_redirectTo = to;
}

// --- item helpers ---------------------------------------------------------------------------

CString StdDlgGetItemString(CWnd* dialog, int id) {
  CString text;
  CWnd* item = dialog != NULL ? dialog->GetDlgItem(id) : NULL;
  if (item != NULL) item->GetWindowText(text);
  return text;
}

int StdDlgGetItemLength(CWnd* dialog, int id) {
  CWnd* item = dialog != NULL ? dialog->GetDlgItem(id) : NULL;
  return item != NULL ? item->GetWindowTextLength() : 0;
}

// EnableWindow answers the earlier state: nonzero if the control was disabled. A missing control
// gives 0, like one already enabled.
int StdDlgEnableItem(CWnd* dialog, int id, int enable) {
  CWnd* item = dialog != NULL ? dialog->GetDlgItem(id) : NULL;
  return item != NULL ? item->EnableWindow(enable) : 0;
}

int StdDlgIsItemEnabled(CWnd* dialog, int id) {
  CWnd* item = dialog != NULL ? dialog->GetDlgItem(id) : NULL;
  return item != NULL && item->IsWindowEnabled() ? 1 : 0;
}

// Calls the system directly, not through the application object, so the help base of CStdWinApp is
// not added to a dialog's topic.
void StdDlgWinHelp(DWORD_PTR dwData, UINT nCmd) {
  CWnd* main = AfxGetMainWnd();
  CWinApp* app = AfxGetApp();
  ::WinHelpA(main != NULL ? main->GetSafeHwnd() : NULL,
             app != NULL ? app->m_pszHelpFilePath : NULL, nCmd, dwData);
}

// --- CStdModalDialog ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStdModalDialog, CDialog)

BEGIN_MESSAGE_MAP(CStdModalDialog, CDialog)
  ON_REGISTERED_MESSAGE(g_nStdDlgsF1HelpMsg, OnF1Help)
  ON_COMMAND(ID_HELP, OnHelp)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CStdModalDialog::CStdModalDialog(UINT id, CWnd* parent) : CDialog(id, parent), m_nHelpID(0) {}

CStdModalDialog::CStdModalDialog() : CDialog(), m_nHelpID(0) {}

INT_PTR CStdModalDialog::DoModal() {
  // Lives as long as the modal loop, so the hook goes on whichever path DoModal returns.
  CStdDlgF1Filter filter;
  return CDialog::DoModal();
}

void CStdModalDialog::WinHelp(DWORD_PTR dwData, UINT nCmd) { StdDlgWinHelp(dwData, nCmd); }

LRESULT CStdModalDialog::OnF1Help(WPARAM, LPARAM) {
  OnHelp();
  return 0;
}

void CStdModalDialog::OnHelp() {
  if (m_nHelpID != 0) WinHelp(m_nHelpID, HELP_CONTEXT);
}

void CStdModalDialog::OnDestroy() {
  // Sent even if no topic was shown; it must name the same main window as the requests before it.
  WinHelp(0, HELP_QUIT);
  CDialog::OnDestroy();
}

// --- CDisableF1Dialog -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDisableF1Dialog, CDialog)

BEGIN_MESSAGE_MAP(CDisableF1Dialog, CDialog)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CDisableF1Dialog::CDisableF1Dialog(UINT id) : CDialog(id, NULL) {}

// Nonzero tells the framework that the request is handled, which ends its search for a help topic.
LRESULT CDisableF1Dialog::OnCommandHelp(WPARAM, LPARAM) { return TRUE; }
