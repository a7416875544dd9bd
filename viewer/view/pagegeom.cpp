/*
 * Keeps one page's size, zoom, quarter-turn rotation and position, and converts points and
 * rectangles between page units and pixels. Going outwards, a point is scaled, then rotated within
 * the displayed size, then shifted by the scroll or client position; the way back undoes these
 * steps in reverse. The setters recompute the displayed size at once, but the client position is
 * refreshed by Layout, which must run after a new scroll position or origin before client
 * coordinates are used.
 */
#include "pagegeom.h"

#include <algorithm>

CPageGeometry::CPageGeometry()
    : m_nScrollX(8192), m_nScrollY(8192), m_nWidth(0), m_nHeight(0), m_nClientX(0), m_nClientY(0),
      m_nRotation(0), m_nZoomNum(1), m_nZoomDen(1), m_nFrameX(5), m_nFrameY(5), m_nShadowX(2), m_nShadowY(2),
      m_nNaturalWidth(0), m_nNaturalHeight(0) {}

void CPageGeometry::SetNaturalSize(int width, int height) {
  m_nNaturalWidth = width;
  m_nNaturalHeight = height;
  UpdateSize();
}

void CPageGeometry::SetZoomFactor(int num, int den) {
  // Both terms must stay positive, since each is a divisor: den when scaling, num when converting
  // back.
  if (num <= 0 || den <= 0) num = den = 1;
  m_nZoomNum = num;
  m_nZoomDen = den;
  UpdateSize();
}

void CPageGeometry::SetRotationValue(int rotation) {
  m_nRotation = rotation & 3;
  UpdateSize();
}

CSize CPageGeometry::GetOutputSize() const { return CSize(ScaleX(m_nNaturalWidth), ScaleX(m_nNaturalHeight)); }

// Odd rotations swap the sides: 1728 by 2200 at zoom 1/2 gives 864 by 1100 at rotation 0 and 1100
// by 864 at rotation 1.
void CPageGeometry::UpdateSize() {
  const CSize out = GetOutputSize();
  m_nWidth = (m_nRotation & 1) ? out.cy : out.cx;
  m_nHeight = (m_nRotation & 1) ? out.cx : out.cy;
}

// Here w and h are the size after rotation. For a 100 by 50 output at rotation 1 they are 50 and
// 100, so (0, 0) goes to (49, 0) and (99, 49) to (0, 99), a clockwise quarter turn.
CPoint CPageGeometry::RotateIn(CPoint p, int w, int h, int rotation) {
  switch (rotation & 3) {
    case 1:
      return CPoint(w - 1 - p.y, p.x);
    case 2:
      return CPoint(w - 1 - p.x, h - 1 - p.y);
    case 3:
      return CPoint(p.y, h - 1 - p.x);
    default:
      return p;
  }
}

CPoint CPageGeometry::Unrotate(CPoint p) const {
  const int w = m_nWidth, h = m_nHeight;
  switch (m_nRotation & 3) {
    case 1:
      return CPoint(p.y, w - 1 - p.x);
    case 2:
      return CPoint(w - 1 - p.x, h - 1 - p.y);
    case 3:
      return CPoint(h - 1 - p.y, p.x);
    default:
      return p;
  }
}

CPoint CPageGeometry::PageToScroll(POINT p) const {
  return Rotate(CPoint(ScaleX(p.x), ScaleX(p.y))) + CSize(m_nScrollX, m_nScrollY);
}

CPoint CPageGeometry::PageToClient(POINT p) const {
  return Rotate(CPoint(ScaleX(p.x), ScaleX(p.y))) + CSize(m_nClientX, m_nClientY);
}

// The two corners are converted separately and not sorted, so under rotation left may exceed right
// or top exceed bottom.
CRect CPageGeometry::PageToScroll(const RECT& r) const {
  const CPoint a = PageToScroll(CPoint(r.left, r.top)), b = PageToScroll(CPoint(r.right, r.bottom));
  return CRect(a.x, a.y, b.x, b.y);
}

CRect CPageGeometry::PageToClient(const RECT& r) const {
  const CPoint a = PageToClient(CPoint(r.left, r.top)), b = PageToClient(CPoint(r.right, r.bottom));
  return CRect(a.x, a.y, b.x, b.y);
}

CPoint CPageGeometry::PageToClientUnzoomed(POINT p) const {
  const BOOL odd = (m_nRotation & 1) != 0;
  const int w = odd ? m_nNaturalHeight : m_nNaturalWidth, h = odd ? m_nNaturalWidth : m_nNaturalHeight;
  return RotateIn(CPoint(p), w, h) + CSize(m_nClientX, m_nClientY);
}

