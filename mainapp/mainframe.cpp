/*
 * Runs the main window, a modeless dialog that stacks a toolbar over the phone panel and sizes
 * itself around both. OnInitDialog builds the parts, then Layout computes the size and PlaceWindow
 * the position, which depends on that size. A one-second timer polls the fax state and adjusts the
 * Cancel and Receive buttons. Bar visibility, icon size and position are kept in the configuration
 * under HKEY_LOCAL_MACHINE. The window owns its object: Shutdown destroys the window, and
 * PostNcDestroy then deletes the object.
 */
#include "mainframe.h"

#include <string.h>

#include <cfgids.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#include "cextstr.h"
#include "listwnd.h"
#include "mainapp.h"
#include "music/music.h"
#include "notify/notify.h"
#include "speeddial/speeddial.h"
#include "resource.h"
#include "utilshell.h"

namespace {

const char kPhoneKey[] = CFGKEY_PHONE;
const char kPositionKey[] = CFGKEY_PHONE "\\MainWindow\\Position";
const int kMargin = 10;
const int kRinging = 20;

struct BarEntry {
  UINT command;  // 0: separator
  UINT large;
  UINT small;
};
const BarEntry kBarEntries[] = {
    {0, 0, 0},
    {ID_BAR_SEND, IDB_BAR_SEND_LARGE, IDB_BAR_SEND_SMALL},
    {ID_BAR_RECEIVE, IDB_BAR_RECEIVE_LARGE, IDB_BAR_RECEIVE_SMALL},
    {ID_BAR_CANCEL, IDB_BAR_CANCEL_LARGE, IDB_BAR_CANCEL_SMALL},
    {0, 0, 0},
    {ID_BAR_SENDLOG, IDB_BAR_SENDLOG_LARGE, IDB_BAR_SENDLOG_SMALL},
    {ID_BAR_PHONEBOOK, IDB_BAR_PHONEBOOK_LARGE, IDB_BAR_PHONEBOOK_SMALL},
    {0, 0, 0},
    {ID_BAR_CONFIG, IDB_BAR_CONFIG_LARGE, IDB_BAR_CONFIG_SMALL},
    {ID_BAR_MAILBOX, IDB_BAR_MAILBOX_LARGE, IDB_BAR_MAILBOX_SMALL},
};

BOOL VoiceFeatures() { return GetConfigOption(CFG_VOICE_FEATURES, 0) != 0; }

void Warn(CWnd* owner, UINT message) {
  ::MessageBoxA(owner->GetSafeHwnd(), CResString(message), CResString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

}  // namespace

// ---- Etched line -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEtchedLine, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CEtchedLine::Create(const RECT& rect, CWnd* parent) {
  return CStatic::Create("", WS_CHILD | WS_VISIBLE, rect, parent, 0xFFFF);
}

// One row in the button-shadow colour over one row in the button-highlight colour.
void CEtchedLine::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, ::GetSysColor(COLOR_BTNSHADOW));
  dc.FillSolidRect(rc.left, rc.top + 1, rc.Width(), 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
}

// ---- Button bar ------------------------------------------------------------------------------

CButtonBar::CButtonBar() : m_nHeight(0) {}

// The height follows from the buttons, not from rect's bottom: large gives 38 + 8 = 46 pixels with
// the etched line at rows 42 and 43, small gives 22 + 8 = 30 with the line at 26 and 27. The new
// buttons come up enabled, so callers run Layout afterwards to restore their state.
BOOL CButtonBar::Fill(CWnd* parent, const CRect& rect, BOOL large, BOOL withMailbox) {
  if (m_line.GetSafeHwnd() != NULL) m_line.DestroyWindow();
  if (GetSafeHwnd() != NULL) DestroyWindow();
  const CSize button = large ? CSize(38, 38) : CSize(22, 22);
  const CSize bitmap = large ? CSize(32, 32) : CSize(16, 16);
  m_nHeight = button.cy + 8;
  CRect rc(rect.left, rect.top, rect.right, rect.top + m_nHeight);
  if (!Create(WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, rc,
              parent, IDC_BUTTON_BAR))
    return FALSE;
  // The line is a child of the parent, not of the toolbar, so destroying or hiding the bar leaves
  // it alone and both have to be handled separately.
  m_line.Create(CRect(rc.left, rc.bottom - 4, rc.right, rc.bottom - 2), parent);
  // The control must know the structure size before buttons are added, and the bitmap size before
  // the first AddBitmap.
  SetButtonStructSize(sizeof(TBBUTTON));
  SetBitmapSize(bitmap);
  SetButtonSize(button);
  TBBUTTON buttons[sizeof kBarEntries / sizeof kBarEntries[0]];
  int count = 0;
  for (const BarEntry& e : kBarEntries) {
    if (e.command == ID_BAR_MAILBOX && !withMailbox) continue;
    TBBUTTON& b = buttons[count++];
    memset(&b, 0, sizeof b);
    if (e.command == 0) {
      b.fsStyle = TBSTYLE_SEP;
      continue;
    }
    b.iBitmap = AddBitmap(1, large ? e.large : e.small);
    b.idCommand = int(e.command);
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_BUTTON;
  }
  AddButtons(count, buttons);
  AutoSize();
  return TRUE;
}

