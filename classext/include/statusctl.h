// Status controls: CStatusBarWnd, a child window with up to ten text panes drawn as inset boxes
// in a bold 8-point font, and CStatusBox, an owner-drawn button that shows a value within a
// range as a percentage bar.
#pragma once

#include <afxwin.h>

#include "cextver.h"

class CEXT_API CStatusBarWnd : public CWnd
{
  DECLARE_DYNAMIC(CStatusBarWnd)
public:
  enum { maxPanes = 10 };

  CStatusBarWnd();
  virtual ~CStatusBarWnd();

  // A child window of a class with the arrow cursor and the given background; no title,
  // control id 0.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, HBRUSH background);

  // The height the bar wants: text height * 9 / 8 + 6.
  int GetNominalHeight() const { return m_nTextHeight * 9 / 8 + 6; }

  // Takes a free pane 0 to 9; a width of 0 or less reaches to the right margin.
  BOOL AddPane(int index, int width, CString& text);
  // FALSE for a free pane or an index outside 0 to 9 (the text is emptied first). Setting a
  // text does not repaint: the caller invalidates the window.
  BOOL GetPaneText(int index, CString& text);
  BOOL SetPaneText(int index, CString& text);

protected:
  struct Pane
  {
    BOOL free;
    int width;
    CString text;
  };
  Pane* UsedPane(int index);
  void DrawPanes(CDC* dc, CBrush* highlight, CBrush* shadow);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();

  CFont m_Font;
  int m_nTextHeight;
  Pane m_Panes[maxPanes];

  DECLARE_MESSAGE_MAP()
};

class CEXT_API CStatusBox : public CButton
{
  DECLARE_DYNAMIC(CStatusBox)
public:
  CStatusBox();
  virtual ~CStatusBox();

  // The smaller bound becomes the minimum; the value is clamped into the new range.
  void SetRange(long a, long b, BOOL update);
  // Clamps into the range; repaints only when the value changed.
  void SetValue(long value, BOOL update);
  long GetValue() const { return m_lValue; }
  long GetMinValue() const { return m_lMin; }
  long GetMaxValue() const { return m_lMax; }

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // "NN%" of the value within the range ("0%" for an empty range).
  virtual CString GetStatusText();

protected:
  // The part of `width` pixels that the value fills.
  int FilledWidth(int width) const;

  long m_lMin;
  long m_lMax;
  long m_lValue;
};
