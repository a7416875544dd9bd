// CExtListBox: a sortable, multi-column list of CDataListItem objects under a title bar.
//
// The window owns an inner owner-drawn list box, a vertical and a horizontal scroll bar and
// a size box, and draws the title row itself through a title item. The caller defines the
// columns by arrays: field widths (in twentieths of the list font's average character
// width), the field each column shows, the sort keys (primary first) and the sort key each
// column's title selects. The user drags a divider in the title bar to resize a column,
// clicks a title to sort by it (again to reverse) and opens the pop-up menu with the right
// mouse button, Shift+F10 or the context-menu key. The window never deletes its items.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "cextver.h"
#include "datalist.h"

// Weight argument of CExtListBox::ModifyFont: 0 makes the font bold.
typedef int BOLD_OR_NORMAL;

// The inner list box: a data list that selects the entry under a right click and shows the
// list's pop-up menu.
class CEXT_API CExtInnerListBox : public CDataListBox
{
public:
  CMenu m_PopUpMenu;

  // Shows the first sub-menu of the loaded menu at `screen` for the list window's parent.
  void ShowPopUpMenu(CPoint screen);

protected:
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint pos);
  DECLARE_MESSAGE_MAP()
};

class CEXT_API CExtListBox : public CWnd
{
public:
  CExtListBox();
  virtual ~CExtListBox();

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD exStyle = 0);

  void SetRedraw(BOOL redraw);
  void Invalidate(BOOL erase = TRUE);
  BOOL ModifyFont(CFont* font, int height, BOLD_OR_NORMAL weight);

  // Columns and sorting.
  void SetFieldWidths(int* widths, int n);
  int GetFieldWidths(int* widths, int n);
  void ResetFieldWidths();
  void SetFieldOrder(int* fields, int n);
  int GetFieldOrder(int* out, int n);
  void SetColumnSortOrder(int* keys, int n);
  int GetColumnSortOrder(int* out, int n);
  void SetSortOrder(int* keys, int n);
  int GetSortOrder(int* out, int n);
  void SetTextFormat(int format);
  int GetTextFormat() const { return m_nTextFormat; }
  void SetTitleItem(CDataListItem* item) { m_pTitleItem = item; }
  CDataListItem* GetTitleItem() const { return m_pTitleItem; }

  // Items, all on the inner list box.
  int AddItem(CDataListItem* item);
  int InsertItem(int index, CDataListItem* item);
  int SetItem(int index, CDataListItem* item);
  int DeleteItem(int index);
  void ResetContent();
  int GetCount();
  CDataListItem* GetItem(int index);
  int FindItem(CDataListItem* item, int start);
  BOOL IsSelected(int index);
  void SelectItem(int index, BOOL select);
  int GetSelItem(int start);
  int GetSelCount();
  int GetSelItems(int max, int* out);
  void ViewItem(int index);
  BOOL SetPopUpMenu(UINT menuID);

  CExtInnerListBox& GetListBox() { return m_ListBox; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  int GetTitleHeight() const { return m_nTitleHeight; }
  int GetTotalWidth() const { return m_nTotalWidth; }
  // The left edge of field i in pixels (i = the field count gives the right edge of the last).
  int GetFieldPosition(int i) const { return FieldPos(i); }
  CScrollBar& GetVertScrollBar() { return m_VertScroll; }
  CScrollBar& GetHorzScrollBar() { return m_HorzScroll; }
  CScrollBar& GetSizeBox() { return m_SizeBox; }

protected:
  void ResizeList();
  void UpdateTrackPos();
  void EndTracking();
  int MapSortToColumn(int key);
  int MapColumnToSort(int column);
  void ScrollHorizontally(int code, int thumb);
  int FieldPos(int i) const { return (int)m_FieldPos[i]; }
  // The divider (1 .. fields-1) whose grip holds the client point, or 0.
  int DividerAt(CPoint point) const;
  // Where the mouse is, in client coordinates (the desktop's cursor).
  virtual CPoint GetMousePos();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnCancelMode();
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()

  void DrawListItem(LPDRAWITEMSTRUCT dis);
  int CompareListItems(LPCOMPAREITEMSTRUCT cis);
  void OnVScrollBar(UINT code, UINT pos);
  int OnListKey(UINT key);

  int m_nTextFormat;
  int m_nScrollOffset;
  int m_nTotalWidth;
  int m_nItemHeight;
  int m_nTitleHeight;
  int m_nAveCharWidth;
  CFont m_ListFont;
  CFont m_TitleFont;
  RECT m_ListRect;
  CExtInnerListBox m_ListBox;
  CScrollBar m_VertScroll;
  CScrollBar m_HorzScroll;
  CScrollBar m_SizeBox;
  CWordArray m_FieldPos;
  CWordArray m_SortOrder;
  CWordArray m_FieldOrder;
  CWordArray m_ColumnSortOrder;
  CDataListItem* m_pTitleItem;
  int m_nTrackIndex;
  int m_nTrackPos;
  BOOL m_bTracking;
  BOOL m_bRedraw;
};

// A title item: draws the string resource of each field's entry of an ID array.
class CEXT_API CExtListTitle : public CDataListItem
{
public:
  CExtListTitle(int* stringIDs, int count) : m_pStringIDs(stringIDs), m_nCount(count) {}
  void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format) override;

  int* m_pStringIDs;
  int m_nCount;
};
