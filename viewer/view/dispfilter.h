// Display filters: page-line sinks that merge decoded lines (the line record of the data
// filters) into a 1-bit or 4-bit bitmap in one of the four rotations, copy that bitmap to a
// device context, or, when no bitmap memory can be had, paint each line straight onto the
// device context. Pixel value 0 always means "nothing drawn": a new bitmap is zero-filled and
// lines are merged into it with OR.
//
// A line of the record is the source line at output row m_nLine covering m_nLineHeight rows;
// runs cover columns [p[i], p[i+1]). Every row, column and run is clamped to the bitmap, so a
// line below the page's last row or a run beyond its width writes nothing outside the bitmap.
#pragma once

#include <afx.h>

#if AFX_WINDOWS_TREE
#  include <afxwin.h>
#endif

#include "filter.h"

class CDisplayFilter : public CDataFilter {
  DECLARE_DYNAMIC(CDisplayFilter)
 public:
  CDisplayFilter(int bitsPerPixel, int rotation);
  virtual ~CDisplayFilter();

  virtual int GetLevels() override;
  // Merges the current line into the locked bitmap; without one, PaintLine.
  virtual BOOL WriteLine() override;
  // Merges the current line given as one level a column (values 0 ... 15) for columns
  // [first, last): the unrotated grey bitmap takes them as pixels as they stand; otherwise
  // they go through the line record as runs of equal level, and WriteLine.
  virtual BOOL WriteLevels(const BYTE* level, int first, int last);
  // Output lines the bitmap holds: its rows, or its columns when the rotation is odd.
  virtual int GetLineCount() override;

  virtual void SetReverse(int reverse);
  virtual BOOL CreateBits(const RECT* rect);
#if AFX_WINDOWS_TREE
  // Draws `part` (relative to the bitmap's origin) at (x + part.left, y + part.top).
  virtual void Blit(CDC* dc, int x, int y, const RECT* part);
  // Draws what the clip box shows of the bitmap placed at `rect`.
  virtual void Draw(CDC* dc, const RECT* rect);
#endif
  virtual void FreeBits();
  virtual int LockBits();
  virtual int UnlockBits();
#if AFX_WINDOWS_TREE
  virtual BOOL BeginDirect(CDC* dc, const RECT* rect);
  virtual void EndDirect();
#endif
  virtual BOOL PaintLine();

  int GetBitsPerPixel() const { return m_nBits; }
  int GetRotation() const { return m_nRotation; }
  int GetReverse() const { return m_bReverse; }
  const RECT& GetBitmapRect() const { return m_rcBitmap; }
  int BitmapWidth() const { return m_rcBitmap.right - m_rcBitmap.left; }
  int BitmapHeight() const { return m_rcBitmap.bottom - m_rcBitmap.top; }
  int GetStride() const { return m_nStride; }
  DWORD GetImageSize() const { return m_dwImageSize; }
  BYTE* GetBits() const { return m_pBits; }
  BOOL HasBits() const { return m_hBits != NULL; }
  int GetLockCount() const { return m_nLock; }
  // The palette entry of a pixel value as a COLORREF (0x00BBGGRR).
  COLORREF GetPaletteColor(int value) const { return m_palette[value & 3]; }
  // The pixel value at displayed (x, y) (row 0 at the top), for checks; 0 outside.
  int GetPixel(int x, int y) const;
  // Memory row of displayed row r.
  int MemoryRow(int r) const { return m_bTopDown ? r : BitmapHeight() - 1 - r; }

  // The displayed rectangle a run [x0, x1) of line y (h rows) covers, unclamped.
  RECT MapRun(int y, int h, int x0, int x1) const;

#if AFX_WINDOWS_TREE
  // The target of direct painting (the page's bitmap area on the device).
  CDC* m_pTargetDC;
  RECT m_rcTarget;
  // Changed by tests: the banded blit through compatible bitmaps instead of one call.
  static BOOL s_bFastDraw;
#endif

 protected:
  // ORs `value` into displayed columns [c0, c1) of displayed rows [r0, r1), clamped.
  void FillRect(int r0, int r1, int c0, int c1, int value);
  void FillRow(BYTE* row, int c0, int c1, int value);
  // Runs that draw: black runs (odd indices) for mono, runs with a level above 0 for gray.
  BOOL RunDraws(int i) const;
  // The displayed rows [*r0, *r1) of the current line when the rotation is even (clamped to
  // the bitmap), and the memory of its first row; NULL when it shows no row.
  BYTE* FirstLineRow(int* r0, int* r1) const;
  // Copies the line's first row over its other rows.
  void CopyFirstLineRow(int r0, int r1);

  int m_nBits;
  int m_nRotation;
  int m_bReverse;
  int m_bTopDown;
  int m_nLock;
  HGLOBAL m_hBits;
  BYTE* m_pBits;
  int m_nStride;
  DWORD m_dwImageSize;
  RECT m_rcBitmap;
  COLORREF m_palette[4];
#if AFX_WINDOWS_TREE
  DWORD m_dwDirectRop;  // mono direct painting
  struct {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[4];
  } m_info;
  void DrawRows(CDC* dc, const BYTE* bits, int stride, int x, int y, const RECT& part, int srcHeight);
#endif
};

// 1 bit per pixel, palette 0 white and 1 black (reversed in reverse video).
class CMonoDisplayFilter : public CDisplayFilter {
  DECLARE_DYNAMIC(CMonoDisplayFilter)
 public:
  explicit CMonoDisplayFilter(int rotation) : CDisplayFilter(1, rotation) {}
  // Only the OCR sink stores the top line first in memory.
  void SetTopDown(BOOL topDown) { m_bTopDown = topDown; }
};

class CMonoDisplayFilter0 : public CMonoDisplayFilter {
 public:
  CMonoDisplayFilter0() : CMonoDisplayFilter(0) {}
};
class CMonoDisplayFilter90 : public CMonoDisplayFilter {
 public:
  CMonoDisplayFilter90() : CMonoDisplayFilter(1) {}
};
class CMonoDisplayFilter180 : public CMonoDisplayFilter {
 public:
  CMonoDisplayFilter180() : CMonoDisplayFilter(2) {}
};
class CMonoDisplayFilter270 : public CMonoDisplayFilter {
 public:
  CMonoDisplayFilter270() : CMonoDisplayFilter(3) {}
};

// 4 bits per pixel with four grey levels, for reductions with anti-aliasing.
class CGrayDisplayFilter : public CDisplayFilter {
  DECLARE_DYNAMIC(CGrayDisplayFilter)
 public:
  explicit CGrayDisplayFilter(int rotation) : CDisplayFilter(4, rotation) {}
};

class CGrayDisplayFilter0 : public CGrayDisplayFilter {
 public:
  CGrayDisplayFilter0() : CGrayDisplayFilter(0) {}
};
class CGrayDisplayFilter90 : public CGrayDisplayFilter {
 public:
  CGrayDisplayFilter90() : CGrayDisplayFilter(1) {}
};
class CGrayDisplayFilter180 : public CGrayDisplayFilter {
 public:
  CGrayDisplayFilter180() : CGrayDisplayFilter(2) {}
};
class CGrayDisplayFilter270 : public CGrayDisplayFilter {
 public:
  CGrayDisplayFilter270() : CGrayDisplayFilter(3) {}
};

// The leaf for a pixel format and rotation (quarter turns, taken modulo 4).
CDisplayFilter* NewDisplayFilter(BOOL gray, int rotation);
