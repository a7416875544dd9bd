// Owner-drawn list boxes and combo boxes of CDataListItem entries.
#include "datalist.h"

#include <string.h>

namespace {

// Keeps pointers to CDataListItem objects as the item data of owner-drawn list and combo boxes and
// asks the items for text when a row is drawn, compared or searched. AddItem and InsertItem pass
// the pointer where a string would go, so the controls must not have the style that stores
// strings. The owner-draw messages come back, through the framework, to DrawItem, MeasureItem,
// CompareItem and DeleteItem. The list box also keeps flags beside its rows, in a map keyed by
// item pointer, from which DeleteItem takes the removed row's entry. Neither control deletes the
// items it lists.
const int kDescending = 0x8000;

// The text an entry shows: everything before the first tab.
CString VisibleText(const CString& text)
{
  // A text of Name, tab, 42 shows as Name; what follows the tab still counts in searching and, by
  // default, in sorting, which use the full text.
  const int tab = text.Find('\t');
  return tab < 0 ? text : text.Left(tab);
}

// What an entry shows, before the first tab: in UTF-16 when the item gives its text so.
class CShownText
{
public:
  CShownText(CDataListItem* item, int format)
  {
    // The item's run-time type decides: one that is also a CWideTextItem gives UTF-16, which keeps
    // characters the ANSI code page lacks.
    if (CWideTextItem* wide = dynamic_cast<CWideTextItem*>(item))
    {
      m_wide = wide->GetItemTextW(format);
      const size_t tab = m_wide.find(L'\t');
      if (tab != std::wstring::npos)
        m_wide.resize(tab);
      m_bWide = true;
    }
    else
    {
      m_ansi = VisibleText(item->GetItemText(format));
    }
  }
  bool IsEmpty() const { return m_bWide ? m_wide.empty() : m_ansi.IsEmpty(); }
  // Callers must set both colours first: ETO_OPAQUE fills the rectangle with the background colour
  // in the same call that draws the text.
  void Draw(CDC* dc, int x, int y, const RECT* rect) const
  {
    if (m_bWide)
      ::ExtTextOutW(dc->GetSafeHdc(), x, y, ETO_OPAQUE | ETO_CLIPPED, rect, m_wide.c_str(), (UINT)m_wide.size(),
                    NULL);
    else
      dc->ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, rect, m_ansi, m_ansi.GetLength(), NULL);
  }

private:
  bool m_bWide = false;
  CString m_ansi;
  std::wstring m_wide;
};

// tmHeight + tmExternalLeading of `font` (or the context's own font) in `dc`.
int FontHeightIn(CDC* dc, CFont* font)
{
  CFont* old = font ? dc->SelectObject(font) : NULL;
  TEXTMETRIC tm;
  memset(&tm, 0, sizeof tm);
  dc->GetTextMetrics(&tm);
  if (old)
    dc->SelectObject(old);
  return tm.tmHeight + tm.tmExternalLeading;
}

// The Windows version as major x 100 + minor (3.95 and up get the taller selection field).
int WindowsVersion()
{
  const DWORD version = ::GetVersion();
  // Major is the low byte and minor the next one: a low word of 0x0A03 gives 3 * 100 + 10 = 310.
  return LOBYTE(LOWORD(version)) * 100 + HIBYTE(LOWORD(version));
}

}  // namespace

// ---- CDataListItem ----

void CDataListItem::OnDrawItem(CDC*, const CPoint&, const CRect&, int, int) {}

// Negative puts this item first. GetSortText receives the whole key, 0x8000 included; here that
// bit turns the sign of the result.
int CDataListItem::OnSortItem(CDataListItem* other, int sortKey, int format)
{
  const CString mine = GetSortText(sortKey, format);
  const CString theirs = other->GetSortText(sortKey, format);
  const int result = ::lstrcmpA(mine, theirs);
  return (sortKey & kDescending) ? -result : result;
}

CString CDataListItem::GetItemText(int) { return CString(); }

CString CDataListItem::GetSortText(int, int format) { return GetItemText(format); }

