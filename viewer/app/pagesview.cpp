/*
 * Decodes a fax file into one-bit page bitmaps held in memory, then shows, scrolls, zooms and
 * prints them. Opening a document fills its image list through ReadFaxPages. The view's Layout
 * stacks one rectangle per image in a column, and drawing, page stepping and the page indicator
 * all work from those rectangles, so Layout must run again whenever the images or the zoom change.
 * Printing bypasses the rectangles and scales each image straight to the paper.
 */
#include "pagesview.h"

#include <afxext.h>

#include <algorithm>

#include "faxfilter.h"
#include "mainfrm.h"
#include "resource.h"
#include "transfer.h"

/////////////////////////////////////////////////////////////////////////////
// CViewerDoc

IMPLEMENT_DYNCREATE(CViewerDoc, CFaxDoc)

namespace {

const UINT kRead = CFile::modeRead | CFile::shareDenyWrite;
// Layout, GetTopPage and the page steps all count on this same gap, so a page stepped to is also
// the one reported as the top page.
const int kPageGap = 8;  // pixels around and between the pages

}  // namespace

// Shared by all documents and read at each opening: while set, only the first page of a file is
// decoded.
BOOL CViewerDoc::s_bFirstPageOnly = FALSE;

CViewerDoc::CViewerDoc() { m_bAutoDelete = TRUE; }
CViewerDoc::~CViewerDoc() {}

// On failure rPages is left empty and *ppError holds an exception that the caller must Delete. One
// unreadable page fails the whole file, including pages already decoded.
BOOL CViewerDoc::ReadFaxPages(LPCTSTR lpszPath, BOOL bFirstOnly, std::vector<CPageImage>& rPages, CException** ppError) {
  rPages.clear();
  *ppError = NULL;
  CFaxFileFilter doc;
  CFileException fe;
  if (!doc.Open(lpszPath, kRead, &fe)) {
    *ppError = new CFileException(fe.m_cause, fe.m_lOsError, lpszPath);
    return FALSE;
  }
  // Declared outside the try block so that the handler can release a filter left attached when a
  // page fails midway.
  CDataFilter* pData = NULL;
  try {
    int nPages = doc.GetPageCount();
    if (bFirstOnly && nPages > 1) nPages = 1;
    for (int page = 0; page < nPages; page++) {
      if (!doc.OpenPage(page, kRead, &fe)) AfxThrowFileException(fe.m_cause, fe.m_lOsError, lpszPath);
      // The first coding the viewer reads.
      int iFormat = -1;
      for (int i = 0; i < doc.GetFormatCount() && iFormat < 0; i++) {
        CFormat* f = doc.GetFormat(i);
        if (f->IsKindOf(RUNTIME_CLASS(CFax1DFormat)) || f->IsKindOf(RUNTIME_CLASS(CFax2DFormat))) iFormat = i;
      }
      if (iFormat < 0) AfxThrowArchiveException(CArchiveException::badClass, lpszPath);
      CFormat* pFormat = doc.GetFormat(iFormat);
      if (!doc.BeginPageData(iFormat, kRead, &fe)) AfxThrowFileException(fe.m_cause, fe.m_lOsError, lpszPath);
      pData = ::FindDataFilter(pFormat, &doc, kRead, FALSE);
      if (pData == NULL) AfxThrowArchiveException(5, lpszPath);
      CPageImage img;
      img.nWidth = pFormat->GetWidth();
      img.nXRes = pFormat->GetXResolution();
      img.nYRes = pFormat->GetYResolution();
      // Rows are padded to whole 32-bit words, as Windows bitmaps require: 1728 pixels take 54
      // words or 216 bytes, 1730 take 55 words or 220 bytes.
      int nStride = ((img.nWidth + 31) / 32) * 4;
      int nLineHeight = pFormat->GetLineHeight() > 0 ? pFormat->GetLineHeight() : 1;
      pData->BeginRead();
      std::vector<BYTE> row((size_t)nStride);
      while (pData->ReadLine()) {
        std::fill(row.begin(), row.end(), 0);
        // Run i covers the pixels from boundary i up to, but not including, boundary i + 1, so the
        // last boundary only closes a run. Rows start as zeros, so just the runs with a nonzero
        // value are painted.
        for (int i = 0; i + 1 < pData->m_nRunCount; i++) {
          if (!pData->m_pValue[i]) continue;
          // Both ends are clamped to the page width, since a run reaching past it would write
          // outside the row.
          int x1 = std::min(pData->m_pBoundary[i + 1], img.nWidth);
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
          for (int x = std::max(pData->m_pBoundary[i], 0); x < x1; x++) row[(size_t)(x >> 3)] |= (BYTE)(0x80 >> (x & 7));
        }
        for (int k = 0; k < nLineHeight; k++) img.bits.insert(img.bits.end(), row.begin(), row.end());
        img.nHeight += nLineHeight;
      }
      pData->EndRead();
      pData->Detach();
      delete pData;
      // Cleared so that an error on a later page does not make the handler release this filter
      // again.
      pData = NULL;
      doc.EndPageData();
      doc.ClosePage();
      // Each decoded line was stored nLineHeight times, so the resolution grows by the same factor
      // and the page keeps its physical height: 98 per inch with a line height of 2 becomes 196.
      img.nYRes *= nLineHeight;
      rPages.push_back(std::move(img));
    }
    doc.Close();
  } catch (CException* e) {
    if (pData != NULL) {
      pData->Detach();
      delete pData;
    }
    doc.Abort();
    rPages.clear();
    *ppError = e;
    return FALSE;
  }
  return TRUE;
}

