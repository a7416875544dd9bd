/*
 * Shows the log as an owner-drawn list and serves its commands. OnUpdate receives the record count
 * and adds one callback item per new record, with the record's index as item data; the texts are
 * fetched by that index when the list asks for them. DrawItem paints a line cell by cell and hands
 * each cell to the virtual OnDrawCellText, through which CDetailView turns lines red. Copying
 * reads the records again through the document instead of taking the texts from the list. Column
 * widths go to the registry on destruction, while the list window can still be asked for them.
 */
#include "listviews.h"

#include <time.h>

#include "medfapidoc.h"
#include "regarchive.h"
#include "resource.h"
#include "toolreg.h"

namespace {

const char kDataLen[] = "DATA_LEN";
const char kTimeLen[] = "TIME_LEN";
const char kSourceLen[] = "SOURCE_LEN";
const char kHighlightWord[] = "ERROR";
// Size of the cell buffer with its terminator, so a cell gets at most 255 characters of its text.
const int kCellText = 256;

// Leaves width alone when the value cannot be read, so callers can set a default first and ignore
// the result.
BOOL ReadWidth(HKEY hKey, LPCSTR lpszName, int& width) {
  DWORD value = 0;
  if (!ReadRegNumber(hKey, lpszName, value)) return FALSE;
  width = (int)value;
  return TRUE;
}

void WriteWidth(HKEY hKey, LPCSTR lpszName, int width) { WriteRegNumber(hKey, lpszName, (DWORD)width); }

// Local time of day without the date, the hour padded with a blank, as in " 9:05:07". A stamp that
// localtime_s refuses gives an empty string.
CString TimeText(uint32_t stamp) {
  const time_t when = (time_t)stamp;
  struct tm t;
  CString s;
  if (localtime_s(&t, &when) == 0) s.Format("%2d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return s;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CMyListView

IMPLEMENT_DYNCREATE(CMyListView, CListView)

BEGIN_MESSAGE_MAP(CMyListView, CListView)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMyListView::CMyListView() : m_bHorzGrid(FALSE), m_bVertGrid(FALSE) {}
CMyListView::~CMyListView() {}

// The list control paints its lines through DrawItem, so the view has nothing to draw here.
void CMyListView::OnDraw(CDC*) {}
void CMyListView::OnDrawCellText(CDC*, LVITEM*) {}

// Paints one whole line: background, icon, then the cells from left to right until GetColumn
// fails. The variable left carries the right edge of one cell over as the start of the next.
void CMyListView::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CListCtrl& list = GetListCtrl();
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  const int nItem = (int)lpDIS->itemID;
  const BOOL bSelected = (list.GetItemState(nItem, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  const COLORREF crText = ::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  const COLORREF crBack = ::GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF crOldText = pDC->SetTextColor(crText);
  const COLORREF crOldBack = pDC->SetBkColor(crBack);
  CRect rcLine = lpDIS->rcItem;
  pDC->FillSolidRect(rcLine, crBack);

  int left = rcLine.left;
  CImageList* pImages = list.GetImageList(LVSIL_SMALL);
  if (pImages != NULL && pImages->GetSafeHandle() != NULL) {
    LVITEM image = {};
    image.mask = LVIF_IMAGE;
    image.iItem = nItem;
    list.GetItem(&image);
    pImages->Draw(pDC, image.iImage, CPoint(left, rcLine.top), bSelected ? ILD_BLEND50 : ILD_NORMAL);
    left += 16;
  }
  CPen gridPen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
  for (int nColumn = 0;; nColumn++) {
    LVCOLUMN column = {};
    column.mask = LVCF_WIDTH;
    if (!list.GetColumn(nColumn, &column)) break;
    CRect cell(nColumn == 0 ? rcLine.left : left, rcLine.top, 0, rcLine.bottom);
    cell.right = cell.left + column.cx;
    // The first column's width counts from the line's edge, so an icon narrows that cell instead
    // of pushing the later columns. With a width of 100 on a line starting at 0, the cell runs
    // from 16 to 100 and the next one starts at 100.
    if (nColumn == 0) cell.left = left;
    left = cell.right;

    char text[kCellText] = "";
    list.GetItemText(nItem, nColumn, text, kCellText);
    LVITEM item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.iSubItem = nColumn;
    item.pszText = text;
    item.cchTextMax = kCellText;
    // The hook gets the text before FitText shortens it, so a word the cell has no room for still
    // counts. A colour it sets stays in the DC for the rest of the line.
    OnDrawCellText(pDC, &item);

    const CString shown = FitText(pDC, text, cell.Width());
    // ETO_OPAQUE fills the whole cell, so the grid lines have to come after the text or they would
    // be painted over.
    pDC->ExtTextOut(cell.left + 2, cell.top + 1, ETO_CLIPPED | ETO_OPAQUE, cell, shown, shown.GetLength(), NULL);
    if (m_bHorzGrid || m_bVertGrid) {
      CPen* pOldPen = pDC->SelectObject(&gridPen);
      if (m_bHorzGrid) {
        pDC->MoveTo(cell.left, cell.bottom - 1);
        pDC->LineTo(cell.right, cell.bottom - 1);
      }
      if (m_bVertGrid) {
        pDC->MoveTo(cell.right - 1, cell.top);
        pDC->LineTo(cell.right - 1, cell.bottom);
      }
      // The pen must be out of the DC before gridPen is destroyed at the end of the method.
      pDC->SelectObject(pOldPen);
    }
  }
  pDC->SetTextColor(crOldText);
  pDC->SetBkColor(crOldBack);
  // Drawn last because the focus rectangle is XORed onto the finished line.
  if ((lpDIS->itemState & ODS_FOCUS) != 0) pDC->DrawFocusRect(rcLine);
}

// Drops characters from the end until the rest and the dots fit in the width less 4 pixels. With 8
// pixels for each character and a width of 60 there is room for 56: ten characters need 80, so
// they shrink to four, which take exactly 56 with the dots. One character stays however narrow the
// cell is, and ETO_CLIPPED in DrawItem cuts what sticks out.
CString CMyListView::FitText(CDC* pDC, const CString& text, int width) {
  CString shown = text;
  const int room = width - 4;
  if (pDC->GetTextExtent(shown, shown.GetLength()).cx < room) return shown;
  while (shown.GetLength() > 1 && pDC->GetTextExtent(shown + "...", shown.GetLength() + 3).cx > room)
    shown = shown.Left(shown.GetLength() - 1);
  return shown + "...";
}

// Stops at the first missing value, so the values must be numbered without gaps, as
// SaveColumnWidths writes them. The columns must have been inserted before this is called.
void CMyListView::RestoreColumnWidths() {
  if (m_strColumnKey.IsEmpty()) return;
  HKEY hKey = NULL;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, m_strColumnKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return;
  for (int i = 0;; i++) {
    CString name;
    name.Format("Column%d", i);
    int width = 0;
    if (!ReadWidth(hKey, name, width)) break;
    GetListCtrl().SetColumnWidth(i, width);
  }
  ::RegCloseKey(hKey);
}

void CMyListView::SaveColumnWidths() {
  if (m_strColumnKey.IsEmpty()) return;
  HKEY hKey = NULL;
  // A local array because RegCreateKeyExA takes the class name as a non-const pointer.
  char szClass[] = "MyListCtrlClass";
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, m_strColumnKey, 0, szClass, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL) !=
      ERROR_SUCCESS)
    return;
  LVCOLUMN column = {};
  column.mask = LVCF_WIDTH;
  for (int i = 0; GetListCtrl().GetColumn(i, &column); i++) {
    CString name;
    name.Format("Column%d", i);
    WriteWidth(hKey, name, column.cx);
  }
  ::RegCloseKey(hKey);
}

void CMyListView::OnDestroy() {
  SaveColumnWidths();
  CListView::OnDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// CDetailView

IMPLEMENT_DYNCREATE(CDetailView, CMyListView)

BEGIN_MESSAGE_MAP(CDetailView, CMyListView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CONTEXTMENU()
  ON_NOTIFY_REFLECT(LVN_GETDISPINFOA, OnGetDispInfo)
  ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
  ON_COMMAND(ID_VIEW_AUTOSCROLL, OnAutoScroll)
  ON_UPDATE_COMMAND_UI(ID_VIEW_AUTOSCROLL, OnUpdateAutoScroll)
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
  ON_COMMAND(ID_LOG_VIEWREGISTRY, OnViewRegistry)
END_MESSAGE_MAP()

CDetailView::CDetailView() : m_bAutoScroll(TRUE), m_nItems(0), m_bRedLine(FALSE) {}
CDetailView::~CDetailView() {}

// The cast is unchecked, so the view has to be paired with a CMedFapiDoc. The result is NULL while
// no document is attached, which the methods that read records test for.
CMedFapiDoc* CDetailView::GetDocument() const { return (CMedFapiDoc*)m_pDocument; }

BOOL CDetailView::PreCreateWindow(CREATESTRUCT& cs) {
  // The owner-draw style is what makes the list call DrawItem; LVS_SHOWSELALWAYS keeps the
  // selection visible when the focus is elsewhere.
  cs.style |= WS_BORDER | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS;
  return CMyListView::PreCreateWindow(cs);
}

int CDetailView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CMyListView::OnCreate(lpCreateStruct) == -1) return -1;
  CListCtrl& list = GetListCtrl();
  HKEY hKey = NULL;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, ToolKeyPath(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) hKey = NULL;
  CRect client(0, 0, 0, 0);
  if (CWnd* pParent = GetParent()) pParent->GetClientRect(client);
  // Defaults for when nothing is stored: the text gets about two thirds of the parent's width, so
  // 900 pixels give 600. Each ReadWidth below replaces its default only if it finds a value.
  int data = client.Width() - client.Width() / 3, time = 80, source = 100;
  ReadWidth(hKey, kDataLen, data);
  ReadWidth(hKey, kTimeLen, time);
  ReadWidth(hKey, kSourceLen, source);
  if (hKey != NULL) ::RegCloseKey(hKey);
  list.InsertColumn(0, "Data", LVCFMT_LEFT, data);
  list.InsertColumn(1, "Time", LVCFMT_LEFT, time);
  list.InsertColumn(2, "Source", LVCFMT_LEFT, source);
  // Fixed owner drawing applies to report view, so the other view types are cleared from the
  // style.
  ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  list.SetItemCount(0);
  return 0;
}

void CDetailView::OnDestroy() {
  HKEY hKey = NULL;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, ToolKeyPath(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL) ==
      ERROR_SUCCESS) {
    CListCtrl& list = GetListCtrl();
    WriteWidth(hKey, kDataLen, list.GetColumnWidth(0));
    WriteWidth(hKey, kTimeLen, list.GetColumnWidth(1));
    WriteWidth(hKey, kSourceLen, list.GetColumnWidth(2));
    ::RegCloseKey(hKey);
  }
  // The base handler saves the widths as well, but under m_strColumnKey and only if that is set.
  CMyListView::OnDestroy();
}

// The hint is either kHintClear or the number of records there are now. m_nItems counts those
// already added, so with 3 in the list and a hint of 5 only records 3 and 4 are inserted; a count
// that is not higher, such as the 0 of the framework's first update, adds nothing. A clear
// restarts the numbering at 0.
void CDetailView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  CListCtrl& list = GetListCtrl();
  if (lHint == kHintClear) {
    list.DeleteAllItems();
    m_nItems = 0;
    list.SetItemCount(0);
    return;
  }
  const int nCount = (int)lHint;
  // This only reserves room; the items themselves come from InsertItem below.
  if (nCount > m_nItems) list.SetItemCount(nCount);
  for (; m_nItems < nCount; m_nItems++) {
    const int at = list.InsertItem(LVIF_TEXT | LVIF_PARAM, list.GetItemCount(), LPSTR_TEXTCALLBACK, 0, 0, 0,
                                   (LPARAM)m_nItems);
    if (m_bAutoScroll && at >= 0) list.EnsureVisible(at, FALSE);
  }
}