// ---- Main window -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMainFrameDialog, CDialog)
  ON_WM_CLOSE()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChange)
  ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
  ON_WM_INITMENUPOPUP()
  ON_COMMAND(ID_SEND_FAX, OnSendFax)
  ON_COMMAND(ID_BAR_SEND, OnSendFax)
  ON_COMMAND(ID_MANUAL_RECEIVE, OnManualReceive)
  ON_COMMAND(ID_BAR_RECEIVE, OnManualReceive)
  ON_COMMAND(ID_CANCEL_CALL, OnCancelCall)
  ON_COMMAND(ID_BAR_CANCEL, OnCancelCall)
  ON_COMMAND(ID_FILE_EXIT, OnExit)
  ON_COMMAND(ID_FILE_INBOX, OnInbox)
  ON_COMMAND(ID_FILE_OUTBOX, OnOutbox)
  ON_COMMAND(ID_FILE_SENDLOG, OnSendLog)
  ON_COMMAND(ID_BAR_SENDLOG, OnSendLog)
  ON_COMMAND(ID_FILE_PHONEBOOK, OnPhonebook)
  ON_COMMAND(ID_BAR_PHONEBOOK, OnPhonebook)
  ON_COMMAND(ID_VIEW_BUTTONBAR, OnButtonBar)
  ON_COMMAND(ID_VIEW_LARGEICONS, OnLargeIcons)
  ON_COMMAND(ID_AUTO_ANSWER, OnAutoAnswer)
  ON_COMMAND(ID_CONFIG_PROGRAM, OnProgramConfig)
  ON_COMMAND(ID_BAR_CONFIG, OnProgramConfig)
  ON_COMMAND(ID_CONFIG_MAILBOXES, OnMailboxConfig)
  ON_COMMAND(ID_BAR_MAILBOX, OnMailboxConfig)
  ON_COMMAND(ID_DIALING_PROPERTIES, OnDialingProperties)
  ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
  ON_COMMAND(ID_APP_ABOUT_BOX, OnAbout)
  ON_COMMAND(ID_SPEED_DIAL, OnSpeedDial)
  ON_COMMAND(ID_CONFIG_NOTIFICATION, OnNotification)
  ON_COMMAND(ID_MUSIC_ON_HOLD, OnMusicOnHold)
END_MESSAGE_MAP()

CMainFrameDialog::CMainFrameDialog()
    : m_hIcon(NULL), m_bBarShown(TRUE), m_bLargeIcons(TRUE), m_nLastActivity(0), m_dwStatusStamp(0),
      m_bFaxActivity(FALSE) {}

// The window may end while CDialog::Create still runs, and PostNcDestroy then deletes this object.
// The flag lives on the stack, so it can be read afterwards without touching a member.
BOOL CMainFrameDialog::Create() {
  bool ended = false;
  m_pEnded = &ended;
  const BOOL created = CDialog::Create(IDD_MAIN_FRAME, NULL);
  if (ended) return FALSE;  // the window's end deleted the object
  // The flag goes out of scope on return; a pointer left behind would make PostNcDestroy write
  // into a dead stack frame.
  m_pEnded = nullptr;
  // No window was made, so PostNcDestroy did not run and the object has to be deleted here.
  if (!created) delete this;
  return created;
}

