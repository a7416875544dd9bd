// Owner-drawn list boxes and combo boxes whose entries are objects: each entry's item data is
// a pointer to a CDataListItem, which gives the entry's display text, sort text, comparison
// and drawing. The controls never delete their items: the caller that added them frees them.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "cextver.h"

#include <string>

// Meaning of the integer arguments the controls pass to their items:
//   format  - the control's text format, handed on unchanged; bit 15 (0x8000) set when the
//             control tells the item to draw itself selected;
//   sortKey - bit 15 (0x8000) set for descending order, the other bits chosen by the item;
//   field   - the column being drawn (0 in a one-column control).
class CEXT_API CDataListItem
{
public:
  // The slot order of these four is fixed; items are never deleted through this class.
  virtual void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format);
  virtual int OnSortItem(CDataListItem* other, int sortKey, int format);
  virtual CString GetItemText(int format);
  virtual CString GetSortText(int sortKey, int format);

protected:
  // Opaque, clipped text output: `count` characters at (x, y) over `rect`.
  void DrawText(CDC* dc, int x, int y, RECT* rect, const char* text, UINT count);
  // The whole string at (rect left + offset x, rect top + offset y).
  void DrawText(CDC* dc, const CPoint& offset, RECT* rect, const CString& text);
  // The same for a text in UTF-16.
  void DrawText(CDC* dc, const CPoint& offset, RECT* rect, const std::wstring& text);
};

// An item whose text may hold characters that the ANSI code page lacks (a label of another
// language, say) gives it in UTF-16 as well, as a second base beside CDataListItem; the list
// and combo boxes draw that text. GetItemText stays the text compared and searched.
class CEXT_API CWideTextItem
{
public:
  virtual std::wstring GetItemTextW(int format) = 0;

protected:
  ~CWideTextItem() {}
};

enum : WORD
{
  DATALIST_FLAG_DISABLED = 1,
  DATALIST_FLAG_CHECKED = 2,
};

class CEXT_API CDataListBox : public CListBox
{
public:
  CDataListBox();
  virtual ~CDataListBox();

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int AddItem(CDataListItem* item);
  int InsertItem(int index, CDataListItem* item);
  CDataListItem* GetItem(int index);
  int FindItem(CDataListItem* item, int start);
  int FindString(int start, const char* text);
  int DeleteItem(int index);
  BOOL IsSelected(int index);
  int GetSelItem(int start);

  void SetChecked(int index, BOOL checked) { SetFlags(index, DATALIST_FLAG_CHECKED, checked); }
  BOOL GetChecked(int index) { return GetFlags(index, DATALIST_FLAG_CHECKED) != 0; }
  void SetDisabled(int index, BOOL disabled) { SetFlags(index, DATALIST_FLAG_DISABLED, disabled); }
  BOOL GetDisabled(int index) { return GetFlags(index, DATALIST_FLAG_DISABLED) != 0; }

  void SetSortOrder(int sortKey);
  int GetSortOrder() const { return m_nSortKey; }
  void SetTextFormat(int format) { m_nTextFormat = format; }
  int GetTextFormat() const { return m_nTextFormat; }

  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT cis);
  virtual void DeleteItem(LPDELETEITEMSTRUCT dis);

protected:
  void SetFlags(int index, WORD mask, BOOL set);
  WORD GetFlags(int index, WORD mask);
  void SetTextRect(RECT* rect);
  RECT GetTextRect() const { return m_TextRect; }
  int GetFontHeight();

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

  int m_nSortKey;
  int m_nTextFormat;
  CMapPtrToWord m_Flags;  // item pointer -> flag word; no entry for an item without flags
  RECT m_TextRect;        // where text is drawn when not empty

private:
  void ApplyFlags(int index, WORD mask, BOOL set);
};

class CEXT_API CDataComboBox : public CComboBox
{
public:
  CDataComboBox();
  virtual ~CDataComboBox();

  int AddItem(CDataListItem* item);
  int InsertItem(int index, CDataListItem* item);
  CDataListItem* GetItem(int index);
  int FindItem(CDataListItem* item, int start);
  int FindString(int start, const char* text);
  int SetItemHeight(int index, UINT height);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

  void SetTextFormat(int format) { m_nTextFormat = format; }
  int GetTextFormat() const { return m_nTextFormat; }
  void PresetFont(CFont* font) { m_pFont = font; }
  void SetTextRect(RECT* rect);
  RECT GetTextRect() const { return m_TextRect; }
  int GetFontHeight();

  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT cis);

protected:
  void SetIntegralHeight();

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()

  int m_nTextFormat;
  CFont* m_pFont;   // preset font, or NULL for the combo box's own
  RECT m_TextRect;  // where text is drawn when not empty
};
