// The common controls: list and tree views, sliders, spin buttons, progress bars, tool bars,
// tabs, tool tips and image lists.
#pragma once

#include "afxwin.h"

// CToolBarCtrl names this class in its signatures before the full definition further down.
class CToolTipCtrl;

// Wraps an HIMAGELIST. An image list is not a window, so this derives from CObject and calls the
// ImageList functions directly with its handle instead of sending messages.
class AFX_API CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
 public:
  CImageList() : m_hImageList(NULL) {}
  virtual ~CImageList();

  HIMAGELIST m_hImageList;
  operator HIMAGELIST() const { return AfxIsNullObject(this) ? NULL : m_hImageList; }
  // The test of this makes a null CImageList pointer yield a NULL handle. The SetImageList
  // wrappers below count on that when a caller passes NULL to take a control's list away.
  HIMAGELIST GetSafeHandle() const { return AfxIsNullObject(this) ? NULL : m_hImageList; }
  // Windows hands image lists back as bare handles; the control wrappers below turn them into
  // CImageList pointers here.
  static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();

  // nInitial is the room reserved at first and nGrow the number of images added whenever the list
  // must expand. ImageList_Create returns NULL on failure, and that goes straight to Attach, whose
  // result is the answer.
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
  }
  // From a bitmap resource found through the resource chain.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL DeleteImageList();

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
  BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const { return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo); }
  // The pixels are copied, so the caller still owns both bitmaps. One bitmap may hold several
  // images side by side; the result is the index of the first new one, or -1.
  int Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Add(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), (HBITMAP)pbmMask->GetSafeHandle());
  }
  // The mask is generated from the bitmap: pixels of colour crMask become transparent.
  int Add(CBitmap* pbmImage, COLORREF crMask) {
    return ImageList_AddMasked(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), crMask);
  }
  int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
  // Images after the removed one move down by one index, so indices kept elsewhere must be
  // adjusted. An index of -1 removes all images.
  BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
  BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Replace(m_hImageList, nImage, (HBITMAP)pbmImage->GetSafeHandle(), (HBITMAP)pbmMask->GetSafeHandle());
  }
  int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
  // Makes a new icon, which the caller must release with DestroyIcon.
  HICON ExtractIcon(int nImage) { return ImageList_ExtractIcon(NULL, m_hImageList, nImage); }
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
  }
  // nOverlay counts from 1, not 0, and is the number later given to INDEXTOOVERLAYMASK when
  // drawing.
  BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }
};

