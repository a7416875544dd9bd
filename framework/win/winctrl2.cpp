// The common controls: creation, item helpers and image lists with their handle map.
#include "afxcmn.h"
#include "afximpl.h"

#include <vector>

// Wraps the common controls: the methods fill an item structure, send it to the control and hand
// back its answer, with the mask telling the control which fields count. Image lists are handles
// rather than windows, so a per-thread map ties them to CImageList objects and separates owners
// from temporary wrappers. The tool bar adds keyboard use: m_nFocusButton holds the marked button,
// WindowProc moves it on key presses, and the mark is painted after the control's own drawing. The
// tool tip methods share one helper that builds a tool's identity, so a tool must be named later
// with the same window and ID it was added with.
IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

/////////////////////////////////////////////////////////////////////////////
// CImageList: temporary wrappers live in a map of their own.

namespace {
// One map per thread, made at first use. An image list object is therefore found only from the
// thread that attached it.
CHandleMap<CImageList, HIMAGELIST>& ImageListMap() {
  static thread_local CHandleMap<CImageList, HIMAGELIST>* p = NULL;
  if (p == NULL) p = new CHandleMap<CImageList, HIMAGELIST>;
  return *p;
}
}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

// Gives the object already known for the handle, or makes a wrapper through the lambda. The
// wrapper only borrows the handle, and DeleteTempMap may take it away, so callers should not store
// the pointer.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) {
  return ImageListMap().FromHandle(hImageList, [hImageList] {
    CImageList* p = new CImageList;
    p->m_hImageList = hImageList;
    return p;
  });
}
void PASCAL CImageList::DeleteTempMap() {
  // The handle is cleared before the wrapper goes, because the destructor calls DeleteImageList
  // and would destroy a list that somebody else owns.
  ImageListMap().DeleteTemp([](CImageList* p) { p->m_hImageList = NULL; });
}
// Takes ownership: the destructor will destroy the list. A NULL handle is refused, which lets
// Create pass on the result of a failed load directly. A handle already held is replaced without
// being destroyed, so call this on an empty object or after Detach.
BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (hImageList == NULL) return FALSE;
  m_hImageList = hImageList;
  ImageListMap().SetPermanent(hImageList, this);
  return TRUE;
}
HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  // The map entry is removed only when it names this object; a temporary wrapper must not
  // unregister the permanent owner of the same handle.
  if (h != NULL && ImageListMap().LookupPermanent(h) == this) ImageListMap().RemoveHandle(h);
  m_hImageList = NULL;
  return h;
}
BOOL CImageList::DeleteImageList() {
  if (m_hImageList == NULL) return FALSE;
  // Detach runs first, so the map and the member have let go of the handle before it becomes
  // invalid. A second call finds NULL and returns FALSE.
  return ImageList_Destroy(Detach());
}
BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszBitmapID, RT_BITMAP);
  if (hInst == NULL) return FALSE;
  return Attach(ImageList_LoadImage(hInst, lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}

/////////////////////////////////////////////////////////////////////////////
// CListCtrl

CListCtrl::~CListCtrl() { DestroyWindow(); }
BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTVIEW, NULL, dwStyle, rect, pParentWnd, nID);
}
// nMask decides which of the arguments the control reads; the others may be dummies, as in
// SetItemData, which passes a NULL text and zeros with LVIF_PARAM alone.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam) {
  LVITEM lvi = {};
  lvi.mask = nMask;
  lvi.iItem = nItem;
  lvi.iSubItem = nSubItem;
  lvi.stateMask = nStateMask;
  lvi.state = nState;
  lvi.pszText = (LPTSTR)lpszItem;
  lvi.iImage = nImage;
  lvi.lParam = lParam;
  return ListView_SetItem(m_hWnd, &lvi);
}
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM lvi = {};
  // The message takes its item from wParam and needs no mask field. nMask names the state bits
  // that may change: LVIS_SELECTED in nMask with an nState of 0 deselects the item and leaves its
  // focus alone.
  lvi.stateMask = nMask;
  lvi.state = nState;
  return (BOOL)::SendMessage(m_hWnd, LVM_SETITEMSTATE, nItem, (LPARAM)&lvi);
}
// Returns the number of characters copied, without the terminating null. nLen counts the null too,
// so at most nLen - 1 characters of text arrive.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
  LVITEM lvi = {};
  lvi.iSubItem = nSubItem;
  lvi.cchTextMax = nLen;
  lvi.pszText = lpszText;
  return (int)::SendMessage(m_hWnd, LVM_GETITEMTEXT, nItem, (LPARAM)&lvi);
}
CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Grow until the text fits.
  for (int nLen = 256;; nLen *= 2) {
    std::vector<char> buf(nLen);
    int n = GetItemText(nItem, nSubItem, buf.data(), nLen);
    // A reply of nLen - 1 may mean the text was cut, so the buffer doubles: with 256, up to 254
    // characters are accepted and 255 leads to another try with 512. At 65536 the loop ends with
    // whatever fitted.
    if (n < nLen - 1 || nLen >= 65536) return CString(buf.data(), n);
  }
}
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  LVITEM lvi = {};
  lvi.iSubItem = nSubItem;
  lvi.pszText = (LPTSTR)lpszText;
  return (BOOL)::SendMessage(m_hWnd, LVM_SETITEMTEXT, nItem, (LPARAM)&lvi);
}
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) { return SetItem(nItem, 0, LVIF_PARAM, NULL, 0, 0, 0, (LPARAM)dwData); }
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  // Zeroed first, so a failed lookup returns 0. That looks the same as an item whose data is 0.
  LVITEM lvi = {};
  lvi.iItem = nItem;
  lvi.mask = LVIF_PARAM;
  ListView_GetItem(m_hWnd, &lvi);
  return (DWORD_PTR)lvi.lParam;
}
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}
// The other overloads end up here. The result is the new item's index, or -1 on failure; in a
// sorted list it can differ from nItem, so use the result for later calls.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEM lvi = {};
  lvi.mask = nMask;
  lvi.iItem = nItem;
  lvi.pszText = (LPTSTR)lpszItem;
  lvi.state = nState;
  lvi.stateMask = nStateMask;
  lvi.iImage = nImage;
  lvi.lParam = lParam;
  return ListView_InsertItem(m_hWnd, &lvi);
}
// Returns the index of the item at the point, or -1 if there is none. pFlags may be null when the
// caller does not care which part was hit.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO hti = {};
  hti.pt = pt;
  int nRes = ListView_HitTest(m_hWnd, &hti);
  if (pFlags != NULL) *pFlags = hti.flags;
  return nRes;
}
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN column = {};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = (LPTSTR)lpszColumnHeading;
  column.fmt = nFormat;
  // -1 stands for not given, for the width here and for the subitem below. The mask bit then stays
  // off and the control uses its default, whereas a width of 0 is passed on and makes a column of
  // no width.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return ListView_InsertColumn(m_hWnd, nCol, &column);
}
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// CTreeCtrl

