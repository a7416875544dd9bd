/*
 * Shows one page image in a host window and also prints it or renders it into a given device
 * context. Painting copies what the display filter's bitmap already holds, or sets up the pending
 * area; RenderSlice then works that area off in short steps, and markup goes on top once no rows
 * are pending. The scaler's pending area, the unshown band and the direct-paint region are shared
 * between painting and slices and are cleared together. A change of zoom, rotation or
 * anti-aliasing drops the bitmap, so the next paint starts afresh. The rest handles object
 * selection, hit testing, palettes and the hatched border of a selected page.
 */
#include "pageview.h"

#include <algorithm>

#include "renderthread.h"

// A CPageView copies these values when it is constructed, so a later change here does not by
// itself reach views that already exist.
CPageViewHost::CPageViewHost()
    : m_nFrameX(5), m_nFrameY(5), m_nShadowX(2), m_nShadowY(2), m_bReverseVideo(0), m_bAntiAliasing(0),
      m_bMarkupShown(1), m_nZoomNum(1), m_nZoomDen(1) {}

namespace {

// Rows copied to the screen at a time.
const int kBandRows = 8;

CRect ExtentRect(const CSize& s) { return CRect(0, 0, s.cx, s.cy); }

}  // namespace

// The clock is static, so all views share it. The first call only starts it; after that the
// message queue is looked at no more than once in 125 ms, which keeps the test cheap enough to ask
// between lines. PM_NOREMOVE leaves the message for the normal loop.
BOOL CPageView::ShouldYield() {
  static DWORD last = 0;
  static BOOL started = FALSE;
  const DWORD now = ::GetTickCount();
  if (!started) {
    started = TRUE;
    last = now;
    return FALSE;
  }
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x00000070
  // it is 0x80, or 128 ms, which is past the limit.
  if (LONG(now - last) <= 125) return FALSE;
  last = now;
  MSG msg;
  return ::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE);
}

// The source and display filters start as NULL and are made on first use by Source() and
// Display(). A host zoom with a part that is not positive is ignored and 1/1 is used, which keeps
// the later divisions by m_nZoomDen valid.
CPageView::CPageView(CFaxPage* pPage, CPageViewHost* pView)
    : m_bReverse(0), m_pView(pView), m_pPage(pPage), m_bCurrent(0), m_bSelected(0), m_bAntiAliasing(0),
      m_bMarkupShown(0), m_selection(10), m_pSource(NULL), m_pDisplay(NULL) {
  // The region must exist, even if empty, before SetRectRgn and CombineRgn can work on it.
  m_direct.CreateRectRgn(0, 0, 0, 0);
  m_scaler.m_pfnShouldYield = ShouldYield;
  if (pPage != NULL) {
    const SIZE s = pPage->GetPageSize(0);
    m_nNaturalWidth = s.cx;
    m_nNaturalHeight = s.cy;
    m_nRotation = pPage->GetRotation() & 3;
  }
  int num = 1, den = 1;
  if (pView != NULL) {
    m_nFrameX = pView->m_nFrameX, m_nFrameY = pView->m_nFrameY;
    m_nShadowX = pView->m_nShadowX, m_nShadowY = pView->m_nShadowY;
    m_bReverse = pView->m_bReverseVideo;
    m_bAntiAliasing = pView->m_bAntiAliasing;
    m_bMarkupShown = pView->m_bMarkupShown;
    if (pView->m_nZoomNum > 0 && pView->m_nZoomDen > 0) num = pView->m_nZoomNum, den = pView->m_nZoomDen;
  }
  SetZoomFactor(num, den);
}

// The view owns both filters. The source is closed before it is deleted, and an MFC exception from
// Close ends here, since one leaving a destructor would terminate the program.
CPageView::~CPageView() {
  Reset();
  if (m_pSource != NULL) {
    try {
      m_pSource->Close();
    } catch (CException* e) {
      e->Delete();
    }
    delete m_pSource;
  }
}

// The caller owns the result. The settings are copied from this view because they may have changed
// since it took them from the host. The object selection and the rendered bitmap are not carried
// over, and the clone opens its own source.
CPageView* CPageView::Clone(CFaxPage* pPage) const {
  CPageView* pv = new CPageView(pPage, m_pView);
  pv->m_bCurrent = m_bCurrent;
  pv->m_bReverse = m_bReverse;
  pv->m_bSelected = m_bSelected;
  pv->m_bAntiAliasing = m_bAntiAliasing;
  pv->m_bMarkupShown = m_bMarkupShown;
  pv->SetRotationValue(m_nRotation);
  pv->SetZoomFactor(m_nZoomNum, m_nZoomDen);
  return pv;
}

