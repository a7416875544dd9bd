// The tool's list views: CMyListView, an owner-drawn report-style list that draws each cell
// itself (cut with "..." when it is too wide, optional grid lines) and can keep its column
// widths in the registry; and CDetailView, the log view with one line per log record of the
// open report, auto-scroll, copy, the context menu and printing.
#pragma once

#include <afxcmn.h>

#include "reportprint.h"

class CMedFapiDoc;

class CMyListView : public CListView {
  DECLARE_DYNCREATE(CMyListView)
 public:
  CMyListView();
  virtual ~CMyListView();
  virtual void OnDraw(CDC* pDC) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // The text as a cell of that width shows it: cut and ended with "..." when it does not fit.
  static CString FitText(CDC* pDC, const CString& text, int width);
  // Called before each cell's text is drawn (the line's colours may change here).
  virtual void OnDrawCellText(CDC* pDC, LVITEM* pItem);

  // Column widths as "Column%d" values under this path below HKEY_CURRENT_USER (empty: none).
  CString m_strColumnKey;
  BOOL m_bHorzGrid;
  BOOL m_bVertGrid;
  void RestoreColumnWidths();
  void SaveColumnWidths();

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CDetailView : public CMyListView {
  DECLARE_DYNCREATE(CDetailView)
 public:
  CDetailView();
  virtual ~CDetailView();
  CMedFapiDoc* GetDocument() const;
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  virtual void OnDrawCellText(CDC* pDC, LVITEM* pItem) override;
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL) override;
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  BOOL m_bAutoScroll;
  // The texts of the selected lines, each followed by CR LF.
  CString SelectedText();

 protected:
  int m_nItems;
  BOOL m_bRedLine;
  CReportLayout m_layout;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnAutoScroll();
  afx_msg void OnUpdateAutoScroll(CCmdUI* pCmdUI);
  afx_msg void OnEditCopy();
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
  afx_msg void OnViewRegistry();
  void ShowContextMenu();
  DECLARE_MESSAGE_MAP()
};
