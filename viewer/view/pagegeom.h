// Where a page is shown: its natural size, zoom and rotation, its place in the view's scroll
// space and on the client area, and the conversions between page, natural output (zoomed,
// before rotation), displayed, scroll-space and client coordinates. All with integer
// division.
#pragma once

#include <afx.h>

class CPageGeometry {
 public:
  CPageGeometry();

  // The page image's size in page units (pels across, rows down).
  void SetNaturalSize(int width, int height);
  // Sizes follow at once; the caller discards what was rendered at the old geometry.
  void SetZoomFactor(int num, int den);
  void SetRotationValue(int rotation);

  int GetRotation() const { return m_nRotation; }
  int GetZoomNum() const { return m_nZoomNum; }
  int GetZoomDen() const { return m_nZoomDen; }
  CSize GetNaturalSize() const { return CSize(m_nNaturalWidth, m_nNaturalHeight); }
  // The zoomed page before rotation.
  CSize GetOutputSize() const;
  CSize GetDisplayedSize() const { return CSize(m_nWidth, m_nHeight); }
  CPoint GetScrollPos() const { return CPoint(m_nScrollX, m_nScrollY); }
  CPoint GetClientPos() const { return CPoint(m_nClientX, m_nClientY); }
  void SetScrollPos(int x, int y) { m_nScrollX = x, m_nScrollY = y; }

  int ScaleX(int v) const { return int((long long)v * m_nZoomNum / m_nZoomDen); }
  // Natural output point to displayed point, and back.
  CPoint Rotate(CPoint p) const { return RotateIn(p, m_nWidth, m_nHeight); }
  CPoint Unrotate(CPoint p) const;

  CPoint PageToScroll(POINT p) const;
  CPoint PageToClient(POINT p) const;
  CRect PageToScroll(const RECT& r) const;
  CRect PageToClient(const RECT& r) const;
  // Rotated with the natural size instead of the displayed one, without zoom.
  CPoint PageToClientUnzoomed(POINT p) const;
  CPoint ScrollToPage(POINT p) const;
  CRect ScrollToPage(const RECT& r) const;
  // The page point shown at `scrollTopLeft` (the scroll-space point at the client area's top
  // left), clamped to the page.
  CPoint VisibleTopLeftToPage(POINT scrollTopLeft) const;
  CRect ClientToPending(const RECT& client) const;
  CRect PendingToClient(const RECT& pending) const;

  CRect GetScrollRect() const { return CRect(m_nScrollX, m_nScrollY, m_nScrollX + m_nWidth, m_nScrollY + m_nHeight); }
  CRect GetClientRect() const { return CRect(m_nClientX, m_nClientY, m_nClientX + m_nWidth, m_nClientY + m_nHeight); }
  BOOL PtInPage(POINT client) const;
  BOOL IntersectsScrollRect(const RECT& r) const;
  BOOL IntersectsClient(const RECT& r) const;

  // Places the page against the client area for the scroll origin; TRUE when any of it (the
  // frame margin included) shows.
  BOOL Layout(POINT scrollOrigin, const RECT& client);
  // The zoom that makes the page fill `extent` pixels across (or down).
  void FitWidthZoom(int width, int* num, int* den) const;
  void FitHeightZoom(int height, int* num, int* den) const;

  int m_nScrollX, m_nScrollY;
  int m_nWidth, m_nHeight;
  int m_nClientX, m_nClientY;
  int m_nRotation;
  int m_nZoomNum, m_nZoomDen;
  int m_nFrameX, m_nFrameY;
  int m_nShadowX, m_nShadowY;
  int m_nNaturalWidth, m_nNaturalHeight;

 private:
  static CPoint RotateIn(CPoint p, int w, int h, int rotation);
  CPoint RotateIn(CPoint p, int w, int h) const { return RotateIn(p, w, h, m_nRotation); }
  void UpdateSize();
};