CTreeCtrl::~CTreeCtrl() { DestroyWindow(); }
BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TREEVIEW, NULL, dwStyle, rect, pParentWnd, nID);
}
// The message uses the one buffer both ways: the item's handle goes in at the start of the RECT
// and the rectangle comes back over it. A FALSE return, as for an item that is not visible, means
// lpRect holds no usable rectangle.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  *(HTREEITEM*)lpRect = hItem;
  return (BOOL)::SendMessage(m_hWnd, TVM_GETITEMRECT, (WPARAM)bTextOnly, (LPARAM)lpRect);
}
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  for (int nLen = 256;; nLen *= 2) {
    std::vector<char> buf(nLen);
    TVITEM item = {};
    item.hItem = hItem;
    item.mask = TVIF_TEXT;
    item.pszText = buf.data();
    item.cchTextMax = nLen;
    TreeView_GetItem(m_hWnd, &item);
    // The get message returns success rather than a length, so the text is measured here. The
    // buffer starts out zeroed, which makes a failed call come out as an empty string. The growth
    // rule is that of the list control's GetItemText.
    int n = lstrlen(buf.data());
    if (n < nLen - 1 || nLen >= 65536) return CString(buf.data(), n);
  }
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEM item = {};
  item.hItem = hItem;
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  BOOL bRes = TreeView_GetItem(m_hWnd, &item);
  // On failure the caller's two variables keep their old values.
  if (bRes) {
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
  }
  return bRes;
}
// A failed lookup returns 0 from the zeroed structure, the same as stored data of 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEM item = {};
  item.hItem = hItem;
  item.mask = TVIF_PARAM;
  TreeView_GetItem(m_hWnd, &item);
  return (DWORD_PTR)item.lParam;
}
BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
  TVITEM item = {};
  item.hItem = hItem;
  item.mask = TVIF_TEXT;
  item.pszText = (LPTSTR)lpszItem;
  return TreeView_SetItem(m_hWnd, &item);
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
  TVITEM item = {};
  item.hItem = hItem;
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.iImage = nImage;
  item.iSelectedImage = nSelectedImage;
  return TreeView_SetItem(m_hWnd, &item);
}
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  TVITEM item = {};
  item.hItem = hItem;
  item.mask = TVIF_STATE;
  // Only bits named in nStateMask change. TVIS_BOLD in both arguments makes the item bold;
  // TVIS_BOLD in the mask with an nState of 0 takes it off again.
  item.state = nState;
  item.stateMask = nStateMask;
  return TreeView_SetItem(m_hWnd, &item);
}
BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  TVITEM item = {};
  item.hItem = hItem;
  item.mask = TVIF_PARAM;
  item.lParam = (LPARAM)dwData;
  return TreeView_SetItem(m_hWnd, &item);
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  TVITEM item = {};
  item.hItem = hItem;
  item.mask = TVIF_CHILDREN;
  TreeView_GetItem(m_hWnd, &item);
  // This is the item's child flag as the control reports it, so an item can answer TRUE before its
  // children have been inserted.
  return item.cChildren != 0;
}
// Returns the new item's handle, or NULL on failure. No image bits are set in the mask, so the
// control picks its default image; the overload below names both images.
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCT tvis = {};
  tvis.hParent = hParent;
  tvis.hInsertAfter = hInsertAfter;
  tvis.item.mask = TVIF_TEXT;
  tvis.item.pszText = (LPTSTR)lpszItem;
  return TreeView_InsertItem(m_hWnd, &tvis);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  TVINSERTSTRUCT tvis = {};
  tvis.hParent = hParent;
  tvis.hInsertAfter = hInsertAfter;
  tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tvis.item.pszText = (LPTSTR)lpszItem;
  tvis.item.iImage = nImage;
  tvis.item.iSelectedImage = nSelectedImage;
  return TreeView_InsertItem(m_hWnd, &tvis);
}
// NULL means no item is at the point; the flags then tell where it fell, such as below the last
// item or outside the control.
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO hti = {};
  hti.pt = pt;
  HTREEITEM h = TreeView_HitTest(m_hWnd, &hti);
  if (pFlags != NULL) *pFlags = hti.flags;
  return h;
}