void CDataListItem::DrawText(CDC* dc, int x, int y, RECT* rect, const char* text, UINT count)
{
  dc->ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, rect, text, count, NULL);
}

void CDataListItem::DrawText(CDC* dc, const CPoint& offset, RECT* rect, const CString& text)
{
  DrawText(dc, rect->left + offset.x, rect->top + offset.y, rect, text, text.GetLength());
}

void CDataListItem::DrawText(CDC* dc, const CPoint& offset, RECT* rect, const std::wstring& text)
{
  ::ExtTextOutW(dc->GetSafeHdc(), rect->left + offset.x, rect->top + offset.y, ETO_OPAQUE | ETO_CLIPPED, rect,
                text.c_str(), (UINT)text.size(), NULL);
}

// ---- CDataListBox ----

BEGIN_MESSAGE_MAP(CDataListBox, CListBox)
  ON_WM_CHAR()
END_MESSAGE_MAP()

CDataListBox::CDataListBox() : m_nSortKey(0), m_nTextFormat(0), m_Flags(10)
{
  ::SetRectEmpty(&m_TextRect);
}

CDataListBox::~CDataListBox()
{
  // Emptied while m_Flags still exists, because the delete messages this sends can end in
  // DeleteItem, which uses the map.
  if (m_hWnd && ::IsWindow(m_hWnd))
    ResetContent();
}

BOOL CDataListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
  if (!(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
    style |= LBS_OWNERDRAWVARIABLE;
  return CListBox::Create(style, rect, parent, id);
}

int CDataListBox::AddItem(CDataListItem* item)
{
  if (!item)
    return -1;
  // Returns the row, or a negative error code. A list with LBS_SORT picks the place by calling
  // CompareItem; InsertItem bypasses that.
  return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)item);
}

int CDataListBox::InsertItem(int index, CDataListItem* item)
{
  if (!item)
    return -1;
  return (int)SendMessage(LB_INSERTSTRING, (WPARAM)index, (LPARAM)item);
}

CDataListItem* CDataListBox::GetItem(int index)
{
  const LRESULT data = SendMessage(LB_GETITEMDATA, (WPARAM)index, 0);
  if (data == LB_ERR || data == 0)
    return NULL;
  return reinterpret_cast<CDataListItem*>(data);
}

int CDataListBox::FindItem(CDataListItem* item, int start)
{
  const int count = GetCount();
  for (int i = start < 0 ? 0 : start; i < count; ++i)
    if (GetItem(i) == item)
      return i;
  return -1;
}

int CDataListBox::FindString(int start, const char* text)
{
  const int count = GetCount();
  // Passing the last hit finds the next one, and -1 searches from the top: start 4 looks from row
  // 5, start -7 from row 0. The match is exact and includes text after a tab.
  for (int i = (start < -1 ? -1 : start) + 1; i < count; ++i)
  {
    CDataListItem* item = GetItem(i);
    if (item && strcmp(item->GetItemText(m_nTextFormat), text) == 0)
      return i;
  }
  return -1;
}

int CDataListBox::DeleteItem(int index)
{
  return (int)SendMessage(LB_DELETESTRING, (WPARAM)index, 0);
}

BOOL CDataListBox::IsSelected(int index) { return GetSel(index) > 0; }

int CDataListBox::GetSelItem(int start)
{
  const int count = GetCount();
  for (int i = start < 0 ? 0 : start; i < count; ++i)
    if (GetSel(i) > 0)
      return i;
  return -1;
}

// The map holds non-zero words only, so a missing key means no flags. Clearing mask 1 from flags 3
// stores 2; clearing 2 as well removes the key.
void CDataListBox::ApplyFlags(int index, WORD mask, BOOL set)
{
  CDataListItem* item = GetItem(index);
  if (!item)
    return;
  WORD flags = 0;
  m_Flags.Lookup(item, flags);
  flags = set ? (WORD)(flags | mask) : (WORD)(flags & ~mask);
  if (flags)
    m_Flags.SetAt(item, flags);
  else
    m_Flags.RemoveKey(item);
}

