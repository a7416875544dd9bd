// The multi-column list box: title bar, columns, dividers, sorting and scrolling.
#include "extlistbox.h"

#include "cextres.h"
#include "cextstr.h"
#include "stdwinapp.h"

namespace {

// Shows entries in columns: an outer window draws the title and its dividers, owns the scroll
// bars, and holds an inner owner-drawn list box whose messages WindowProc answers. Column edges in
// m_FieldPos count pixels from the left of the content; subtracting m_nScrollOffset gives window
// positions for painting, hit tests and dragging. OnSize does the layout; adding or deleting
// entries and setting widths reach it through ResizeList unless redrawing is off. Sorting stores
// the keys, then makes the inner list add its rows again, which calls back into CompareListItems.
// Create must precede SetFieldWidths, since OnCreate measures the character width.
const int kListDescending = 0x8000;
const int kLineStep = 8;
const int kMinColumn = 4;
const int kColumnCursor = 75;   // the library's column-sizing cursor

// The size of everything shown: never divided by when there is nothing to measure.
int SafeHeight(int height) { return height > 0 ? height : 1; }

}  // namespace

// ---- CExtInnerListBox ----

BEGIN_MESSAGE_MAP(CExtInnerListBox, CDataListBox)
  ON_WM_RBUTTONDOWN()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void CExtInnerListBox::ShowPopUpMenu(CPoint screen)
{
  CWnd* owner = GetParent();
  // Commands chosen in the menu go to the parent of the whole control, two levels up from this
  // list.
  CWnd* target = owner ? owner->GetParent() : NULL;
  if (m_PopUpMenu.GetSafeHmenu() == NULL || target == NULL)
    return;
  // A loaded menu resource is a menu bar; its first submenu is the one that can pop up.
  HMENU popup = ::GetSubMenu(m_PopUpMenu.m_hMenu, 0);
  if (popup == NULL)
    return;
  // Without the foreground the menu would not close on a click in another program's window.
  owner->SetForegroundWindow();
  ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, target->m_hWnd, NULL);
}

void CExtInnerListBox::OnRButtonDown(UINT flags, CPoint point)
{
  if (flags & (MK_LBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL))
  {
    Default();
    return;
  }
  const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  const int index = LOWORD(hit);
  // The high word is non-zero when the point lies outside the list's client area. On an unselected
  // row a left click is sent first, with its release so that the list does not keep tracking the
  // mouse; a row already selected keeps the whole selection for the menu.
  if (HIWORD(hit) != 0 || GetSel(index) <= 0)
  {
    SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  ShowPopUpMenu(screen);
}

void CExtInnerListBox::OnContextMenu(CWnd*, CPoint pos)
{
  // The mouse's own request was answered on the button press; from the keyboard (Shift+F10,
  // the context-menu key) the menu opens at the entry with the caret.
  if (pos.x != -1 || pos.y != -1)
    return;
  CRect rect(0, 0, 0, 0);
  const int caret = GetCaretIndex();
  if (caret < 0 || GetItemRect(caret, &rect) == LB_ERR)
    GetClientRect(&rect);
  CRect client;
  GetClientRect(&client);
  CPoint screen(rect.left + 8, rect.bottom < client.bottom ? rect.bottom : client.bottom);
  ClientToScreen(&screen);
  ShowPopUpMenu(screen);
}

// ---- CExtListTitle ----

void CExtListTitle::OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int)
{
  CString text;
  // The field number picks the title, so columns keep their own titles when reordered. A field
  // outside the array gives empty text, which still fills the column's background.
  if (m_pStringIDs && field >= 0 && field < m_nCount)
    text = CResString((UINT)m_pStringIDs[field]);
  RECT r = rect;
  DrawText(dc, offset, &r, text);
}

// ---- CExtListBox ----

BEGIN_MESSAGE_MAP(CExtListBox, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CANCELMODE()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CExtListBox::CExtListBox()
    : m_nTextFormat(0), m_nScrollOffset(0), m_nTotalWidth(0), m_nItemHeight(0), m_nTitleHeight(18),
      m_nAveCharWidth(0), m_pTitleItem(NULL), m_nTrackIndex(0), m_nTrackPos(0), m_bTracking(FALSE),
      m_bRedraw(TRUE)
{
  ::SetRectEmpty(&m_ListRect);
  m_FieldPos.SetSize(0, 8);
}

CExtListBox::~CExtListBox()
{
  // Destroyed here, while this class's WindowProc and members still answer the messages that
  // destruction sends; CWnd's destructor would come too late for that.
  if (m_hWnd && ::IsWindow(m_hWnd))
    DestroyWindow();
}

BOOL CExtListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD exStyle)
{
  LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), NULL, NULL);
  if (!CreateEx(exStyle, cls, "", style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id))
    return FALSE;
  ResizeList();
  return TRUE;
}

