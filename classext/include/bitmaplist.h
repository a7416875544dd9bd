// List entries with a small bitmap from a resource, and the list box and combo box that show
// them. Items with the same bitmap share one pair of device-dependent bitmaps (normal and
// selected) through a reference-counted cache.
#pragma once

#include "datalist.h"

// The shared bitmaps of one resource.
class CEXT_API CListBitmapData
{
public:
  CListBitmapData();
  ~CListBitmapData();

  int m_nRefCount;
  CBitmap m_NormalBitmap;    // black as window text, white as window
  CBitmap m_SelectedBitmap;  // black as highlight text, white as highlight
};

class CEXT_API CBitmapListItem : public CDataListItem
{
public:
  CBitmapListItem(WORD bitmapID = 0);
  CBitmapListItem(const CBitmapListItem& other);
  CBitmapListItem& operator=(const CBitmapListItem& other);

  void SetBitmapID(WORD bitmapID);
  WORD GetBitmapID() const { return m_wBitmapID; }
  int GetBitmapWidth() const { return m_nBitmapWidth; }
  int GetBitmapHeight() const { return m_nBitmapHeight; }

  virtual void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format);
  virtual void Draw(DRAWITEMSTRUCT* dis, const RECT* rect, BOOL selected);
  // The bitmap controls own their items and delete them as CBitmapListItem: the destructor
  // is virtual so that an item of a derived class is destroyed as what it is.
  virtual ~CBitmapListItem();

  static CMapWordToPtr m_BitmapCacheMap;  // bitmap ID -> CListBitmapData*

protected:
  BOOL LoadBitmap(WORD bitmapID);
  BOOL UnloadBitmap(WORD bitmapID);

  WORD m_wBitmapID;
  int m_nBitmapWidth;
  int m_nBitmapHeight;
  CListBitmapData* m_pBitmapData;
};

class CEXT_API CBitmapListBox : public CDataListBox
{
public:
  CBitmapListBox(BOOL indent = FALSE, WORD indentation = 0);
  virtual ~CBitmapListBox();

  // Rows are as tall as the item height given, the font and the item's bitmap need.
  int AddItem(CBitmapListItem* item);
  int InsertItem(int index, CBitmapListItem* item);
  CBitmapListItem* GetItem(int index) { return static_cast<CBitmapListItem*>(CDataListBox::GetItem(index)); }
  int FindItem(CBitmapListItem* item, int start) { return CDataListBox::FindItem(item, start); }
  int DeleteItem(int index) { return CDataListBox::DeleteItem(index); }
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  void SetIndentFlag(BOOL indent) { m_bIndent = indent; }
  BOOL GetIndentFlag() const { return m_bIndent; }
  void SetTextIndentation(WORD indentation) { m_wTextIndent = indentation; }
  WORD GetTextIndentation() const { return m_bIndent ? m_wTextIndent : 0; }

  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
  virtual void DeleteItem(LPDELETEITEMSTRUCT dis) { CDataListBox::DeleteItem(dis); }

protected:
  // Grows fixed rows to what the item added at `index` needs; answers the index.
  int FitRow(int index, CBitmapListItem* item);
  BOOL m_bIndent;
  WORD m_wTextIndent;
  WORD m_wItemHeight;
};

class CEXT_API CBitmapComboBox : public CDataComboBox
{
public:
  CBitmapComboBox(BOOL indent = FALSE, WORD indentation = 0);
  virtual ~CBitmapComboBox();

  int AddItem(CBitmapListItem* item);
  int InsertItem(int index, CBitmapListItem* item);
  CBitmapListItem* GetItem(int index) { return static_cast<CBitmapListItem*>(CDataComboBox::GetItem(index)); }
  int FindItem(CBitmapListItem* item, int start) { return CDataComboBox::FindItem(item, start); }
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  void SetIndentFlag(BOOL indent) { m_bIndent = indent; }
  BOOL GetIndentFlag() const { return m_bIndent; }
  void SetTextIndentation(WORD indentation) { m_wTextIndent = indentation; }
  WORD GetTextIndentation() const { return m_bIndent ? m_wTextIndent : 0; }

  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
  virtual void DeleteItem(LPDELETEITEMSTRUCT dis);

protected:
  int FitRow(int index, CBitmapListItem* item);
  BOOL m_bIndent;
  WORD m_wTextIndent;
  WORD m_wItemHeight;
};