// Answers the list's request for a cell's text by reading the record whose index OnUpdate stored
// in lParam. A record that cannot be read gives empty text.
void CDetailView::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVDISPINFOA* pInfo = (NMLVDISPINFOA*)pNMHDR;
  LVITEMA& item = pInfo->item;
  *pResult = 0;
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == NULL || item.cchTextMax <= 0) return;
  item.pszText[0] = '\0';
  CMedFapiDoc* pDoc = GetDocument();
  CLogEntry entry;
  const BOOL bRead = pDoc != NULL && pDoc->ReadLogEntry((UINT)item.lParam, entry) == S_OK;
  CString text;
  switch (item.iSubItem) {
    case 0:
      if (bRead) text = entry.Text().Left(512);
      item.mask |= LVIF_DI_SETITEM;  // the list keeps the text once given
      break;
    case 1:
      if (bRead) text = TimeText(entry.Time());
      break;
    case 2:
      if (bRead) text = SourceLabel(entry.GetSource());
      break;
    default:
      text = "xxxx";
      break;
  }
  // Cuts the text to the list's buffer and ends it with a zero even when it is cut.
  lstrcpynA(item.pszText, text, item.cchTextMax);
}

// m_bRedLine lasts across the cells of one line and is reset at column 0, so the word in the first
// column also reddens the time and source after it. The match is case-sensitive, and red replaces
// the highlight text colour on selected lines too.
void CDetailView::OnDrawCellText(CDC* pDC, LVITEM* pItem) {
  if (pItem->iSubItem == 0) m_bRedLine = FALSE;
  if (pItem->pszText != NULL && strstr(pItem->pszText, kHighlightWord) != NULL) m_bRedLine = TRUE;
  if (m_bRedLine) pDC->SetTextColor(RGB(255, 0, 0));
}