LRESULT CExtListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // The inner list box's owner-draw and keyboard messages are this window's to answer: they
  // are not handed back to the list box as the framework does for other controls.
  switch (message)
  {
  case WM_DRAWITEM:
    DrawListItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  case WM_MEASUREITEM:
    // The inner list has rows of fixed height and asks once, while it is being created, so
    // OnCreate must have set m_nItemHeight by then.
    reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->itemHeight = (UINT)SafeHeight(m_nItemHeight);
    return TRUE;
  case WM_COMPAREITEM:
    return CompareListItems(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
  case WM_VKEYTOITEM:
  case WM_CHARTOITEM:
    return OnListKey(LOWORD(wParam));
  case WM_VSCROLL:
    OnVScrollBar(LOWORD(wParam), HIWORD(wParam));
    return 0;
  case WM_HSCROLL:
    ScrollHorizontally(LOWORD(wParam), HIWORD(wParam));
    return 0;
  case WM_COMMAND:
  {
    const UINT code = HIWORD(wParam);
    // Codes 1 to 5 are the notices from LBN_SELCHANGE to LBN_KILLFOCUS, and 0xFFFE is LBN_ERRSPACE
    // (-2) as a word. The inner list carries this control's ID, so the parent sees that ID in
    // wParam.
    if (lParam != 0 && (HWND)lParam == m_ListBox.m_hWnd && ((code >= 1 && code <= 5) || code == 0xFFFE))
    {
      CWnd* parent = GetParent();
      return parent ? parent->SendMessage(WM_COMMAND, wParam, lParam) : 0;
    }
    break;
  }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int CExtListBox::OnCreate(LPCREATESTRUCT cs)
{
  if (CWnd::OnCreate(cs) == -1)
    return -1;
  HDC screen = ::GetDC(NULL);
  const int height = (::GetDeviceCaps(screen, LOGPIXELSY) * 8 + 36) / -72;
  ::ReleaseDC(NULL, screen);
  // The last argument chooses the weight: 0 makes a bold copy of the parent's font, 1 an unchanged
  // copy. If the parent has no font, both stay empty and the DC's own font is measured below.
  ModifyFont(&m_TitleFont, height, 0);
  ModifyFont(&m_ListFont, height, 1);

  CClientDC dc(this);
  TEXTMETRIC tm;
  CFont* old = m_TitleFont.GetSafeHandle() ? dc.SelectObject(&m_TitleFont) : NULL;
  dc.GetTextMetrics(&tm);
  m_nTitleHeight = tm.tmHeight + tm.tmInternalLeading + tm.tmExternalLeading + 1;
  if (m_ListFont.GetSafeHandle())
    dc.SelectObject(&m_ListFont);
  dc.GetTextMetrics(&tm);
  m_nItemHeight = tm.tmHeight + tm.tmExternalLeading + 1;
  m_nAveCharWidth = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
  if (old)
    dc.SelectObject(old);

  CRect client;
  GetClientRect(&client);
  m_VertScroll.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_VERT | SBS_RIGHTALIGN, client, this, 0);
  m_HorzScroll.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_HORZ | SBS_BOTTOMALIGN, client, this, 0);
  m_SizeBox.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                   client, this, 0);
  // The caller's style passes to the inner list without its scroll bars, which this window
  // supplies. LBS_SORT brings WM_COMPAREITEM and LBS_WANTKEYBOARDINPUT brings WM_VKEYTOITEM to
  // WindowProc.
  const DWORD listStyle = (cs->style & ~(WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL)) | WS_VISIBLE | WS_CLIPSIBLINGS
                          | WS_BORDER | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_SORT;
  if (!m_ListBox.Create(listStyle, client, this, (UINT)(UINT_PTR)cs->hMenu))
    return -1;
  if (m_ListFont.GetSafeHandle())
    m_ListBox.SetFont(&m_ListFont, FALSE);
  if (m_TitleFont.GetSafeHandle())
    SetFont(&m_TitleFont, FALSE);
  return 0;
}

BOOL CExtListBox::ModifyFont(CFont* font, int, BOLD_OR_NORMAL weight)
{
  CWnd* parent = GetParent();
  CFont* parentFont = parent ? parent->GetFont() : NULL;
  if (font == NULL || parentFont == NULL || parentFont->GetSafeHandle() == NULL)
    return FALSE;
  LOGFONT lf;
  if (parentFont->GetLogFont(&lf) == 0)
    return FALSE;
  if (weight == 0)
    lf.lfWeight = FW_BOLD;
  font->DeleteObject();
  return font->CreateFontIndirect(&lf);
}

