// Scrolling views. The scroll bars carry device positions; their 32-bit tracking position
// is read while the thumb is dragged, so a total size beyond 32767 pixels scrolls whole.
#include "afximpl.h"

// Scrolls a view whose current position is stored in the window's scroll bars, not in a member, so
// each method reads it back from there. SetScrollSizes keeps the total, page and line sizes, and
// UpdateBars works out which bars are needed and sets their range, page and position, again after
// each resize. Bar and wheel messages become a distance in pixels, which OnScrollBy clamps,
// applies to the window contents and writes to the bars. OnPrepareDC moves the viewport origin by
// the same position, so drawing code can use logical coordinates.
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView()
    : m_nMapMode(0), m_totalLog(0, 0), m_totalDev(0, 0), m_pageDev(0, 0), m_lineDev(0, 0), m_bInsideUpdate(FALSE) {}
CScrollView::~CScrollView() {}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  int nOldMapMode = m_nMapMode;
  m_nMapMode = nMapMode;
  m_totalLog = sizeTotal;
  m_totalDev = sizeTotal;
  m_pageDev = sizePage;
  m_lineDev = sizeLine;
  if (nMapMode != MM_TEXT && m_hWnd != NULL) {
    // Logical sizes of a fixed mapping mode in pixels of this window's screen.
    CWindowDC dc(NULL);
    dc.SetMapMode(nMapMode);
    dc.LPtoDP((LPPOINT)&m_totalDev, 1);
    dc.LPtoDP((LPPOINT)&m_pageDev, 1);
    dc.LPtoDP((LPPOINT)&m_lineDev, 1);
    // The fixed mapping modes have y growing upwards, so a positive logical height comes out
    // negative in pixels; sizes are kept positive.
    if (m_totalDev.cy < 0) m_totalDev.cy = -m_totalDev.cy;
    if (m_pageDev.cy < 0) m_pageDev.cy = -m_pageDev.cy;
    if (m_lineDev.cy < 0) m_lineDev.cy = -m_lineDev.cy;
  }
  // A zero page or line size asks for a default, a tenth of the next larger size: a total of 2000
  // gives a page of 200 and a line of 20. The page has to be settled before the line.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  if (m_hWnd != NULL) {
    UpdateBars();
    // Another mapping mode puts the same logical point on other pixels, so nothing already drawn
    // can be kept.
    if (nOldMapMode != m_nMapMode) Invalidate(TRUE);
  }
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  SCROLLINFO si = {sizeof(si), SIF_POS};
  CPoint pt(0, 0);
  if (::GetScrollInfo(m_hWnd, SB_HORZ, &si)) pt.x = si.nPos;
  si.nPos = 0;
  if (::GetScrollInfo(m_hWnd, SB_VERT, &si)) pt.y = si.nPos;
  return pt;
}

// Where y grows upwards, a position below the top has a negative logical y. ScrollToPosition turns
// such a value back into positive pixels.
CPoint CScrollView::GetScrollPosition() const {
  CPoint pt = GetDeviceScrollPosition();
  if (m_nMapMode != MM_TEXT) {
    CWindowDC dc(NULL);
    dc.SetMapMode(m_nMapMode);
    dc.DPtoLP(&pt, 1);
  }
  return pt;
}

void CScrollView::ScrollToPosition(POINT pt) {
  if (m_nMapMode != MM_TEXT) {
    CWindowDC dc(NULL);
    dc.SetMapMode(m_nMapMode);
    dc.LPtoDP(&pt, 1);
    if (pt.y < 0) pt.y = -pt.y;
  }
  ScrollToDevicePosition(pt);
}

// Gives the highest position the thumb can reach. UpdateBars sets nMax 999 and nPage 300 for a
// total of 1000 in a view of 300, so the limit is 999 - 299 = 700.
int CScrollView::GetScrollLimit(int nBar) {
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
  if (!::GetScrollInfo(m_hWnd, nBar, &si)) return 0;
  int nLimit = si.nMax - (si.nPage > 0 ? (int)si.nPage - 1 : 0);
  return nLimit > si.nMin ? nLimit : si.nMin;
}

void CScrollView::ScrollToDevicePosition(POINT ptDev) {
  int xMax = GetScrollLimit(SB_HORZ), yMax = GetScrollLimit(SB_VERT);
  if (ptDev.x > xMax) ptDev.x = xMax;
  if (ptDev.y > yMax) ptDev.y = yMax;
  if (ptDev.x < 0) ptDev.x = 0;
  if (ptDev.y < 0) ptDev.y = 0;
  // The old position must be read before SetScrollPos, which overwrites its one copy.
  CPoint ptOld = GetDeviceScrollPosition();
  SetScrollPos(SB_HORZ, ptDev.x);
  SetScrollPos(SB_VERT, ptDev.y);
  // The contents move against the position: going from 100 to 150 gives dx = -50, a shift to the
  // left.
  int dx = ptOld.x - ptDev.x, dy = ptOld.y - ptDev.y;
  if (dx != 0 || dy != 0) ScrollWindow(dx, dy);
}