void CDataListBox::SetFlags(int index, WORD mask, BOOL set)
{
  if (index < 0)
  {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
      ApplyFlags(i, mask, set);
    Invalidate();
    return;
  }
  if (!GetItem(index))
    return;
  ApplyFlags(index, mask, set);
  CRect rect;
  if (GetItemRect(index, &rect) != LB_ERR)
    InvalidateRect(&rect);
}

WORD CDataListBox::GetFlags(int index, WORD mask)
{
  CDataListItem* item = GetItem(index);
  WORD flags = 0;
  if (!item || !m_Flags.Lookup(item, flags))
    return 0;
  return (WORD)(flags & mask);
}

void CDataListBox::SetTextRect(RECT* rect)
{
  if (rect)
    m_TextRect = *rect;
  else
    ::SetRectEmpty(&m_TextRect);
}

int CDataListBox::GetFontHeight()
{
  CWnd* parent = GetParent();
  CFont* font = parent ? parent->GetFont() : NULL;
  CWindowDC dc(this);
  return FontHeightIn(&dc, font);
}

// Re-sorts by taking the rows out and adding them again, so that a list with LBS_SORT places them
// through CompareItem. Without that style the rows come back in their old order. Item objects are
// neither copied nor deleted on the way.
void CDataListBox::SetSortOrder(int sortKey)
{
  // Set before the rows are added again, since CompareItem reads it. If the temporary list cannot
  // be made, the new key stays and applies to later additions.
  m_nSortKey = sortKey;
  const int count = GetCount();
  const bool multiple = (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;

  // The entries move through a hidden, unsorted list box that keeps their order and
  // selection; the flags are carried beside it.
  CListBox temp;
  CRect none(0, 0, 0, 0);
  if (!temp.Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOREDRAW, none, this, 0xFFFF))
    return;
  CWordArray flags;
  flags.SetSize(count);

  SetRedraw(FALSE);
  for (int i = 0; i < count; ++i)
  {
    const LRESULT data = SendMessage(LB_GETITEMDATA, (WPARAM)i, 0);
    const int at = (int)temp.SendMessage(LB_ADDSTRING, 0, data);
    temp.SetSel(at, GetSel(i) > 0);
    WORD word = 0;
    if (data && data != LB_ERR)
      m_Flags.Lookup(reinterpret_cast<void*>(data), word);
    // Row i here, in flags and in the temporary list is the same entry, as that list does not
    // sort.
    flags[i] = word;
  }
  ResetContent();  // clears the flags of the removed items
  for (int i = 0; i < count; ++i)
  {
    CDataListItem* item = reinterpret_cast<CDataListItem*>(temp.SendMessage(LB_GETITEMDATA, (WPARAM)i, 0));
    const int at = AddItem(item);
    if (at < 0)
      continue;
    // Selection states are restored in lists of multiple selection only: selecting by
    // LB_SETSEL is refused by a single-selection list.
    if (multiple && temp.GetSel(i) > 0)
      SetSel(at, TRUE);
    if (flags[i])
      m_Flags.SetAt(item, flags[i]);
  }
  SetRedraw(TRUE);
  Invalidate();
  temp.DestroyWindow();
}

void CDataListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
  CDC* dc = CDC::FromHandle(dis->hDC);
  CDataListItem* item =
      dis->itemID != (UINT)-1 ? reinterpret_cast<CDataListItem*>(dis->itemData) : NULL;

  if (item && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
  {
    const CShownText text(item, m_nTextFormat);
    if (!text.IsEmpty())
    {
      WORD flags = 0;
      m_Flags.Lookup(item, flags);
      COLORREF fore, back;
      // Disabled goes before selected, so such a row shows grey on the window colour even when
      // selected.
      if ((flags & DATALIST_FLAG_DISABLED) || !IsWindowEnabled())
      {
        fore = ::GetSysColor(COLOR_GRAYTEXT);
        back = ::GetSysColor(COLOR_WINDOW);
      }
      else if (dis->itemState & ODS_SELECTED)
      {
        fore = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
      }
      else
      {
        fore = ::GetSysColor(COLOR_WINDOWTEXT);
        back = ::GetSysColor(COLOR_WINDOW);
      }
      CRect rect = ::IsRectEmpty(&m_TextRect) ? CRect(dis->rcItem) : CRect(m_TextRect);
      const COLORREF oldFore = dc->SetTextColor(fore);
      const COLORREF oldBack = dc->SetBkColor(back);

      CFont italic;
      CFont* oldFont = NULL;
      if (flags & DATALIST_FLAG_CHECKED)
      {
        // Checked rows are drawn in an italic copy of the list's font. The copy must be deselected
        // before the block ends, when its destructor deletes it.
        CFont* font = GetFont();
        LOGFONT lf;
        memset(&lf, 0, sizeof lf);
        if (font && font->GetLogFont(&lf))
        {
          lf.lfItalic = TRUE;
          if (italic.CreateFontIndirect(&lf))
            oldFont = dc->SelectObject(&italic);
        }
      }
      // The text stands at the bottom of the rectangle: bottom 40 with a font height of 16 starts
      // it at 24.
      text.Draw(dc, rect.left + 2, rect.bottom - GetFontHeight(), &rect);
      if (oldFont)
        dc->SelectObject(oldFont);
      dc->SetTextColor(oldFore);
      dc->SetBkColor(oldBack);
    }
  }

  // DrawFocusRect inverts pixels: on a focus change the second call removes what the first drew,
  // and after a redraw the rectangle is drawn afresh over the new background.
  if ((dis->itemAction & ODA_FOCUS) || (dis->itemState & ODS_FOCUS))
  {
    CRect rect(dis->rcItem);
    if (rect.Height() == 0)
    {
      MEASUREITEMSTRUCT mis;
      memset(&mis, 0, sizeof mis);
      MeasureItem(&mis);
      rect.bottom = rect.top + (int)mis.itemHeight;
    }
    dc->DrawFocusRect(&rect);
  }
}

void CDataListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = GetFontHeight(); }

int CDataListBox::CompareItem(LPCOMPAREITEMSTRUCT cis)
{
  CDataListItem* first = reinterpret_cast<CDataListItem*>(cis->itemData1);
  CDataListItem* second = reinterpret_cast<CDataListItem*>(cis->itemData2);
  const CString a = first ? first->GetSortText(m_nSortKey, m_nTextFormat) : CString();
  const CString b = second ? second->GetSortText(m_nSortKey, m_nTextFormat) : CString();
  const int result = ::lstrcmpA(a, b);
  return (m_nSortKey & kDescending) ? -result : result;
}

void CDataListBox::DeleteItem(LPDELETEITEMSTRUCT dis)
{
  // Dropped with the row, or a later item allocated at the same address would take over the flags.
  m_Flags.RemoveKey(reinterpret_cast<void*>(dis->itemData));
}

// Moves the selection to the next entry whose text starts with the typed letter, ignoring case.
// The list box's own handler is not called, as the control has no strings to search.
void CDataListBox::OnChar(UINT nChar, UINT, UINT)
{
  const DWORD style = GetStyle();
  const bool multiple = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  const int current = multiple ? GetCaretIndex() : GetCurSel();
  const int count = GetCount();
  if (count <= 0)
    return;

  // CharUpperA converts a single character when the high word is zero. The cast to BYTE keeps
  // characters above 127 from being sign-extended into what would be taken for a pointer.
  const char typed = (char)(UINT_PTR)::CharUpperA((LPSTR)(UINT_PTR)(BYTE)nChar);
  int found = -1;
  // From the entry after the current one, wrapping round; the current entry comes last.
  for (int n = 1; n <= count && found < 0; ++n)
  {
    // With 4 entries and row 2 current, the order is 3, 0, 1, 2; with no current row it starts at
    // 0.
    const int i = ((current < 0 ? -1 : current) + n) % count;
    CDataListItem* item = GetItem(i);
    if (!item)
      continue;
    const CString text = item->GetItemText(m_nTextFormat);
    if (text.IsEmpty())
      continue;
    const char first = (char)(UINT_PTR)::CharUpperA((LPSTR)(UINT_PTR)(BYTE)text[0]);
    if (first == typed)
      found = i;
  }
  if (found < 0)
    return;

  if (!multiple)
  {
    SetCurSel(found);
    SetTopIndex(found);
  }
  else if (::GetKeyState(VK_SHIFT) < 0)
  {
    SendMessage(LB_SELITEMRANGEEX, (WPARAM)current, (LPARAM)found);
    SetCaretIndex(found, TRUE);
  }
  else
  {
    SetSel(-1, FALSE);
    SetSel(found, TRUE);
    SetTopIndex(found);
  }
}