void CExtListBox::SetRedraw(BOOL redraw)
{
  // While this is FALSE, ResizeList does nothing, so adding many entries costs one layout when it
  // is turned on again.
  m_bRedraw = redraw;
  if (m_ListBox.m_hWnd)
    m_ListBox.SendMessage(WM_SETREDRAW, redraw, 0);
  if (redraw)
    ResizeList();
}

void CExtListBox::Invalidate(BOOL erase)
{
  if (!m_hWnd)
    return;
  CWnd::Invalidate(erase);
  if (m_ListBox.m_hWnd)
    m_ListBox.Invalidate(erase);
  if (m_VertScroll.m_hWnd)
    m_VertScroll.Invalidate(erase);
  if (m_HorzScroll.m_hWnd)
    m_HorzScroll.Invalidate(erase);
  if (m_SizeBox.m_hWnd)
    m_SizeBox.Invalidate(erase);
  ResizeList();
}

void CExtListBox::ResizeList()
{
  if (m_bRedraw && m_hWnd)
  {
    CRect client;
    GetClientRect(&client);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  }
}

void CExtListBox::OnSize(UINT type, int cx, int cy)
{
  CWnd::OnSize(type, cx, cy);
  if (!m_ListBox.m_hWnd)
    return;
  CRect r;
  GetClientRect(&r);
  r.top += m_nTitleHeight + 1;
  CRect first;
  // The first row's real height is preferred; an empty list falls back to the measured one.
  // Neither can be 0 here, as the height divides below.
  const int itemHeight = m_ListBox.GetItemRect(0, &first) != LB_ERR && first.Height() > 0
                             ? first.Height() : SafeHeight(m_nItemHeight);
  const int count = m_ListBox.GetCount();
  int visible = r.Height() > 0 ? r.Height() / itemHeight : 0;
  const int vertWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  const int horzHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  bool vert = false;
  if (visible < count)
  {
    r.right -= vertWidth - 1;
    vert = true;
  }
  if (r.Width() < m_nTotalWidth)
  {
    // The horizontal bar takes height and can make the vertical bar necessary. With 10 rows of 16
    // in 160 pixels no vertical bar is needed; a horizontal bar taking 16 leaves 144, so 9 rows
    // fit and the vertical bar is added after all.
    r.bottom -= horzHeight - 1;
    visible = r.Height() > 0 ? r.Height() / itemHeight : 0;
    if (visible < count && !vert)
      r.right -= vertWidth - 1;
  }
  CRect area = r;
  area.top = 0;
  m_ListRect = area;

  const int vertMax = count - visible > 0 ? count - visible : 0;
  const int horzMax = m_nTotalWidth - r.Width() > 0 ? m_nTotalWidth - r.Width() : 0;
  const int topBefore = m_ListBox.GetTopIndex();
  m_VertScroll.SetScrollRange(0, vertMax, FALSE);
  m_VertScroll.SetScrollPos(topBefore, FALSE);
  m_HorzScroll.SetScrollRange(0, horzMax, FALSE);
  m_HorzScroll.SetScrollPos(m_nScrollOffset, FALSE);

  // A bar that is not needed is parked, not hidden: without a vertical bar r.right is still the
  // window's right edge, so the bar lands just outside the visible area, and likewise the
  // horizontal bar below the bottom edge.
  const bool thin = GetWinVersion() >= 0x0350;
  if (thin)
  {
    m_VertScroll.MoveWindow(r.right, -1, vertWidth - 1, r.bottom + 2);
    m_HorzScroll.MoveWindow(r.left - 1, r.bottom, r.Width() + 2, horzHeight - 1);
  }
  else
  {
    m_VertScroll.MoveWindow(r.right, -1, vertWidth, r.bottom + 2);
    m_HorzScroll.MoveWindow(r.left - 1, r.bottom, r.Width() + 2, horzHeight);
  }
  m_SizeBox.MoveWindow(r.right, r.bottom, vertWidth, horzHeight);

  // Narrowed after scrolling right: the content comes back so that no empty space shows.
  if (m_nScrollOffset > 0 && m_nScrollOffset > horzMax)
  {
    const int d = m_nScrollOffset - horzMax;
    CRect title(m_ListRect.left, 0, m_ListRect.right, m_nTitleHeight);
    ScrollWindow(d, 0, &title, &title);
    if (topBefore <= vertMax || topBefore == 0)
    {
      CWnd* focus = GetFocus();
      const bool hadFocus = focus == &m_ListBox || (focus && focus->m_hWnd == m_ListBox.m_hWnd);
      if (hadFocus)
        ::SetFocus(m_hWnd);
      m_ListBox.ScrollWindow(d, 0);
      if (hadFocus)
        m_ListBox.SetFocus();
    }
    m_nScrollOffset = horzMax;
    m_HorzScroll.SetScrollPos(m_nScrollOffset, TRUE);
  }

  UpdateWindow();
  CRect inner = r;
  inner.InflateRect(1, 1);
  m_ListBox.MoveWindow(&inner);
  if (m_ListBox.GetTopIndex() != topBefore)
  {
    m_ListBox.ValidateRect(NULL);
    m_ListBox.UpdateWindow();
  }
  // The part of the list below its last entry.
  CRect client;
  m_ListBox.GetClientRect(&client);
  const int shown = count - m_ListBox.GetTopIndex();
  CRect below = client;
  below.top = shown > 0 ? shown * itemHeight : 0;
  if (below.top < below.bottom)
  {
    m_ListBox.InvalidateRect(&below);
    m_ListBox.UpdateWindow();
  }
}