BOOL CMainFrameDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_panel.Create(this)) return FALSE;
  SetWindowText(MainProcess().title);

  // InitInstance still holds the start-up lock here, so a copy that searches for this kind later
  // finds the window.
  MarkWindowOfKind(m_hWnd, kMainUIProperty);

  m_hIcon = static_cast<HICON>(
      ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_MAINAPP), IMAGE_ICON, 16, 16, 0));
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  if (CMenu* sys = GetSystemMenu(FALSE)) sys->EnableMenuItem(SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);

  m_bLargeIcons = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPhoneKey, "LargeIconsEnabled", 1) != 0;
  CWnd* placeholder = GetDlgItem(IDC_BAR_PLACEHOLDER);
  placeholder->ShowWindow(SW_HIDE);
  placeholder->GetWindowRect(&m_rcBar);
  ScreenToClient(&m_rcBar);
  m_bar.Fill(this, m_rcBar, m_bLargeIcons, VoiceFeatures());

  m_bBarShown = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPhoneKey, "ButtonBarEnabled", 1) != 0;
  Layout();
  PlaceWindow();

  SetTimer(kTimerID, 1000, NULL);
  m_bar.EnableButton(ID_BAR_CANCEL, FALSE);
  ShowWindow(SW_SHOW);
  return TRUE;
}

// Receive is enabled when no request is waiting, no fax task is active and FapiGetState returns 0,
// the same state test by which OnManualReceive chooses to receive at once.
void CMainFrameDialog::UpdateReceiveButton() {
  BOOL enable = !m_panel.HasPendingReceive() && FaxTaskActivity() == 0 && FapiGetState(NULL, 0, 0) == 0;
  m_bar.EnableButton(ID_BAR_RECEIVE, enable);
}

// Fits the window to its contents. With a large bar of 46 pixels the panel starts at y = 56 and
// the client height is the panel's plus 66; with the bar hidden the panel starts at 10 and the
// height is the panel's plus 20.
void CMainFrameDialog::Layout() {
  m_bar.ShowWindow(m_bBarShown ? SW_SHOW : SW_HIDE);
  m_bar.GetEtchedLine().ShowWindow(m_bBarShown ? SW_SHOW : SW_HIDE);
  m_bar.EnableButton(ID_BAR_CANCEL, m_bFaxActivity);
  UpdateReceiveButton();

  const int barHeight = m_bBarShown ? m_bar.GetBarHeight() : 0;
  CRect panel;
  m_panel.GetWindowRect(&panel);
  m_panel.SetWindowPos(NULL, kMargin, barHeight + kMargin, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  // SetWindowPos takes the outer size, so the share of frame, caption and menu is measured as
  // window minus client and added.
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  const int ncWidth = window.Width() - client.Width();
  const int ncHeight = window.Height() - client.Height();
  SetWindowPos(NULL, 0, 0, ncWidth + panel.Width() + 2 * kMargin, ncHeight + panel.Height() + barHeight + 2 * kMargin,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_panel.ShowWindow(SW_SHOW);
  RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CMainFrameDialog::PlaceWindow() {
  CRect window;
  GetWindowRect(&window);
  const BOOL center = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "CenterFlag", 0) != 0;
  // The present position is the default, so without stored values the window stays put.
  // Coordinates pass through DWORD: -5 is stored as 0xFFFFFFFB, and the cast to int makes it -5
  // again.
  const int x = int(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "XOrigin", DWORD(window.left)));
  const int y = int(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "YOrigin", DWORD(window.top)));
  // Just the caption strip is tested: a position that shows none of it on the primary screen is
  // dropped, since the user could not drag the window back by it.
  CRect caption(x, y, x + window.Width(), y + ::GetSystemMetrics(SM_CYCAPTION));
  CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  CRect common;
  if (center) {
    CenterWindow(CWnd::GetDesktopWindow());
  } else if (common.IntersectRect(&caption, &screen)) {
    SetWindowPos(NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A position stored for a lower window (the compact panel) may leave a taller one running
  // off the bottom of the work area: it moves up as far as needed, never above the top.
  CRect placed, work;
  GetWindowRect(&placed);
  if (::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) && placed.bottom > work.bottom) {
    // With a work area from 0 to 860, a window from 500 to 900 overruns by 40 and moves to 460;
    // one from 100 to 1100 would need -140 and stops at 0.
    const int top = placed.top - (placed.bottom - work.bottom) < work.top ? work.top : placed.top - (placed.bottom - work.bottom);
    SetWindowPos(NULL, placed.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CMainFrameDialog::SavePosition() {
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = sizeof wp;
  // rcNormalPosition is the restored place, so closing a minimised window does not store its
  // iconic position.
  if (!GetWindowPlacement(&wp)) return;
  const long x = long(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "XOrigin", 0));
  const long y = long(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "YOrigin", 0));
  // An unmoved window leaves all three values alone. A moved one also clears CenterFlag, which
  // would otherwise make PlaceWindow ignore the stored origin.
  if (wp.rcNormalPosition.left != x || wp.rcNormalPosition.top != y) {
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "XOrigin", DWORD(wp.rcNormalPosition.left));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "YOrigin", DWORD(wp.rcNormalPosition.top));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "CenterFlag", 0);
  }
}