// Tests only that the filter can open the file; no page is decoded, so a later full read may still
// fail.
BOOL CViewerDoc::IsFaxDocument(LPCTSTR lpszPath) {
  CFaxFileFilter doc;
  if (!doc.Open(lpszPath, kRead, NULL)) return FALSE;
  doc.Close();
  return TRUE;
}

BOOL CViewerDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  // The pages are read into a local list first, so a failed read leaves the document's present
  // contents untouched.
  std::vector<CPageImage> pages;
  CException* e = NULL;
  BOOL bFirstOnly = s_bFirstPageOnly;
  if (!ReadFaxPages(lpszPathName, bFirstOnly, pages, &e)) {
    ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    if (e != NULL) e->Delete();
    return FALSE;
  }
  DeleteContents();
  m_images = std::move(pages);
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CViewerDoc::DeleteContents() {
  m_images.clear();
  CFaxDoc::DeleteContents();
}

BOOL CViewerDoc::SaveModified() {
  // An empty document has nothing to save, so it may close without a prompt.
  if (m_images.empty() && GetPageCount() == 0) return TRUE;
  return CFaxDoc::SaveModified();
}

/////////////////////////////////////////////////////////////////////////////
// CPagesView

IMPLEMENT_DYNCREATE(CPagesView, CScrollView)

BEGIN_MESSAGE_MAP(CPagesView, CScrollView)
  ON_WM_ERASEBKGND()
  ON_COMMAND(ID_VIEW_ZOOMIN, OnZoomIn)
  ON_COMMAND(ID_VIEW_ZOOMOUT, OnZoomOut)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOMIN, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOMOUT, OnUpdateZoomOut)
  ON_COMMAND(ID_PAGE_NEXT, OnNextPage)
  ON_COMMAND(ID_PAGE_PREV, OnPrevPage)
  ON_UPDATE_COMMAND_UI(ID_PAGE_NEXT, OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(ID_PAGE_PREV, OnUpdatePrevPage)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdatePrint)
END_MESSAGE_MAP()

CPagesView::CPagesView() : m_nZoomNum(1), m_nZoomDen(4) {}
CPagesView::~CPagesView() {}

void CPagesView::Layout() {
  m_pageRects.clear();
  CViewerDoc* pDoc = GetDoc();
  int y = kPageGap, cxMax = 0;
  for (int i = 0; pDoc != NULL && i < pDoc->GetImageCount(); i++) {
    const CPageImage& img = pDoc->GetImage(i);
    // Fine pages keep their proportions: the rows count by the vertical resolution.
    int cx = img.nWidth * m_nZoomNum / m_nZoomDen;
    // The product is formed in 64 bits before dividing. With 1100 rows at 204 by 98 per inch, 1100
    // * 204 / 98 gives 2289, and a zoom of 1/4 makes it 572.
    int cy = (int)((long long)img.nHeight * img.nXRes / (img.nYRes > 0 ? img.nYRes : 1)) * m_nZoomNum / m_nZoomDen;
    m_pageRects.push_back(CRect(kPageGap, y, kPageGap + cx, y + cy));
    y += cy + kPageGap;
    cxMax = std::max(cxMax, cx);
  }
  CSize sizeTotal(cxMax + 2 * kPageGap, y);
  if (m_pageRects.empty()) sizeTotal = CSize(0, 0);
  // The zoom box shows the zoom (the fax view's zoom steps take it over).
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame != NULL && pFrame->IsKindOf(RUNTIME_CLASS(CMainFrame))) {
    CComboBox& box = ((CMainFrame*)pFrame)->GetZoomBox();
    if (box.m_hWnd != NULL) {
      CString strZoom;
      // Whole-number division drops the fraction, so 1/8 shows as 12% and 1/16 as 6%.
      strZoom.Format("%d%%", 100 * m_nZoomNum / m_nZoomDen);
      box.SetWindowText(strZoom);
    }
  }
  CRect rc;
  GetClientRect(&rc);
  // A page scroll moves nine tenths of the window, leaving a strip of the old view in sight; the
  // minimum of 8 covers a window with no client area yet.
  SetScrollSizes(MM_TEXT, sizeTotal, CSize(std::max(rc.Width() * 9 / 10, 8), std::max(rc.Height() * 9 / 10, 8)),
                 CSize(16, 16));
}