/////////////////////////////////////////////////////////////////////////////
// Sliders, spin buttons, progress bars, tool bars, tabs

CSliderCtrl::~CSliderCtrl() { DestroyWindow(); }
BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(TRACKBAR_CLASS, NULL, dwStyle, rect, pParentWnd, nID);
}
CSpinButtonCtrl::~CSpinButtonCtrl() { DestroyWindow(); }
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(UPDOWN_CLASS, NULL, dwStyle, rect, pParentWnd, nID);
}
CProgressCtrl::~CProgressCtrl() { DestroyWindow(); }
BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(PROGRESS_CLASS, NULL, dwStyle, rect, pParentWnd, nID);
}
CToolBarCtrl::~CToolBarCtrl() { DestroyWindow(); }
BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // On a dialog (or a page) the bar is reached with Tab like the dialog's other controls.
  HWND hWndParent = pParentWnd->GetSafeHwnd();
  // WC_DIALOG is a class atom in the form of a pointer, so the two are compared as numbers. The
  // style has to be added before the window is made.
  if (hWndParent != NULL && ::GetClassLongPtr(hWndParent, GCW_ATOM) == (ULONG_PTR)(UINT_PTR)WC_DIALOG) dwStyle |= WS_TABSTOP;
  BOOL bCreated = CWnd::Create(TOOLBARCLASSNAME, NULL, dwStyle, rect, pParentWnd, nID);
  // The control must know the size of TBBUTTON before it is given buttons, so this goes directly
  // after creation.
  if (bCreated) SetButtonStructSize(sizeof(TBBUTTON));
  return bCreated;
}