// The inline methods forward to the list-view window in m_hWnd, so they need the control to exist
// first. Items are addressed by zero-based index, and inserting, deleting or sorting can change
// which item an index means.
class AFX_API CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  CListCtrl() {}
  virtual ~CListCtrl();
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  COLORREF GetBkColor() const { return ListView_GetBkColor(m_hWnd); }
  BOOL SetBkColor(COLORREF cr) { return ListView_SetBkColor(m_hWnd, cr); }
  COLORREF GetTextColor() const { return ListView_GetTextColor(m_hWnd); }
  BOOL SetTextColor(COLORREF cr) { return ListView_SetTextColor(m_hWnd, cr); }
  COLORREF GetTextBkColor() const { return ListView_GetTextBkColor(m_hWnd); }
  BOOL SetTextBkColor(COLORREF cr) { return ListView_SetTextBkColor(m_hWnd, cr); }
  CImageList* GetImageList(int nImageList) const { return CImageList::FromHandle(ListView_GetImageList(m_hWnd, nImageList)); }
  // Returns the list that was set before. A list view without the LVS_SHAREIMAGELISTS style
  // destroys its image lists when it is destroyed itself, so decide who owns the handle before
  // sharing one list between controls.
  CImageList* SetImageList(CImageList* pImageList, int nImageListType) {
    return CImageList::FromHandle(ListView_SetImageList(m_hWnd, pImageList->GetSafeHandle(), nImageListType));
  }
  int GetItemCount() const { return ListView_GetItemCount(m_hWnd); }
  BOOL GetItem(LVITEM* pItem) const { return ListView_GetItem(m_hWnd, pItem); }
  BOOL SetItem(const LVITEM* pItem) { return ListView_SetItem(m_hWnd, pItem); }
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam);
  // The mask names the item states that the application keeps itself and that the control must ask
  // for.
  UINT GetCallbackMask() const { return ListView_GetCallbackMask(m_hWnd); }
  BOOL SetCallbackMask(UINT nMask) { return ListView_SetCallbackMask(m_hWnd, nMask); }
  // The search starts after nItem and does not include it; -1 begins with the first item. The
  // result is -1 when nothing matches.
  int GetNextItem(int nItem, int nFlags) const { return ListView_GetNextItem(m_hWnd, nItem, nFlags); }
  // A POSITION here is the item index plus 1, so that item 0 differs from NULL: index 0 becomes 1,
  // and "none", which is -1, becomes 0.
  POSITION GetFirstSelectedItemPosition() const { return (POSITION)(INT_PTR)(1 + GetNextItem(-1, LVNI_SELECTED)); }
  // Returns the item pos stands for and moves pos to the next selected one. With items 0 and 3
  // selected, pos goes 1, 4, NULL while 0 and 3 are returned. Stop at NULL: a NULL pos would
  // return -1 and start again from the first selection. The next index is fixed before returning,
  // so deleting the returned item makes pos point one too far.
  int GetNextSelectedItem(POSITION& pos) const {
    int nOld = (int)(INT_PTR)pos - 1;
    pos = (POSITION)(INT_PTR)(1 + GetNextItem(nOld, LVNI_SELECTED));
    return nOld;
  }
  // The macro passes nCode to the control in lpRect->left, so the rectangle is input as well as
  // output.
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const { return ListView_GetItemRect(m_hWnd, nItem, lpRect, nCode); }
  // This message takes a pointer to the point and so keeps full 32-bit coordinates;
  // LVM_SETITEMPOSITION packs them into 16 bits each.
  BOOL SetItemPosition(int nItem, POINT pt) { return (BOOL)::SendMessage(m_hWnd, LVM_SETITEMPOSITION32, nItem, (LPARAM)&pt); }
  BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const { return ListView_GetItemPosition(m_hWnd, nItem, lpPoint); }
  int GetStringWidth(LPCTSTR lpsz) const { return ListView_GetStringWidth(m_hWnd, lpsz); }
  // The edit window exists only while a label is being edited.
  CEdit* GetEditControl() const { return (CEdit*)CWnd::FromHandle(ListView_GetEditControl(m_hWnd)); }
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const { return ListView_GetColumn(m_hWnd, nCol, pColumn); }
  BOOL SetColumn(int nCol, const LVCOLUMN* pColumn) { return ListView_SetColumn(m_hWnd, nCol, pColumn); }
  int GetColumnWidth(int nCol) const { return ListView_GetColumnWidth(m_hWnd, nCol); }
  // cx may also be LVSCW_AUTOSIZE or LVSCW_AUTOSIZE_USEHEADER to fit the width to the contents or
  // heading.
  BOOL SetColumnWidth(int nCol, int cx) { return ListView_SetColumnWidth(m_hWnd, nCol, cx); }
  BOOL GetViewRect(LPRECT lpRect) const { return ListView_GetViewRect(m_hWnd, lpRect); }
  int GetTopIndex() const { return ListView_GetTopIndex(m_hWnd); }
  // Counts the fully visible items in list and report view; in the icon views it is the total
  // number of items.
  int GetCountPerPage() const { return ListView_GetCountPerPage(m_hWnd); }
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  UINT GetItemState(int nItem, UINT nMask) const { return ListView_GetItemState(m_hWnd, nItem, nMask); }
  CString GetItemText(int nItem, int nSubItem) const;
  int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  // For an LVS_OWNERDATA list this sets the number of items shown; for an ordinary list it only
  // reserves memory ahead of many insertions.
  void SetItemCount(int nItems) { ListView_SetItemCount(m_hWnd, nItems); }
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nItem) const;
  UINT GetSelectedCount() const { return ListView_GetSelectedCount(m_hWnd); }
  // Replaces the whole set of extended styles and returns the old one. To add a style, combine it
  // with GetExtendedStyle first.
  DWORD SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)ListView_SetExtendedListViewStyle(m_hWnd, dwNewStyle); }
  DWORD GetExtendedStyle() const { return (DWORD)ListView_GetExtendedListViewStyle(m_hWnd); }
  CWnd* GetHeaderCtrl() const { return CWnd::FromHandle(ListView_GetHeader(m_hWnd)); }

  // Use the returned index, not the requested one: a list with a sorting style may place the item
  // elsewhere. Failure gives -1.
  int InsertItem(const LVITEM* pItem) { return ListView_InsertItem(m_hWnd, pItem); }
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  BOOL DeleteItem(int nItem) { return ListView_DeleteItem(m_hWnd, nItem); }
  BOOL DeleteAllItems() { return ListView_DeleteAllItems(m_hWnd); }
  // The search begins after nStart, so -1 covers the list from its first item.
  int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const { return ListView_FindItem(m_hWnd, nStart, pFindInfo); }
  int HitTest(LVHITTESTINFO* pHitTestInfo) const { return ListView_HitTest(m_hWnd, pHitTestInfo); }
  int HitTest(CPoint pt, UINT* pFlags = NULL) const;
  BOOL EnsureVisible(int nItem, BOOL bPartialOK) { return ListView_EnsureVisible(m_hWnd, nItem, bPartialOK); }
  BOOL Scroll(CSize size) { return ListView_Scroll(m_hWnd, size.cx, size.cy); }
  // Only marks the items for repainting; they change on screen at the next WM_PAINT.
  BOOL RedrawItems(int nFirst, int nLast) { return ListView_RedrawItems(m_hWnd, nFirst, nLast); }
  BOOL Arrange(UINT nCode) { return ListView_Arrange(m_hWnd, nCode); }
  // The control must have the focus before this call. The edit window is destroyed when editing
  // ends, so do not keep the pointer.
  CEdit* EditLabel(int nItem) { return (CEdit*)CWnd::FromHandle(ListView_EditLabel(m_hWnd, nItem)); }
  int InsertColumn(int nCol, const LVCOLUMN* pColumn) { return ListView_InsertColumn(m_hWnd, nCol, pColumn); }
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol) { return ListView_DeleteColumn(m_hWnd, nCol); }
  BOOL Update(int nItem) { return ListView_Update(m_hWnd, nItem); }
  // pfnCompare receives the lParam values of two items, not their indices, with dwData as its
  // third argument. Items therefore need meaningful item data before sorting.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) { return ListView_SortItems(m_hWnd, pfnCompare, dwData); }

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A view that is a list-view control: the control draws itself (OnDraw is not used for the
// screen); GetListCtrl gives the control's wrapper. An owner-drawn list's WM_DRAWITEM,
// reflected by its parent, reaches DrawItem.
class AFX_API CListView : public CView {
  DECLARE_DYNCREATE(CListView)
 public:
  CListView();
  virtual ~CListView();
  // There is no separate CListCtrl object: the view itself is treated as one. This works because
  // the wrapper methods need only the window handle held in CWnd, so CListCtrl must not gain data
  // fields of its own. Virtual calls through the reference still go to the view's overrides.
  CListCtrl& GetListCtrl() const { return *(CListCtrl*)this; }
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual void OnDraw(CDC* pDC) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// Items are named by HTREEITEM handles, which stay valid while siblings come and go, unlike the
// indices of a list view. NULL stands for "no such item" in the navigation methods.
class AFX_API CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  CTreeCtrl() {}
  virtual ~CTreeCtrl();
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // The item must be visible, in the sense that its parents are expanded, for a rectangle to
  // exist.
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
  UINT GetCount() const { return TreeView_GetCount(m_hWnd); }
  UINT GetIndent() const { return TreeView_GetIndent(m_hWnd); }
  void SetIndent(UINT nIndent) { TreeView_SetIndent(m_hWnd, nIndent); }
  CImageList* GetImageList(UINT nImageList) const { return CImageList::FromHandle(TreeView_GetImageList(m_hWnd, nImageList)); }
  // Returns the previous list. A tree view never destroys its image lists, so the owner must do so
  // after the control is finished with them.
  CImageList* SetImageList(CImageList* pImageList, int nImageListType) {
    return CImageList::FromHandle(TreeView_SetImageList(m_hWnd, pImageList->GetSafeHandle(), nImageListType));
  }
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const { return TreeView_GetNextItem(m_hWnd, hItem, nCode); }
  // To walk the children of an item, start here and follow GetNextSiblingItem until it gives NULL.
  HTREEITEM GetChildItem(HTREEITEM hItem) const { return TreeView_GetChild(m_hWnd, hItem); }
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return TreeView_GetNextSibling(m_hWnd, hItem); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return TreeView_GetPrevSibling(m_hWnd, hItem); }
  HTREEITEM GetParentItem(HTREEITEM hItem) const { return TreeView_GetParent(m_hWnd, hItem); }
  HTREEITEM GetFirstVisibleItem() const { return TreeView_GetFirstVisible(m_hWnd); }
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return TreeView_GetNextVisible(m_hWnd, hItem); }
  HTREEITEM GetSelectedItem() const { return TreeView_GetSelection(m_hWnd); }
  HTREEITEM GetDropHilightItem() const { return TreeView_GetDropHilight(m_hWnd); }
  HTREEITEM GetRootItem() const { return TreeView_GetRoot(m_hWnd); }
  // The caller fills in hItem and mask first; when text is asked for, pszText and cchTextMax must
  // describe a buffer.
  BOOL GetItem(TVITEM* pItem) const { return TreeView_GetItem(m_hWnd, pItem); }
  CString GetItemText(HTREEITEM hItem) const;
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const { return TreeView_GetItemState(m_hWnd, hItem, nStateMask); }
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItem(TVITEM* pItem) { return TreeView_SetItem(m_hWnd, pItem); }
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
  BOOL ItemHasChildren(HTREEITEM hItem) const;
  CEdit* GetEditControl() const { return (CEdit*)CWnd::FromHandle(TreeView_GetEditControl(m_hWnd)); }
  UINT GetVisibleCount() const { return TreeView_GetVisibleCount(m_hWnd); }

  HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct) { return TreeView_InsertItem(m_hWnd, lpInsertStruct); }
  // With the defaults the item becomes the last one at the top level.
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);
  // Takes the whole subtree along. The parent gets TVN_DELETEITEM for each item removed, which is
  // the place to free memory held through item data.
  BOOL DeleteItem(HTREEITEM hItem) { return TreeView_DeleteItem(m_hWnd, hItem); }
  BOOL DeleteAllItems() { return TreeView_DeleteAllItems(m_hWnd); }
  // The expanding notifications go to the parent only the first time an item is opened by this
  // message, because the control then marks it TVIS_EXPANDEDONCE. Code that fills children on
  // demand has to allow for that.
  BOOL Expand(HTREEITEM hItem, UINT nCode) { return TreeView_Expand(m_hWnd, hItem, nCode); }
  BOOL Select(HTREEITEM hItem, UINT nCode) { return TreeView_Select(m_hWnd, hItem, nCode); }
  BOOL SelectItem(HTREEITEM hItem) { return TreeView_SelectItem(m_hWnd, hItem); }
  BOOL SelectDropTarget(HTREEITEM hItem) { return TreeView_SelectDropTarget(m_hWnd, hItem); }
  CEdit* EditLabel(HTREEITEM hItem) { return (CEdit*)CWnd::FromHandle(TreeView_EditLabel(m_hWnd, hItem)); }
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = NULL) const;
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const { return TreeView_HitTest(m_hWnd, pHitTestInfo); }
  // The 0 limits sorting to the direct children, which are ordered by their text.
  BOOL SortChildren(HTREEITEM hItem) { return TreeView_SortChildren(m_hWnd, hItem, 0); }
  // FALSE does not mean failure: the control also answers 0 when it had to expand a parent to show
  // the item.
  BOOL EnsureVisible(HTREEITEM hItem) { return TreeView_EnsureVisible(m_hWnd, hItem); }
};