void CPagesView::OnInitialUpdate() {
  // The scroll sizes must be set before ScrollToPosition can be used.
  Layout();
  ScrollToPosition(CPoint(0, 0));
  CScrollView::OnInitialUpdate();
  UpdatePageIndicator();
}

void CPagesView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  Layout();
  CScrollView::OnUpdate(pSender, lHint, pHint);
  UpdatePageIndicator();
}

// The top page is the first whose bottom lies more than one gap below the scroll position. With
// pages at 8 to 580 and from 588, position 571 still gives page 0 and 572 gives page 1. The result
// counts from zero, and is 0 when there are no pages.
int CPagesView::GetTopPage() const {
  CPoint pt = GetDeviceScrollPosition();
  for (size_t i = 0; i < m_pageRects.size(); i++) {
    if (m_pageRects[i].bottom > pt.y + kPageGap) return (int)i;
  }
  return m_pageRects.empty() ? 0 : (int)m_pageRects.size() - 1;
}

void CPagesView::UpdatePageIndicator() {
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame == NULL) return;
  CStatusBar* pBar = (CStatusBar*)pFrame->GetControlBar(AFX_IDW_STATUS_BAR);
  if (pBar == NULL || !pBar->IsKindOf(RUNTIME_CLASS(CStatusBar))) return;
  int nIndex = pBar->CommandToIndex(IDS_PAGE_OF);
  // A status bar without this pane is left alone.
  if (nIndex < 0) return;
  CString strText;
  if (!m_pageRects.empty()) {
    CString strFormat;
    strFormat.LoadString(IDS_PAGE_OF);
    strText.Format(strFormat, GetTopPage() + 1, (int)m_pageRects.size());
  }
  pBar->SetPaneText(nIndex, strText);
}

BOOL CPagesView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  BOOL bResult = CScrollView::OnScrollBy(sizeScroll, bDoScroll);
  // Covers scrolling by the user; ScrollToPosition does not pass through here, so the page steps
  // refresh the indicator themselves.
  if (bResult) UpdatePageIndicator();
  return bResult;
}

BOOL CPagesView::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  CBrush brush(::GetSysColor(COLOR_APPWORKSPACE));
  pDC->FillRect(&rc, &brush);
  // TRUE tells Windows that the background is done, which prevents a second erase.
  return TRUE;
}

void CPagesView::DrawPage(CDC* pDC, int index, const CRect& rcDest) {
  const CPageImage& img = GetDoc()->GetImage(index);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } bmi = {};
  bmi.h.biSize = sizeof(bmi.h);
  bmi.h.biWidth = img.nWidth;
  bmi.h.biHeight = -img.nHeight;  // top row first
  bmi.h.biPlanes = 1;
  bmi.h.biBitCount = 1;
  // Matches the decoder's bits: 0 is white paper, 1 is black.
  bmi.colors[0] = {255, 255, 255, 0};
  bmi.colors[1] = {0, 0, 0, 0};
  // Reduced pages keep thin black strokes (and read better) with the halftone stretch.
  int nOldMode = pDC->SetStretchBltMode(rcDest.Width() < img.nWidth ? HALFTONE : COLORONCOLOR);
  ::SetBrushOrgEx(pDC->m_hDC, 0, 0, NULL);
  ::StretchDIBits(pDC->m_hDC, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), 0, 0, img.nWidth, img.nHeight,
                  img.bits.data(), (BITMAPINFO*)&bmi, DIB_RGB_COLORS, SRCCOPY);
  pDC->SetStretchBltMode(nOldMode);
}