void CDetailView::OnAutoScroll() { m_bAutoScroll = !m_bAutoScroll; }
void CDetailView::OnUpdateAutoScroll(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_bAutoScroll);
}

// A record that cannot be read still adds its line end, so the copy keeps a place for each
// selected line.
CString CDetailView::SelectedText() {
  CListCtrl& list = GetListCtrl();
  CString all;
  CMedFapiDoc* pDoc = GetDocument();
  for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) {
    CLogEntry entry;
    if (pDoc != NULL && pDoc->ReadLogEntry((UINT)list.GetItemData(i), entry) == S_OK) all += entry.Text();
    all += "\r\n";
  }
  return all;
}

void CDetailView::OnEditCopy() {
  if (!::OpenClipboard(m_hWnd)) {
    AfxMessageBox("Cannot open the Clipboard");
    return;
  }
  // Emptying also makes this window the clipboard's owner, so it has to come before
  // SetClipboardData.
  if (!::EmptyClipboard()) {
    ::CloseClipboard();
    AfxMessageBox("Cannot empty the Clipboard");
    return;
  }
  const CString text = SelectedText();
  // CF_TEXT needs a movable global block that ends in a zero, hence the extra byte. Once
  // SetClipboardData succeeds the block belongs to the system and must not be freed here.
  HGLOBAL hText = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, (SIZE_T)text.GetLength() + 1);
  LPSTR p = hText != NULL ? (LPSTR)::GlobalLock(hText) : NULL;
  if (p != NULL) {
    memcpy(p, (LPCTSTR)text, (size_t)text.GetLength() + 1);
    ::GlobalUnlock(hText);
  }
  // The clipboard is closed again on every path; a block it did not take is ours to free.
  if (p == NULL || ::SetClipboardData(CF_TEXT, hText) == NULL) {
    if (hText != NULL) ::GlobalFree(hText);
    ::CloseClipboard();
    AfxMessageBox("Unable to set Clipboard data");
    return;
  }
  ::CloseClipboard();
}