// Wraps a trackbar; the control keeps the range, position and step sizes, and this class holds no
// copy of them.
class AFX_API CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  CSliderCtrl() {}
  virtual ~CSliderCtrl();
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The line size is the step of the arrow keys; the page size below is the step of Page Up, Page
  // Down and clicks in the channel.
  int GetLineSize() const { return (int)SendMessage(TBM_GETLINESIZE); }
  int SetLineSize(int nSize) { return (int)SendMessage(TBM_SETLINESIZE, 0, nSize); }
  int GetPageSize() const { return (int)SendMessage(TBM_GETPAGESIZE); }
  int SetPageSize(int nSize) { return (int)SendMessage(TBM_SETPAGESIZE, 0, nSize); }
  int GetRangeMax() const { return (int)SendMessage(TBM_GETRANGEMAX); }
  int GetRangeMin() const { return (int)SendMessage(TBM_GETRANGEMIN); }
  void GetRange(int& nMin, int& nMax) const { nMin = GetRangeMin(); nMax = GetRangeMax(); }
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMIN, bRedraw, nMin); }
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMAX, bRedraw, nMax); }
  // Both limits are packed into 16 bits each, so 70000 would arrive as 4464. SetRangeMin and
  // SetRangeMax pass full integers and suit larger ranges.
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGE, bRedraw, MAKELPARAM(nMin, nMax)); }
  int GetPos() const { return (int)SendMessage(TBM_GETPOS); }
  void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
  // Takes effect only on a slider made with TBS_AUTOTICKS.
  void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, nFreq); }
  // The marks at the two ends of the range remain.
  void ClearTics(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARTICS, bRedraw); }
  BOOL SetTic(int nTic) { return (BOOL)SendMessage(TBM_SETTIC, 0, nTic); }
};

