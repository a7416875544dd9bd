/*
 * Copies or moves inbox items to other mailboxes and runs the property sheet in which the user
 * picks them. The sheet owns one page, and the page owns the list; page and list both keep a
 * pointer to the caller's target array, which must therefore outlive them. The list shows the
 * targets that qualify, and on OK the page marks the chosen ones in that same array. ForwardItems
 * is a separate step that takes the items and mailbox numbers. View, sort column, column widths
 * and the last operation are kept in the configuration between uses.
 */
#include "fwditems.h"

#include <stdio.h>

#include "cextstr.h"
#include "inboxres.h"
#include "vlmbox.h"
#include "msgitem.h"
#include "vlpcfg.h"

namespace {
const char kForwardKey[] = "Phone\\ViewMessage";
const char kListKey[] = "Phone\\ForwardItemsList";
const char kForwardWidthsKey[] = "Phone\\ForwardItemsList\\Widths";
}  // namespace

BOOL ForwardItems(const std::vector<CInboxItem*>& list, const std::vector<unsigned long>& mailboxes, BOOL move) {
  CWaitCursor wait;
  for (CInboxItem* item : list) {
    // An item is deleted only after its copies to all the mailboxes have succeeded. The first
    // failure ends the whole run without undoing earlier work: with two items, two mailboxes and
    // move, a failure on the very last copy leaves item 1 moved, and item 2 still in the store
    // with one copy made.
    for (unsigned long mailbox : mailboxes)
      if (!item->CopyToMailbox(mailbox)) return FALSE;
    if (move) item->DeleteFromStore();
  }
  return TRUE;
}

// ---------------------------------------------------------------- list

CMailboxListItem::CMailboxListItem(int type, unsigned long number, const CString& name)
    : m_nType(type), m_dwNumber(number), m_strName(name) {}

// The text is built in m_strText and the returned pointer leads into it, so the next call on the
// same item replaces it. Columns from 2 up show the voice/fax type, the one kind of mailbox that
// Initialize lets in.
const char* CMailboxListItem::GetColumnText(UINT column) {
  if (column == 0) {
    m_strText = m_strName;
  } else if (column == 1) {
    char text[16];
    snprintf(text, sizeof text, "%lu", m_dwNumber);
    m_strText = text;
  } else {
    m_strText = CResString(IDS_MBX_VOICEFAX);
  }
  return m_strText;
}

BEGIN_MESSAGE_MAP(CMailboxListCtrl, CStdListCtrl)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMailboxListCtrl::CMailboxListCtrl(int count, const ForwardTarget* targets, unsigned long current)
    : m_nCount(count), m_pTargets(targets), m_dwCurrent(current) {}

// Needs the control to be subclassed already, as it adds columns and rows to the live window. The
// icons loaded here are kept in members until OnDestroy frees them.
BOOL CMailboxListCtrl::Initialize() {
  HINSTANCE res = AfxGetResourceHandle();
  m_hLarge = (HICON)::LoadImageA(res, MAKEINTRESOURCE(IDI_MAILBOX_ITEM), IMAGE_ICON, 32, 32, 0);
  m_hSmall = (HICON)::LoadImageA(res, MAKEINTRESOURCE(IDI_MAILBOX_ITEM), IMAGE_ICON, 16, 16, 0);
  SetImageList(0, &m_hLarge, 1);
  SetImageList(1, &m_hSmall, 1);
  const int nameWidth = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kForwardWidthsKey, "00", 100);
  const int numberWidth = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kForwardWidthsKey, "01", 100);
  // A stored width of 0 or less would hide the column, so it falls back to 100.
  AddColumn(CResString(IDS_MBX_NAME), nameWidth > 0 ? nameWidth : 100);
  AddColumn(CResString(IDS_MBX_NUMBER), numberWidth > 0 ? numberWidth : 100);
  SetPopUpMenu(IDR_MAILBOX_POPUP);
  for (int i = 0; i < m_nCount; ++i) {
    const ForwardTarget& t = m_pTargets[i];
    // Leaves out the mailbox the items come from and takes just voice/fax mailboxes: type 1 and
    // type 4, the default mailbox.
    if (t.mailbox == m_dwCurrent || (t.type != 1 && t.type != 4)) continue;
    AddItem(new CMailboxListItem(t.type, t.mailbox, ::GetMailboxName(t.mailbox)));
  }
  SetCompareFunction(Compare);
  // Sorts by number unless another column was stored. The direction is not stored, so each new
  // list starts ascending.
  SetSortColumn((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kListKey, "Sort", 1));
  SetSortAscending(TRUE);
  Sort();
  return TRUE;
}

