// The viewer's document and view for showing received faxes: the document reads a fax
// document's pages through the codec (CFaxFileFilter and the T.4 data filters) into page
// bitmaps, the view shows them one under the other and prints them page by page.
#pragma once

#include <afxwin.h>

#include <vector>

#include "faxdoc.h"

// One decoded page: 1 bit per pixel, rows top first, 32-bit aligned.
struct CPageImage {
  int nWidth = 0;
  int nHeight = 0;
  int nXRes = 204;
  int nYRes = 196;
  std::vector<BYTE> bits;
};

class CViewerDoc : public CFaxDoc {
  DECLARE_DYNCREATE(CViewerDoc)
 public:
  CViewerDoc();
  virtual ~CViewerDoc();

  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  virtual void DeleteContents() override;
  // A document without pages never asks to be saved.
  virtual BOOL SaveModified() override;

  int GetImageCount() const { return (int)m_images.size(); }
  const CPageImage& GetImage(int index) const { return m_images[(size_t)index]; }

  // Reads the pages of a fax document (only the first with bFirstOnly); FALSE when the file
  // is not one (the exception describes why).
  static BOOL ReadFaxPages(LPCTSTR lpszPath, BOOL bFirstOnly, std::vector<CPageImage>& rPages, CException** ppError);
  // "firstpage": only the first page of a document is read.
  static BOOL s_bFirstPageOnly;
  // Whether the file is a fax document the viewer reads.
  static BOOL IsFaxDocument(LPCTSTR lpszPath);

 protected:
  std::vector<CPageImage> m_images;
};

class CPagesView : public CScrollView {
  DECLARE_DYNCREATE(CPagesView)
 public:
  CPagesView();
  virtual ~CPagesView();

  CViewerDoc* GetDoc() const { return (CViewerDoc*)GetDocument(); }
  // The page at the top of the window (0 when there is none).
  int GetTopPage() const;
  void UpdatePageIndicator();

  virtual void OnInitialUpdate() override;
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  virtual void OnDraw(CDC* pDC) override;
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;

 protected:
  int m_nZoomNum;  // displayed size = page size * num / den
  int m_nZoomDen;
  std::vector<CRect> m_pageRects;  // page places in the scrolling area
  void Layout();
  void DrawPage(CDC* pDC, int index, const CRect& rcDest);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
  afx_msg void OnNextPage();
  afx_msg void OnPrevPage();
  afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrint(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
