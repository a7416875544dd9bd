#include "inboxwnd.h"

#include <stdio.h>

#include "cextstr.h"
#include "mainapp.h"
#include "resource.h"
#include "vlfapi32.h"
#include "mbxlink.h"
#include "vlpcfg.h"

namespace {
int g_columnTitles[colCount] = {IDS_COL_NAME, IDS_COL_NUMBER, IDS_COL_USERID,
                                IDS_COL_TYPE, IDS_COL_DATE,   IDS_COL_LENGTH};
const int kDefaultWidths[colCount] = {348, 348, 348, 276, 400, 260};
const char kWidthsKey[] = "Phone\\ViewMessage\\Widths";
const char kPlacementKey[] = "Phone\\ViewMessage\\Placement";
const UINT ID_LIST_REFRESH = 40007;
}  // namespace

BEGIN_MESSAGE_MAP(CInboxWindow, CListWindow)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_CBN_SELCHANGE(IDC_INBOX_MAILBOX, OnMailboxChanged)
  ON_COMMAND(ID_LIST_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CInboxWindow::CInboxWindow(CWnd* notify)
    : CListWindow(kInBoxUIProperty, notify),
      m_pSelection(new CMailboxSelection(this, &m_Combo, &m_List)),
      m_pTitle(new CExtListTitle(g_columnTitles, colCount)) {}

BOOL CInboxWindow::CreateWindowOf() { return Create(IDD_INBOX, NULL); }

BOOL CInboxWindow::OnInitDialog() {
  CListWindow::OnInitDialog();
  ACCEL refresh = {FVIRTKEY, VK_F5, (WORD)ID_LIST_REFRESH};
  m_hAccel = ::CreateAcceleratorTableA(&refresh, 1);
  MakeMessageFonts(this);
  m_Combo.SubclassDlgItem(IDC_INBOX_MAILBOX, this);
  CRect place;
  GetDlgItem(IDC_INBOX_LIST)->GetWindowRect(&place);
  ScreenToClient(&place);
  m_List.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_EXTENDEDSEL | LBS_NOTIFY, place, this,
                IDC_INBOX_LIST + 100);
  m_List.SetWindowPos(GetDlgItem(IDC_INBOX_MAILBOX), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_List.SetTitleItem(m_pTitle);
  int fields[colCount], sorts[colCount], widths[colCount];
  for (int i = 0; i < colCount; ++i) {
    fields[i] = sorts[i] = i;
    char name[8];
    snprintf(name, sizeof name, "%02d", i);
    const int stored = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, name, 0);
    widths[i] = stored > 0 ? stored : kDefaultWidths[i];
  }
  m_List.SetFieldOrder(fields, colCount);
  m_List.SetColumnSortOrder(sorts, colCount);
  m_List.SetFieldWidths(widths, colCount);
  m_List.LoadSortOrder(kViewMessageKey, "Sort", colDate);
  RestorePlacement();

  mbx::HaveMailboxesChanged(&m_lMailboxStamp);
  m_pSelection->FillMailboxCombo();
  m_pSelection->RestoreMailbox();
  Refresh();
  SetTimer(1, 1000, NULL);
  return TRUE;
}

BOOL CInboxWindow::PreTranslateMessage(MSG* msg) {
  if (m_hAccel && ::TranslateAcceleratorA(m_hWnd, m_hAccel, msg)) return TRUE;
  return CListWindow::PreTranslateMessage(msg);
}

void CInboxWindow::Refresh() {
  int shown = 0, total = 0;
  m_pSelection->Refresh(&shown, &total);
  FapiQueueChanged(m_pSelection->GetAccessHandle(), FAPI_QUEUE_RECEIVED, &m_dwStamp);
  CString title = CResString(IDS_INBOX_TITLE);
  if (shown < total) {
    char count[64];
    snprintf(count, sizeof count, CResString(IDS_SHOWN_OF), shown, total);
    title += CString(" ") + count;
  }
  SetWindowText(title + " - " + MainProcess().title);
}

void CInboxWindow::OnRefresh() { Refresh(); }

void CInboxWindow::OnMailboxChanged() {
  m_pSelection->OnComboChanged();
  Refresh();
}

void CInboxWindow::OnTimer(UINT_PTR) {
  if (FapiQueueChanged(m_pSelection->GetAccessHandle(), FAPI_QUEUE_RECEIVED, &m_dwStamp)) Refresh();
  if (mbx::HaveMailboxesChanged(&m_lMailboxStamp)) {
    const long selected = m_pSelection->GetMailbox();
    m_pSelection->FillMailboxCombo();
    m_Combo.SetCurSel(m_Combo.FindMailbox(selected));
  }
}

void CInboxWindow::RestorePlacement() {
  CString text = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kPlacementKey, "00", "");
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  int v[10];
  if (!text.IsEmpty() && sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                &v[6], &v[7], &v[8], &v[9]) == 10 &&
      v[7] > v[6] && v[9] > v[8]) {
    wp.showCmd = v[0] == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp.flags = (UINT)v[1];
    wp.ptMinPosition = CPoint(v[2], v[3]);
    wp.ptMaxPosition = CPoint(v[4], v[5]);
    wp.rcNormalPosition = CRect(v[6], v[8], v[7], v[9]);
    SetWindowPlacement(&wp);
  } else {
    SetWindowPos(NULL, 0, 0, 700, 350, SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
  }
  CRect client;
  GetClientRect(&client);
  ArrangeControls(client.Width(), client.Height());
}

void CInboxWindow::SaveSettings() {
  int widths[colCount] = {};
  m_List.GetFieldWidths(widths, colCount);
  for (int i = 0; i < colCount; ++i) {
    char name[8];
    snprintf(name, sizeof name, "%02d", i);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, name, (unsigned long)widths[i]);
  }
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (GetWindowPlacement(&wp)) {
    char text[160];
    snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", (int)wp.showCmd, (int)wp.flags,
             (int)wp.ptMinPosition.x, (int)wp.ptMinPosition.y, (int)wp.ptMaxPosition.x, (int)wp.ptMaxPosition.y,
             (int)wp.rcNormalPosition.left, (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.top,
             (int)wp.rcNormalPosition.bottom);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, kPlacementKey, "00", text);
  }
  if (m_pSelection->GetMailbox() >= 0) m_pSelection->SaveMailbox();
}

void CInboxWindow::ArrangeControls(int cx, int cy) {
  if (!m_List.GetSafeHwnd()) return;
  CWnd* close = GetDlgItem(IDCANCEL);
  CRect button;
  close->GetWindowRect(&button);
  CRect list;
  m_List.GetWindowRect(&list);
  ScreenToClient(&list);
  const int margin = list.left;
  close->SetWindowPos(NULL, cx - margin - button.Width(), cy - margin - button.Height(), 0, 0,
                      SWP_NOZORDER | SWP_NOSIZE);
  m_List.SetWindowPos(NULL, 0, 0, cx - 2 * margin, cy - list.top - 2 * margin - button.Height(),
                      SWP_NOZORDER | SWP_NOMOVE);
}

void CInboxWindow::OnSize(UINT type, int cx, int cy) {
  CListWindow::OnSize(type, cx, cy);
  if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) ArrangeControls(cx, cy);
}

void CInboxWindow::OnDestroy() {
  KillTimer(1);
  SaveSettings();
  m_pSelection->Clear();
  delete m_pSelection;
  m_pSelection = nullptr;
  if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
  CListWindow::OnDestroy();
}
