// CODListCtrl: a report-view list that draws its rows itself and ends texts that do not fit
// in their column with "...".
#include "stdlistctrl.h"

#include <string.h>

#include <new>

namespace {

const char kEllipsis[] = "...";
const int kEllipsisLength = 3;

int TextWidth(HDC dc, const char* text, int length)
{
  SIZE size = {};
  ::GetTextExtentPoint32A(dc, text, length, &size);
  return size.cx;
}

}  // namespace

// Shortens text in place. FALSE means only that the work buffer could not be allocated; TRUE does
// not promise a fit, since a text with no room for one character plus the dots is left whole.
BOOL CODListCtrl::CalcStringEllipsis(CDC* dc, char* text, int bufferSize, UINT width)
{
  if (dc == NULL || text == NULL || bufferSize <= 0)
    return TRUE;
  HDC measure = dc->m_hAttribDC != NULL ? dc->m_hAttribDC : dc->m_hDC;
  // DrawItemColumn starts the text 2 pixels inside the cell, so 4 pixels less keeps 2 free at each
  // side: a width of 50 leaves 46. Below 4 the room is negative and nothing fits.
  const int room = (int)width - 4;
  const int length = lstrlenA(text);
  if (TextWidth(measure, text, length) <= room)
    return TRUE;

  char* work = new (std::nothrow) char[length + kEllipsisLength + 1];
  if (work == NULL)
    return FALSE;
  // Characters come off the end whole (a double-byte character is never split), until the
  // rest followed by "..." fits; with not even one character left the text stays as it is.
  const char* end = text + length;
  while (end > text) {
    end = ::CharPrevA(text, end);
    const int kept = (int)(end - text);
    if (kept == 0)
      break;
    // The dots and the terminating zero must fit the caller's buffer too: with 256 bytes at most
    // 252 are kept (252 + 3 + 1).
    if (kept + kEllipsisLength >= bufferSize)
      continue;
    memcpy(work, text, kept);
    memcpy(work + kept, kEllipsis, kEllipsisLength + 1);
    if (TextWidth(measure, work, kept + kEllipsisLength) <= room) {
      memcpy(text, work, kept + kEllipsisLength + 1);
      break;
    }
  }
  delete[] work;
  return TRUE;
}

// ETO_OPAQUE fills the whole cell with the current background colour, so DrawItem must set the
// colours first. Text beyond 255 bytes is cut before it is measured.
void CODListCtrl::DrawItemColumn(CDC* dc, const char* text, RECT* rect)
{
  char buffer[256];
  lstrcpynA(buffer, text != NULL ? text : "", sizeof buffer);
  const int width = rect->right > rect->left ? rect->right - rect->left : 0;
  CalcStringEllipsis(dc, buffer, sizeof buffer, (UINT)width);
  dc->ExtTextOut(rect->left + 2, rect->top + 1, ETO_OPAQUE | ETO_CLIPPED, rect, buffer, (UINT)lstrlenA(buffer), NULL);
}

void CODListCtrl::DrawItem(LPDRAWITEMSTRUCT draw)
{
  CDC* dc = CDC::FromHandle(draw->hDC);
  const int index = (int)draw->itemID;
  LVITEM row = {};
  row.mask = LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
  row.iItem = index;
  row.stateMask = (UINT)-1;
  GetItem(&row);

  const BOOL selected = (row.state & LVIS_SELECTED) != 0;
  const COLORREF background = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF oldText = dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const COLORREF oldBack = dc->SetBkColor(background);

  HWND header = ListView_GetHeader(m_hWnd);
  const int columns = header != NULL ? Header_GetItemCount(header) : m_nColumns;
  int total = 0;
  for (int column = 0; column < columns; ++column)
    total += GetColumnWidth(column);

  // The part of the row to the right of the last column.
  RECT client;
  GetClientRect(&client);
  // Scrolling sideways makes rcItem.left negative: at -30 with columns 200 wide in total, the rest
  // starts at 170.
  RECT rest = {draw->rcItem.left + total, draw->rcItem.top, client.right, draw->rcItem.bottom};
  if (rest.left < rest.right) {
    HDC window = ::GetDC(m_hWnd);
    ::FillRect(window, &rest, ::GetSysColorBrush(COLOR_WINDOW));
    ::ReleaseDC(m_hWnd, window);
  }

  int imageWidth = 0;
  HIMAGELIST images = ListView_GetImageList(m_hWnd, LVSIL_SMALL);
  if (images != NULL) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    // The first cell starts to the right of the image, so its opaque text never fills this strip;
    // the transparent image needs the row's colour beneath it.
    dc->FillSolidRect(draw->rcItem.left, draw->rcItem.top, cx + 1, cy + 1, background);
    ImageList_Draw(images, row.iImage, draw->hDC, draw->rcItem.left, draw->rcItem.top, ILD_TRANSPARENT);
    imageWidth = cx + 1;
  }

  int left = draw->rcItem.left;
  for (int column = 0; column < columns; ++column) {
    const int width = GetColumnWidth(column);
    RECT cell = {left, draw->rcItem.top, left + width, draw->rcItem.bottom};
    // A first column narrower than the image gets an empty cell, not an inverted one. The running
    // left still advances by the full width, so later columns stay in place.
    if (column == 0)
      cell.left = cell.left + imageWidth < cell.right ? cell.left + imageWidth : cell.right;
    const CString text = GetItemText(index, column);
    DrawItemColumn(dc, text, &cell);
    left += width;
  }

  // Drawn last, because the opaque cells would paint over it.
  if (draw->itemState & ODS_FOCUS)
    dc->DrawFocusRect(&draw->rcItem);

  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}