// sortValue packs the column in its low word and the ascending flag in its high word. With column
// 1 and the flag set, numbers 12 and 40 give -1; with the flag clear, 1. The numbers are compared
// and not subtracted, because an unsigned difference cannot be negative.
int CALLBACK CMailboxListCtrl::Compare(LPARAM a, LPARAM b, LPARAM sortValue) {
  const CMailboxListItem* x = reinterpret_cast<CMailboxListItem*>(a);
  const CMailboxListItem* y = reinterpret_cast<CMailboxListItem*>(b);
  const int column = LOWORD(sortValue);
  int result = 0;
  if (column == 0) result = x->GetName().CompareNoCase(y->GetName());
  else if (column == 1) result = x->GetNumber() < y->GetNumber() ? -1 : x->GetNumber() > y->GetNumber() ? 1 : 0;
  // Column 2, the type: every voice/fax mailbox (types 1 and 4) is the same type.
  return HIWORD(sortValue) ? result : -result;
}

BOOL CMailboxListCtrl::PreProcessPopUpMenu(CMenu* menu) {
  const long view = GetView();
  // The position in the array is the view number: 0 large icons, 1 report, 2 small icons, 3 list.
  // SetListView and the stored "View" value use the same numbers.
  const UINT views[4] = {ID_MBX_LARGEICONS, ID_MBX_REPORT, ID_MBX_SMALLICONS, ID_MBX_LIST};
  for (int v = 0; v < 4; ++v) menu->CheckMenuItem(views[v], MF_BYCOMMAND | (v == view ? MF_CHECKED : MF_UNCHECKED));
  menu->CheckMenuItem(ID_MBX_SORTNAME, MF_BYCOMMAND | (GetSortColumn() == 0 ? MF_CHECKED : MF_UNCHECKED));
  menu->CheckMenuItem(ID_MBX_SORTNUMBER, MF_BYCOMMAND | (GetSortColumn() == 1 ? MF_CHECKED : MF_UNCHECKED));
  const BOOL up = IsSortAscending();
  menu->CheckMenuItem(ID_MBX_ASCENDING, MF_BYCOMMAND | (up ? MF_CHECKED : MF_UNCHECKED));
  menu->CheckMenuItem(ID_MBX_DESCENDING, MF_BYCOMMAND | (up ? MF_UNCHECKED : MF_CHECKED));
  // The direction in force is greyed as well as checked, so just the other one can be chosen.
  menu->EnableMenuItem(ID_MBX_ASCENDING, MF_BYCOMMAND | (up ? MF_GRAYED : MF_ENABLED));
  menu->EnableMenuItem(ID_MBX_DESCENDING, MF_BYCOMMAND | (up ? MF_ENABLED : MF_GRAYED));
  return TRUE;
}

void CMailboxListCtrl::OnDestroy() {
  // Columns exist for the user in report view alone, so widths are saved from there and the stored
  // ones survive a close in another view.
  if (GetView() == 1) {
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kForwardWidthsKey, "00", (unsigned long)GetColumnWidth(0));
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kForwardWidthsKey, "01", (unsigned long)GetColumnWidth(1));
  }
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kListKey, "Sort", (unsigned long)GetSortColumn());
  CStdListCtrl::OnDestroy();
  // The icons go after the base handler has run, and the handles are then cleared so that nothing
  // uses them again.
  if (m_hLarge) ::DestroyIcon(m_hLarge);
  if (m_hSmall) ::DestroyIcon(m_hSmall);
  m_hLarge = m_hSmall = NULL;
}

// ---------------------------------------------------------------- page

BEGIN_MESSAGE_MAP(CForwardItemsPage, CPropertyPage)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_FORWARD_LIST, OnItemChanged)
END_MESSAGE_MAP()

CForwardItemsPage::CForwardItemsPage(int count, ForwardTarget* targets, unsigned long current)
    : CPropertyPage(IDD_FORWARD_ITEMS),
      m_nCount(count),
      m_pTargets(targets),
      m_dwCurrent(current),
      m_nOperation((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kForwardKey, "Forward Operation", 0) ? 1 : 0),
      m_List(count, targets, current) {}

