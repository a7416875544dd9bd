/*
 * Creates a list window for a kind string and looks after its life from there. Open picks the
 * class by kind, OnInitDialog marks and titles the window, OnDestroy notifies the opener, and
 * PostNcDestroy frees the object. Windows therefore live on the heap and must not be deleted by
 * the caller once created.
 */
#include "listwnd.h"

#include <string.h>

#include "cextstr.h"
#include "inboxwnd.h"
#include "mainapp.h"
#include "outbox/outboxwnd.h"
#include "sendlog/sendlogwnd.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CListWindow, CDialog)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChange)
END_MESSAGE_MAP()

BOOL IsRegionalSettingsChange(LPARAM lParam) {
  const char* section = reinterpret_cast<const char*>(lParam);
  // The section is null for changes that name none, so it is tested before the comparison.
  return section != NULL && _stricmp(section, "intl") == 0;
}

LRESULT CListWindow::OnSettingChange(WPARAM, LPARAM lParam) {
  if (!IsRegionalSettingsChange(lParam)) return 0;
  // The locale is read before the windows redraw, or they would paint with the old formats.
  CItemLocale::ReadAgain();
  OnRegionalSettingsChanged();
  return 0;
}

void CListWindow::OnRegionalSettingsChanged() { RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN); }

// The kind pointer is kept, not copied, so the string must outlive the window. The opener is kept
// as a handle, which OnDestroy can test even after its object is gone.
CListWindow::CListWindow(const char* kind, CWnd* notify)
    : m_pszKind(kind), m_hNotify(notify != NULL ? notify->GetSafeHwnd() : NULL) {}

CListWindow* CListWindow::Open(const char* kind, CWnd* notify) {
  if (strcmp(kind, kInBoxUIProperty) == 0) {
    CInboxWindow* inbox = new CInboxWindow(notify);
    if (!inbox->CreateWindowOf()) {
      delete inbox;
      return NULL;
    }
    inbox->ShowWindow(SW_SHOW);
    return inbox;
  }
  if (strcmp(kind, kOutBoxUIProperty) == 0) return COutboxWindow::Open(notify);
  if (strcmp(kind, kSendLogUIProperty) == 0) return CSendLogWindow::Open(notify);
  CListWindow* w = new CListWindow(kind, notify);
  if (!w->Create(IDD_LIST_WINDOW, NULL)) {
    delete w;
    return NULL;
  }
  w->ShowWindow(SW_SHOW);
  return w;
}

UINT CListWindow::GetNotifyNumber() const {
  if (strcmp(m_pszKind, kInBoxUIProperty) == 0) return 113;
  if (strcmp(m_pszKind, kOutBoxUIProperty) == 0) return 1506;
  // Any kind other than the two above is treated as the send log, as in OnInitDialog.
  return 1505;
}

BOOL CListWindow::OnInitDialog() {
  CDialog::OnInitDialog();
  MarkWindowOfKind(m_hWnd, m_pszKind);
  UINT title = IDS_SENDLOG_TITLE;
  if (strcmp(m_pszKind, kInBoxUIProperty) == 0) title = IDS_INBOX_TITLE;
  else if (strcmp(m_pszKind, kOutBoxUIProperty) == 0) title = IDS_OUTBOX_TITLE;
  SetWindowText(CResString(title) + " - " + MainProcess().title);
  HICON icon = static_cast<HICON>(
      ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_MAINAPP), IMAGE_ICON, 16, 16, 0));
  SetIcon(icon, TRUE);
  SetIcon(icon, FALSE);
  if (strcmp(m_pszKind, kInBoxUIProperty) != 0) CenterWindow();
  return TRUE;
}

void CListWindow::OnDestroy() {
  if (m_hNotify != NULL && ::IsWindow(m_hNotify))
    ::SendMessageA(m_hNotify, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, GetNotifyNumber()),
                   reinterpret_cast<LPARAM>(m_hWnd));
  CDialog::OnDestroy();
}

void CListWindow::PostNcDestroy() {
  // Whether this is the main window is settled before the delete, since no member may be touched
  // afterwards. m_pMainWnd is cleared so the thread keeps no pointer to a freed object.
  CWinThread* thread = AfxGetThread();
  bool main = thread != NULL && thread->m_pMainWnd == this;
  if (main) thread->m_pMainWnd = NULL;
  delete this;
  if (main) ::PostQuitMessage(0);
}