class AFX_API CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  CSpinButtonCtrl() {}
  virtual ~CSpinButtonCtrl();
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // pAccel points to nAccel entries, which should be in ascending order of their nSec times.
  BOOL SetAccel(int nAccel, UDACCEL* pAccel) { return (BOOL)SendMessage(UDM_SETACCEL, nAccel, (LPARAM)pAccel); }
  UINT GetAccel(int nAccel, UDACCEL* pAccel) const { return (UINT)SendMessage(UDM_GETACCEL, nAccel, (LPARAM)pAccel); }
  // The base is 10 or 16; the result is the previous base, or 0 if nBase is not accepted.
  int SetBase(int nBase) { return (int)SendMessage(UDM_SETBASE, nBase); }
  UINT GetBase() const { return (UINT)SendMessage(UDM_GETBASE); }
  // The buddy is the window, usually an edit box, that shows the position. The previous buddy is
  // returned.
  CWnd* SetBuddy(CWnd* pWndBuddy) { return CWnd::FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)pWndBuddy->GetSafeHwnd())); }
  CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)SendMessage(UDM_GETBUDDY)); }
  // The old position comes back in the low 16 bits; going through short restores its sign, so
  // 0xFFFF is -1 and not 65535.
  int SetPos(int nPos) { return (int)(short)LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0))); }
  int GetPos() const { return (int)SendMessage(UDM_GETPOS); }
  // This message wants the upper limit in the low word, hence the swapped arguments. Limits must
  // fit in 16 signed bits; use SetRange32 for wider ones.
  void SetRange(int nLower, int nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
  void SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, nLower, nUpper); }
  DWORD GetRange() const { return (DWORD)SendMessage(UDM_GETRANGE); }
  // Undoes the packing of SetRange. For -10 to 100 the high word is 0xFFF6 and the low word
  // 0x0064; the short casts turn them back into -10 and 100.
  void GetRange(int& lower, int& upper) const {
    DWORD dw = GetRange();
    lower = (short)HIWORD(dw);
    upper = (short)LOWORD(dw);
  }
};