CWnd* CPageView::GetViewWindow() const { return m_pView != NULL ? m_pView->GetHostWnd() : NULL; }

CPoint CPageView::GetVisibleTopLeftPage() const {
  return VisibleTopLeftToPage(m_pView != NULL ? m_pView->GetScrollPixels() : GetScrollPos());
}

// The bitmap was sized for the old zoom, so it is dropped and the next PaintImage creates one of
// the new size. Nothing is invalidated here; the caller sees to the repaint.
void CPageView::SetZoom(int num, int den) {
  SetZoomFactor(num, den);
  Reset();
}

void CPageView::SetRotation(int rotation) {
  SetRotationValue(rotation);
  Reset();
}

void CPageView::SetCurrent(int on) {
  // Reduced to 0 or 1 so that the comparison sees no change between two different nonzero values.
  on = on ? 1 : 0;
  if (on == m_bCurrent) return;
  m_bCurrent = on;
  InvalidateFrame();
}

void CPageView::SetSelected(int on) {
  on = on ? 1 : 0;
  if (on == m_bSelected) return;
  m_bSelected = on;
  InvalidateFrame();
}

void CPageView::SetAntiAliasing(int on) {
  on = on ? 1 : 0;
  if (on == m_bAntiAliasing) return;
  m_bAntiAliasing = on;
  InvalidatePage();
  // The kind of display filter depends on this setting and is chosen only when Display() creates
  // one, so the old one has to go.
  Reset();
}

void CPageView::SetMarkupShown(int on) {
  on = on ? 1 : 0;
  if (on == m_bMarkupShown) return;
  m_bMarkupShown = on;
  // No Reset is needed: markup is drawn over the image and is not part of the bitmap.
  InvalidatePage();
}

// Deletes the display filter with its bitmap but keeps the source open, as the page data does not
// depend on zoom or rotation.
void CPageView::Reset() {
  delete m_pDisplay;
  m_pDisplay = NULL;
  ClearRendering();
}

// These three describe one unfinished rendering and must be cleared together: a leftover band or
// region would refer to rows of a bitmap that is gone.
void CPageView::ClearRendering() {
  m_scaler.ClearPending();
  m_rcBand.SetRectEmpty();
  m_direct.SetRectRgn(0, 0, 0, 0);
}

void CPageView::InvalidatePage() {
  CWnd* wnd = GetViewWindow();
  // GetSafeHwnd accepts a NULL CWnd, so a view without a host and a host without a window both end
  // here.
  if (wnd->GetSafeHwnd() == NULL) return;
  CRect r = GetClientRect();
  r.InflateRect(m_nFrameX, m_nFrameY);
  wnd->InvalidateRect(&r, TRUE);
}

// Invalidates only the ring around the page, leaving the image alone. With the page at
// (100,100)-(300,400) and a frame of 5, the outer rectangle is (95,95)-(305,405) and the left
// strip covers columns 95 to 99.
void CPageView::InvalidateFrame() {
  CWnd* wnd = GetViewWindow();
  if (wnd->GetSafeHwnd() == NULL) return;
  CRect r = GetClientRect();
  r.InflateRect(m_nFrameX, m_nFrameY);
  const CRect strips[4] = {CRect(r.left, r.top, r.right, r.top + m_nFrameY),
                           CRect(r.left, r.top, r.left + m_nFrameX, r.bottom),
                           CRect(r.left, r.bottom - m_nFrameY, r.right, r.bottom),
                           CRect(r.right - m_nFrameX, r.top, r.right, r.bottom)};
  for (const CRect& s : strips) wnd->InvalidateRect(&s, TRUE);
}

void CPageView::ClipToPage(CDC* dc) { dc->IntersectClipRect(GetClientRect()); }

// Opens the page's first format on first use and keeps it until the destructor. The result is NULL
// without a page or without formats, so callers must test it.
CDataFilter* CPageView::Source() {
  if (m_pSource == NULL && m_pPage != NULL && m_pPage->GetFormatCount() > 0) m_pSource = m_pPage->OpenDataFilter(0);
  return m_pSource;
}

