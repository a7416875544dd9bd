/*
 * Puts a toolbar of four exclusive view buttons in the place of a control of the parent window and
 * translates between button commands and view numbers. CreateAt has to run first: it stores the
 * command ids that the other methods search. From then on, ViewOfCommand turns a clicked command
 * into a view, and CheckView presses the button of a given view. AnswerToolTip relies on
 * ViewOfCommand to leave alone the requests that are not for these buttons.
 */
#include "viewbar.h"

namespace {
// The views of the buttons, in button order.
const long kButtonViews[4] = {0, 2, 3, 1};
const int kButtonWidth = 24;
const int kButtonHeight = 22;
}  // namespace

BOOL CViewBar::CreateAt(CWnd* parent, UINT siteId, UINT barId, const UINT commands[4], const UINT* bitmaps, int width,
                        int height) {
  CWnd* site = parent->GetDlgItem(siteId);
  if (site == NULL) return FALSE;
  for (int i = 0; i < 4; ++i) m_commands[i] = commands[i];
  CRect place;
  site->GetWindowRect(&place);
  parent->ScreenToClient(&place);
  site->ShowWindow(SW_HIDE);
  // The right edge stays put: a site from 100 to 300 with width 80 gives a bar from 220 to 300. A
  // width of 0, or one not below the site's, keeps the site's width.
  if (width > 0 && width < place.Width()) place.left = place.right - width;
  if (height > 0) place.bottom = place.top + height;
  if (!Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE |
                  CCS_NOPARENTALIGN,
              place, parent, barId))
    return FALSE;
  // Tab reaches the bar where its site stands.
  SetWindowPos(site, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The control needs the structure size before it is given any button or bitmap.
  SetButtonStructSize(sizeof(TBBUTTON));
  TBBUTTON buttons[4] = {};
  if (bitmaps != NULL) {
    SetBitmapSize(CSize(16, 15));
    SetButtonSize(CSize(kButtonWidth, kButtonHeight));
    for (int i = 0; i < 4; ++i) buttons[i].iBitmap = AddBitmap(1, bitmaps[i]);
  } else {
    SendMessage(TB_LOADIMAGES, IDB_VIEW_SMALL_COLOR, (LPARAM)HINST_COMMCTRL);
    const int images[4] = {VIEW_LARGEICONS, VIEW_SMALLICONS, VIEW_LIST, VIEW_DETAILS};
    for (int i = 0; i < 4; ++i) buttons[i].iBitmap = images[i];
  }
  for (int i = 0; i < 4; ++i) {
    buttons[i].idCommand = (int)commands[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = TBSTYLE_CHECKGROUP;
  }
  return AddButtons(4, buttons);
}

void CViewBar::CheckView(long view) {
  if (GetSafeHwnd() == NULL) return;
  int button = 3;  // report for any other value
  for (int i = 0; i < 4; ++i)
    if (kButtonViews[i] == view) button = i;
  for (int i = 0; i < 4; ++i) CheckButton((int)m_commands[i], i == button);
}

// Returns -1 for no match, because 0 is itself a view; command 0 never matches.
long CViewBar::ViewOfCommand(UINT command) const {
  for (int i = 0; i < 4; ++i)
    if (m_commands[i] == command && command != 0) return kButtonViews[i];
  return -1;
}

BOOL CViewBar::AnswerToolTip(const NMHDR* header, LRESULT* result) const {
  if (header == NULL || header->code != TTN_GETDISPINFOA || ViewOfCommand((UINT)header->idFrom) < 0) return FALSE;
  NMTTDISPINFOA* info = (NMTTDISPINFOA*)header;
  // The resources of the current module state: the module whose window asks.
  info->hinst = AfxGetResourceHandle();
  // The tip's string resource has the same id as the button's command.
  info->lpszText = MAKEINTRESOURCEA(header->idFrom);
  *result = 0;
  return TRUE;
}