// ---- CDataComboBox ----

BEGIN_MESSAGE_MAP(CDataComboBox, CComboBox)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CDataComboBox::CDataComboBox() : m_nTextFormat(0), m_pFont(NULL) { ::SetRectEmpty(&m_TextRect); }

CDataComboBox::~CDataComboBox() {}

int CDataComboBox::AddItem(CDataListItem* item)
{
  if (!item)
    return -1;
  return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)item);
}

int CDataComboBox::InsertItem(int index, CDataListItem* item)
{
  if (!item)
    return -1;
  return (int)SendMessage(CB_INSERTSTRING, (WPARAM)index, (LPARAM)item);
}

CDataListItem* CDataComboBox::GetItem(int index)
{
  const LRESULT data = SendMessage(CB_GETITEMDATA, (WPARAM)index, 0);
  if (data == CB_ERR)
    return NULL;
  return reinterpret_cast<CDataListItem*>(data);
}

int CDataComboBox::FindItem(CDataListItem* item, int start)
{
  const int count = GetCount();
  for (int i = start < 0 ? 0 : start; i < count; ++i)
    if (GetItem(i) == item)
      return i;
  return -1;
}

int CDataComboBox::FindString(int start, const char* text)
{
  const int count = GetCount();
  for (int i = (start < -1 ? -1 : start) + 1; i < count; ++i)
  {
    CDataListItem* item = GetItem(i);
    if (item && strcmp(item->GetItemText(m_nTextFormat), text) == 0)
      return i;
  }
  return -1;
}

int CDataComboBox::SetItemHeight(int index, UINT height)
{
  const int result = (int)SendMessage(CB_SETITEMHEIGHT, (WPARAM)index, (LPARAM)LOWORD(height));
  // The selection field's height is part of the dropped rectangle, so the list is fitted again.
  if (index == -1)
    SetIntegralHeight();
  return result;
}

BOOL CDataComboBox::SubclassDlgItem(UINT id, CWnd* parent)
{
  // A control subclassed from a dialog already exists, so OnCreate does not run for it and the
  // field height is set here.
  const BOOL result = CComboBox::SubclassDlgItem(id, parent);
  if (result)
  {
    const int h = GetFontHeight();
    // With a font height of 16 this is (96 + 1) / 5 = 19 from 395 up, and (48 + 1) / 2 = 24 below.
    const int field = WindowsVersion() >= 395 ? (6 * h + 1) / 5 : (3 * h + 1) / 2;
    SetItemHeight(-1, (UINT)field);
  }
  return result;
}

void CDataComboBox::SetTextRect(RECT* rect)
{
  if (rect)
    m_TextRect = *rect;
  else
    ::SetRectEmpty(&m_TextRect);
}

int CDataComboBox::GetFontHeight()
{
  // The set font comes first, then the window's own, unlike the list box, which uses its parent's.
  // With no font the height is 0, which callers must expect.
  CFont* font = m_pFont;
  if (!font && m_hWnd && GetParent())
    font = GetFont();
  if (!font)
    return 0;
  if (m_hWnd)
  {
    CWindowDC dc(this);
    return FontHeightIn(&dc, font);
  }
  CWindowDC dc(NULL);
  return FontHeightIn(&dc, font);
}