// The test for whether the keyboard may stop at a button: it exists and is no separator, enabled
// and not hidden. -1, used for no mark, fails at once.
BOOL CToolBarCtrl::CanFocusButton(int nIndex) const {
  TBBUTTON button = {};
  if (nIndex < 0 || !GetButton(nIndex, &button)) return FALSE;
  return !(button.fsStyle & TBSTYLE_SEP) && (button.fsState & TBSTATE_ENABLED) && !(button.fsState & TBSTATE_HIDDEN);
}

// Chooses where the mark goes when the bar gets the focus: the old mark if it can still be used,
// then a checked button, then the first usable one, and -1 if there is none.
int CToolBarCtrl::FirstFocusButton() const {
  int nCount = GetButtonCount();
  if (CanFocusButton(m_nFocusButton) && m_nFocusButton < nCount) return m_nFocusButton;
  // The checked button of a group stands for the group, as a checked radio button does.
  for (int i = 0; i < nCount; i++) {
    TBBUTTON button = {};
    if (CanFocusButton(i) && GetButton(i, &button) && (button.fsState & TBSTATE_CHECKED)) return i;
  }
  for (int i = 0; i < nCount; i++)
    if (CanFocusButton(i)) return i;
  return -1;
}

// Both the old and the new button are invalidated, since the focus rectangle is drawn in the paint
// step and would otherwise stay on the old one. -1 removes the mark and the hot item.
void CToolBarCtrl::MoveFocusButton(int nIndex) {
  if (nIndex != m_nFocusButton) {
    RECT rect;
    if (m_nFocusButton >= 0 && GetItemRect(m_nFocusButton, &rect)) InvalidateRect(&rect);
    m_nFocusButton = nIndex;
    if (nIndex >= 0 && GetItemRect(nIndex, &rect)) InvalidateRect(&rect);
  }
  // The bar's hot item shows the mark as the mouse's would.
  SendMessage(TB_SETHOTITEM, (WPARAM)nIndex);
}