void CScrollView::GetScrollBarSizes(CSize& sizeSb) {
  sizeSb.cx = sizeSb.cy = 0;
  DWORD dwStyle = GetStyle();
  // A bar that is shown takes its width from the client area.
  if (dwStyle & WS_VSCROLL) sizeSb.cx = ::GetSystemMetrics(SM_CXVSCROLL);
  if (dwStyle & WS_HSCROLL) sizeSb.cy = ::GetSystemMetrics(SM_CYHSCROLL);
}

// Adding back the bars now shown makes the result independent of their present state. sizeSb gets
// the size of both bars, shown or not. FALSE means the window has no room beyond the bars.
BOOL CScrollView::GetTrueClientSize(CSize& size, CSize& sizeSb) {
  CRect rect;
  GetClientRect(&rect);
  size = rect.Size();
  CSize sizeShown;
  GetScrollBarSizes(sizeShown);
  // The client size as it would be with no scroll bars.
  size.cx += sizeShown.cx;
  size.cy += sizeShown.cy;
  sizeSb.cx = ::GetSystemMetrics(SM_CXVSCROLL);
  sizeSb.cy = ::GetSystemMetrics(SM_CYHSCROLL);
  return size.cx > sizeSb.cx && size.cy > sizeSb.cy;
}

void CScrollView::UpdateBars() {
  if (m_bInsideUpdate || m_hWnd == NULL) return;
  // Showing or hiding a bar changes the client area, and the WM_SIZE that follows comes back here
  // through OnSize; the flag stops that recursion.
  m_bInsideUpdate = TRUE;
  CSize sizeClient, sizeSb;
  GetTrueClientSize(sizeClient, sizeSb);
  // Which bars are needed: one bar takes room from the other direction.
  BOOL bNeedH = m_totalDev.cx > sizeClient.cx;
  BOOL bNeedV = m_totalDev.cy > sizeClient.cy;
  // With a client of 400 by 300, bars 17 thick and a total of 500 by 290, only the horizontal bar
  // seems needed at first. It leaves 283 rows for 290, so the vertical bar is needed too.
  if (bNeedH && !bNeedV) bNeedV = m_totalDev.cy > sizeClient.cy - sizeSb.cy;
  if (bNeedV && !bNeedH) bNeedH = m_totalDev.cx > sizeClient.cx - sizeSb.cx;
  CSize sizeView = sizeClient;
  if (bNeedV) sizeView.cx -= sizeSb.cx;
  if (bNeedH) sizeView.cy -= sizeSb.cy;
  if (sizeView.cx < 0) sizeView.cx = 0;
  if (sizeView.cy < 0) sizeView.cy = 0;

  CPoint ptOld = GetDeviceScrollPosition();
  CPoint ptMove = ptOld;
  // A view that has grown may show past the end, so the position is pulled back: at 700 of 1000, a
  // view growing from 300 to 500 moves to 500.
  if (!bNeedH) ptMove.x = 0;
  else if (ptMove.x > m_totalDev.cx - sizeView.cx) ptMove.x = m_totalDev.cx - sizeView.cx;
  if (!bNeedV) ptMove.y = 0;
  else if (ptMove.y > m_totalDev.cy - sizeView.cy) ptMove.y = m_totalDev.cy - sizeView.cy;
  if (ptMove.x < 0) ptMove.x = 0;
  if (ptMove.y < 0) ptMove.y = 0;

  ::ShowScrollBar(m_hWnd, SB_HORZ, bNeedH);
  ::ShowScrollBar(m_hWnd, SB_VERT, bNeedV);
  SCROLLINFO si = {sizeof(si), SIF_PAGE | SIF_RANGE | SIF_POS};
  si.nMin = 0;
  // The range includes both ends, hence the total less one. A bar that is not needed gets an empty
  // range, which makes GetScrollLimit return 0.
  si.nMax = bNeedH ? m_totalDev.cx - 1 : 0;
  si.nPage = bNeedH ? (UINT)sizeView.cx : 0;
  si.nPos = ptMove.x;
  ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  si.nMax = bNeedV ? m_totalDev.cy - 1 : 0;
  si.nPage = bNeedV ? (UINT)sizeView.cy : 0;
  si.nPos = ptMove.y;
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  if (ptMove != ptOld) ScrollWindow(ptOld.x - ptMove.x, ptOld.y - ptMove.y);
  m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  UpdateBars();
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // A printer DC is left alone, and mode 0 means that SetScrollSizes has not been called yet.
  if (!pDC->IsPrinting() && m_nMapMode != 0) {
    pDC->SetMapMode(m_nMapMode);
    CPoint pt = GetDeviceScrollPosition();
    // At position 100 the origin goes to -100, so the document's pixel 100 lands on the window's
    // edge.
    pDC->SetViewportOrg(-pt.x, -pt.y);
  }
  CView::OnPrepareDC(pDC, pInfo);
}

