// Cancellable jobs, print jobs with their abort procedure, and the job-status dialog.
#include "printjob.h"

#if __has_include(<afxpriv.h>)
#include <afxpriv.h>
#endif

#include "stdwinapp.h"

#ifndef WM_COMMANDHELP
#define WM_COMMANDHELP 0x0365
#endif

UINT g_nJobStatusIsCancelledMsg = ::RegisterWindowMessageA(JOBSTATUS_ISCANCELLED_MESSAGE);

// ---- CJob ----

CJob::CJob() : m_hJobWnd(NULL), m_bCancelled(0) {}

int CJob::IsCancelled(int pump)
{
  HWND lastPaint = NULL;
  bool painted = false;
  MSG msg;
  while (!m_bCancelled && pump)
  {
    if (!::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
      break;
    if (msg.message == WM_QUIT)
    {
      // The program is ending: leave the quit message for the loop that ends it.
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    const bool window = m_hJobWnd && ::IsWindow(m_hJobWnd);
    if (!window || !::IsDialogMessage(m_hJobWnd, &msg))
    {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    if (m_hJobWnd && ::IsWindow(m_hJobWnd) &&
        ::SendMessage(m_hJobWnd, g_nJobStatusIsCancelledMsg, 0, 0))
      m_bCancelled = TRUE;
    // A window that keeps asking to be painted must not hold the loop.
    if (msg.message == WM_PAINT)
    {
      if (painted && msg.hwnd == lastPaint)
        break;
      painted = true;
      lastPaint = msg.hwnd;
    }
  }
  return m_bCancelled;
}

// ---- CPrintJob ----

CMapPtrToPtr CPrintJob::JobMap(10);

CPrintJob::CPrintJob() : m_hJobDC(NULL) {}

CPrintJob::~CPrintJob()
{
  if (m_hJobDC)
    JobMap.RemoveKey(m_hJobDC);
}

void CPrintJob::SetJobDC(HDC dc)
{
  if (m_hJobDC)
    JobMap.RemoveKey(m_hJobDC);
  m_hJobDC = dc;
  if (dc)
  {
    JobMap.SetAt(dc, this);
    ::SetAbortProc(dc, AbortProc);
  }
}

BOOL CALLBACK CPrintJob::AbortProc(HDC dc, int code)
{
  if (code != 0 && code != SP_OUTOFDISK)
    return FALSE;
  void* job = NULL;
  if (!JobMap.Lookup(dc, job) || !job)
    return TRUE;
  try
  {
    return !static_cast<CPrintJob*>(job)->IsCancelled(1);
  }
  catch (CException* e)
  {
    // Nothing may unwind into the spooler: a failure while pumping ends the job.
    e->Delete();
    return FALSE;
  }
}

// ---- CJobStatusDialog ----

BEGIN_MESSAGE_MAP(CJobStatusDialog, CDialog)
  ON_REGISTERED_MESSAGE(g_nJobStatusIsCancelledMsg, OnIsCancelled)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CJobStatusDialog::CJobStatusDialog(UINT id, CWnd* owner)
    : m_bCancelled(0), m_hOwner(owner ? owner->GetSafeHwnd() : NULL), m_nTemplateID(id), m_bDisableF1(0)
{
}

CJobStatusDialog::~CJobStatusDialog()
{
  if (m_hWnd)
    DestroyWindow();
}

BOOL CJobStatusDialog::Create()
{
  HWND owner = m_hOwner;
  if (!owner)
  {
    CWnd* main = AfxGetMainWnd();
    owner = main ? main->GetSafeHwnd() : NULL;
  }
  const HWND active = ::GetActiveWindow();
  if (!CDialog::Create(MAKEINTRESOURCE(m_nTemplateID), owner ? CWnd::FromHandle(owner) : NULL))
    return FALSE;
  m_hActiveBefore = active;
  m_hDisabledOwner = NULL;
  if (owner)
  {
    ::UpdateWindow(owner);
    // Only an owner this dialog disables is enabled again at its end: one disabled already
    // belongs to a modal dialog that is still up.
    if (::IsWindowEnabled(owner))
    {
      ::EnableWindow(owner, FALSE);
      m_hDisabledOwner = owner;
    }
  }
  // The caller's template need not be visible: the dialog is shown (and takes the keyboard
  // its disabled owner cannot have) rather than left hidden with the owner locked.
  if (!IsWindowVisible())
    ShowWindow(SW_SHOW);
  UpdateWindow();
  return TRUE;
}

void PlaceJobStatusWindow(CWnd* wnd)
{
  // Centred on a visible owner; without one, centred across the screen and vertically a
  // little above the middle of its work height.
  HWND owner = ::GetWindow(wnd->m_hWnd, GW_OWNER);
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
  {
    wnd->CenterWindow(CWnd::FromHandle(owner));
    return;
  }
  CRect rect;
  wnd->GetWindowRect(&rect);
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - rect.Width()) / 2;
  const int y = (::GetSystemMetrics(SM_CYFULLSCREEN) - rect.Height()) / 2 -
                ::GetSystemMetrics(SM_CYCAPTION) / 2 - ::GetSystemMetrics(SM_CYICON);
  wnd->SetWindowPos(NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CJobStatusDialog::OnInitDialog()
{
  PlaceJobStatusWindow(this);
  return TRUE;
}

void CJobStatusDialog::ShowStatusText(UINT itemId, const char* text)
{
  if (!m_hWnd && !Create())
    return;
  CString current;
  GetDlgItemText(itemId, current);
  if (current != (text ? text : ""))
    SetDlgItemText(itemId, text ? text : "");
  UpdateWindow();
}

int CJobStatusDialog::IsCancelled(int pump)
{
  if (pump)
  {
    CStdWinApp* app = GetStdApp();
    if (app && !app->ProcessMessages())
      return 0;
  }
  return m_bCancelled;
}

void CJobStatusDialog::OnCancel() { m_bCancelled = TRUE; }

LRESULT CJobStatusDialog::OnIsCancelled(WPARAM, LPARAM) { return m_bCancelled; }

LRESULT CJobStatusDialog::OnCommandHelp(WPARAM, LPARAM)
{
  if (m_bDisableF1)
    return m_bDisableF1;
  return Default();
}

BOOL CJobStatusDialog::DestroyWindow()
{
  if (!m_hWnd)
    return FALSE;
  const HWND disabled = m_hDisabledOwner, before = m_hActiveBefore;
  m_hDisabledOwner = m_hActiveBefore = NULL;
  if (disabled && ::IsWindow(disabled))
    ::EnableWindow(disabled, TRUE);
  // The window that was active before takes the activation back, rather than the one the
  // system would pick next.
  if (::GetActiveWindow() == m_hWnd && before && before != m_hWnd && ::IsWindow(before) &&
      ::IsWindowEnabled(before) && ::IsWindowVisible(before))
    ::SetActiveWindow(before);
  return CDialog::DestroyWindow();
}