CDisplayFilter* CPageView::Display() {
  if (m_pDisplay == NULL) {
    // Integer division makes this true only for reductions: 1/2 gives 0, while 3/2 gives 1. The
    // scaler uses the same quotient to choose between magnifying and reducing.
    const BOOL gray = m_bAntiAliasing && m_nZoomNum / m_nZoomDen < 1;
    m_pDisplay = NewDisplayFilter(gray, m_nRotation);
  }
  return m_pDisplay;
}

// The scaler holds plain copies of these pointers, and Reset deletes the display filter without
// telling it. They are therefore set again before each rendering step.
void CPageView::PrepareScaler() {
  m_scaler.m_pSource = m_pSource;
  m_scaler.m_pDisplay = m_pDisplay;
  m_scaler.m_nNum = m_nZoomNum;
  m_scaler.m_nDen = m_nZoomDen;
  m_scaler.m_bAntiAlias = m_bAntiAliasing;
  m_scaler.m_nOutputWidth = GetOutputSize().cx;
}

BOOL CPageView::RenderTo(int target) {
  PrepareScaler();
  return m_scaler.RenderTo(target);
}

// Counts the output rows in the band. On a page turned by a quarter the rows run down the client
// area, so their number is the band's width.
int CPageView::BandExtent() const { return (m_nRotation & 1) ? m_rcBand.Width() : m_rcBand.Height(); }

// Each area is taken out of the clip once painted, so the shadow shows only where it sticks out
// from under the page, and a later fill through the same DC leaves both alone. A selected page has
// no shadow, as Paint draws the hatched border around it. The shadow halves each colour component
// of the workspace: 192 becomes 96.
void CPageView::EraseBackground(CDC* dc, COLORREF workspace) {
  CRect r = GetClientRect();
  dc->FillRect(&r, CBrush::FromHandle((HBRUSH)::GetStockObject(m_bReverse ? BLACK_BRUSH : WHITE_BRUSH)));
  r.InflateRect(1, 1);
  dc->FrameRect(&r, CBrush::FromHandle((HBRUSH)::GetStockObject(m_bReverse ? LTGRAY_BRUSH : BLACK_BRUSH)));
  dc->ExcludeClipRect(&r);
  if (!m_bSelected) {
    r.OffsetRect(m_nShadowX, m_nShadowY);
    CBrush shadow(PALETTERGB(GetRValue(workspace) >> 1, GetGValue(workspace) >> 1, GetBValue(workspace) >> 1));
    dc->FillRect(&r, &shadow);
    dc->ExcludeClipRect(&r);
  }
}

void CPageView::Paint(CDC* dc) {
  if (m_bSelected) {
    // GDI hatches repeat every 8 pels, so only the remainder matters. With the page at 20 in a
    // window at screen column 101, 20 % 8 = 4 and (4 + 101) % 8 = 1, the same as 121 % 8. The
    // pattern thus starts at the page's own corner.
    CPoint org(m_nClientX % 8, m_nClientY % 8);
    CWnd* wnd = GetViewWindow();
    if (wnd->GetSafeHwnd() != NULL) {
      wnd->ClientToScreen(&org);
      org.x %= 8, org.y %= 8;
    }
    ::SetBrushOrgEx(dc->GetSafeHdc(), org.x, org.y, NULL);
    // Drawn before the clip is narrowed to the page, because the border lies outside it.
    CPageTracker(GetClientRect(), m_bCurrent, m_nFrameX).Draw(dc);
  }
  const int saved = dc->SaveDC();
  ClipToPage(dc);
  const CRect page = GetClientRect();
  // Markup waits for a complete image; otherwise rows arriving later would cover it. In that case
  // RenderSlice draws it after the last row.
  if (dc->RectVisible(&page) && PaintImage(dc)) DrawMarkup(dc);
  dc->RestoreDC(saved);
}