int CScrollView::GetTrackPos(int nBar) {
  SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
  return ::GetScrollInfo(m_hWnd, nBar, &si) ? si.nTrackPos : 0;
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A scroll bar control gets its own message first; the view scrolls if the control leaves it
  // unhandled.
  if (pScrollBar != NULL && pScrollBar->m_hWnd != NULL && pScrollBar->SendChildNotifyLastMsg()) return;
  // 0xFF matches no case in OnScroll's switches, so the other direction stays where it is.
  OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar != NULL && pScrollBar->m_hWnd != NULL && pScrollBar->SendChildNotifyLastMsg()) return;
  OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  (void)nPos;  // 16 bits only: the tracking position is read instead
  CPoint pt = GetDeviceScrollPosition();
  int x = pt.x, y = pt.y;
  switch (LOBYTE(nScrollCode)) {
    case SB_TOP: x = 0; break;
    case SB_BOTTOM: x = INT_MAX; break;
    case SB_LINEUP: x -= m_lineDev.cx; break;
    case SB_LINEDOWN: x += m_lineDev.cx; break;
    case SB_PAGEUP: x -= m_pageDev.cx; break;
    case SB_PAGEDOWN: x += m_pageDev.cx; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = GetTrackPos(SB_HORZ); break;
  }
  switch (HIBYTE(nScrollCode)) {
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = INT_MAX; break;
    case SB_LINEUP: y -= m_lineDev.cy; break;
    case SB_LINEDOWN: y += m_lineDev.cy; break;
    case SB_PAGEUP: y -= m_pageDev.cy; break;
    case SB_PAGEDOWN: y += m_pageDev.cy; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: y = GetTrackPos(SB_VERT); break;
  }
  // SB_BOTTOM: as far as the bar goes (no overflow in the difference).
  if (x == INT_MAX) x = GetScrollLimit(SB_HORZ);
  if (y == INT_MAX) y = GetScrollLimit(SB_VERT);
  return OnScrollBy(CSize(x - pt.x, y - pt.y), bDoScroll);
}

// A direction without a bar does not move. The result is FALSE when clamping leaves the position
// as it was, and with bDoScroll FALSE the call just tells whether a scroll is possible.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  DWORD dwStyle = GetStyle();
  if (!(dwStyle & WS_VSCROLL)) sizeScroll.cy = 0;
  if (!(dwStyle & WS_HSCROLL)) sizeScroll.cx = 0;
  CPoint pt = GetDeviceScrollPosition();
  int xOrig = pt.x, yOrig = pt.y;
  int x = xOrig + sizeScroll.cx, y = yOrig + sizeScroll.cy;
  int xMax = GetScrollLimit(SB_HORZ), yMax = GetScrollLimit(SB_VERT);
  if (x < 0) x = 0;
  else if (x > xMax) x = xMax;
  if (y < 0) y = 0;
  else if (y > yMax) y = yMax;
  if (x == xOrig && y == yOrig) return FALSE;
  if (bDoScroll) {
    ScrollWindow(xOrig - x, yOrig - y);
    if (x != xOrig) SetScrollPos(SB_HORZ, x);
    if (y != yOrig) SetScrollPos(SB_VERT, y);
  }
  return TRUE;
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  (void)nFlags;
  (void)pt;
  UINT nLines = 3;
  ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0);
  BOOL bHasV = (GetStyle() & WS_VSCROLL) != 0;
  // Turning the wheel forward gives a positive delta and must scroll up. A delta of 120 with 3
  // lines gives -3, or -60 pixels for a line of 20.
  int nDelta = -zDelta * (int)nLines / WHEEL_DELTA;
  CSize size = bHasV ? CSize(0, nDelta * m_lineDev.cy) : CSize(nDelta * m_lineDev.cx, 0);
  // WHEEL_PAGESCROLL is a marker, not a line count, so the size worked out from it is replaced by
  // one page.
  if (nLines == WHEEL_PAGESCROLL) size = bHasV ? CSize(0, zDelta < 0 ? m_pageDev.cy : -m_pageDev.cy)
                                               : CSize(zDelta < 0 ? m_pageDev.cx : -m_pageDev.cx, 0);
  BOOL bResult = OnScrollBy(size, TRUE);
  if (bResult) UpdateWindow();
  return bResult;
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
  CRect rect;
  GetClientRect(&rect);
  CPoint pt = GetDeviceScrollPosition();
  CRect rectTotal(-pt.x, -pt.y, m_totalDev.cx - pt.x, m_totalDev.cy - pt.y);
  // Device coordinates: outside the total area, right and below.
  int nSaved = pDC->SaveDC();
  // The DC may still carry the mapping mode and origin set by OnPrepareDC, while the rectangles
  // here are client pixels.
  pDC->SetMapMode(MM_TEXT);
  pDC->SetViewportOrg(0, 0);
  if (rectTotal.right < rect.right) {
    CRect r(rectTotal.right, rect.top, rect.right, rect.bottom);
    pDC->FillRect(&r, pBrush);
  }
  if (rectTotal.bottom < rect.bottom) {
    // This strip ends where the right-hand one begins, so their shared corner is filled once.
    CRect r(rect.left, rectTotal.bottom, rectTotal.right < rect.right ? rectTotal.right : rect.right, rect.bottom);
    pDC->FillRect(&r, pBrush);
  }
  pDC->RestoreDC(nSaved);
}