class AFX_API CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  CProgressCtrl() {}
  virtual ~CProgressCtrl();
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Here the lower limit goes in the low word, the opposite of the spin button's message.
  void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, nLower, nUpper); }
  int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
  int SetPos(int nPos) { return (int)SendMessage(PBM_SETPOS, nPos); }
  // Moves by nPos from the current position and returns the position before the move.
  int OffsetPos(int nPos) { return (int)SendMessage(PBM_DELTAPOS, nPos); }
  int SetStep(int nStep) { return (int)SendMessage(PBM_SETSTEP, nStep); }
  // Advances by the SetStep amount, which is 10 unless changed. On passing the upper limit the bar
  // starts over from the beginning.
  int StepIt() { return (int)SendMessage(PBM_STEPIT); }
};

// A tool bar control with the keyboard interface of a dialog's controls: a bar on a dialog
// is one of its tab stops; while it has the focus one button is marked (the checked one of a
// group, else the first that can be pressed), the arrow keys, Home and End move the mark
// over the enabled buttons, and Space or Enter press the marked button as a click does.
class AFX_API CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
 public:
  CToolBarCtrl() {}
  virtual ~CToolBarCtrl();
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The state methods name a button by its command, while GetButton, GetItemRect, InsertButton and
  // DeleteButton take its zero-based position. CommandToIndex converts from the first to the
  // second.
  BOOL IsButtonEnabled(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONENABLED, nID); }
  BOOL IsButtonChecked(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONCHECKED, nID); }
  BOOL IsButtonPressed(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONPRESSED, nID); }
  BOOL IsButtonHidden(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONHIDDEN, nID); }
  BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return (BOOL)SendMessage(TB_ENABLEBUTTON, nID, MAKELPARAM(bEnable, 0)); }
  BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return (BOOL)SendMessage(TB_CHECKBUTTON, nID, MAKELPARAM(bCheck, 0)); }
  BOOL PressButton(int nID, BOOL bPress = TRUE) { return (BOOL)SendMessage(TB_PRESSBUTTON, nID, MAKELPARAM(bPress, 0)); }
  BOOL HideButton(int nID, BOOL bHide = TRUE) { return (BOOL)SendMessage(TB_HIDEBUTTON, nID, MAKELPARAM(bHide, 0)); }
  // Gives the TBSTATE flags together, or -1 if no button has this command.
  int GetState(int nID) const { return (int)SendMessage(TB_GETSTATE, nID); }
  // Sets all the flags at once: leaving out TBSTATE_ENABLED disables the button.
  BOOL SetState(int nID, UINT nState) { return (BOOL)SendMessage(TB_SETSTATE, nID, MAKELPARAM(nState, 0)); }
  BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const { return (BOOL)SendMessage(TB_GETBUTTON, nIndex, (LPARAM)lpButton); }
  int GetButtonCount() const { return (int)SendMessage(TB_BUTTONCOUNT); }
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return (BOOL)SendMessage(TB_GETITEMRECT, nIndex, (LPARAM)lpRect); }
  // A bar created with CreateWindowEx must be told sizeof(TBBUTTON) before bitmaps or buttons are
  // added, since the control uses it to tell which version of the structure it gets.
  void SetButtonStructSize(int nSize) { SendMessage(TB_BUTTONSTRUCTSIZE, nSize); }
  BOOL SetButtonSize(CSize size) { return (BOOL)SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  // Has to come before the first bitmap is added.
  BOOL SetBitmapSize(CSize size) { return (BOOL)SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  int AddBitmap(int nNumButtons, UINT nBitmapID);
  int AddBitmap(int nNumButtons, CBitmap* pBitmap);
  BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons) { return (BOOL)SendMessage(TB_ADDBUTTONS, nNumButtons, (LPARAM)lpButtons); }
  // The new button goes to the left of the one now at nIndex, and later positions shift by one.
  BOOL InsertButton(int nIndex, LPTBBUTTON lpButton) { return (BOOL)SendMessage(TB_INSERTBUTTON, nIndex, (LPARAM)lpButton); }
  BOOL DeleteButton(int nIndex) { return (BOOL)SendMessage(TB_DELETEBUTTON, nIndex); }
  // An unknown command gives -1, which as a UINT is the largest value; compare with (UINT)-1, not
  // with "less than 0".
  UINT CommandToIndex(UINT nID) const { return (UINT)SendMessage(TB_COMMANDTOINDEX, nID); }
  // Call after changing button or bitmap sizes so that the bar fits itself to them.
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  int GetRows() const { return (int)SendMessage(TB_GETROWS); }
  // The tool tip control of a bar made with TBSTYLE_TOOLTIPS. Its TTN_NEEDTEXT notifications
  // reach the bar's parent with idFrom the button's command.
  CToolTipCtrl* GetToolTips() const;
  void SetToolTips(CToolTipCtrl* pTip);
  CImageList* SetImageList(CImageList* pImageList) {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TB_SETIMAGELIST, 0, (LPARAM)pImageList->GetSafeHandle()));
  }

 protected:
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL CanFocusButton(int nIndex) const;
  int FirstFocusButton() const;
  void MoveFocusButton(int nIndex);
  void PressFocusButton();
  void DrawFocusButton();
  // Starts at -1, which is no valid button position.
  int m_nFocusButton = -1;
};