CPoint CPageGeometry::ScrollToPage(POINT p) const {
  const CPoint u = Unrotate(CPoint(p.x - m_nScrollX, p.y - m_nScrollY));
  return CPoint(int((long long)u.x * m_nZoomDen / m_nZoomNum), int((long long)u.y * m_nZoomDen / m_nZoomNum));
}

CRect CPageGeometry::ScrollToPage(const RECT& r) const {
  const CPoint a = ScrollToPage(CPoint(r.left, r.top)), b = ScrollToPage(CPoint(r.right, r.bottom));
  return CRect(a.x, a.y, b.x, b.y);
}

CPoint CPageGeometry::VisibleTopLeftToPage(POINT scrollTopLeft) const {
  CPoint u = Unrotate(CPoint(scrollTopLeft.x - m_nScrollX, scrollTopLeft.y - m_nScrollY));
  const CSize out = GetOutputSize();
  u.x = std::min<LONG>(std::max<LONG>(u.x, 0), out.cx);
  u.y = std::min<LONG>(std::max<LONG>(u.y, 0), out.cy);
  return CPoint(int((long long)u.x * m_nZoomDen / m_nZoomNum), int((long long)u.y * m_nZoomDen / m_nZoomNum));
}

CRect CPageGeometry::ClientToPending(const RECT& client) const {
  CRect r;
  const CRect page = GetClientRect();
  if (!r.IntersectRect(&client, &page)) return CRect();
  r.OffsetRect(-m_nClientX, -m_nClientY);
  // The right and bottom edges are exclusive, so the last pixels inside are rotated, then sorted,
  // and 1 is added back. With a displayed page of 50 by 100 at client (0, 0) and rotation 1, (0,
  // 0, 10, 20) becomes (0, 40, 20, 50).
  const CPoint a = Unrotate(CPoint(r.left, r.top)), b = Unrotate(CPoint(r.right - 1, r.bottom - 1));
  CRect out(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
  return out;
}

CRect CPageGeometry::PendingToClient(const RECT& pending) const {
  if (pending.right <= pending.left || pending.bottom <= pending.top) return CRect();
  const CPoint a = Rotate(CPoint(pending.left, pending.top)), b = Rotate(CPoint(pending.right - 1, pending.bottom - 1));
  CRect out(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
  out.OffsetRect(m_nClientX, m_nClientY);
  return out;
}

BOOL CPageGeometry::PtInPage(POINT client) const { return GetClientRect().PtInRect(client); }

BOOL CPageGeometry::IntersectsScrollRect(const RECT& r) const {
  CRect s = GetScrollRect(), tmp;
  if (tmp.IntersectRect(&s, &r)) return TRUE;
  s.InflateRect(m_nFrameX, m_nFrameY);
  return tmp.IntersectRect(&s, &r);
}

BOOL CPageGeometry::IntersectsClient(const RECT& r) const {
  CRect tmp, c = GetClientRect();
  return tmp.IntersectRect(&c, &r);
}

BOOL CPageGeometry::Layout(POINT origin, const RECT& client) {
  // The differences are taken in 64 bits so they cannot overflow, then clamped: scroll y 50000
  // with origin 0 gives 16383 plus client.top.
  const long long dx = (long long)m_nScrollX - origin.x, dy = (long long)m_nScrollY - origin.y;
  m_nClientX = int(std::min<long long>(std::max<long long>(dx, -16384), 16383)) + client.left;
  m_nClientY = int(std::min<long long>(std::max<long long>(dy, -16384), 16383)) + client.top;
  CRect r = GetClientRect(), out;
  r.InflateRect(m_nFrameX, m_nFrameY);
  return out.IntersectRect(&r, &client);
}

// The ratio is left unreduced: width 864 for a page 1728 across gives 864/1728, which ScaleX turns
// into exactly 864. A page without a size gives 1/1.
void CPageGeometry::FitWidthZoom(int width, int* num, int* den) const {
  *num = width;
  *den = (m_nRotation & 1) ? m_nNaturalHeight : m_nNaturalWidth;
  if (*den <= 0) *num = *den = 1;
}

void CPageGeometry::FitHeightZoom(int height, int* num, int* den) const {
  *num = height;
  *den = (m_nRotation & 1) ? m_nNaturalWidth : m_nNaturalHeight;
  if (*den <= 0) *num = *den = 1;
}