void CExtListBox::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(0, 0, client.Width(), m_nTitleHeight, ::GetSysColor(COLOR_BTNFACE));
  CFont* old = m_TitleFont.GetSafeHandle() ? dc.SelectObject(&m_TitleFont) : NULL;
  dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
  dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  const int columns = (int)m_FieldOrder.GetSize();
  if (m_pTitleItem)
  {
    for (int i = 0; i < columns && i + 1 < m_FieldPos.GetSize(); ++i)
    {
      CRect column(FieldPos(i) - m_nScrollOffset, 0, FieldPos(i + 1) - m_nScrollOffset, m_nTitleHeight);
      const int dy = (m_nTitleHeight - tm.tmHeight) / 2;
      m_pTitleItem->OnDrawItem(&dc, CPoint(4, dy > 0 ? dy : 0), column, (int)m_FieldOrder[i], m_nTextFormat);
    }
  }
  if (old)
    dc.SelectObject(old);
  dc.FillSolidRect(0, m_nTitleHeight, client.Width(), 1, ::GetSysColor(COLOR_BTNSHADOW));
  dc.FillSolidRect(0, 0, client.Width(), 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  for (int i = 0; i < m_FieldPos.GetSize(); ++i)
  {
    // The two lines form one divider, at x - 1 and x; DividerAt accepts the same pixels and one
    // more to the left.
    const int x = FieldPos(i) - m_nScrollOffset;
    dc.FillSolidRect(x - 1, 0, 1, m_nTitleHeight, ::GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(x, 0, 1, m_nTitleHeight, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  }
}

void CExtListBox::DrawListItem(LPDRAWITEMSTRUCT dis)
{
  if (dis == NULL || dis->itemID == (UINT)-1 || dis->itemData == 0)
    return;
  CDataListItem* item = reinterpret_cast<CDataListItem*>(dis->itemData);
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect entry = dis->rcItem;
  // Drawing the focus rectangle twice removes it, so a focus change toggles it here. A full draw
  // paints over it, and it is drawn again at the end if the row has the focus.
  if (dis->itemAction & ODA_FOCUS)
    dc->DrawFocusRect(&entry);
  if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
  {
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkColor(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // In a format 0x8000 means selected, as CBitmapListItem::OnDrawItem reads it; in a sort key
    // the same bit means descending. It is cleared for other rows in case the stored format has
    // it.
    const int format = selected ? (m_nTextFormat | kListDescending) : (m_nTextFormat & ~kListDescending);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    const int dy = (entry.Height() - tm.tmHeight) / 2;
    const int columns = (int)m_FieldOrder.GetSize();
    for (int i = 0; i < columns && i + 1 < m_FieldPos.GetSize(); ++i)
    {
      // The last column runs to the row's right edge, so its background fills the rest. With edges
      // 0, 100, 250 and an offset of 120, column 0 spans -120 to -20 and is skipped, while column
      // 1 starts at -20.
      CRect column(entry.left + FieldPos(i) - m_nScrollOffset, entry.top,
                   i + 1 == columns ? entry.right : entry.left + FieldPos(i + 1) - m_nScrollOffset, entry.bottom);
      if (column.right <= entry.left || column.left >= entry.right || column.IsRectEmpty())
        continue;
      item->OnDrawItem(dc, CPoint(4, dy > 0 ? dy : 0), column, (int)m_FieldOrder[i], format);
    }
    // The space right of the last column (or all of it without columns) in the entry's colour.
    const int end = columns > 0 && columns < m_FieldPos.GetSize() ? entry.left + FieldPos(columns) - m_nScrollOffset
                                                                   : entry.left;
    if (columns == 0 && end < entry.right)
      dc->FillSolidRect(CRect(end, entry.top, entry.right, entry.bottom), dc->GetBkColor());
    if ((dis->itemState & ODS_FOCUS) && (dis->itemAction & ODA_DRAWENTIRE))
      dc->DrawFocusRect(&entry);
  }
  // The inner list can scroll by itself, on arrow keys for instance; rows then get drawn, and the
  // separate bar catches up here.
  if (m_VertScroll.m_hWnd && m_VertScroll.GetScrollPos() != m_ListBox.GetTopIndex())
    m_VertScroll.SetScrollPos(m_ListBox.GetTopIndex(), TRUE);
}

int CExtListBox::CompareListItems(LPCOMPAREITEMSTRUCT cis)
{
  CDataListItem* a = reinterpret_cast<CDataListItem*>(cis->itemData1);
  CDataListItem* b = reinterpret_cast<CDataListItem*>(cis->itemData2);
  if (a == NULL || b == NULL)
    return a == b ? 0 : (a == NULL ? -1 : 1);
  const int keys = (int)m_SortOrder.GetSize();
  for (int i = 0; i < keys; ++i)
  {
    // A key already used gave a tie, so comparing by it again could not decide.
    bool repeated = false;
    for (int j = 0; j < i && !repeated; ++j)
      repeated = m_SortOrder[j] == m_SortOrder[i];
    if (repeated)
      continue;
    const int result = a->OnSortItem(b, (int)m_SortOrder[i], m_nTextFormat);
    if (result != 0)
      return result < 0 ? -1 : 1;
  }
  return 0;
}

// ---- columns and sorting

void CExtListBox::SetFieldWidths(int* widths, int n)
{
  if (widths == NULL || n <= 0)
  {
    m_FieldPos.SetSize(n > 0 ? n + 1 : 0);
    return;
  }
  m_FieldPos.SetSize(n + 1);
  int pos = 0;
  m_FieldPos[0] = 0;
  for (int i = 0; i < n; ++i)
  {
    // Widths come in twentieths of the average character width: 200 with a width of 6 pixels is 60
    // pixels. Edges add up from 0 and are stored as words, so the total must stay below 65536.
    pos += ::MulDiv(widths[i], m_nAveCharWidth, 20);
    m_FieldPos[i + 1] = (WORD)pos;
  }
  m_nTotalWidth = (int)m_FieldPos[n];
  ResizeList();
}

// Turns edges back into widths: 60 pixels at 6 a character gives 200 again. The column count is
// returned even when widths is NULL, so a caller can ask first and size its array.
int CExtListBox::GetFieldWidths(int* widths, int n)
{
  const int fields = m_FieldPos.GetSize() > 0 ? (int)m_FieldPos.GetSize() - 1 : 0;
  if (widths != NULL && m_nAveCharWidth > 0)
    for (int i = 0; i < n && i < fields; ++i)
      widths[i] = ::MulDiv(FieldPos(i + 1) - FieldPos(i), 20, m_nAveCharWidth);
  return fields;
}

void CExtListBox::ResetFieldWidths()
{
  m_FieldPos.RemoveAll();
  m_nTotalWidth = 0;
}

namespace {

void StoreWords(CWordArray& array, const int* values, int n)
{
  array.SetSize(values && n > 0 ? n : 0);
  for (int i = 0; values && i < n; ++i)
    array[i] = (WORD)values[i];
}

int CopyWords(const CWordArray& array, int* out, int n)
{
  const int stored = (int)array.GetSize();
  for (int i = 0; out && i < n && i < stored; ++i)
    out[i] = (int)array[i];
  return stored;
}

}  // namespace

void CExtListBox::SetFieldOrder(int* fields, int n)
{
  StoreWords(m_FieldOrder, fields, n);
  if (m_ListBox.m_hWnd)
    m_ListBox.Invalidate(TRUE);
  Invalidate(TRUE);
}

int CExtListBox::GetFieldOrder(int* out, int n) { return CopyWords(m_FieldOrder, out, n); }

void CExtListBox::SetColumnSortOrder(int* keys, int n)
{
  StoreWords(m_ColumnSortOrder, keys, n);
  if (m_ListBox.m_hWnd)
    m_ListBox.Invalidate(TRUE);
  Invalidate(TRUE);
}

int CExtListBox::GetColumnSortOrder(int* out, int n) { return CopyWords(m_ColumnSortOrder, out, n); }

int CExtListBox::GetSortOrder(int* out, int n) { return CopyWords(m_SortOrder, out, n); }

// Sorts by several keys in order of weight. The direction bit of the first key applies to all:
// 0x8002, 1 is stored as 0x8002, 0x8001. NULL or no keys keeps the present order.
void CExtListBox::SetSortOrder(int* keys, int n)
{
  if (keys == NULL || n <= 0)
    return;
  const WORD direction = (WORD)(keys[0] & kListDescending);
  m_SortOrder.SetSize(n);
  for (int i = 0; i < n; ++i)
    m_SortOrder[i] = (WORD)((keys[i] & 0x7FFF) | direction);
  if (!m_ListBox.m_hWnd)
    return;
  CWaitCursor wait;
  SetRedraw(FALSE);
  // This takes the rows out and adds them again; the comparisons come back to CompareListItems,
  // which reads m_SortOrder, so that must be complete by now.
  m_ListBox.SetSortOrder(keys[0]);
  const int selected = m_ListBox.GetSelItem(0);
  if (selected >= 0)
  {
    ViewItem(selected);
    m_ListBox.SetCaretIndex(selected, FALSE);
  }
  SetRedraw(TRUE);
}

int CExtListBox::MapSortToColumn(int key)
{
  // The low byte alone is compared, so the direction bit does not matter. 0 also comes back when
  // no column has the key.
  for (int i = 0; i < m_ColumnSortOrder.GetSize(); ++i)
    if ((m_ColumnSortOrder[i] & 0xFF) == (key & 0xFF))
      return i;
  return 0;
}

int CExtListBox::MapColumnToSort(int column)
{
  if (column < 0 || column >= m_ColumnSortOrder.GetSize())
    return 0;
  return (int)m_ColumnSortOrder[column];
}

void CExtListBox::SetTextFormat(int format)
{
  m_nTextFormat = format;
  m_ListBox.SetTextFormat(format);
}

// ---- items

int CExtListBox::AddItem(CDataListItem* item)
{
  if (item == NULL)
    return -1;
  const int at = m_ListBox.AddItem(item);
  ResizeList();
  return at;
}

int CExtListBox::InsertItem(int index, CDataListItem* item)
{
  if (item == NULL)
    return -1;
  const int at = m_ListBox.InsertItem(index, item);
  ResizeList();
  return at;
}

int CExtListBox::SetItem(int index, CDataListItem* item)
{
  if (item == NULL)
    return -1;
  const int top = m_ListBox.GetTopIndex();
  const BOOL selected = m_ListBox.IsSelected(index);
  // A replacement is a removal and a sorted addition, so the new item can land in a different row,
  // the one returned. The old item object is not deleted.
  m_ListBox.DeleteItem(index);
  const int at = m_ListBox.AddItem(item);
  if (at >= 0)
  {
    if (m_ListBox.GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
      m_ListBox.SetSel(at, selected);
    else if (selected)
      m_ListBox.SetCurSel(at);
  }
  m_ListBox.SetTopIndex(top);
  return at;
}

int CExtListBox::DeleteItem(int index)
{
  const int top = m_ListBox.GetTopIndex();
  const int left = m_ListBox.DeleteItem(index);
  m_ListBox.SetTopIndex(top);
  m_ListBox.Invalidate(TRUE);
  ResizeList();
  return left;
}

void CExtListBox::ResetContent()
{
  m_ListBox.ResetContent();
  ResizeList();
}

int CExtListBox::GetCount() { return m_ListBox.GetCount(); }

CDataListItem* CExtListBox::GetItem(int index) { return m_ListBox.GetItem(index); }

int CExtListBox::FindItem(CDataListItem* item, int start) { return m_ListBox.FindItem(item, start); }

BOOL CExtListBox::IsSelected(int index) { return m_ListBox.IsSelected(index); }

void CExtListBox::SelectItem(int index, BOOL select) { m_ListBox.SetSel(index, select); }

int CExtListBox::GetSelItem(int start) { return m_ListBox.GetSelItem(start); }

int CExtListBox::GetSelCount() { return m_ListBox.GetSelCount(); }

int CExtListBox::GetSelItems(int max, int* out) { return m_ListBox.GetSelItems(max, out); }

void CExtListBox::ViewItem(int index)
{
  if (index < 0 || index >= m_ListBox.GetCount())
    return;
  const int top = m_ListBox.GetTopIndex();
  if (index < top)
  {
    m_ListBox.SetTopIndex(index);
    return;
  }
  CRect client, first;
  m_ListBox.GetClientRect(&client);
  const int itemHeight = m_ListBox.GetItemRect(0, &first) != LB_ERR ? SafeHeight(first.Height()) : SafeHeight(m_nItemHeight);
  int visible = client.Height() / itemHeight;
  if (visible < 1)
    visible = 1;
  // Scrolls as little as needed: with row 5 on top and 10 visible, row 17 sets the top to 8, and
  // rows 8 to 17 show.
  if (index >= top + visible)
    m_ListBox.SetTopIndex(index - visible + 1);
}

BOOL CExtListBox::SetPopUpMenu(UINT menuID)
{
  if (m_ListBox.m_PopUpMenu.GetSafeHmenu())
    m_ListBox.m_PopUpMenu.DestroyMenu();
  return m_ListBox.m_PopUpMenu.LoadMenu(menuID);
}

// ---- dividers and title clicks

int CExtListBox::DividerAt(CPoint point) const
{
  // 0 stands for no divider, which works because the left edge at index 0 cannot be dragged.
  if (point.y < 0 || point.y >= m_nTitleHeight || point.x <= 0 || point.x >= m_ListRect.right)
    return 0;
  for (int i = 1; i < m_FieldPos.GetSize(); ++i)
  {
    const int x = FieldPos(i) - m_nScrollOffset;
    // An edge at 100 with an offset of 30 is at x = 70 and is hit from 68 to 70.
    if (point.x >= x - 2 && point.x <= x)
      return i;
  }
  return 0;
}

CPoint CExtListBox::GetMousePos()
{
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  return point;
}

// The cursor shows the column cursor over a divider and throughout a drag. Only the shape
// depends on where the mouse is now: a drag starts from the point of the press itself, since
// the mouse may have moved on (or another program may have moved it) since the press.
BOOL CExtListBox::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
  if (m_bTracking || DividerAt(GetMousePos()) > 0)
  {
    HCURSOR cursor = ::LoadCursor(CextModule(), MAKEINTRESOURCE(kColumnCursor));
    ::SetCursor(cursor ? cursor : ::LoadCursor(NULL, IDC_SIZEWE));
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

// Inverts a vertical line at m_nTrackPos; a second call at the same position removes it, so calls
// must come in pairs.
void CExtListBox::UpdateTrackPos()
{
  CRect line(m_nTrackPos, m_ListRect.top, m_ListRect.right, m_ListRect.bottom);
  line.InflateRect(1, 1);
  line.IntersectRect(&line, &m_ListRect);
  if (line.IsRectEmpty())
    return;
  CClientDC dc(this);
  dc.IntersectClipRect(&m_ListRect);
  // The rectangle reaches one pixel past the clip area at the top, right and bottom, so its left
  // edge alone is visible.
  CRect drawn(m_nTrackPos, m_ListRect.top - 1, m_ListRect.right + 1, m_ListRect.bottom + 1);
  dc.DrawFocusRect(&drawn);
}

void CExtListBox::OnLButtonDown(UINT flags, CPoint point)
{
  const int divider = DividerAt(point);
  if (divider > 0)
  {
    m_nTrackIndex = divider;
    m_nTrackPos = FieldPos(m_nTrackIndex) - m_nScrollOffset;
    m_bTracking = TRUE;
    SetCapture();
    // Pending paints are finished before the line is inverted; one coming later would paint over
    // it, and removing it would then draw a stray line.
    UpdateWindow();
    UpdateTrackPos();
    return;
  }
  CWnd::OnLButtonDown(flags, point);
}

void CExtListBox::OnMouseMove(UINT flags, CPoint point)
{
  if (m_bTracking)
  {
    // Removes the old line before the position changes; the order cannot be swapped.
    UpdateTrackPos();
    m_nTrackPos = point.x;
    UpdateTrackPos();
    return;
  }
  CWnd::OnMouseMove(flags, point);
}

void CExtListBox::EndTracking()
{
  // Takes the last line away; m_nTrackPos and m_nTrackIndex stay valid for OnLButtonUp.
  UpdateTrackPos();
  ::ReleaseCapture();
  m_bTracking = FALSE;
}

void CExtListBox::OnLButtonUp(UINT flags, CPoint point)
{
  if (m_bTracking)
  {
    EndTracking();
    const int i = m_nTrackIndex;
    if (i < 1 || i >= m_FieldPos.GetSize())
      return;
    // Back from window to content position. Dragging edge 1 of 0, 100, 250 to 130 gives a delta of
    // 30 and edges 0, 130, 280, so later columns keep their widths. A position of 2 would be
    // raised to 4, the least width of the column to its left.
    int pos = m_nTrackPos + m_nScrollOffset;
    if (pos < FieldPos(i - 1) + kMinColumn)
      pos = FieldPos(i - 1) + kMinColumn;
    const int delta = pos - FieldPos(i);
    for (int j = i; j < m_FieldPos.GetSize(); ++j)
      m_FieldPos[j] = (WORD)(FieldPos(j) + delta);
    m_nTotalWidth = FieldPos((int)m_FieldPos.GetSize() - 1);
    Invalidate(TRUE);
    return;
  }
  // A click on a column's title sorts by that column; on the primary column it reverses.
  int clicked = -1;
  for (int i = 0; i + 1 < m_FieldPos.GetSize(); ++i)
  {
    CRect title(FieldPos(i) - m_nScrollOffset, 0, FieldPos(i + 1) - m_nScrollOffset, m_nTitleHeight);
    if (title.PtInRect(point))
      clicked = i;
  }
  if (clicked < 0)
  {
    CWnd::OnLButtonUp(flags, point);
    return;
  }
  int current = 0;
  GetSortOrder(&current, 1);
  int key = MapColumnToSort(clicked);
  // A column whose key is 3 goes to 0x8003 on a click when it is already primary and ascending;
  // the next click sets 3 again.
  if (m_SortOrder.GetSize() > 0 && clicked == MapSortToColumn(current) && !(current & kListDescending))
    key |= kListDescending;
  SetSortOrder(&key, 1);
}

void CExtListBox::OnCancelMode()
{
  if (m_bTracking)
    EndTracking();
  CWnd::OnCancelMode();
}

void CExtListBox::OnSetFocus(CWnd*)
{
  // This window handles no keys itself, so the focus goes on to the inner list.
  if (m_ListBox.m_hWnd)
    m_ListBox.SetFocus();
}

// ---- scrolling

void CExtListBox::OnVScrollBar(UINT code, UINT pos)
{
  if (!m_ListBox.m_hWnd)
    return;
  // The thumb's position is the top row itself, as the range counts rows; other codes are carried
  // out by the list box.
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
    m_ListBox.SetTopIndex((int)pos);
  else
    m_ListBox.SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), 0);
  if (m_VertScroll.GetScrollPos() != m_ListBox.GetTopIndex())
    m_VertScroll.SetScrollPos(m_ListBox.GetTopIndex(), TRUE);
}

// Here d is the distance the content moves to the right, so a positive d lowers the offset:
// SB_LINELEFT at offset 40 gives d = 8 and offset 32.
void CExtListBox::ScrollHorizontally(int code, int thumb)
{
  if (!m_HorzScroll.m_hWnd)
    return;
  int minPos = 0, maxPos = 0;
  m_HorzScroll.GetScrollRange(&minPos, &maxPos);
  const int current = m_nScrollOffset;
  // A third of the width, rounded down to whole steps: 500 / 3 = 166, which in steps of 8 gives
  // 160.
  int page = (m_ListRect.right - m_ListRect.left) / 3 / kLineStep * kLineStep;
  if (page < kLineStep)
    page = kLineStep;
  int d = 0;
  switch (code)
  {
  case SB_LINELEFT: d = kLineStep; break;
  case SB_LINERIGHT: d = -kLineStep; break;
  case SB_PAGELEFT: d = page; break;
  case SB_PAGERIGHT: d = -page; break;
  case SB_THUMBPOSITION: d = current - thumb; break;
  case SB_LEFT: d = current; break;
  case SB_RIGHT: d = current - maxPos; break;
  case SB_ENDSCROLL:
    if (m_ListBox.m_hWnd)
      m_ListBox.SetFocus();
    return;
  default: return;   // thumb tracking moves the content on release
  }
  // Keeps the offset from 0 to maxPos. At offset 40 with a maximum of 100, d is held between -60
  // and 40.
  if (d < current - maxPos)
    d = current - maxPos;
  if (d > current)
    d = current;
  if (d == 0)
    return;
  CWnd* focus = GetFocus();
  const bool hadFocus = focus && focus->m_hWnd == m_ListBox.m_hWnd;
  if (hadFocus)
    ::SetFocus(m_hWnd);
  // Pending paints go first, as ScrollWindow shifts the pixels on the screen and they must be up
  // to date.
  UpdateWindow();
  CRect title(m_ListRect.left, 0, m_ListRect.right, m_nTitleHeight);
  ScrollWindow(d, 0, &title, &title);
  m_ListBox.ScrollWindow(d, 0);
  m_nScrollOffset -= d;
  m_HorzScroll.SetScrollPos(m_nScrollOffset, TRUE);
  UpdateWindow();
  m_ListBox.UpdateWindow();
  if (hadFocus)
    m_ListBox.SetFocus();
}

int CExtListBox::OnListKey(UINT key)
{
  const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  int code = -1;
  switch (key)
  {
  case VK_LEFT: code = ctrl ? SB_PAGELEFT : SB_LINELEFT; break;
  case VK_RIGHT: code = ctrl ? SB_PAGERIGHT : SB_LINERIGHT; break;
  case VK_HOME: code = ctrl ? SB_LEFT : -1; break;
  case VK_END: code = ctrl ? SB_RIGHT : -1; break;
  }
  // -1 lets the list box handle the key itself, as for Home and End without Ctrl; -2 below says
  // that it is dealt with and the list does nothing more.
  if (code < 0)
    return -1;
  ScrollHorizontally(code, 0);
  ScrollHorizontally(SB_ENDSCROLL, 0);
  return -2;
}