// Returns TRUE when no rows are pending, which tells Paint that markup may go on top. It renders
// nothing itself: it draws the existing bitmap, or marks rows as pending for RenderSlice.
BOOL CPageView::PaintImage(CDC* dc) {
  CRect clip, box;
  dc->GetClipBox(&clip);
  const CRect page = GetClientRect();
  if (!box.IntersectRect(&clip, &page)) return TRUE;
  if (Source() != NULL) {
    CDisplayFilter* d = Display();
    const BOOL locked = d->LockBits() > 0;
    d->SetReverse(m_bReverse);
    if (locked) {
      // Whatever has been rendered shows at once.
      d->Draw(dc, &page);
      d->UnlockBits();
    } else {
      const CRect bits = ExtentRect(GetDisplayedSize());
      if (d->CreateBits(&bits)) {
        d->UnlockBits();
        const CSize out = GetOutputSize();
        // A new bitmap holds no rows yet, so the whole output is pending, in coordinates before
        // rotation.
        m_scaler.m_rcPending = CRect(0, 0, out.cx, out.cy);
        m_rcBand.SetRectEmpty();
      } else {
        // No bitmap memory: the invalidated part is painted line by line, straight onto
        // the client area.
        CRect limit = box;
        CWnd* wnd = GetViewWindow();
        if (wnd->GetSafeHwnd() != NULL) {
          CRect client;
          wnd->GetClientRect(&client);
          limit.IntersectRect(&limit, &client);
        }
        // The union is one bounding rectangle and may take in rows between two separate areas. The
        // exact shape to paint is kept in m_direct.
        CRect pending = ClientToPending(limit), merged;
        merged.UnionRect(&pending, &m_scaler.m_rcPending);
        m_scaler.m_rcPending = merged;
        CRgn add;
        // Kept relative to the page's corner, so the region still fits if the page is scrolled
        // before RenderSlice uses it; the slice adds the position valid then.
        add.CreateRectRgn(box.left - m_nClientX, box.top - m_nClientY, box.right - m_nClientX, box.bottom - m_nClientY);
        m_direct.CombineRgn(&m_direct, &add, RGN_OR);
      }
    }
  }
  if (IsPending() && CRenderThread::GetCurrent() != NULL) CRenderThread::GetCurrent()->Kick();
  return !IsPending();
}

// NULL for an index out of range and also for a page object of another class, so loops over the
// page must skip NULL entries.
CAnnotationObject* CPageView::Object(int index) const {
  if (m_pPage == NULL || index < 0 || index >= m_pPage->GetObjectCount()) return NULL;
  return dynamic_cast<CAnnotationObject*>(m_pPage->GetObject(index));
}

int CPageView::IndexOf(CAnnotationObject* pObject) const {
  if (m_pPage == NULL) return -1;
  for (int i = 0; i < m_pPage->GetObjectCount(); ++i)
    if (m_pPage->GetObject(i) == pObject) return i;
  return -1;
}

// Objects are drawn in page order, so later ones lie on top, and the handles of the selection come
// last so that no object hides them. HitTest searches in the reverse order.
void CPageView::DrawMarkup(CDC* dc) {
  if (!m_bMarkupShown || m_pPage == NULL) return;
  for (int i = 0; i < m_pPage->GetObjectCount(); ++i)
    if (CAnnotationObject* o = Object(i)) o->Draw(this, dc);
  for (POSITION pos = m_selection.GetHeadPosition(); pos != NULL;)
    static_cast<CAnnotationObject*>(m_selection.GetNext(pos))->DrawHandles(this, dc);
}

