// List entries with shared, colour-mapped resource bitmaps, and the controls that show them.
#include "bitmaplist.h"

#include "dib.h"

#include <string.h>

// Draws list box and combo box rows that carry a resource bitmap to the left of their text. Items
// with the same resource ID share one CListBitmapData, found through this static map and counted
// in m_nRefCount; it is deleted with the last item that uses it. On drawing, a control first
// narrows the text rectangle by the indentation, lets its base class draw the text, then has the
// item paint the column left free. Adding an item also goes through the base class, after which
// FitRow raises the height of fixed rows where the bitmap needs it.
CMapWordToPtr CBitmapListItem::m_BitmapCacheMap(10);

// ---- CListBitmapData ----

CListBitmapData::CListBitmapData() : m_nRefCount(1) {}

CListBitmapData::~CListBitmapData()
{
  m_NormalBitmap.DeleteObject();
  m_SelectedBitmap.DeleteObject();
}

// ---- CBitmapListItem ----

CBitmapListItem::CBitmapListItem(WORD bitmapID)
    : m_wBitmapID(0), m_nBitmapWidth(0), m_nBitmapHeight(0), m_pBitmapData(NULL)
{
  // SetBitmapID compares with m_wBitmapID, so the fields must be zeroed before this call; an ID of
  // 0 then returns at once and the item has no bitmap.
  SetBitmapID(bitmapID);
}

// A copy holds its own reference to the shared bitmaps, so that each copy can release it.
CBitmapListItem::CBitmapListItem(const CBitmapListItem& other)
    : CDataListItem(other), m_wBitmapID(0), m_nBitmapWidth(0), m_nBitmapHeight(0), m_pBitmapData(NULL)
{
  SetBitmapID(other.m_wBitmapID);
}

CBitmapListItem& CBitmapListItem::operator=(const CBitmapListItem& other)
{
  if (this != &other)
    SetBitmapID(other.m_wBitmapID);
  return *this;
}

CBitmapListItem::~CBitmapListItem()
{
  if (m_wBitmapID)
    UnloadBitmap(m_wBitmapID);
}

// Releases the old bitmap before loading the new. A failed load leaves the new ID in place with
// sizes 0 and no data, so setting the same ID again returns early without another try.
void CBitmapListItem::SetBitmapID(WORD bitmapID)
{
  if (bitmapID == m_wBitmapID)
    return;
  if (m_wBitmapID)
    UnloadBitmap(m_wBitmapID);
  m_wBitmapID = bitmapID;
  m_nBitmapWidth = 0;
  m_nBitmapHeight = 0;
  if (bitmapID)
    LoadBitmap(bitmapID);
}

BOOL CBitmapListItem::LoadBitmap(WORD bitmapID)
{
  void* cached = NULL;
  if (m_BitmapCacheMap.Lookup(bitmapID, cached) && cached)
  {
    m_pBitmapData = static_cast<CListBitmapData*>(cached);
    ++m_pBitmapData->m_nRefCount;
    // The size is not stored with the shared data, so a later item reads it back from the bitmap.
    BITMAP bm;
    memset(&bm, 0, sizeof bm);
    m_pBitmapData->m_NormalBitmap.GetBitmap(&bm);
    m_nBitmapWidth = bm.bmWidth;
    m_nBitmapHeight = bm.bmHeight;
    return TRUE;
  }

  CListBitmapData* data = new CListBitmapData;
  HDC screen = ::GetDC(NULL);
  BOOL ok = screen != NULL;
  CColorMappedDIB dib;
  int width = 0, height = 0;
  if (ok)
  {
    CDC dc;
    dc.Attach(screen);
    // The system colours are read at load time and fixed in the bitmaps; items that find this
    // entry in the cache get the same colours.
    COLOR_MAP normal[2] = {{RGB(0, 0, 0), ::GetSysColor(COLOR_WINDOWTEXT)},
                           {RGB(255, 255, 255), ::GetSysColor(COLOR_WINDOW)}};
    COLOR_MAP selected[2] = {{RGB(0, 0, 0), ::GetSysColor(COLOR_HIGHLIGHTTEXT)},
                             {RGB(255, 255, 255), ::GetSysColor(COLOR_HIGHLIGHT)}};
    ok = dib.Create((UINT)bitmapID) && dib.MapColors(normal, 2) &&
         dib.ConvertToDDB(&dc, &data->m_NormalBitmap) && dib.MapColors(selected, 2) &&
         dib.ConvertToDDB(&dc, &data->m_SelectedBitmap);
    if (ok)
    {
      width = dib.GetImage().GetWidth();
      height = dib.GetImage().GetHeight();
    }
    // The CDC would otherwise delete the DC in its destructor; a DC from GetDC must go back
    // through ReleaseDC.
    dc.Detach();
    ::ReleaseDC(NULL, screen);
  }
  if (!ok)
  {
    delete data;
    m_pBitmapData = NULL;
    return FALSE;
  }
  m_nBitmapWidth = width;
  m_nBitmapHeight = height;
  // Entered after both conversions succeeded. The count of 1 from the constructor is this item's
  // own reference.
  m_BitmapCacheMap.SetAt(bitmapID, data);
  m_pBitmapData = data;
  return TRUE;
}

