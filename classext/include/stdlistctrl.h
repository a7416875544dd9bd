// List views whose rows are item objects.
//
// CStdListCtrl owns one CStdListCtrlItem per row (the row's item data) and asks it for the
// row's image and column texts. It adds columns and icon image lists, sorts by a clicked
// column through a replaceable comparison function, switches between the four views and
// shows a pop-up menu on a right click whose commands go to the parent window.
// CODListCtrl draws its rows itself (owner-drawn fixed report view) and shortens texts that
// do not fit with "...". CStdSysFileListCtrl lists files with the shell's icons and type names.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "cextver.h"

// One row of a CStdListCtrl. The list deletes its items through the virtual destructor.
class CEXT_API CStdListCtrlItem
{
public:
  CStdListCtrlItem() : m_nImageIndex(0) {}
  virtual ~CStdListCtrlItem() {}
  virtual int GetImageIndex() { return m_nImageIndex; }
  virtual void SetImageIndex(int index) { m_nImageIndex = index; }
  // The text of a column (0 is the first). It need only stay valid until the next call on
  // any item: items may share one buffer.
  virtual const char* GetColumnText(UINT column) = 0;

protected:
  int m_nImageIndex;
};

// The value a list sorts with: the ascending flag in the high 16 bits, the column in the low 16.
inline LPARAM StdListSortValue(int column, BOOL ascending)
{
  return (LPARAM)(DWORD)MAKELONG((WORD)column, ascending ? 1 : 0);
}

class CEXT_API CStdListCtrl : public CListCtrl
{
public:
  CStdListCtrl();
  virtual ~CStdListCtrl();

  using CListCtrl::SetItem;

  // Appends a row for the item and pushes its texts; FALSE while the list has no columns.
  // From then on the row owns the item (also when setting a text failed).
  BOOL AddItem(CStdListCtrlItem* item);
  // Sets every column's text of row `row->iItem` from the item in `row->lParam`.
  BOOL SetItem(const LVITEM* row);
  CStdListCtrlItem* GetListItem(int index);
  // Deletes the row and its item.
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();

  BOOL IsSelected(int index);
  // The first selected row from `start` on, wrapping round to the rows before it; -1 for none.
  int GetFirstSelection(int start);

  int GetSortColumn() const { return m_nSortColumn; }
  BOOL IsSortAscending() const { return m_bSortAscending; }
  void SetSortColumn(int column);
  void SetSortAscending(BOOL ascending);
  // Sorts the rows now by the sort column and direction (nothing without a comparison
  // function or a sort column).
  void Sort();

  // 0 icon, 1 report, 2 small icon, 3 list (LVS_ICON ... LVS_LIST).
  long GetView();
  // Switches the view, arranges the rows, brings the first into sight and repaints the list.
  void SetView(long view);

  // Shows the pop-up menu at a point of the screen (the right click's, or the keyboard's
  // place by the focused row); FALSE when there is no menu or PreProcessPopUpMenu refused it.
  BOOL ShowPopUpMenu(POINT at);

  // Called before the pop-up menu shows; a derived list may adjust it, FALSE suppresses it.
  virtual BOOL PreProcessPopUpMenu(CMenu* menu);
  // Sets the list up (columns, images, menu, rows) once its window exists.
  virtual BOOL Initialize() = 0;

  // The default comparison: the sort column's texts, case-insensitive.
  static int CALLBACK CompareCallback(LPARAM item1, LPARAM item2, LPARAM sortValue);

protected:
  BOOL AddColumn(const char* title, int width);
  // which 0: the large (32 x 32) icons as the normal image list; 1: the small (16 x 16) ones.
  BOOL SetImageList(int which, HICON* icons, UINT count);
  using CListCtrl::SetImageList;
  BOOL SetPopUpMenu(UINT menuID);
  // Null: the list is never sorted.
  void SetCompareFunction(PFNLVCOMPARE compare) { m_pfnCompare = compare; }
  int GetColumnCount() const { return m_nColumns; }
  void ScrollToFirstRow();
  // Where the keyboard's pop-up menu opens, in screen coordinates.
  POINT GetKeyboardMenuPoint();
  // The menu key or Shift+F10: asks for the menu on the key going down; TRUE for these keys,
  // which the default handling then never sees.
  BOOL TakeMenuKey(UINT key, BOOL down);

  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnColumnClick(NMHDR* notify, LRESULT* result);
  afx_msg void OnRightClick(NMHDR* notify, LRESULT* result);
  // The keyboard's menu request (the menu key, Shift+F10): at the focused row.
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CImageList m_LargeImageList;
  CImageList m_SmallImageList;
  CMenu m_PopUpMenu;
  int m_nColumns;
  int m_nSortColumn;
  BOOL m_bSortAscending;
  PFNLVCOMPARE m_pfnCompare;
};

// A list that draws its rows itself; its window needs LVS_REPORT | LVS_OWNERDRAWFIXED.
class CEXT_API CODListCtrl : public CStdListCtrl
{
public:
  virtual void DrawItem(LPDRAWITEMSTRUCT draw) override;
  // Draws one column's text, shortened with "..." when it is wider than the rectangle.
  virtual void DrawItemColumn(CDC* dc, const char* text, RECT* rect);

protected:
  // Shortens `text` (a buffer of bufferSize bytes) to what fits in width - 4 pixels followed
  // by "..."; leaves it as it is when it fits or when not even one character would.
  BOOL CalcStringEllipsis(CDC* dc, char* text, int bufferSize, UINT width);
};

// A file of a CStdSysFileListCtrl: its path, size and the shell's type name and small icon.
class CEXT_API CStdSysFileListCtrlItem : public CStdListCtrlItem
{
public:
  explicit CStdSysFileListCtrlItem(const char* path);
  CStdSysFileListCtrlItem(const CStdSysFileListCtrlItem& other);
  CStdSysFileListCtrlItem& operator=(const CStdSysFileListCtrlItem& other);

  const CString& GetName() const { return m_strPath; }
  DWORD GetSize() const { return m_dwSize; }
  const CString& GetType() const { return m_strType; }

  // 0 the path, 1 the size in decimal, 2 the type name, others empty; one buffer for all items.
  virtual const char* GetColumnText(UINT column) override;

protected:
  CString m_strPath;
  DWORD m_dwSize;
  CString m_strType;
};

// Files with the icons of the shell's system image lists, copied into the control.
class CEXT_API CStdSysFileListCtrl : public CStdListCtrl
{
public:
  CStdSysFileListCtrl() {}
  virtual ~CStdSysFileListCtrl();

  using CStdListCtrl::AddItem;
  // Adds a row for the file; FALSE for no path or an empty one.
  BOOL AddItem(const char* path);
  virtual BOOL Initialize() override;

  // Shell image-list loads not yet matched by a destroyed control.
  static UINT m_uilRefCount;

protected:
  // Gives the control's copies to the list view, making them first when there are none.
  BOOL GetShellIcons();
  // Always makes new copies (for example after new file types were registered).
  BOOL GetShellIcons2();

  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CImageList m_SmallShellImageList;
  CImageList m_LargeShellImageList;

private:
  BOOL CopyShellIcons();
};