void CPagesView::OnDraw(CDC* pDC) {
  CRect rcClip;
  pDC->GetClipBox(&rcClip);
  for (size_t i = 0; i < m_pageRects.size(); i++) {
    CRect rc = m_pageRects[i];
    CRect rcFrame(rc);
    // The border lies one pixel outside the page, within the gap, so it hides no page pixels.
    rcFrame.InflateRect(1, 1);
    CRect rcTest;
    if (!rcTest.IntersectRect(&rcFrame, &rcClip)) continue;
    pDC->FrameRect(&rcFrame, CBrush::FromHandle((HBRUSH)::GetStockObject(BLACK_BRUSH)));
    DrawPage(pDC, (int)i, rc);
  }
}

BOOL CPagesView::OnPreparePrinting(CPrintInfo* pInfo) {
  // At least one page is announced even for an empty document; OnPrint then finds no image and
  // draws nothing.
  pInfo->SetMaxPage((UINT)std::max(GetDoc()->GetImageCount(), 1));
  return DoPreparePrinting(pInfo);
}

void CPagesView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  int index = (int)pInfo->m_nCurPage - 1;
  if (index < 0 || index >= GetDoc()->GetImageCount()) return;
  const CPageImage& img = GetDoc()->GetImage(index);
  // The page at its own size on the paper (dots per inch of both), within the printable area.
  int dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
  // 1728 pixels at 204 per inch on a 600 dpi printer become 5082 dots. The maximum with 1 avoids
  // dividing by a zero resolution.
  int cx = (int)((long long)img.nWidth * dpiX / std::max(img.nXRes, 1));
  int cy = (int)((long long)img.nHeight * dpiY / std::max(img.nYRes, 1));
  CRect rcPage = pInfo->m_rectDraw;
  // Each step shrinks both sides by the same ratio. The height step can only make the width
  // smaller, so the first limit still holds after it.
  if (cx > rcPage.Width()) {
    cy = (int)((long long)cy * rcPage.Width() / cx);
    cx = rcPage.Width();
  }
  if (cy > rcPage.Height()) {
    cx = (int)((long long)cx * rcPage.Height() / cy);
    cy = rcPage.Height();
  }
  DrawPage(pDC, index, CRect(rcPage.left, rcPage.top, rcPage.left + cx, rcPage.top + cy));
}

void CPagesView::OnZoomIn() {
  // Stops at 200%: 1/1 passes and becomes 2/1, which is refused.
  if (m_nZoomNum * 2 > m_nZoomDen * 2) return;
  // The steps keep one of the two numbers at 1, so the zoom doubles by halving the divisor first
  // and raising the multiplier only from 1/1 on.
  if (m_nZoomDen > 1) m_nZoomDen /= 2;
  else m_nZoomNum *= 2;
  Layout();
  Invalidate();
}

void CPagesView::OnZoomOut() {
  // The reverse path, from 2/1 through 1/1 down to 1/16, where further steps change nothing.
  if (m_nZoomNum > 1) m_nZoomNum /= 2;
  else if (m_nZoomDen < 16) m_nZoomDen *= 2;
  Layout();
  Invalidate();
}

void CPagesView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomNum < 2 * m_nZoomDen && !m_pageRects.empty()); }
void CPagesView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomDen < 16 && !m_pageRects.empty()); }

void CPagesView::OnNextPage() {
  int next = GetTopPage() + 1;
  // Stopping one gap above the page keeps its border visible.
  if (next < (int)m_pageRects.size()) ScrollToPosition(CPoint(GetScrollPosition().x, m_pageRects[(size_t)next].top - kPageGap));
  UpdatePageIndicator();
}

void CPagesView::OnPrevPage() {
  // Goes to the start of the preceding page even when the current one is scrolled partway down.
  int prev = GetTopPage() - 1;
  if (prev >= 0) ScrollToPosition(CPoint(GetScrollPosition().x, m_pageRects[(size_t)prev].top - kPageGap));
  UpdatePageIndicator();
}

void CPagesView::OnUpdateNextPage(CCmdUI* pCmdUI) { pCmdUI->Enable(GetTopPage() + 1 < (int)m_pageRects.size()); }
void CPagesView::OnUpdatePrevPage(CCmdUI* pCmdUI) { pCmdUI->Enable(GetTopPage() > 0); }
void CPagesView::OnUpdatePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_pageRects.empty()); }