// Does one step of the pending work and returns TRUE while rows remain, so the caller should call
// again. FALSE means done or nothing to do. With a bitmap, rows are rendered into it and copied to
// the screen in bands; without one, they are painted straight onto the window.
BOOL CPageView::RenderSlice() {
  if (m_pDisplay == NULL || !IsPending() || m_pSource == NULL) return FALSE;
  CWnd* wnd = GetViewWindow();
  if (wnd->GetSafeHwnd() == NULL) return FALSE;
  CClientDC dc(wnd);
  ClipToPage(&dc);
  CRect client;
  wnd->GetClientRect(&client);
  SetRenderBusyCursor(IntersectsClient(client));
  m_pSource->BeginRead();
  try {
    m_pDisplay->BeginWrite(m_pSource->m_nRunCapacity);
    const CRect page = GetClientRect();
    if (m_pDisplay->LockBits() > 0) {
      // An earlier slice may have stopped with rows rendered but not yet shown. They count towards
      // this band: with 3 waiting, the first target is only 5 rows on.
      int b = BandExtent();
      for (;;) {
        const CRect before(m_scaler.m_rcPending);
        RenderTo(std::min<int>(m_scaler.m_rcPending.bottom, m_scaler.m_rcPending.top + kBandRows - b));
        // The rows that left the pending area are now in the bitmap.
        CRect gone(before.left, before.top, before.right, IsPending() ? m_scaler.m_rcPending.top : before.bottom);
        CRect done = PendingToClient(gone);
        // Made relative to the page's corner, because the band may outlive this call and the page
        // may move before the next.
        done.OffsetRect(-m_nClientX, -m_nClientY);
        m_rcBand.UnionRect(&m_rcBand, &done);
        b = BandExtent();
        // Too few rows with more still pending means the scaler gave way to input. The band is
        // left for the next slice to complete and show.
        if (IsPending() && b < kBandRows) break;
        CRect bandClient(m_rcBand);
        bandClient.OffsetRect(m_nClientX, m_nClientY);
        // Feedback of the current tool is taken off before the pels under it change and put back
        // afterwards.
        m_pView->HideToolFeedback(&bandClient);
        m_pDisplay->Blit(&dc, m_nClientX, m_nClientY, &m_rcBand);
        m_pView->ShowToolFeedback();
        m_rcBand.SetRectEmpty();
        if (!IsPending()) break;
      }
      if (!IsPending()) {
        m_pView->HideToolFeedback(&page);
        DrawMarkup(&dc);
        m_pView->ShowToolFeedback();
      }
      m_pDisplay->UnlockBits();
    } else {
      m_pDisplay->BeginDirect(&dc, &page);
      m_pView->HideToolFeedback(&page);
      CRect visible;
      visible.IntersectRect(&client, &page);
      // Without a bitmap, rows outside the window have nowhere to go, so they are dropped from the
      // pending area. A later paint that uncovers them adds them again.
      CRect limit = ClientToPending(visible), pending;
      pending.IntersectRect(&limit, &m_scaler.m_rcPending);
      m_scaler.m_rcPending = pending;
      // A moved copy is used, so m_direct itself stays relative to the page and remains usable if
      // this slice gives way before the last row.
      CRgn clip;
      clip.CreateRectRgn(0, 0, 0, 0);
      clip.CopyRgn(&m_direct);
      clip.OffsetRgn(m_nClientX, m_nClientY);
      dc.SelectClipRgn(&clip);
      if (RenderTo(m_scaler.m_rcPending.bottom)) {
        DrawMarkup(&dc);
        m_direct.SetRectRgn(0, 0, 0, 0);
      }
      m_pDisplay->EndDirect();
      m_pView->ShowToolFeedback();
    }
  } catch (CException*) {
    // The filters' write and read phases must be closed on this path too, or the next slice would
    // begin them a second time.
    m_pView->ShowToolFeedback();
    m_pDisplay->EndWrite();
    m_pSource->EndRead();
    throw;
  }
  m_pDisplay->EndWrite();
  m_pSource->EndRead();
  return IsPending();
}

