#include "panel.h"

#include <string.h>

#include <vlfapi32.h>

#include "linectl.h"
#include "listwnd.h"
#include "mainapp.h"
#include "pleasewait.h"
#include "cextstr.h"
#include "resource.h"
#include "phoneres.h"
#include <cfgids.h>
#include <vlpcfg.h>
#include "utilshell.h"

BEGIN_MESSAGE_MAP(CPhonePanel, CDialog)
  ON_WM_TIMER()
  ON_WM_PARENTNOTIFY()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CPhonePanel::CPhonePanel() : m_dwPendingReceive(0), m_pszSearchKind(kMainUIProperty), m_lists(), m_pWait(NULL) {}

CPhonePanel::~CPhonePanel() { delete m_pWait; }

BOOL CPhonePanel::Create(CWnd* parent) { return CDialog::Create(IDD_PHONE_PANEL, parent); }

BOOL CPhonePanel::OnInitDialog() {
  CDialog::OnInitDialog();
  m_crBack = lcd::Colour(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, CFGKEY_PHONEBOOKUI "\\LCD", "BackgroundColor", 10));
  m_crLarge = lcd::Colour(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, CFGKEY_PHONEBOOKUI "\\LCD", "LargeFontColor", 0));
  m_crSmall = lcd::Colour(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, CFGKEY_PHONEBOOKUI "\\LCD", "SmallFontColor", 0));
  m_lcdBrush.CreateSolidBrush(m_crBack);
  m_lcd.Attach(this);
  SetTimer(kSecondTimer, 1000, NULL);
  m_dial.Attach(IDC_DIAL_COMBO, this);
  m_dial.Load();
  static CResString speedDial(IDS_PAGE_SPEEDDIAL), phonebook(IDS_PAGE_PHONEBOOK);
  if (m_tabs.Attach(IDC_TAB_PLACEHOLDER, this)) {
    m_tabs.AddPage(TAB_PAGE{IDD_PAGE_SPEEDDIAL, speedDial});
    m_tabs.AddPage(TAB_PAGE{IDD_PAGE_PHONEBOOK, phonebook});
  }
  return FALSE;
}

void CPhonePanel::RegisterPendingReceive(DWORD tickCount) {
  m_dwPendingReceive = tickCount != 0 ? tickCount : 1;
  if (m_pWait == NULL) m_pWait = new CPleaseWaitDialog(IDD_WAIT_RECEIVE, GetParent());
  SetTimer(kPendingTimer, 500, NULL);
}

void CPhonePanel::EndPendingReceive() {
  m_dwPendingReceive = 0;
  KillTimer(kPendingTimer);
  delete m_pWait;
  m_pWait = NULL;
}

void CPhonePanel::OnTimer(UINT_PTR id) {
  if (id == kSecondTimer) {
    m_lcd.Refresh();
    return;
  }
  if (id != kPendingTimer) {
    CDialog::OnTimer(id);
    return;
  }
  if (m_dwPendingReceive == 0) {
    EndPendingReceive();
    return;
  }
  if (FapiGetState(NULL, 0, 0) == 0) {
    EndPendingReceive();
    CWaitCursor wait;
    FaxTaskReceive();
  } else if ((m_pWait != NULL && m_pWait->IsCancelled()) || ::GetTickCount() - m_dwPendingReceive > kPendingLapseMs) {
    EndPendingReceive();
  }
}

int CPhonePanel::Slot(const char* kind) const {
  if (strcmp(kind, kInBoxUIProperty) == 0) return 0;
  if (strcmp(kind, kOutBoxUIProperty) == 0) return 1;
  if (strcmp(kind, kSendLogUIProperty) == 0) return 2;
  return -1;
}

CListWindow* CPhonePanel::GetListWindow(const char* kind) const {
  int slot = Slot(kind);
  return slot < 0 ? NULL : m_lists[slot];
}

void CPhonePanel::RememberListWindow(const char* kind, CListWindow* window) {
  int slot = Slot(kind);
  if (slot >= 0) m_lists[slot] = window;
}

// A list window tells that it closed: WM_DESTROY in the low word, its dialog number in the
// high word, the window in lParam.
void CPhonePanel::OnParentNotify(UINT message, LPARAM lParam) {
  if (LOWORD(message) != WM_DESTROY) return;
  for (CListWindow*& list : m_lists)
    if (list != NULL && list->GetSafeHwnd() == reinterpret_cast<HWND>(lParam)) list = NULL;
}

void CPhonePanel::Shutdown() {
  KillTimer(kSecondTimer);
  LineHangUp();
  EndPendingReceive();
  m_dial.Save();
  for (CListWindow*& list : m_lists) {
    if (list != NULL) {
      CListWindow* w = list;
      list = NULL;
      w->DestroyWindow();
    }
  }
}

// The display's statics and the tab frame take the display's colours.
HBRUSH CPhonePanel::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  const int id = wnd != NULL ? wnd->GetDlgCtrlID() : 0;
  if ((id >= IDC_LCD_FRAME && id <= IDC_LCD_NUMBER)) {
    dc->SetBkColor(m_crBack);
    dc->SetTextColor(id == IDC_LCD_NUMBER ? m_crLarge : m_crSmall);
    return static_cast<HBRUSH>(m_lcdBrush.GetSafeHandle());
  }
  return CDialog::OnCtlColor(dc, wnd, kind);
}