// DestroyWindow comes last: it runs PostNcDestroy, which deletes this object, so neither this
// method nor its callers may touch a member after it. The position has to be read while the window
// still exists.
void CMainFrameDialog::Shutdown() {
  KillTimer(kTimerID);
  SavePosition();
  m_panel.Shutdown();
  DestroyWindow();
}

void CMainFrameDialog::PostNcDestroy() {
  // The program ends with its main window.
  CWinThread* thread = AfxGetThread();
  // Kept in a local because the last line needs it after the object is gone. While Create runs,
  // CreateMainWindow has not set m_pMainWnd yet, so a failed creation posts no quit message from
  // here.
  const bool main = thread != NULL && thread->m_pMainWnd == this;
  if (main) thread->m_pMainWnd = NULL;
  if (m_hIcon != NULL) ::DestroyIcon(m_hIcon);
  if (m_pEnded != nullptr) *m_pEnded = true;
  delete this;
  if (main) ::PostQuitMessage(0);
}

void CMainFrameDialog::OnClose() { Shutdown(); }
void CMainFrameDialog::OnExit() { Shutdown(); }

void CMainFrameDialog::OnTimer(UINT_PTR id) {
  if (id != kTimerID) {
    CDialog::OnTimer(id);
    return;
  }
  if (FapiCounterChanged(FAPI_COUNTER_STATUS, &m_dwStatusStamp)) {
    FAPI_STATUS status;
    memset(&status, 0, sizeof status);
    FapiGetStatus(&status, sizeof status);
    // The pop-up reacts to the change into ringing: going from 0 to 20 restores the window, a
    // further status with 20 does not, so a user who minimises it during the ringing is left
    // alone.
    if (status.Activity == kRinging && m_nLastActivity != kRinging && GetConfigOption(CFG_RING_POPUP, 0) != 0)
      ShowWindow(SW_RESTORE);
    m_nLastActivity = status.Activity;
  }
  const WORD activity = FaxTaskActivity();
  if (activity != 0 && !m_bFaxActivity) {
    m_bar.EnableButton(ID_BAR_CANCEL, TRUE);
    m_bFaxActivity = TRUE;
  } else if (activity == 0 && m_bFaxActivity) {
    m_bar.EnableButton(ID_BAR_CANCEL, FALSE);
    m_bFaxActivity = FALSE;
  }
  UpdateReceiveButton();
}

void CMainFrameDialog::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
  dc.DrawIcon((rc.Width() - cx + 1) / 2, (rc.Height() - cy + 1) / 2, m_hIcon);
}

LRESULT CMainFrameDialog::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

// Tool tips: the string resource of the button's command.
BOOL CMainFrameDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr->code == TTN_GETDISPINFOA) {
    NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    // The control reads lpszText after this handler has returned, so the string must outlive the
    // call; the next tip overwrites it.
    static CString text;
    text = CResString(UINT(hdr->idFrom));
    info->lpszText = const_cast<char*>((const char*)text);
    *pResult = 0;
    return TRUE;
  }
  if (hdr->code == TTN_GETDISPINFOW) {
    NMTTDISPINFOW* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    CResString text(UINT(hdr->idFrom));
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, info->szText, sizeof info->szText / sizeof info->szText[0]);
    info->lpszText = info->szText;
    *pResult = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// Each time a menu opens: its items as the template holds them, the voice items only with