// Prints the page over as many sheets as it needs. Returns the last StartPage or EndPage result,
// negative on failure, or 0 for an empty page or unusable device sizes; cancelling throws a user
// exception. The view's client position and display filter are overwritten, so its screen
// rendering does not survive.
int CPageView::Print(CDC* dc, BOOL (*abortProc)()) {
  const int ly = dc->GetDeviceCaps(LOGPIXELSY), lx = dc->GetDeviceCaps(LOGPIXELSX);
  const int vres = dc->GetDeviceCaps(VERTRES), hres = dc->GetDeviceCaps(HORZRES);
  // The page as it is shown, turned as the view turns it (markup lies on the turned page).
  const int W = m_nWidth, H = m_nHeight;
  if (W <= 0 || H <= 0 || lx <= 0 || ly <= 0 || hres <= 0 || vres <= 0) return 0;
  // With the page at the origin, client coordinates equal page coordinates, which ClientToPending
  // below relies on.
  m_nClientX = m_nClientY = 0;
  // Fit the width of the sheet, fax rows being 196 to the inch across 204 pels; a page
  // turned a quarter has its rows across and its pels down.
  const BOOL turned = (m_nRotation & 1) != 0;
  const int across = turned ? 196 : 204, down = turned ? 204 : 196;
  // Both extents describe a square in inches, so the page keeps its proportions. For W = 1728
  // unturned, the window is 1728 by 1660 units; a 600 by 600 dpi device 4800 pels wide gives a
  // viewport of 4800 by 4800.
  CSize winExt(W, ::MulDiv(W, down, across)), vpExt(hres, ::MulDiv(hres, ly, lx));
  int orgX = 0;
  // The rows of a page `width` wide that a sheet holds at the sheet's width; a page up to 73
  // rows taller than that is shrunk onto one sheet rather than spill a strip onto a second.
  auto fitsOneSheet = [&](int width, int height, int pelsAcross, int rowsDown) {
    const int rows = ::MulDiv(vres, ::MulDiv(width, rowsDown, pelsAcross), vpExt.cy);
    return height <= rows || unsigned(height - rows - 1) < 73u;
  };
  // Continuing that example with vres = 6000: 6000 * 1660 / 4800 = 2075 rows to a sheet. A page of
  // 2148 rows is 73 too tall and is still shrunk; one of 2149 goes onto a second sheet.
  const int rows = ::MulDiv(vres, winExt.cy, vpExt.cy);
  // The quarter turn swaps the page's aspect: a page that fits one sheet as it came fits one
  // sheet turned, shrunk to the sheet's height.
  const BOOL shrink = H > rows && (fitsOneSheet(W, H, across, down) || (turned && fitsOneSheet(H, W, down, across)));
  if (shrink) {
    // A page only a little taller than the sheet is shrunk onto it, centred across.
    winExt = CSize(::MulDiv(H, across, down), H);
    vpExt = CSize(::MulDiv(vres, lx, ly), vres);
    // Half the difference between page and sheet width in page units. For 1728 by 2100 on the
    // device above, the sheet is 1749 units wide, so the origin is -10 and the page starts 10
    // units in from the left.
    orgX = (W - ::MulDiv(hres, winExt.cx, vpExt.cx)) / 2;
  }
  delete m_pDisplay;
  m_pDisplay = NewDisplayFilter(FALSE, m_nRotation);
  CDataFilter* src = Source();
  const CRect whole(0, 0, W, H);
  if (src != NULL) m_pDisplay->CreateBits(&whole);
  BOOL cancelled = FALSE;
  int result = 0, row = 0;
  while (row < H) {
    result = dc->StartPage();
    if (result < 0) break;
    dc->SetMapMode(MM_ANISOTROPIC);
    // The window origin moves down to the first row not yet printed, so each sheet shows the next
    // part of the page.
    dc->SetWindowOrg(orgX, row);
    dc->SetWindowExt(winExt);
    dc->SetViewportExt(vpExt);
    dc->SetViewportOrg(0, 0);
    CRect sheet(0, 0, hres, vres);
    // Turns the sheet into page units. Its bottom is the first row of the next sheet, and its
    // overlap with the page is what has to be rendered now.
    dc->DPtoLP(&sheet);
    sheet.NormalizeRect();
    CRect part;
    part.IntersectRect(&sheet, &whole);
    if (src != NULL && !part.IsRectEmpty()) {
      // The page lines that make this part of the turned page.
      m_scaler.m_rcPending = ClientToPending(part);
      src->BeginRead();
      try {
        m_pDisplay->BeginWrite(src->m_nRunCapacity);
        const BOOL locked = m_pDisplay->LockBits() > 0;
        if (!locked) m_pDisplay->BeginDirect(dc, &whole);
        // RenderTo comes back early only when ShouldYield reports waiting input, so within a sheet
        // the abort procedure is asked just at those moments. It is asked again after each sheet.
        while (!RenderTo(m_scaler.m_rcPending.bottom))
          if (abortProc != NULL && abortProc()) AfxThrowUserException();
        if (locked) {
          CWaitCursor wait;
          m_pDisplay->Blit(dc, 0, 0, &part);
          m_pDisplay->UnlockBits();
        } else {
          m_pDisplay->EndDirect();
        }
      } catch (CException*) {
        m_pDisplay->EndWrite();
        src->EndRead();
        dc->AbortDoc();
        throw;
      }
      m_pDisplay->EndWrite();
      src->EndRead();
    }
    DrawMarkup(dc);
    result = dc->EndPage();
    if (result < 0) break;
    // A sheet that maps to no further row would repeat for ever.
    if (sheet.bottom <= row) break;
    row = sheet.bottom;
    if (abortProc != NULL && abortProc()) {
      cancelled = TRUE;
      break;
    }
  }
  if (cancelled) AfxThrowUserException();
  return result;
}