void CToolBarCtrl::PressFocusButton() {
  TBBUTTON button = {};
  if (!CanFocusButton(m_nFocusButton) || !GetButton(m_nFocusButton, &button)) return;
  // A check button changes its state before it tells, as a click does.
  if ((button.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
    // A group button has both the check and the group bit, hence the comparison with the whole
    // value. Pressing it leaves it checked however often it is pressed, while a plain check button
    // below is toggled.
    CheckButton(button.idCommand, TRUE);
  } else if (button.fsStyle & TBSTYLE_CHECK) {
    CheckButton(button.idCommand, !(button.fsState & TBSTATE_CHECKED));
  }
  HWND hWndNotify = ::GetParent(m_hWnd);
  // Sent to the parent in the form of a button click. Keep it the last step, because the command's
  // handler may destroy the bar.
  if (hWndNotify != NULL) ::SendMessage(hWndNotify, WM_COMMAND, MAKEWPARAM(button.idCommand, BN_CLICKED), (LPARAM)m_hWnd);
}

void CToolBarCtrl::DrawFocusButton() {
  RECT rect;
  // Nothing is drawn unless the bar has the focus and a marked button with a rectangle. The 2
  // pixel inset puts a button of 0,0,24,22 at 2,2,22,20, inside its edge.
  if (::GetFocus() != m_hWnd || m_nFocusButton < 0 || !GetItemRect(m_nFocusButton, &rect)) return;
  ::InflateRect(&rect, -2, -2);
  HDC hDC = ::GetDC(m_hWnd);
  ::DrawFocusRect(hDC, &rect);
  ::ReleaseDC(m_hWnd, hDC);
}

LRESULT CToolBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: {
      // The arrows move between the buttons; Enter presses the marked one rather than the
      // dialog's default button.
      LRESULT lCode = CWnd::WindowProc(message, wParam, lParam) | DLGC_WANTARROWS;
      const MSG* pMsg = (const MSG*)lParam;
      // lParam carries the key message being asked about, or null for a general query. Enter is
      // claimed only while a usable button is marked; otherwise the dialog's default button still
      // gets it.
      if (pMsg != NULL && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && CanFocusButton(m_nFocusButton))
        lCode |= DLGC_WANTMESSAGE;
      return lCode;
    }
    case WM_SETFOCUS: {
      LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
      MoveFocusButton(FirstFocusButton());
      return lResult;
    }
    case WM_KILLFOCUS: {
      // The rectangle is invalidated after the base has handled the loss of focus, so the repaint
      // finds the focus gone and leaves the mark out. m_nFocusButton is kept, and the mark returns
      // to the same button next time.
      LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
      RECT rect;
      if (m_nFocusButton >= 0 && GetItemRect(m_nFocusButton, &rect)) InvalidateRect(&rect);
      SendMessage(TB_SETHOTITEM, (WPARAM)-1);
      return lResult;
    }
    case WM_KEYDOWN: {
      int nCount = GetButtonCount();
      int nStep = 0, nFrom = m_nFocusButton;
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: nStep = -1; break;
        case VK_RIGHT:
        case VK_DOWN: nStep = 1; break;
        // Home and End start one place outside the bar, so the first step lands on button 0 or on
        // nCount - 1.
        case VK_HOME: nStep = 1, nFrom = -1; break;
        case VK_END: nStep = -1, nFrom = nCount; break;
        case VK_SPACE:
        case VK_RETURN:
          PressFocusButton();
          return 0;
        default: return CWnd::WindowProc(message, wParam, lParam);
      }
      // Round the bar, over the buttons that can be pressed; Home and End stop at the ends.
      BOOL bWrap = wParam != VK_HOME && wParam != VK_END;
      // The mark may be left over from a time when the bar had more buttons; such an index
      // restarts from before the first one.
      if (nFrom < -1 || nFrom > nCount) nFrom = -1;
      int nIndex = nFrom;
      // Walks on until a usable button turns up. With 5 buttons, Left from 0 gives -1 and wraps to
      // 4. The bound of nCount + 1 steps ends the walk when no button is usable, and the mark then
      // stays where it was.
      for (int n = 0; n < nCount + 1; n++) {
        nIndex += nStep;
        if (nIndex < 0 || nIndex >= nCount) {
          if (!bWrap) break;
          nIndex = nIndex < 0 ? nCount - 1 : 0;
        }
        if (CanFocusButton(nIndex)) {
          MoveFocusButton(nIndex);
          break;
        }
      }
      return 0;
    }
    case WM_KEYUP:
      // The press was dealt with on key down, so the release is kept from the control.
      if (wParam == VK_SPACE || wParam == VK_RETURN) return 0;
      break;
    case WM_MOUSELEAVE: {
      // The mouse leaving takes the bar's hot item away; the keyboard's mark stays.
      LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
      if (::GetFocus() == m_hWnd && m_nFocusButton >= 0) SendMessage(TB_SETHOTITEM, (WPARAM)m_nFocusButton);
      return lResult;
    }
    case WM_PAINT: {
      LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
      DrawFocusButton();
      return lResult;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
  TBADDBITMAP tbab;
  tbab.hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nBitmapID), RT_BITMAP);
  tbab.nID = nBitmapID;
  // -1 when the resource is not found, which is also what the control returns on failure.
  // Otherwise the result is the index of the first new image.
  return tbab.hInst ? (int)SendMessage(TB_ADDBITMAP, nNumButtons, (LPARAM)&tbab) : -1;
}
int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap) {
  TBADDBITMAP tbab;
  // A NULL instance tells the control that nID holds a bitmap handle and not a resource ID. The
  // control goes on using that bitmap, so it must outlive its use by the bar.
  tbab.hInst = NULL;
  tbab.nID = (UINT_PTR)pBitmap->GetSafeHandle();
  return (int)SendMessage(TB_ADDBITMAP, nNumButtons, (LPARAM)&tbab);
}
CTabCtrl::~CTabCtrl() { DestroyWindow(); }
BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TABCONTROL, NULL, dwStyle, rect, pParentWnd, nID);
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  TCITEM item = {};
  item.mask = TCIF_TEXT;
  item.pszText = (LPTSTR)lpszItem;
  return TabCtrl_InsertItem(m_hWnd, nItem, &item);
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  TCITEM item = {};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = (LPTSTR)lpszItem;
  item.iImage = nImage;
  return TabCtrl_InsertItem(m_hWnd, nItem, &item);
}