// Gives up this item's reference. Three items with one ID bring the count to 3; two unloads take
// it to 1, and the third finds it below 2, deletes the data and removes the key. Returns FALSE
// when the load had failed and there is nothing to release.
BOOL CBitmapListItem::UnloadBitmap(WORD bitmapID)
{
  void* cached = NULL;
  if (!m_BitmapCacheMap.Lookup(bitmapID, cached) || !m_pBitmapData)
    return FALSE;
  if (m_pBitmapData->m_nRefCount < 2)
  {
    delete m_pBitmapData;  // deletes both bitmaps
    m_BitmapCacheMap.RemoveKey(bitmapID);
  }
  else
  {
    --m_pBitmapData->m_nRefCount;
  }
  m_pBitmapData = NULL;
  return TRUE;
}

void CBitmapListItem::OnDrawItem(CDC* dc, const CPoint&, const CRect& rect, int, int format)
{
  const bool selected = (format & 0x8000) != 0;
  CBrush brush(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  dc->FillRect(&rect, &brush);
  if (m_pBitmapData && m_pBitmapData->m_NormalBitmap.GetSafeHandle() &&
      m_pBitmapData->m_SelectedBitmap.GetSafeHandle())
  {
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
      return;
    CBitmap* old = memory.SelectObject(selected ? &m_pBitmapData->m_SelectedBitmap
                                                : &m_pBitmapData->m_NormalBitmap);
    dc->BitBlt(rect.left + 1, rect.top, m_nBitmapWidth, m_nBitmapHeight, &memory, 0, 0, SRCCOPY);
    // A bitmap can be selected into one DC at a time and cannot be deleted while selected, so it
    // is taken out before the memory DC goes.
    memory.SelectObject(old);
  }
}

void CBitmapListItem::Draw(DRAWITEMSTRUCT* dis, const RECT* rect, BOOL selected)
{
  OnDrawItem(CDC::FromHandle(dis->hDC), CPoint(rect->left, rect->top), CRect(*rect), 0,
             selected ? 0x8000 : 0);
}

namespace {

// Draws the bitmap column of an item as the drawing action asks.
void DrawBitmapColumn(CBitmapListItem* item, LPDRAWITEMSTRUCT dis, const CRect& column)
{
  const BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
  const BOOL focused = (dis->itemState & ODS_FOCUS) != 0;
  if (dis->itemAction & ODA_DRAWENTIRE)
    item->Draw(dis, &column, selected);
  else if (dis->itemAction & ODA_SELECT)
  {
    if (!selected)
      item->Draw(dis, &column, FALSE);
    else if (!focused)
      item->Draw(dis, &column, TRUE);
  }
}

}  // namespace

// ---- CBitmapListBox ----

CBitmapListBox::CBitmapListBox(BOOL indent, WORD indentation)
    : m_bIndent(indent), m_wTextIndent(indentation), m_wItemHeight(0)
{
}

CBitmapListBox::~CBitmapListBox()
{
  // The list owns its items: they are deleted (each as its own class) while the window
  // still exists to name them; the base then empties the list.
  if (m_hWnd && ::IsWindow(m_hWnd))
  {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
      const LRESULT data = SendMessage(LB_GETITEMDATA, (WPARAM)i, 0);
      if (data && data != LB_ERR)
      {
        // Items must come from new and stand in the list once, since each row's pointer is deleted
        // here.
        delete reinterpret_cast<CBitmapListItem*>(data);
        // Cleared so that emptying the list later no longer hands out the deleted pointer.
        SendMessage(LB_SETITEMDATA, (WPARAM)i, 0);
      }
    }
  }
}

int CBitmapListBox::SetItemHeight(int, UINT height)
{
  m_wItemHeight = (WORD)height;
  return 0;
}

int CBitmapListBox::GetItemHeight(int) const { return m_wItemHeight; }

namespace {

// The height a row needs: the item height the control was given, the font's and the
// bitmap's of the row's item (when known), whichever is largest.
UINT RowHeight(int stored, int font, const CBitmapListItem* item)
{
  // With 0 stored, a font of 16 and a bitmap of 20 the row is 20 high; a stored 24 would win over
  // both.
  int height = stored > font ? stored : font;
  if (item && item->GetBitmapHeight() > height)
    height = item->GetBitmapHeight();
  return (UINT)height;
}

// Rows of a fixed height were measured before any item came: they grow to the tallest
// bitmap added (variable rows are measured with their item). The control's own messages
// read and set the height.
void GrowFixedRows(CWnd* control, UINT getHeight, UINT setHeight, UINT needed)
{
  // This step never shrinks rows: at 16, a needed 20 sets 20, and a later 18 changes nothing.
  if ((UINT)control->SendMessage(getHeight, 0, 0) < needed)
    control->SendMessage(setHeight, 0, MAKELPARAM(needed, 0));
}

}  // namespace