// The control only draws the tabs and tracks the selection. The page contents are separate windows
// that the owner shows and hides, normally on TCN_SELCHANGE.
class AFX_API CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  CTabCtrl() {}
  virtual ~CTabCtrl();
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CImageList* GetImageList() const { return CImageList::FromHandle(TabCtrl_GetImageList(m_hWnd)); }
  // Destroying the tab control leaves the image list alive, so its owner must release it.
  CImageList* SetImageList(CImageList* pImageList) {
    return CImageList::FromHandle(TabCtrl_SetImageList(m_hWnd, pImageList->GetSafeHandle()));
  }
  int GetItemCount() const { return TabCtrl_GetItemCount(m_hWnd); }
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const { return TabCtrl_GetItem(m_hWnd, nItem, pTabCtrlItem); }
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem) { return TabCtrl_SetItem(m_hWnd, nItem, pTabCtrlItem); }
  BOOL GetItemRect(int nItem, LPRECT lpRect) const { return TabCtrl_GetItemRect(m_hWnd, nItem, lpRect); }
  int GetCurSel() const { return TabCtrl_GetCurSel(m_hWnd); }
  // Sends no TCN_SELCHANGING or TCN_SELCHANGE, so the caller must switch the visible page itself.
  // Returns the previous index, or -1.
  int SetCurSel(int nItem) { return TabCtrl_SetCurSel(m_hWnd, nItem); }
  int GetCurFocus() const { return TabCtrl_GetCurFocus(m_hWnd); }
  // With TCS_BUTTONS only the focus moves; otherwise the tab is also selected and the parent is
  // notified, unlike with SetCurSel.
  void SetCurFocus(int nItem) { TabCtrl_SetCurFocus(m_hWnd, nItem); }
  int GetRowCount() const { return TabCtrl_GetRowCount(m_hWnd); }
  HWND GetToolTips() const { return TabCtrl_GetToolTips(m_hWnd); }
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem) { return TabCtrl_InsertItem(m_hWnd, nItem, pTabCtrlItem); }
  LONG InsertItem(int nItem, LPCTSTR lpszItem);
  LONG InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  BOOL DeleteItem(int nItem) { return TabCtrl_DeleteItem(m_hWnd, nItem); }
  BOOL DeleteAllItems() { return TabCtrl_DeleteAllItems(m_hWnd); }
  // Converts lpRect in place. FALSE turns the control's window rectangle into the area left for a
  // page; TRUE turns a wanted page area into the window size needed.
  void AdjustRect(BOOL bLarger, LPRECT lpRect) { TabCtrl_AdjustRect(m_hWnd, bLarger, lpRect); }
  int HitTest(TCHITTESTINFO* pHitTestInfo) const { return TabCtrl_HitTest(m_hWnd, pHitTestInfo); }
};