void CDataComboBox::SetIntegralHeight()
{
  CWnd* parent = GetParent();
  if (!parent)
    return;
  CRect rect;
  GetDroppedControlRect(&rect);
  const int field = GetItemHeight(-1);
  const int h = GetFontHeight();
  if (h <= 0)
    return;  // no font: nothing to make the list an integral number of
  // Cuts the list to whole rows plus 3 pixels. Top 100, bottom 230, field 20 and font 16 leave 110
  // for rows, so 6 rows of 16: the bottom becomes 100 + 20 + 96 + 3 = 219.
  rect.bottom = rect.top + field + h * ((rect.bottom - rect.top - field) / h) + 3;
  parent->ScreenToClient(&rect);
  MoveWindow(&rect, FALSE);
}

int CDataComboBox::OnCreate(LPCREATESTRUCT cs)
{
  if (CComboBox::OnCreate(cs) == -1)
    return -1;
  if (!(GetStyle() & CBS_NOINTEGRALHEIGHT))
    SetIntegralHeight();
  return 0;
}

void CDataComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
  CDC* dc = CDC::FromHandle(dis->hDC);
  CDataListItem* item =
      dis->itemID != (UINT)-1 ? reinterpret_cast<CDataListItem*>(dis->itemData) : NULL;

  if (item && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
  {
    const CShownText text(item, m_nTextFormat);
    if (!text.IsEmpty())
    {
      COLORREF fore, back;
      if (!IsWindowEnabled())
      {
        fore = ::GetSysColor(COLOR_GRAYTEXT);
        back = ::GetSysColor(COLOR_WINDOW);
      }
      else if (dis->itemState & ODS_SELECTED)
      {
        fore = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
      }
      else
      {
        fore = ::GetSysColor(COLOR_WINDOWTEXT);
        back = ::GetSysColor(COLOR_WINDOW);
      }
      const CRect item_rect(dis->rcItem);
      const CRect rect = ::IsRectEmpty(&m_TextRect) ? item_rect : CRect(m_TextRect);
      const COLORREF oldFore = dc->SetTextColor(fore);
      const COLORREF oldBack = dc->SetBkColor(back);
      CFont* oldFont = m_pFont ? dc->SelectObject(m_pFont) : NULL;
      const int y = rect.top + (rect.Height() - GetFontHeight()) / 2;
      // The text starts in the text rectangle but the whole row is filled, so the column a derived
      // class keeps for a bitmap gets its background here.
      text.Draw(dc, rect.left + 2, y, &item_rect);
      if (oldFont)
        dc->SelectObject(oldFont);
      dc->SetTextColor(oldFore);
      dc->SetBkColor(oldBack);
    }
  }

  // With a text rectangle set, the focus rectangle is left to the class that set it, as
  // CBitmapComboBox::DrawItem does.
  if (::IsRectEmpty(&m_TextRect) && ((dis->itemAction & ODA_FOCUS) || (dis->itemState & ODS_FOCUS)))
  {
    CRect rect(dis->rcItem);
    if (rect.Height() == 0)
    {
      MEASUREITEMSTRUCT mis;
      memset(&mis, 0, sizeof mis);
      MeasureItem(&mis);
      rect.bottom = rect.top + (int)mis.itemHeight;
    }
    dc->DrawFocusRect(&rect);
  }
}

void CDataComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = GetFontHeight(); }

int CDataComboBox::CompareItem(LPCOMPAREITEMSTRUCT cis)
{
  CDataListItem* first = reinterpret_cast<CDataListItem*>(cis->itemData1);
  CDataListItem* second = reinterpret_cast<CDataListItem*>(cis->itemData2);
  // Unlike the list box, the combo box sorts by the text in format 0, ignoring case, with no key
  // or direction.
  const CString a = first ? first->GetItemText(0) : CString();
  const CString b = second ? second->GetItemText(0) : CString();
  return ::lstrcmpiA(a, b);
}
