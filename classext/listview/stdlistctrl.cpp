// CStdListCtrl: a list view whose rows are CStdListCtrlItem objects it owns.
#include "stdlistctrl.h"

BEGIN_MESSAGE_MAP(CStdListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
  ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
  ON_WM_CONTEXTMENU()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_SYSKEYDOWN()
  ON_WM_SYSKEYUP()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CStdListCtrl::CStdListCtrl()
    : m_nColumns(0), m_nSortColumn(-1), m_bSortAscending(TRUE), m_pfnCompare(&CStdListCtrl::CompareCallback)
{
}

CStdListCtrl::~CStdListCtrl()
{
  // The window goes before the image lists: destroying it deletes the items (OnDestroy).
  DestroyWindow();
}

BOOL CStdListCtrl::AddColumn(const char* title, int width)
{
  LVCOLUMN column = {};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<char*>(title != NULL ? title : "");
  if (InsertColumn(m_nColumns, &column) < 0)
    return FALSE;
  ++m_nColumns;
  return TRUE;
}

BOOL CStdListCtrl::SetImageList(int which, HICON* icons, UINT count)
{
  if (which != 0 && which != 1)
    return FALSE;
  CImageList& list = which == 0 ? m_LargeImageList : m_SmallImageList;
  const int size = which == 0 ? 32 : 16;
  const int type = which == 0 ? LVSIL_NORMAL : LVSIL_SMALL;
  // A list made again replaces the one the list view shows.
  if (list.GetSafeHandle() != NULL) {
    if (ListView_GetImageList(m_hWnd, type) == list.GetSafeHandle())
      ListView_SetImageList(m_hWnd, NULL, type);
    list.DeleteImageList();
  }
  if (!list.Create(size, size, ILC_COLOR32 | ILC_MASK, (int)count, 10))
    return FALSE;
  for (UINT i = 0; icons != NULL && i < count; ++i)
    list.Add(icons[i]);
  CListCtrl::SetImageList(&list, type);
  return TRUE;
}

BOOL CStdListCtrl::SetPopUpMenu(UINT menuID)
{
  if (m_PopUpMenu.GetSafeHmenu() != NULL)
    m_PopUpMenu.DestroyMenu();
  return m_PopUpMenu.LoadMenu(menuID);
}

BOOL CStdListCtrl::AddItem(CStdListCtrlItem* item)
{
  if (m_nColumns == 0 || item == NULL)
    return FALSE;
  LVITEM row = {};
  row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
  row.iItem = GetItemCount();
  row.pszText = const_cast<char*>(item->GetColumnText(0));
  row.iImage = item->GetImageIndex();
  row.lParam = (LPARAM)item;
  row.iItem = InsertItem(&row);
  if (row.iItem < 0)
    return FALSE;
  return SetItem(&row);
}

BOOL CStdListCtrl::SetItem(const LVITEM* row)
{
  if (row == NULL || row->lParam == 0)
    return FALSE;
  CStdListCtrlItem* item = (CStdListCtrlItem*)row->lParam;
  BOOL ok = TRUE;
  for (int column = 0; column < m_nColumns; ++column) {
    // Each text is copied by the list view before the next is asked for.
    if (!SetItemText(row->iItem, column, item->GetColumnText((UINT)column)))
      ok = FALSE;
  }
  return ok;
}

CStdListCtrlItem* CStdListCtrl::GetListItem(int index)
{
  if (m_hWnd == NULL || index < 0 || index >= GetItemCount())
    return NULL;
  return (CStdListCtrlItem*)GetItemData(index);
}

BOOL CStdListCtrl::DeleteItem(int index)
{
  CStdListCtrlItem* item = GetListItem(index);
  if (item != NULL) {
    // The row lets go of the item before it is deleted, so nothing can reach it freed.
    SetItemData(index, 0);
    delete item;
  }
  return CListCtrl::DeleteItem(index);
}

BOOL CStdListCtrl::DeleteAllItems()
{
  BOOL ok = TRUE;
  for (int index = GetItemCount() - 1; index >= 0; --index) {
    if (!DeleteItem(index))
      ok = FALSE;
  }
  if (!CListCtrl::DeleteAllItems())
    ok = FALSE;
  return ok;
}

BOOL CStdListCtrl::IsSelected(int index)
{
  return (GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

int CStdListCtrl::GetFirstSelection(int start)
{
  const int count = GetItemCount();
  if (count <= 0)
    return -1;
  if (start > count - 1)
    start = count - 1;
  if (start < 0)
    start = 0;
  for (int step = 0; step < count; ++step) {
    const int index = (start + step) % count;
    if (IsSelected(index))
      return index;
  }
  return -1;
}

void CStdListCtrl::SetSortColumn(int column)
{
  if (column == m_nSortColumn)
    return;
  m_nSortColumn = column;
  Sort();
}

void CStdListCtrl::SetSortAscending(BOOL ascending)
{
  ascending = ascending ? TRUE : FALSE;
  if (ascending == m_bSortAscending)
    return;
  m_bSortAscending = ascending;
  Sort();
}

void CStdListCtrl::Sort()
{
  // Without a sort column there is nothing to sort by: the comparison would be asked for a
  // column that no list has.
  if (m_pfnCompare == NULL || m_nSortColumn < 0 || m_hWnd == NULL)
    return;
  SortItems(m_pfnCompare, (DWORD_PTR)StdListSortValue(m_nSortColumn, m_bSortAscending));
}

int CALLBACK CStdListCtrl::CompareCallback(LPARAM item1, LPARAM item2, LPARAM sortValue)
{
  CStdListCtrlItem* first = (CStdListCtrlItem*)item1;
  CStdListCtrlItem* second = (CStdListCtrlItem*)item2;
  if (first == NULL || second == NULL)
    return first == second ? 0 : (first == NULL ? -1 : 1);
  const UINT column = LOWORD((DWORD)sortValue);
  // Each text is copied before the next call: items may share one buffer.
  const CString text1 = first->GetColumnText(column);
  const CString text2 = second->GetColumnText(column);
  const int result = lstrcmpiA(text1, text2);
  return HIWORD((DWORD)sortValue) != 0 ? result : -result;
}

long CStdListCtrl::GetView()
{
  return (long)(GetStyle() & LVS_TYPEMASK);
}

void CStdListCtrl::SetView(long view)
{
  if (view < 0 || view > 3 || m_hWnd == NULL)
    return;
  const DWORD style = (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE);
  if (style == 0)
    return;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, (LONG)((style & ~LVS_TYPEMASK) | (DWORD)view | LVS_SHOWSELALWAYS));
  // The list view keeps the scroll position and the painted rows of the view it leaves: the
  // frame and scroll bars are worked out again for the new view, the icons arranged, the
  // first row brought into sight and the whole control painted anew.
  ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Arrange(LVA_DEFAULT);
  if (GetItemCount() > 0)
    ScrollToFirstRow();
  ::RedrawWindow(m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void CStdListCtrl::ScrollToFirstRow()
{
  // In the icon views the rows sit at positions of their own: the view is scrolled back to
  // where the first one is, as far as the list can scroll.
  POINT origin = {0, 0};
  if (ListView_GetOrigin(m_hWnd, &origin) && (origin.x != 0 || origin.y != 0))
    ListView_Scroll(m_hWnd, -origin.x, -origin.y);
  EnsureVisible(0, FALSE);
}

BOOL CStdListCtrl::PreProcessPopUpMenu(CMenu*)
{
  return TRUE;
}

BOOL CStdListCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // Menu commands (notification code 0) belong to the window the list lives in.
  if (HIWORD(wParam) == 0) {
    CWnd* parent = GetParent();
    if (parent != NULL)
      parent->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return CListCtrl::OnCommand(wParam, lParam);
}

void CStdListCtrl::OnColumnClick(NMHDR* notify, LRESULT* result)
{
  const NMLISTVIEW* click = (const NMLISTVIEW*)notify;
  if (click->iSubItem == m_nSortColumn)
    m_bSortAscending = !m_bSortAscending;
  else
    m_nSortColumn = click->iSubItem;
  Sort();
  *result = 0;
}

void CStdListCtrl::OnRightClick(NMHDR*, LRESULT* result)
{
  *result = 0;
  POINT cursor;
  ::GetCursorPos(&cursor);
  ShowPopUpMenu(cursor);
}

BOOL CStdListCtrl::ShowPopUpMenu(POINT at)
{
  if (m_PopUpMenu.GetSafeHmenu() == NULL)
    return FALSE;
  CMenu* menu = m_PopUpMenu.GetSubMenu(0);
  if (menu == NULL || !PreProcessPopUpMenu(menu))
    return FALSE;
  SetForegroundWindow();
  menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
  return TRUE;
}

POINT CStdListCtrl::GetKeyboardMenuPoint()
{
  // The menu of the keyboard belongs to the row the user is on: the focused row, else the
  // first selected one; it opens at the row's label, or at the top of the list without one.
  int row = GetNextItem(-1, LVNI_FOCUSED);
  if (row < 0)
    row = GetNextItem(-1, LVNI_SELECTED);
  CRect client;
  GetClientRect(&client);
  POINT at = {client.left + 2, client.top + 2};
  CRect label;
  if (row >= 0) {
    EnsureVisible(row, FALSE);
    if (GetItemRect(row, &label, LVIR_LABEL)) {
      label.IntersectRect(&label, &client);
      if (!label.IsRectEmpty()) {
        at.x = label.left + 2;
        at.y = (label.top + label.bottom) / 2;
      }
    }
  }
  ClientToScreen(&at);
  return at;
}

void CStdListCtrl::OnContextMenu(CWnd* wnd, CPoint point)
{
  // (-1, -1) comes from the keyboard; a mouse's right click has shown its menu already
  // (NM_RCLICK), and what the list view then sends goes the default way.
  if (point.x == -1 && point.y == -1) {
    ShowPopUpMenu(GetKeyboardMenuPoint());
    return;
  }
  CListCtrl::OnContextMenu(wnd, point);
}

// The menu key and Shift+F10 open the pop-up menu once, through WM_CONTEXTMENU; the keys
// themselves are kept from the default handling, which would ask for the menu a second time.
static bool IsMenuKey(UINT key)
{
  return key == VK_APPS || (key == VK_F10 && ::GetKeyState(VK_SHIFT) < 0);
}

BOOL CStdListCtrl::TakeMenuKey(UINT key, BOOL down)
{
  if (!IsMenuKey(key))
    return FALSE;
  if (down)
    SendMessage(WM_CONTEXTMENU, (WPARAM)m_hWnd, MAKELPARAM(-1, -1));
  return TRUE;
}

void CStdListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
  if (!TakeMenuKey(key, TRUE))
    CListCtrl::OnKeyDown(key, repeat, flags);
}

void CStdListCtrl::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
  if (!TakeMenuKey(key, FALSE))
    CListCtrl::OnKeyUp(key, repeat, flags);
}

void CStdListCtrl::OnSysKeyDown(UINT key, UINT repeat, UINT flags)
{
  if (!TakeMenuKey(key, TRUE))
    CListCtrl::OnSysKeyDown(key, repeat, flags);
}

void CStdListCtrl::OnSysKeyUp(UINT key, UINT repeat, UINT flags)
{
  if (!TakeMenuKey(key, FALSE))
    CListCtrl::OnSysKeyUp(key, repeat, flags);
}

void CStdListCtrl::OnDestroy()
{
  DeleteAllItems();
  // The image lists are the control's own: the list view must not destroy them as well.
  if (ListView_GetImageList(m_hWnd, LVSIL_NORMAL) == m_LargeImageList.GetSafeHandle())
    ListView_SetImageList(m_hWnd, NULL, LVSIL_NORMAL);
  if (ListView_GetImageList(m_hWnd, LVSIL_SMALL) == m_SmallImageList.GetSafeHandle())
    ListView_SetImageList(m_hWnd, NULL, LVSIL_SMALL);
  CListCtrl::OnDestroy();
}