// the voice features, and the check marks of the current settings.
void CMainFrameDialog::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CDialog::OnInitMenuPopup(popup, index, sysMenu);
  if (sysMenu || popup == NULL) return;
  AdjustMenu(popup);
}

// Finds the opening popup by its handle in the menu bar and takes the popup at the same position
// from a fresh copy of IDR_MAINMENU. The popups of the bar must therefore keep the order of the
// template. A nested popup is not found and stays as it is.
void CMainFrameDialog::AdjustMenu(CMenu* popup) {
  CMenu* bar = GetMenu();
  if (bar == NULL) return;
  int position = -1;
  for (int i = 0; i < int(bar->GetMenuItemCount()); ++i)
    if (bar->GetSubMenu(i) != NULL && bar->GetSubMenu(i)->m_hMenu == popup->m_hMenu) position = i;
  if (position < 0) return;

  HMENU source = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINMENU));
  HMENU sourcePopup = source != NULL ? ::GetSubMenu(source, position) : NULL;
  // The old items go only once the template popup is loaded, so a failed load leaves a usable
  // menu.
  if (sourcePopup != NULL) {
    while (::GetMenuItemCount(popup->m_hMenu) > 0) ::DeleteMenu(popup->m_hMenu, 0, MF_BYPOSITION);
    for (int i = 0; i < ::GetMenuItemCount(sourcePopup); ++i) {
      char text[128] = {};
      MENUITEMINFOA item;
      memset(&item, 0, sizeof item);
      item.cbSize = sizeof item;
      item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING | MIIM_STATE;
      item.dwTypeData = text;
      item.cch = sizeof text;
      if (!::GetMenuItemInfoA(sourcePopup, UINT(i), TRUE, &item)) continue;
      item.dwTypeData = text;
      ::InsertMenuItemA(popup->m_hMenu, UINT(::GetMenuItemCount(popup->m_hMenu)), TRUE, &item);
    }
  }
  if (source != NULL) ::DestroyMenu(source);

  // The rules and check marks follow the copy, which would wipe out any change made before it.
  m_panel.ApplyMenuRules(popup);
  popup->CheckMenuItem(ID_VIEW_BUTTONBAR, MF_BYCOMMAND | (m_bBarShown ? MF_CHECKED : MF_UNCHECKED));
  popup->CheckMenuItem(ID_VIEW_LARGEICONS, MF_BYCOMMAND | (m_bLargeIcons ? MF_CHECKED : MF_UNCHECKED));
}

BOOL CMainFrameDialog::StartHostProgram(int id, UINT message) {
  CString path = GetConfigString(id, 0);
  if (!path.IsEmpty()) {
    // The command line repeats the program path in quotes, so the started program reads no
    // arguments from a path with blanks.
    CString commandLine = "\"" + path + "\"";
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    // CreateProcess asks for a writable command line, hence GetBuffer; ReleaseBuffer follows
    // whether the start succeeds or fails.
    if (::CreateProcessA(path, commandLine.GetBuffer(0), NULL, NULL, FALSE, NORMAL_PRIORITY_CLASS, NULL, NULL, &si,
                         &pi)) {
      commandLine.ReleaseBuffer();
      ::CloseHandle(pi.hThread);
      ::CloseHandle(pi.hProcess);
      return TRUE;
    }
    commandLine.ReleaseBuffer();
  }
  Warn(this, message);
  return FALSE;
}

void CMainFrameDialog::OnSendFax() { StartHostProgram(CFGSTR_SEND_FAX_PROGRAM, IDS_NO_SEND_FAX); }
void CMainFrameDialog::OnProgramConfig() { StartHostProgram(CFGSTR_CONFIG_PROGRAM, IDS_NO_CONFIGURATION); }
void CMainFrameDialog::OnMailboxConfig() { StartHostProgram(CFGSTR_MAILBOX_PROGRAM, IDS_NO_MAILBOX_MANAGER); }
void CMainFrameDialog::OnPhonebook() { StartHostProgram(CFGSTR_PHONEBOOK_PROGRAM, IDS_NO_PHONEBOOK); }