void CDetailView::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(GetListCtrl().GetSelectedCount() > 0); }

void CDetailView::OnViewRegistry() {
  CMedFapiDoc* pDoc = GetDocument();
  IStorage* pRegistry = NULL;
  if (pDoc == NULL || FAILED(pDoc->OpenRegistryStorage(&pRegistry))) return;
  CRegistryArchiveDlg dlg(pRegistry, AfxGetMainWnd());
  dlg.DoModal();
}

// Opens the menu in the middle of the view, for mouse and keyboard alike. The main window owns it,
// so the frame routes the commands and runs the update handlers that check or grey the items.
void CDetailView::ShowContextMenu() {
  CMenu menu;
  if (!menu.LoadMenu(IDR_CONTEXTMENU)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (pPopup == NULL) return;
  CRect client;
  GetClientRect(client);
  CPoint middle = client.CenterPoint();
  ClientToScreen(&middle);
  pPopup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, middle.x, middle.y, AfxGetMainWnd());
}

void CDetailView::OnRightClick(NMHDR*, LRESULT* pResult) {
  ShowContextMenu();
  *pResult = 0;
}

// Shift+F10 and the menu key open the same menu.
void CDetailView::OnContextMenu(CWnd*, CPoint point) {
  // The point is (-1, -1) when the keyboard asked. A mouse click is left to OnRightClick, so that
  // the menu does not open twice.
  if (point.x == -1 && point.y == -1) ShowContextMenu();
}

BOOL CDetailView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CDetailView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // The page routine decides whether printing goes on; the framework would stop after page 1.
  const BOOL bContinue = pInfo != NULL ? pInfo->m_bContinuePrinting : TRUE;
  CMyListView::OnPrepareDC(pDC, pInfo);
  // Put back after the base call, which may have overwritten it. pInfo is NULL when the DC is for
  // the screen.
  if (pInfo != NULL) pInfo->m_bContinuePrinting = bContinue;
}

void CDetailView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  m_layout.PrintPage(pDC, pInfo, GetDocument(), (UINT)GetListCtrl().GetItemCount());
}
