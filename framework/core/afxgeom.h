// CPoint, CSize and CRect: POINT, SIZE and RECT with the arithmetic of the drawing code.
#pragma once

#include "afxtypes.h"

// Adds value arithmetic to the plain Windows structures without adding any data, so each object
// can still be used wherever its base structure is expected. Points and sizes work coordinate by
// coordinate, and the rectangle builds its operators on a few edge methods: offsetting moves it,
// inflating and deflating push its edges, and intersecting, uniting and subtracting combine two of
// them. Rectangles are half-open, with right and bottom lying just outside. Nothing reorders edges
// on its own, so a rectangle with swapped edges counts as empty until NormalizeRect is called.
class CSize;
class CRect;

class CPoint : public tagPOINT {
 public:
  CPoint() { x = 0; y = 0; }
  CPoint(int initX, int initY) { x = initX; y = initY; }
  CPoint(POINT initPt) { x = initPt.x; y = initPt.y; }
  CPoint(SIZE initSize) { x = initSize.cx; y = initSize.cy; }
  // The low word becomes x and the high word y. The SHORT casts carry the sign over, so 0xFFFF0005
  // gives (5, -1) and not (5, 65535).
  explicit CPoint(DWORD dwPoint) { x = (SHORT)LOWORD(dwPoint); y = (SHORT)HIWORD(dwPoint); }

  void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
  void Offset(POINT point) { x += point.x; y += point.y; }
  void Offset(SIZE size) { x += size.cx; y += size.cy; }
  bool operator==(POINT point) const { return x == point.x && y == point.y; }
  bool operator!=(POINT point) const { return !(*this == point); }
  void operator+=(SIZE size) { x += size.cx; y += size.cy; }
  void operator-=(SIZE size) { x -= size.cx; y -= size.cy; }
  void operator+=(POINT point) { x += point.x; y += point.y; }
  void operator-=(POINT point) { x -= point.x; y -= point.y; }

  inline CPoint operator+(SIZE size) const;
  inline CPoint operator-(SIZE size) const;
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
  // The difference of two points is a distance and so a CSize, while subtracting a SIZE gives
  // another point. The body has to wait until CSize is complete, as those returning CRect wait for
  // CRect.
  inline CSize operator-(POINT point) const;
  inline CRect operator+(const RECT* lpRect) const;
  inline CRect operator-(const RECT* lpRect) const;
};

class CSize : public tagSIZE {
 public:
  CSize() { cx = 0; cy = 0; }
  CSize(int initCX, int initCY) { cx = initCX; cy = initCY; }
  CSize(SIZE initSize) { cx = initSize.cx; cy = initSize.cy; }
  CSize(POINT initPt) { cx = initPt.x; cy = initPt.y; }
  // Unpacked as in CPoint, cx from the low word and cy from the high one, both signed.
  explicit CSize(DWORD dwSize) { cx = (SHORT)LOWORD(dwSize); cy = (SHORT)HIWORD(dwSize); }

  bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
  bool operator!=(SIZE size) const { return !(*this == size); }
  void operator+=(SIZE size) { cx += size.cx; cy += size.cy; }
  void operator-=(SIZE size) { cx -= size.cx; cy -= size.cy; }

  CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
  CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
  inline CRect operator+(const RECT* lpRect) const;
  inline CRect operator-(const RECT* lpRect) const;
};