/////////////////////////////////////////////////////////////////////////////
// CToolTipCtrl

CToolTipCtrl::~CToolTipCtrl() { DestroyWindow(); }

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, NULL, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), NULL);
}

// An ID of 0 makes the whole window the tool: it is identified by its handle, with its parent as
// the owner that gets the notifications. Otherwise the tool is an area inside pWnd with an ID of
// its own. The smaller V1 size leaves out the later structure fields, so older versions of the
// control accept it too.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  memset(&ti, 0, sizeof(ti));
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  HWND hWnd = pWnd->GetSafeHwnd();
  if (nIDTool == 0) {
    ti.hwnd = ::GetParent(hWnd);
    ti.uFlags = TTF_IDISHWND;
    ti.uId = (UINT_PTR)hWnd;
  } else {
    ti.hwnd = hWnd;
    ti.uFlags = 0;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool != NULL) ti.rect = *lpRectTool;
  // With this flag the tip control watches the tool window's mouse messages itself, so the program
  // need not relay them. The rectangle counts only for a tool with an ID; a whole-window tool uses
  // the window's area.
  ti.uFlags |= TTF_SUBCLASS;
  ti.lpszText = (LPTSTR)lpszText;
  // A text pointer that is really a resource ID needs the module to load it from.
  // LPSTR_TEXTCALLBACK is a marker that makes the control ask for the text later.
  if (IS_INTRESOURCE(lpszText) && lpszText != LPSTR_TEXTCALLBACK) {
    ti.hinst = AfxGetResourceHandle();
  }
  return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  // The text through the resource chain, so a DLL's or extension module's string is found.
  CString str;
  if (!str.LoadString(nIDText)) return FALSE;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool != NULL) ti.rect = *lpRectTool;
  ti.uFlags |= TTF_SUBCLASS;
  // The pointer into str is good only for this call, which is enough because the control keeps its
  // own copy. Without the string no tool is added.
  ti.lpszText = (LPTSTR)(LPCTSTR)str;
  return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  // The same pWnd and nIDTool as in AddTool are needed, or the control finds no such tool. The
  // rest of the structure does not matter for the lookup.
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = (LPTSTR)lpszText;
  SendMessage(TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = str.GetBuffer(256);
  SendMessage(TTM_GETTEXT, 0, (LPARAM)&ti);
  str.ReleaseBuffer();
}