// Renders the part of the page that falls into a device rectangle and draws it with markup through
// the DC's own mapping. A cancel reported by `progress`, which may be NULL, leaves by a user
// exception after both filters have been ended.
BOOL CPageView::RenderInto(const RECT& device, CDC* dc, CRenderProgress* progress) {
  CRect area(device);
  dc->DPtoLP(&area);
  area.NormalizeRect();
  CDataFilter* src = Source();
  if (src != NULL) {
    if (m_pDisplay == NULL) m_pDisplay = NewDisplayFilter(FALSE, 0);
    const CRect whole = ExtentRect(GetDisplayedSize());
    if (!m_pDisplay->HasBits()) {
      if (m_pDisplay->CreateBits(&whole)) m_pDisplay->UnlockBits();
    }
    CRect part;
    part.IntersectRect(&area, &whole);
    m_scaler.m_rcPending = part;
    // At least 1, as it is the divisor of the progress position.
    const int height = std::max(1, part.Height());
    src->BeginRead();
    try {
      m_pDisplay->BeginWrite(src->m_nRunCapacity);
      const BOOL locked = m_pDisplay->LockBits() > 0;
      if (!locked) m_pDisplay->BeginDirect(dc, &whole);
      // Steps of 16 rows give regular chances to cancel and to report progress, even when no input
      // is waiting.
      while (!RenderTo(std::min<int>(m_scaler.m_rcPending.top + 16, m_scaler.m_rcPending.bottom))) {
        if (progress != NULL) {
          if (progress->CheckCancel()) AfxThrowUserException();
          progress->SetStepPos(int((long long)progress->GetStepRange() * m_pDisplay->m_nLine / height));
        }
      }
      if (locked) {
        CWaitCursor wait;
        m_pDisplay->Blit(dc, 0, 0, &part);
        m_pDisplay->UnlockBits();
      } else {
        m_pDisplay->EndDirect();
      }
    } catch (CException*) {
      m_pDisplay->EndWrite();
      src->EndRead();
      throw;
    }
    m_pDisplay->EndWrite();
    src->EndRead();
  }
  DrawMarkup(dc);
  return TRUE;
}

// A negative index stands for all objects of the page. Objects already in the wanted state are
// skipped, so none is listed twice and its marks are not redrawn.
void CPageView::SelectObjects(int index, BOOL select) {
  if (m_pPage == NULL) return;
  const int first = index < 0 ? 0 : index, last = index < 0 ? m_pPage->GetObjectCount() - 1 : index;
  for (int i = first; i <= last; ++i) {
    CAnnotationObject* o = Object(i);
    if (o == NULL) continue;
    POSITION at = m_selection.Find(o);
    if (select && at == NULL) {
      // Keep the selection in the page's stacking order.
      POSITION after = NULL;
      for (POSITION pos = m_selection.GetHeadPosition(); pos != NULL;) {
        // GetNext moves `pos` on, so the position of the element it returns has to be saved first.
        POSITION here = pos;
        CAnnotationObject* s = static_cast<CAnnotationObject*>(m_selection.GetNext(pos));
        // Ends at the last selected object lying below the new one. With 1 and 4 selected, adding
        // 3 puts it after 1 and gives 1, 3, 4; if none lies below, the object becomes the head.
        if (IndexOf(s) < i) after = here;
      }
      if (after != NULL)
        m_selection.InsertAfter(after, o);
      else
        m_selection.AddHead(o);
      RedrawObjectMarks(o);
    } else if (!select && at != NULL) {
      m_selection.RemoveAt(at);
      RedrawObjectMarks(o);
    }
  }
}

// A negative index asks whether anything is selected at all.
BOOL CPageView::IsSelected(int index) const {
  if (index < 0) return !m_selection.IsEmpty();
  CAnnotationObject* o = Object(index);
  return o != NULL && m_selection.Find(o) != NULL;
}

void CPageView::RedrawObjectMarks(CAnnotationObject* pObject) {
  CWnd* wnd = GetViewWindow();
  if (!m_bMarkupShown || wnd->GetSafeHwnd() == NULL) return;
  CClientDC dc(wnd);
  ClipToPage(&dc);
  pObject->DrawHandles(this, &dc);
}

// Returns the index of the object at a client point, or -1. Handles of selected objects are tried
// first, so they can be grabbed even where another object covers them; then the objects
// themselves, topmost first.
int CPageView::HitTest(POINT client) {
  if (!m_bMarkupShown || m_pPage == NULL) return -1;
  for (POSITION pos = m_selection.GetTailPosition(); pos != NULL;) {
    CAnnotationObject* o = static_cast<CAnnotationObject*>(m_selection.GetPrev(pos));
    if (o->HitHandle(this, client) >= 0) return IndexOf(o);
  }
  for (int i = m_pPage->GetObjectCount() - 1; i >= 0; --i) {
    CAnnotationObject* o = Object(i);
    if (o != NULL && o->HitTest(this, client)) return i;
  }
  return -1;
}