// The constructors and setters store the edges as given, so left may exceed right. Code that needs
// ordered edges must normalize first.
class CRect : public tagRECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& srcRect) { left = srcRect.left; top = srcRect.top; right = srcRect.right; bottom = srcRect.bottom; }
  CRect(const RECT* lpSrcRect) { *this = *lpSrcRect; }
  // The size is added to the corner, which makes right and bottom exclusive: point (10, 20) with
  // size (30, 40) gives (10, 20, 40, 60).
  CRect(POINT point, SIZE size) { left = point.x; top = point.y; right = point.x + size.cx; bottom = point.y + size.cy; }
  CRect(POINT topLeft, POINT bottomRight) { left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y; }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(right - left, bottom - top); }
  // Views the first two LONGs of the rectangle, left and top, as a point. The result is a
  // reference, so writing to it moves that corner of this rectangle.
  CPoint& TopLeft() { return *((CPoint*)this); }
  CPoint& BottomRight() { return *((CPoint*)this + 1); }
  const CPoint& TopLeft() const { return *((const CPoint*)this); }
  const CPoint& BottomRight() const { return *((const CPoint*)this + 1); }
  // Integer division drops the fraction toward zero: edges 0 and 5 give 2, edges -3 and 0 give -1.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  void SwapLeftRight() { LONG t = left; left = right; right = t; }

  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // True for zero width or height and also for swapped edges, unlike IsRectNull, which needs all
  // four edges to be 0.
  BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  BOOL PtInRect(POINT point) const {
    // Left and top belong to the rectangle, right and bottom do not: (0, 0, 10, 10) contains (9,
    // 9) but not (10, 10). Adjoining rectangles therefore never share a point.
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }

  void SetRect(int x1, int y1, int x2, int y2) { left = x1; top = y1; right = x2; bottom = y2; }
  void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void CopyRect(LPCRECT lpSrcRect) { *this = *lpSrcRect; }
  BOOL EqualRect(LPCRECT lpRect) const {
    return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
  }

  // Both sides move, so the width grows by twice x: (10, 10, 20, 20) inflated by 2 is (8, 8, 22,
  // 22).
  void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  void InflateRect(LPCRECT lpRect) { left -= lpRect->left; top -= lpRect->top; right += lpRect->right; bottom += lpRect->bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // There is no stop at zero size: (0, 0, 10, 10) deflated by 6 becomes (6, 6, 4, 4), which
  // IsRectEmpty reports as empty.
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
  void DeflateRect(LPCRECT lpRect) { left += lpRect->left; top += lpRect->top; right -= lpRect->right; bottom -= lpRect->bottom; }
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }

  void OffsetRect(int x, int y) { left += x; top += y; right += x; bottom += y; }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void NormalizeRect() {
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
  }

  // As the system's rectangle functions: empty results become (0,0,0,0) and return FALSE.
  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) {
    // Takes the larger left and top and the smaller right and bottom: (0, 0, 10, 10) with (5, 5,
    // 20, 20) gives (5, 5, 10, 10). Rectangles that only touch come out empty. Building the result
    // in a local lets either source be this object.
    CRect r(lpRect1->left > lpRect2->left ? lpRect1->left : lpRect2->left,
            lpRect1->top > lpRect2->top ? lpRect1->top : lpRect2->top,
            lpRect1->right < lpRect2->right ? lpRect1->right : lpRect2->right,
            lpRect1->bottom < lpRect2->bottom ? lpRect1->bottom : lpRect2->bottom);
    if (r.IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    *this = r;
    return TRUE;
  }
  BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) {
    // Copies both sources first, since this object may be one of them, as in operator|=.
    CRect a(lpRect1), b(lpRect2);
    // An empty source is ignored, so its position cannot stretch the result.
    if (a.IsRectEmpty()) { if (b.IsRectEmpty()) { SetRectEmpty(); return FALSE; } *this = b; return TRUE; }
    if (b.IsRectEmpty()) { *this = a; return TRUE; }
    SetRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
    return TRUE;
  }
  BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) {
    // The part of the first rectangle outside the second, when that part is a rectangle.
    CRect r(lpRectSrc1), s;
    if (r.IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    if (!s.IntersectRect(lpRectSrc1, lpRectSrc2)) { *this = r; return TRUE; }
    // The overlap can be cut off only if it spans the full height or width and reaches an edge.
    // (0, 0, 10, 10) less (6, -1, 20, 11) overlaps in (6, 0, 10, 10), so right becomes 6. A corner
    // overlap or a middle strip leaves the first rectangle whole.
    if (s.top <= r.top && s.bottom >= r.bottom) {
      if (s.left <= r.left) r.left = s.right;
      else if (s.right >= r.right) r.right = s.left;
    } else if (s.left <= r.left && s.right >= r.right) {
      if (s.top <= r.top) r.top = s.bottom;
      else if (s.bottom >= r.bottom) r.bottom = s.top;
    }
    // Full cover ends here: left was moved to the overlap's right edge, leaving no width.
    if (r.IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    *this = r;
    return TRUE;
  }

  void operator=(const RECT& srcRect) { left = srcRect.left; top = srcRect.top; right = srcRect.right; bottom = srcRect.bottom; }
  bool operator==(const RECT& rect) const { return EqualRect(&rect) != 0; }
  bool operator!=(const RECT& rect) const { return !EqualRect(&rect); }
  void operator+=(POINT point) { OffsetRect(point.x, point.y); }
  void operator+=(SIZE size) { OffsetRect(size.cx, size.cy); }
  void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
  void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
  void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
  void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
  // The BOOL result is dropped; an empty intersection shows only as an all-zero rectangle.
  void operator&=(const RECT& rect) { IntersectRect(this, &rect); }
  void operator|=(const RECT& rect) { UnionRect(this, &rect); }

  CRect operator+(POINT pt) const { CRect r(*this); r.OffsetRect(pt.x, pt.y); return r; }
  CRect operator-(POINT pt) const { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
  CRect operator+(SIZE size) const { CRect r(*this); r.OffsetRect(size.cx, size.cy); return r; }
  CRect operator-(SIZE size) const { CRect r(*this); r.OffsetRect(-size.cx, -size.cy); return r; }
  // Adding a rectangle pushes each edge outward by the matching member, whereas adding a point or
  // size moves the whole rectangle.
  CRect operator+(LPCRECT lpRect) const { CRect r(this); r.InflateRect(lpRect); return r; }
  CRect operator-(LPCRECT lpRect) const { CRect r(this); r.DeflateRect(lpRect); return r; }
  CRect operator&(const RECT& rect2) const { CRect r; r.IntersectRect(this, &rect2); return r; }
  CRect operator|(const RECT& rect2) const { CRect r; r.UnionRect(this, &rect2); return r; }
};

inline CPoint CPoint::operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
inline CPoint CPoint::operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
inline CSize CPoint::operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
// Here the rectangle is moved by the point, not inflated.
inline CRect CPoint::operator+(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(x, y); return r; }
inline CRect CPoint::operator-(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(-x, -y); return r; }
inline CRect CSize::operator+(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(cx, cy); return r; }
inline CRect CSize::operator-(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(-cx, -cy); return r; }

// TopLeft and BottomRight depend on a rectangle being exactly two points in size. A virtual
// function or new data member in these classes would break that and stops the build here.
static_assert(sizeof(CPoint) == 8 && sizeof(CSize) == 8 && sizeof(CRect) == 16, "geometry is plain data");