int CBitmapListBox::AddItem(CBitmapListItem* item) { return FitRow(CDataListBox::AddItem(item), item); }

int CBitmapListBox::InsertItem(int index, CBitmapListItem* item)
{
  return FitRow(CDataListBox::InsertItem(index, item), item);
}

int CBitmapListBox::FitRow(int index, CBitmapListItem* item)
{
  // A negative index means the add failed, and the height stays as it is.
  if (index >= 0 && item && (GetStyle() & LBS_OWNERDRAWFIXED))
    GrowFixedRows(this, LB_GETITEMHEIGHT, LB_SETITEMHEIGHT, RowHeight(m_wItemHeight, GetFontHeight(), item));
  return index;
}

void CBitmapListBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
  mis->itemHeight = RowHeight(m_wItemHeight, GetFontHeight(), reinterpret_cast<CBitmapListItem*>(mis->itemData));
}

void CBitmapListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
  CBitmapListItem* item =
      dis->itemID != (UINT)-1 ? reinterpret_cast<CBitmapListItem*>(dis->itemData) : NULL;
  if (item)
  {
    CRect text(dis->rcItem);
    text.left += GetTextIndentation();
    // Must be set before the base class draws, since it places and clips the text by this
    // rectangle.
    SetTextRect(&text);
  }
  CDataListBox::DrawItem(dis);
  if (!item || !m_bIndent)
    return;
  if ((int)dis->itemID < GetTopIndex())
    return;
  // The bitmap column is the row's own: rows may be of any height (and of none given).
  CRect column(dis->rcItem);
  column.right = column.left + GetTextIndentation();
  DrawBitmapColumn(item, dis, column);
}

// ---- CBitmapComboBox ----

CBitmapComboBox::CBitmapComboBox(BOOL indent, WORD indentation)
    : m_bIndent(indent), m_wTextIndent(indentation), m_wItemHeight(0)
{
}

CBitmapComboBox::~CBitmapComboBox()
{
  if (m_hWnd && ::IsWindow(m_hWnd))
  {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
      const LRESULT data = SendMessage(CB_GETITEMDATA, (WPARAM)i, 0);
      if (data && data != CB_ERR)
      {
        delete reinterpret_cast<CBitmapListItem*>(data);
        SendMessage(CB_SETITEMDATA, (WPARAM)i, 0);
      }
    }
  }
}

int CBitmapComboBox::SetItemHeight(int, UINT height)
{
  m_wItemHeight = (WORD)height;
  return 0;
}

int CBitmapComboBox::GetItemHeight(int) const { return m_wItemHeight; }

int CBitmapComboBox::AddItem(CBitmapListItem* item) { return FitRow(CDataComboBox::AddItem(item), item); }

int CBitmapComboBox::InsertItem(int index, CBitmapListItem* item)
{
  return FitRow(CDataComboBox::InsertItem(index, item), item);
}

int CBitmapComboBox::FitRow(int index, CBitmapListItem* item)
{
  // The message is sent with index 0, which addresses the rows of the drop-down list; the
  // selection field would be -1.
  if (index >= 0 && item && (GetStyle() & CBS_OWNERDRAWFIXED))
    GrowFixedRows(this, CB_GETITEMHEIGHT, CB_SETITEMHEIGHT, RowHeight(m_wItemHeight, GetFontHeight(), item));
  return index;
}

void CBitmapComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
  // The selection field (-1) is measured without an item.
  const CBitmapListItem* item =
      mis->itemID != (UINT)-1 ? reinterpret_cast<CBitmapListItem*>(mis->itemData) : NULL;
  mis->itemHeight = RowHeight(m_wItemHeight, GetFontHeight(), item);
}

// Removing a row does not delete its item; the destructor deletes those still listed.
void CBitmapComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

void CBitmapComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
  CBitmapListItem* item =
      dis->itemID != (UINT)-1 ? reinterpret_cast<CBitmapListItem*>(dis->itemData) : NULL;
  if (item)
  {
    CRect text(dis->rcItem);
    text.left += GetTextIndentation();
    SetTextRect(&text);
  }
  CDataComboBox::DrawItem(dis);
  if (item)
  {
    CRect column(dis->rcItem);
    column.right = column.left + GetTextIndentation();
    DrawBitmapColumn(item, dis, column);
  }
  // The base class leaves the focus rectangle out while a text rectangle is set, so it is drawn
  // here, after the bitmap, around the whole row.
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
    CDC::FromHandle(dis->hDC)->DrawFocusRect(&rect);
  }
}