BOOL CForwardItemsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (m_nCount == 0) {
    // With no targets the sheet cancels itself. The command is posted, not sent, so it arrives
    // after initialisation has finished. The list is not subclassed on this path, which is why
    // EnableOk checks for its window first.
    GetParent()->PostMessage(WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }
  const UINT commands[4] = {ID_FWD_LARGEICONS, ID_FWD_SMALLICONS, ID_FWD_LIST, ID_FWD_REPORT};
  m_ToolBar.CreateAt(this, IDC_FORWARD_TOOLBAR_SITE, ID_FWD_TOOLBAR, commands, nullptr, 0);
  const long view = (long)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kListKey, "View", 1);
  m_List.SubclassDlgItem(IDC_FORWARD_LIST, this);
  m_List.Initialize();
  // Comes after the toolbar and the list are set up, since it acts on both. A stored value other
  // than 0, 2 or 3 becomes 1, the report view, and is written back that way.
  SetListView(view == 0 || view == 2 || view == 3 ? view : 1);
  CheckRadioButton(IDC_FORWARD_COPY, IDC_FORWARD_MOVE, m_nOperation ? IDC_FORWARD_MOVE : IDC_FORWARD_COPY);
  return TRUE;
}

BOOL CForwardItemsPage::OnSetActive() {
  const BOOL result = CPropertyPage::OnSetActive();
  EnableOk();
  return result;
}

void CForwardItemsPage::SetListView(long view) {
  m_List.SetView(view);
  m_ToolBar.CheckView(view);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kListKey, "View", (unsigned long)view);
}

BOOL CForwardItemsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Toolbar buttons and popup entries have separate ids for the same views and meet here. A new
  // sort column keeps the direction, and a new direction keeps the column; either needs the Sort
  // call to reorder the rows.
  switch (LOWORD(wParam)) {
    case ID_FWD_LARGEICONS: case ID_MBX_LARGEICONS: SetListView(0); return TRUE;
    case ID_FWD_SMALLICONS: case ID_MBX_SMALLICONS: SetListView(2); return TRUE;
    case ID_FWD_LIST: case ID_MBX_LIST: SetListView(3); return TRUE;
    case ID_FWD_REPORT: case ID_MBX_REPORT: SetListView(1); return TRUE;
    case ID_MBX_SORTNAME: m_List.SetSortColumn(0); m_List.Sort(); return TRUE;
    case ID_MBX_SORTNUMBER: m_List.SetSortColumn(1); m_List.Sort(); return TRUE;
    case ID_MBX_ASCENDING: m_List.SetSortAscending(TRUE); m_List.Sort(); return TRUE;
    case ID_MBX_DESCENDING: m_List.SetSortAscending(FALSE); m_List.Sort(); return TRUE;
    default: break;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CForwardItemsPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (m_ToolBar.AnswerToolTip((NMHDR*)lParam, pResult)) return TRUE;
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

void CForwardItemsPage::EnableOk() {
  // The OK button belongs to the sheet, the page's parent, and not to the page itself.
  CWnd* ok = GetParent() ? GetParent()->GetDlgItem(IDOK) : NULL;
  if (ok) ok->EnableWindow(m_List.GetSafeHwnd() && m_List.GetSelectedCount() > 0);
}

void CForwardItemsPage::OnItemChanged(NMHDR*, LRESULT* result) {
  EnableOk();
  *result = 0;
}

void CForwardItemsPage::OnOK() {
  m_nOperation = IsDlgButtonChecked(IDC_FORWARD_COPY) ? 0 : 1;
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kForwardKey, "Forward Operation", (unsigned long)m_nOperation);
  // Rows are sorted and some targets are left out, so a row is matched to its target by number,
  // not by index: targets 30, 10, 20 sorted by number put 10 in row 0, but it is m_pTargets[1].
  // Flags are set and not cleared here, so one already set on entry stays set.
  for (int row = 0; row < m_List.GetItemCount(); ++row) {
    if (!m_List.IsSelected(row)) continue;
    const unsigned long number = static_cast<CMailboxListItem*>(m_List.GetListItem(row))->GetNumber();
    for (int i = 0; i < m_nCount; ++i)
      if (m_pTargets[i].mailbox == number) m_pTargets[i].selected = TRUE;
  }
  CPropertyPage::OnOK();
}

// ---------------------------------------------------------------- sheet

CForwardItemsSheet::CForwardItemsSheet(const char* title, int count, ForwardTarget* targets, unsigned long current,
                                       CWnd* parent)
    : CPropertySheet(title, parent), m_Page(count, targets, current) {
  // Without an Apply button, OK is the one way to commit the choice.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_Page);
}

BOOL CForwardItemsSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  m_hIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_FORWARD_SHEET), IMAGE_ICON, 32, 32, 0);
  if (m_hIcon) SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_hIcon);
  CWnd* ok = GetDlgItem(IDOK);
  // The same test as the page's EnableOk, repeated once the sheet itself has been initialised, so
  // that OK starts disabled until a mailbox is selected.
  if (ok) ok->EnableWindow(m_Page.GetList().GetSafeHwnd() && m_Page.GetList().GetSelectedCount() > 0);
  return result;
}