BOOL CPageView::SetCursorOverSelection(POINT client) {
  if (!m_bMarkupShown) return FALSE;
  for (POSITION pos = m_selection.GetTailPosition(); pos != NULL;) {
    CAnnotationObject* o = static_cast<CAnnotationObject*>(m_selection.GetPrev(pos));
    const int h = o->HitHandle(this, client);
    // An object that declines to set a cursor for its handle does not end the search; the next
    // selected one below is tried.
    if (h >= 0 && o->SetHandleCursor(this, h)) return TRUE;
  }
  return FALSE;
}

// In the foreground the topmost object that realizes its palette wins and the search stops with
// TRUE. In the background all objects get their turn and the result is FALSE. `out` is only ever
// set to 1, so the caller must clear it beforehand.
BOOL CPageView::RealizePalettes(CDC* dc, BOOL background, int* out) {
  if (!m_bMarkupShown || m_pPage == NULL) return FALSE;
  for (int i = m_pPage->GetObjectCount() - 1; i >= 0; --i) {
    CAnnotationObject* o = Object(i);
    int changed = 0;
    if (o == NULL || !o->RealizePalette(dc, background, &changed)) continue;
    if (changed > 0) {
      o->Invalidate(this);
      if (out != NULL) *out = 1;
    }
    if (!background) return TRUE;
  }
  return FALSE;
}

CPageTracker::CPageTracker(const RECT& rect, BOOL solidHandles, int handleSize)
    : m_rect(rect), m_bSolid(solidHandles), m_nHandleSize(handleSize) {
  // Takes in the one-pel outline that EraseBackground draws around the page, so the border and
  // handles begin outside it.
  m_rect.InflateRect(1, 1);
}

// The index must be 0 to 7. For a page from column 100 to 300 and a size of 5, m_rect spans 99 to
// 301 and the handles start at columns 94, 197 and 301, just outside the outline or centred on an
// edge.
CRect CPageTracker::GetHandleRect(int i) const {
  const int s = m_nHandleSize;
  const int xs[3] = {m_rect.left - s, (m_rect.left + m_rect.right - s) / 2, m_rect.right};
  const int ys[3] = {m_rect.top - s, (m_rect.top + m_rect.bottom - s) / 2, m_rect.bottom};
  // Corners and edge middles: top-left, top, top-right, right, bottom-right, bottom,
  // bottom-left, left.
  static const int cx[8] = {0, 1, 2, 2, 2, 1, 0, 0}, cy[8] = {0, 0, 0, 1, 2, 2, 2, 1};
  return CRect(xs[cx[i]], ys[cy[i]], xs[cx[i]] + s, ys[cy[i]] + s);
}

void CPageTracker::Draw(CDC* dc) const {
  const int saved = dc->SaveDC();
  // The rectangle is in client pels, so any mapping or origin set on the DC is put aside;
  // RestoreDC brings it back.
  dc->SetMapMode(MM_TEXT);
  dc->SetViewportOrg(0, 0);
  dc->SetWindowOrg(0, 0);
  // The hatched border, one handle wide, just outside the page.
  CBrush hatch(HS_BDIAGONAL, RGB(0, 0, 0));
  // The gaps of a hatched brush are filled with the background colour only in opaque mode;
  // otherwise the workspace would show through.
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(RGB(255, 255, 255));
  const int s = m_nHandleSize;
  // The top and bottom strips include the corners and the side strips fit between them, so no part
  // is filled twice.
  const CRect strips[4] = {CRect(m_rect.left - s, m_rect.top - s, m_rect.right + s, m_rect.top),
                           CRect(m_rect.left - s, m_rect.bottom, m_rect.right + s, m_rect.bottom + s),
                           CRect(m_rect.left - s, m_rect.top, m_rect.left, m_rect.bottom),
                           CRect(m_rect.right, m_rect.top, m_rect.right + s, m_rect.bottom)};
  for (const CRect& r : strips) dc->FillRect(&r, &hatch);
  CBrush black(RGB(0, 0, 0));
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(WHITE_BRUSH);
  for (int i = 0; i < 8; ++i) {
    const CRect h = GetHandleRect(i);
    // Solid black handles mark the current page; another selected page gets white ones with a
    // black outline.
    if (m_bSolid)
      dc->FillRect(&h, &black);
    else
      dc->Rectangle(&h);
  }
  // The old objects go back in before `pen` is destroyed, since GDI does not delete a pen that is
  // still selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->RestoreDC(saved);
}