void CMainFrameDialog::OnManualReceive() {
  // A nonzero state turns the click into a waiting request in the panel, stamped with the current
  // tick count.
  if (FapiGetState(NULL, 0, 0) != 0) {
    if (!LoadLineSteward(m_panel.GetSafeHwnd(), NULL)) Warn(this, IDS_NO_LINE_STEWARD);
    m_panel.RegisterPendingReceive(::GetTickCount());
    UpdateReceiveButton();
    return;
  }
  m_panel.ReceiveNow();
}

// The Cancel button is not changed here; OnTimer disables it once FaxTaskActivity returns 0.
void CMainFrameDialog::OnCancelCall() {
  CWaitCursor wait;
  FaxTaskAbort();
}

// Looks in three places in turn: a list window the panel remembers, one that any running copy
// shows, and last a new one.
void CMainFrameDialog::ShowListWindow(const char* kind) {
  if (CListWindow* own = m_panel.GetListWindow(kind)) {
    own->ShowWindow(SW_RESTORE);
    // With a dialog open on top of the list, the dialog is the window to raise; without one the
    // call returns the list itself.
    CWnd* popup = own->GetLastActivePopup();
    (popup != NULL ? popup : own)->BringWindowToTop();
    return;
  }
  m_panel.SetSearchKind(kind);
  if (HWND other = FindWindowOfKind(kind)) {
    ::ShowWindow(other, SW_RESTORE);
    ::SetForegroundWindow(other);
    return;
  }
  // Remembered so that the next call takes the first branch; a failed open stores nothing.
  if (CListWindow* list = CListWindow::Open(kind, &m_panel)) m_panel.RememberListWindow(kind, list);
}

// The notice reaches top-level windows only: the phone panel, a child, hears it from here.
LRESULT CMainFrameDialog::OnSettingChange(WPARAM wParam, LPARAM lParam) {
  if (m_panel.GetSafeHwnd() != NULL) m_panel.SendMessage(WM_SETTINGCHANGE, wParam, lParam);
  return 0;
}

void CMainFrameDialog::OnInbox() { ShowListWindow(kInBoxUIProperty); }
void CMainFrameDialog::OnOutbox() { ShowListWindow(kOutBoxUIProperty); }
void CMainFrameDialog::OnSendLog() { ShowListWindow(kSendLogUIProperty); }

void CMainFrameDialog::OnButtonBar() {
  m_bBarShown = !m_bBarShown;
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPhoneKey, "ButtonBarEnabled", m_bBarShown ? 1 : 0);
  Layout();
}

void CMainFrameDialog::OnLargeIcons() {
  m_bLargeIcons = !m_bLargeIcons;
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPhoneKey, "LargeIconsEnabled", m_bLargeIcons ? 1 : 0);
  CRect rc;
  // Taken before Fill destroys the bar. Left, top and right carry over; the height is computed
  // anew.
  m_bar.GetWindowRect(&rc);
  ScreenToClient(&rc);
  m_bar.Fill(this, rc, m_bLargeIcons, VoiceFeatures());
  // Needed for more than the new height: Fill creates the bar visible, and Layout hides it again
  // when m_bBarShown is FALSE.
  Layout();
}

void CMainFrameDialog::OnAutoAnswer() {
  // Holds the new state, not the old: a stored 0 gives TRUE and writes 1, a nonzero value writes
  // 0.
  const BOOL checked = GetConfigOption(CFG_AUTO_ANSWER, 1) == 0;
  SetConfigOption(CFG_AUTO_ANSWER, checked ? 1 : 0, 0);
  UpdateConfig();
  FaxUpdateStatus(2);
}

void CMainFrameDialog::OnDialingProperties() {
  TapiDialingProperties(m_hWnd, GetConfigString(CFGSTR_MODEM_NAME, 0), 0);
}

void CMainFrameDialog::OnHelpTopics() {
  CWinApp* app = AfxGetApp();
  ::WinHelpA(m_hWnd, app != NULL ? app->m_pszHelpFilePath : NULL, HELP_FINDER, 0);
}

void CMainFrameDialog::OnAbout() { ShowAboutBox(this); }

void CMainFrameDialog::OnSpeedDial() { m_panel.ConfigureSpeedDial(-1); }

void CMainFrameDialog::OnNotification() { ConfigureNotification(this); }

void CMainFrameDialog::OnMusicOnHold() { ConfigureMusicOnHold(this); }