// A tool is identified by the pair of window and nIDTool, so later calls must name the same pair
// that was given to AddTool.
class AFX_API CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  CToolTipCtrl() {}
  virtual ~CToolTipCtrl();
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  // A tool for a rectangle of pWnd (nIDTool) or, with a zero rectangle, for the window pWnd
  // itself; the text may be a string resource number or LPSTR_TEXTCALLBACK.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
  void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
  // TTDT_AUTOMATIC derives all three delays from one number: 500 ms before showing means 5000 ms
  // on screen and 100 ms when moving between tools.
  void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, (LPARAM)nDelay); }
  // Tools added without TTF_SUBCLASS depend on this: the tip control sees the mouse only if the
  // message loop passes it the messages meant for the tool's window.
  void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
  // Setting a width also lets a tip run over several lines; -1 allows any width.
  void SetMaxTipWidth(int iWidth) { SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth); }
  void Pop() { SendMessage(TTM_POP); }

 protected:
  void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// These two stand here because the downcast from CWnd and the call to GetSafeHwnd need the
// complete CToolTipCtrl.
inline CToolTipCtrl* CToolBarCtrl::GetToolTips() const {
  return (CToolTipCtrl*)CWnd::FromHandle((HWND)SendMessage(TB_GETTOOLTIPS));
}
inline void CToolBarCtrl::SetToolTips(CToolTipCtrl* pTip) { SendMessage(TB_SETTOOLTIPS, (WPARAM)pTip->GetSafeHwnd()); }
