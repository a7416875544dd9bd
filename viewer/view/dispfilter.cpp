/*
 * Merges decoded page lines, held as run boundaries and values, into a packed DIB image and copies
 * that image to a device context. CreateBits allocates the bitmap and leaves it locked; WriteLine
 * or WriteLevels then adds one line at a time at m_nLine, with MapRun turning line coordinates
 * into displayed ones for the rotation, and Blit or Draw shows the result. The switch between the
 * two modes is m_pBits, which is set while the memory is locked: when it is null, WriteLine hands
 * the line to PaintLine, which in the Windows trees needs a target from BeginDirect. Row
 * arithmetic uses displayed rows, and MemoryRow converts them to storage order.
 */
#include "dispfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The leaf classes for each rotation have no runtime class of their own, so IsKindOf can tell mono
// from grey but not one rotation from another; GetRotation does that.
IMPLEMENT_DYNAMIC(CDisplayFilter, CDataFilter)
IMPLEMENT_DYNAMIC(CMonoDisplayFilter, CDisplayFilter)
IMPLEMENT_DYNAMIC(CGrayDisplayFilter, CDisplayFilter)

#if AFX_WINDOWS_TREE
BOOL CDisplayFilter::s_bFastDraw = TRUE;
#endif

namespace {

// The leftmost pixel is the high bit. kLeftMask[i] keeps pixels i to 7 of a byte and kRightMask[i]
// keeps pixels 0 to i, so ANDing the two gives a run that starts and ends in the same byte.
const BYTE kLeftMask[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const BYTE kRightMask[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

// The bitmap memory: discardable global memory in the Windows trees, plain memory natively.
HGLOBAL AllocBits(DWORD size) {
#if AFX_WINDOWS_TREE
  return ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_ZEROINIT, size);
#else
  // A size of 0 still asks for one byte, so that a null result can only mean failure.
  return std::calloc(size ? size : 1, 1);
#endif
}
BYTE* LockMem(HGLOBAL h) {
#if AFX_WINDOWS_TREE
  return static_cast<BYTE*>(::GlobalLock(h));
#else
  return static_cast<BYTE*>(h);
#endif
}
void UnlockMem(HGLOBAL h) {
#if AFX_WINDOWS_TREE
  ::GlobalUnlock(h);
#else
  (void)h;
#endif
}
void FreeMem(HGLOBAL h) {
#if AFX_WINDOWS_TREE
  ::GlobalFree(h);
#else
  std::free(h);
#endif
}

// Grey levels (one a column, values 0 ... 15) of columns [c0, c1) into a row of four-bit
// pixels, two to a byte.
void FillGrayLevels(BYTE* row, const BYTE* level, int c0, int c1) {
  // The left pixel of a pair is the high nibble. For columns 1 to 5 the loop is entered at 2:
  // column 1 goes alone into the low nibble of byte 0, columns 2 and 3 fill byte 1, columns 4 and
  // 5 fill byte 2. Clamping is left to the caller.
  int c = c0;
  if ((c & 1) && c < c1) {
    row[c >> 1] |= BYTE(level[c] & 0x0F);
    ++c;
  }
  for (; c + 1 < c1; c += 2) row[c >> 1] |= BYTE((level[c] << 4) | (level[c + 1] & 0x0F));
  if (c < c1) row[c >> 1] |= BYTE(level[c] << 4);
}

// The black runs of an unrotated line (boundaries b[0 ... n-1], runs 1, 3, 5 ... black) into
// a row of one-bit pixels, as FillRow draws them.
void FillBlackRuns(BYTE* row, int width, const int* b, int n) {
  // Colour comes from the index alone, so a line that starts black needs an empty white run first,
  // with b[0] equal to b[1].
  for (int i = 1; i + 1 < n; i += 2) {
    const int c0 = std::max(b[i], 0);
    const int c1 = std::min(b[i + 1], width);
    if (c1 <= c0) continue;
    // For a run [3, 12), a is 0 and z is 1: byte 0 gets 0x1F (pixels 3 to 7) and byte 1 gets 0xF0
    // (pixels 8 to 11). A run [2, 5) stays in one byte and gets 0x3F & 0xF8 = 0x38.
    const int a = c0 >> 3, z = (c1 - 1) >> 3;
    if (a < z) {
      row[a] |= kLeftMask[c0 & 7];
      for (int k = a + 1; k < z; ++k) row[k] = 0xFF;
      row[z] |= kRightMask[(c1 - 1) & 7];
    } else {
      row[a] |= BYTE(kLeftMask[c0 & 7] & kRightMask[(c1 - 1) & 7]);
    }
  }
}

}  // namespace

CDisplayFilter::CDisplayFilter(int bitsPerPixel, int rotation)
    : m_nBits(bitsPerPixel),
      m_nRotation(rotation & 3),
      m_bReverse(0),
      m_bTopDown(0),
      m_nLock(0),
      m_hBits(NULL),
      m_pBits(NULL),
      m_nStride(0),
      m_dwImageSize(0) {
  m_rcBitmap.left = m_rcBitmap.top = m_rcBitmap.right = m_rcBitmap.bottom = 0;
  m_nLineHeight = 1;
#if AFX_WINDOWS_TREE
  m_pTargetDC = NULL;
  m_rcTarget = m_rcBitmap;
  m_dwDirectRop = BLACKNESS;
  std::memset(&m_info, 0, sizeof m_info);
  m_info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  m_info.bmiHeader.biPlanes = 1;
  m_info.bmiHeader.biBitCount = WORD(bitsPerPixel);
  m_info.bmiHeader.biCompression = BI_RGB;
  m_info.bmiHeader.biClrUsed = bitsPerPixel == 1 ? 2 : 4;
#endif
  // Must follow the memset of m_info, because it writes the colour table there as well as
  // m_palette. Called from a constructor, it runs this class's version even if a derived class
  // overrides it.
  SetReverse(0);
}

CDisplayFilter::~CDisplayFilter() { FreeBits(); }

int CDisplayFilter::GetLevels() { return m_nBits == 1 ? 2 : 4; }

int CDisplayFilter::GetLineCount() { return (m_nRotation & 1) ? BitmapWidth() : BitmapHeight(); }

void CDisplayFilter::SetReverse(int reverse) {
  m_bReverse = reverse ? 1 : 0;
  static const BYTE mono[2] = {255, 0};
  static const BYTE gray[4] = {255, 192, 128, 0};
  const int n = m_nBits == 1 ? 2 : 4;
  for (int i = 0; i < 4; ++i) {
    // Mono has two levels but m_palette has four entries; entries 2 and 3 repeat entry 1, so a
    // lookup with any value from 0 to 3 finds a set colour.
    const int k = i < n ? i : n - 1;
    BYTE level = n == 2 ? mono[k] : gray[k];
    if (m_bReverse) level = n == 2 ? mono[1 - k] : gray[3 - k];
    m_palette[i] = COLORREF(level) | (COLORREF(level) << 8) | (COLORREF(level) << 16);
#if AFX_WINDOWS_TREE
    if (i < n) {
      m_info.bmiColors[i].rgbBlue = m_info.bmiColors[i].rgbGreen = m_info.bmiColors[i].rgbRed = level;
      m_info.bmiColors[i].rgbReserved = 0;
    }
#endif
  }
#if AFX_WINDOWS_TREE
  m_dwDirectRop = m_bReverse ? WHITENESS : BLACKNESS;
#endif
}

// Replaces any earlier bitmap. The rectangle is stored before the checks, so the width and height
// are those of the new rectangle even when FALSE is returned. On success the caller holds one
// lock.
BOOL CDisplayFilter::CreateBits(const RECT* rect) {
  FreeBits();
  m_rcBitmap = *rect;
  const int w = BitmapWidth(), h = BitmapHeight();
  if (w <= 0 || h <= 0) return FALSE;
  // Rows are padded to a multiple of four bytes, as DIBs require: 10 pixels of 4 bits are 40 bits,
  // (40 + 31) / 32 * 4 = 8 bytes. The arithmetic is 64-bit so that a huge rectangle is refused
  // below instead of wrapping to a small size.
  const long long stride = ((long long)m_nBits * w + 31) / 32 * 4;
  const long long size = stride * h;
  if (size > 0x7FFFFFFF) return FALSE;
  m_nStride = int(stride);
  m_dwImageSize = DWORD(size);
  m_hBits = AllocBits(m_dwImageSize);
  if (m_hBits == NULL) return FALSE;
  m_pBits = LockMem(m_hBits);
  if (m_pBits == NULL) {
    FreeMem(m_hBits);
    m_hBits = NULL;
    return FALSE;
  }
#if AFX_WINDOWS_TREE
  m_info.bmiHeader.biWidth = w;
  m_info.bmiHeader.biHeight = m_bTopDown ? -h : h;
  m_info.bmiHeader.biSizeImage = m_dwImageSize;
#endif
  m_nLock = 1;
  return TRUE;
}

void CDisplayFilter::FreeBits() {
  // Drops every nested lock first, so the system lock is released before the memory is freed. With
  // no bitmap this does nothing, and repeated calls are harmless.
  while (UnlockBits() > 0) {
  }
  if (m_hBits != NULL) FreeMem(m_hBits);
  m_hBits = NULL;
  m_pBits = NULL;
  m_nLock = 0;
}

// Locks nest, and only the first one locks the memory. Returns the new count, or 0 when there is
// no bitmap to use; the handle is then gone and CreateBits has to be called and the lines written
// again. The memory is moveable on Windows, so a pointer from GetBits must not be kept across a
// full unlock.
int CDisplayFilter::LockBits() {
  if (m_nLock <= 0) {
    m_pBits = m_hBits != NULL ? LockMem(m_hBits) : NULL;
    if (m_pBits == NULL) {
      // Never allocated, or discarded by the system while unlocked.
      FreeBits();
      return 0;
    }
    m_nLock = 0;
  }
  return ++m_nLock;
}

int CDisplayFilter::UnlockBits() {
  if (m_nLock > 0) {
    if (--m_nLock == 0) {
      if (m_hBits != NULL) UnlockMem(m_hBits);
      // Clearing the pointer also makes WriteLine paint directly instead of touching unlocked
      // memory.
      m_pBits = NULL;
    }
  }
  return m_nLock;
}

RECT CDisplayFilter::MapRun(int y, int h, int x0, int x1) const {
  const int W = BitmapWidth(), H = BitmapHeight();
  RECT r;
  switch (m_nRotation) {
    case 0:
      r.left = x0, r.right = x1, r.top = y, r.bottom = y + h;
      break;
    case 1:
      // A grey line covers at most two columns in the quarter-turn rotations. With W = 100, y = 10
      // and h = 4 the columns are [88, 90).
      if (m_nBits == 4 && h > 2) h = 2;
      r.top = x0, r.bottom = x1, r.left = W - y - h, r.right = W - y;
      break;
    case 2:
      // A half turn mirrors both axes: with W = 1728, the run [0, 100) lands on columns [1628,
      // 1728).
      r.left = W - x1, r.right = W - x0, r.top = H - y - h, r.bottom = H - y;
      break;
    default:
      if (m_nBits == 4 && h > 2) h = 2;
      r.top = H - x1, r.bottom = H - x0, r.left = y, r.right = y + h;
      break;
  }
  return r;
}

BOOL CDisplayFilter::RunDraws(int i) const {
  if (m_nBits == 1) return (i & 1) != 0;
  return m_pValue[i] > 0;
}

void CDisplayFilter::FillRow(BYTE* row, int c0, int c1, int value) {
  const int W = BitmapWidth();
  c0 = std::max(c0, 0);
  c1 = std::min(c1, W);
  if (c1 - 1 < c0) return;
  if (m_nBits == 1) {
    const int a = c0 / 8, b = (c1 - 1) / 8;
    if (a < b) {
      row[a] |= kLeftMask[c0 & 7];
      if (b - a > 1) std::memset(row + a + 1, 0xFF, size_t(b - a - 1));
      row[b] |= kRightMask[(c1 - 1) & 7];
    } else {
      row[a] |= BYTE(kLeftMask[c0 & 7] & kRightMask[(c1 - 1) & 7]);
    }
    return;
  }
  // Multiplying by 17 repeats the level in both nibbles, so 3 becomes 0x33; the masks below then
  // drop the nibble outside the run. For columns [3, 4) first is 0x03 and last is 0x33, and their
  // AND touches the low nibble alone.
  const BYTE f = BYTE(std::min(value, 15) * 17);
  const int a = c0 / 2, b = (c1 - 1) / 2;
  const BYTE first = BYTE(f & ((c0 & 1) ? 0x0F : 0xFF));
  const BYTE last = BYTE(f & (((c1 - 1) & 1) ? 0xFF : 0xF0));
  if (a < b) {
    row[a] |= first;
    for (int k = a + 1; k < b; ++k) row[k] |= f;
    row[b] |= last;
  } else {
    row[a] |= BYTE(first & last);
  }
}

void CDisplayFilter::FillRect(int r0, int r1, int c0, int c1, int value) {
  r0 = std::max(r0, 0);
  r1 = std::min(r1, BitmapHeight());
  for (int r = r0; r < r1; ++r) FillRow(m_pBits + size_t(MemoryRow(r)) * m_nStride, c0, c1, value);
}

BYTE* CDisplayFilter::FirstLineRow(int* r0, int* r1) const {
  // Only the rows matter here, so an empty run is mapped. With H = 100, a line at 98 of height 4
  // gives rows [98, 100) unrotated and [0, 2) after a half turn.
  const RECT rows = MapRun(m_nLine, std::max(m_nLineHeight, 1), 0, 0);
  *r0 = std::max<int>(rows.top, 0);
  *r1 = std::min<int>(rows.bottom, BitmapHeight());
  return *r1 > *r0 ? m_pBits + size_t(MemoryRow(*r0)) * m_nStride : NULL;
}

void CDisplayFilter::CopyFirstLineRow(int r0, int r1) {
  const BYTE* first = m_pBits + size_t(MemoryRow(r0)) * m_nStride;
  // This replaces the other rows rather than ORing into them, so whatever they held before is
  // lost.
  for (int r = r0 + 1; r < r1; ++r) std::memcpy(m_pBits + size_t(MemoryRow(r)) * m_nStride, first, size_t(m_nStride));
}

BOOL CDisplayFilter::WriteLine() {
  if (m_pBits == NULL) return PaintLine();
  const int n = m_nRunCount;
  // n boundaries delimit n - 1 runs. Mono needs three to have a black run at index 1, grey needs
  // two for a single run.
  if (n < (m_nBits == 1 ? 3 : 2) || m_pBoundary == NULL) return FALSE;
  const int y = m_nLine, h = std::max(m_nLineHeight, 1);
  const int step = m_nBits == 1 ? 2 : 1;
  if ((m_nRotation & 1) == 0) {
    // Every run lands on the line's first displayed row, which is then copied over the rest.
    int r0, r1;
    BYTE* first = FirstLineRow(&r0, &r1);
    // A line wholly outside the bitmap counts as written.
    if (first == NULL) return TRUE;
    if (m_nRotation == 0 && m_nBits == 1) {
      FillBlackRuns(first, BitmapWidth(), m_pBoundary, n);
    } else {
      for (int i = m_nBits == 1 ? 1 : 0; i + 1 < n; i += step) {
        if (!RunDraws(i)) continue;
        const RECT c = MapRun(y, h, m_pBoundary[i], m_pBoundary[i + 1]);
        FillRow(first, c.left, c.right, m_pValue[i]);
      }
    }
    CopyFirstLineRow(r0, r1);
    return TRUE;
  }
  // In a quarter turn a run extends down the rows, so rows of one line differ and each run is
  // filled separately.
  for (int i = m_nBits == 1 ? 1 : 0; i + 1 < n; i += step) {
    if (!RunDraws(i)) continue;
    const RECT c = MapRun(y, h, m_pBoundary[i], m_pBoundary[i + 1]);
    FillRect(c.top, c.bottom, c.left, c.right, m_pValue[i]);
  }
  return TRUE;
}

BOOL CDisplayFilter::WriteLevels(const BYTE* level, int first, int last) {
  if (m_pBits != NULL && m_nRotation == 0 && m_nBits == 4) {
    int r0, r1;
    BYTE* row = FirstLineRow(&r0, &r1);
    if (row == NULL) return TRUE;
    FillGrayLevels(row, level, std::max(first, 0), std::min(last, BitmapWidth()));
    CopyFirstLineRow(r0, r1);
    return TRUE;
  }
  const int cap = m_nRunCapacity;
  if (m_pBoundary == NULL || cap < 2) return FALSE;
  int k = 0;
  m_pBoundary[0] = first;
  // Levels 0 0 3 3 1 from column 0 become boundaries 0 2 4 5 and values 0 3 1, with a run count of
  // 4. The count is of boundaries, one more than the runs. When the record is full, the remaining
  // columns are dropped.
  for (int j = first; j < last && k + 1 < cap;) {
    const int value = level[j];
    m_pValue[k] = value;
    while (++j < last && level[j] == value) {
    }
    m_pBoundary[++k] = j;
  }
  m_nRunCount = k + 1;
  return WriteLine();
}

int CDisplayFilter::GetPixel(int x, int y) const {
  if (m_pBits == NULL || x < 0 || y < 0 || x >= BitmapWidth() || y >= BitmapHeight()) return 0;
  const BYTE* row = m_pBits + size_t(MemoryRow(y)) * m_nStride;
  if (m_nBits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}

#if AFX_WINDOWS_TREE

BOOL CDisplayFilter::BeginDirect(CDC* dc, const RECT* rect) {
  // The pointer is kept, not owned, so the device context must outlive the painting until
  // EndDirect.
  m_pTargetDC = dc;
  m_rcTarget = *rect;
  if (m_pBits == NULL) {
    // Lines map into the target's own size when there is no bitmap.
    m_rcBitmap.left = m_rcBitmap.top = 0;
    m_rcBitmap.right = rect->right - rect->left;
    m_rcBitmap.bottom = rect->bottom - rect->top;
  }
  return rect->right > rect->left && rect->bottom > rect->top;
}

void CDisplayFilter::EndDirect() { m_pTargetDC = NULL; }

BOOL CDisplayFilter::PaintLine() {
  if (m_pTargetDC == NULL) return FALSE;
  const int n = m_nRunCount;
  if (m_pBoundary == NULL) return TRUE;
  const int y = m_nLine, h = std::max(m_nLineHeight, 1);
  const int W = BitmapWidth(), H = BitmapHeight();
  for (int i = m_nBits == 1 ? 1 : 0; i + 1 < n; i += m_nBits == 1 ? 2 : 1) {
    // Skipped runs leave the target as it is, so the background has to be there already.
    if (!RunDraws(i)) continue;
    RECT r = MapRun(y, h, m_pBoundary[i], m_pBoundary[i + 1]);
    r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, W), r.bottom = std::min<LONG>(r.bottom, H);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    const int x0 = m_rcTarget.left + r.left, y0 = m_rcTarget.top + r.top;
    if (m_nBits == 1) {
      m_pTargetDC->PatBlt(x0, y0, r.right - r.left, r.bottom - r.top, m_dwDirectRop);
    } else {
      CBrush brush(m_palette[std::min(m_pValue[i], 3)]);
      CBrush* old = m_pTargetDC->SelectObject(&brush);
      m_pTargetDC->PatBlt(x0, y0, r.right - r.left, r.bottom - r.top, PATCOPY);
      // The brush must be out of the device context before it is destroyed at the end of this
      // block.
      m_pTargetDC->SelectObject(old);
    }
  }
  return TRUE;
}

void CDisplayFilter::Draw(CDC* dc, const RECT* rect) {
  CRect clip;
  dc->GetClipBox(&clip);
  CRect part;
  if (!part.IntersectRect(&clip, rect)) return;
  // Blit expects coordinates relative to the bitmap: a clip starting at 150 in a rectangle
  // starting at 100 gives a left edge of 50.
  part.OffsetRect(-rect->left, -rect->top);
  Blit(dc, rect->left, rect->top, &part);
}

// Copies the rows of `part` (pixel coordinates of a bottom-up image of srcHeight rows with
// rows of `stride` bytes) through a compatible bitmap in bands, from the bottom up.
void CDisplayFilter::DrawRows(CDC* dc, const BYTE* bits, int stride, int x, int y, const RECT& part, int srcHeight) {
  const int width = stride * 8 / m_nBits;
  // Tries the whole part first, then halves the band height until a bitmap can be made, as in 100,
  // 50, 25, 13 and on down to 1; if one row fails too, nothing is drawn.
  int rows = std::min<int>(part.bottom - part.top, srcHeight);
  CBitmap bitmap;
  while (rows > 0 && !bitmap.CreateCompatibleBitmap(dc, width, rows)) rows = rows < 2 ? 0 : (rows + 1) / 2;
  if (rows <= 0) return;
  CDC mem;
  if (!mem.CreateCompatibleDC(dc)) return;
  // m_info is shared with the other drawing code, so the band's dimensions are put there
  // temporarily and restored after the loop.
  const LONG savedWidth = m_info.bmiHeader.biWidth, savedHeight = m_info.bmiHeader.biHeight;
  const DWORD savedSize = m_info.bmiHeader.biSizeImage;
  m_info.bmiHeader.biWidth = width;
  int bottom = part.bottom;
  while (bottom > part.top) {
    const int band = std::min(rows, bottom - int(part.top));
    const int top = bottom - band;
    // Displayed rows [top, bottom) are memory rows [srcHeight - bottom, srcHeight - top).
    const BYTE* src = bits + size_t(srcHeight - bottom) * stride;
    m_info.bmiHeader.biHeight = band;
    m_info.bmiHeader.biSizeImage = DWORD(band) * stride;
    ::SetDIBits(dc->GetSafeHdc(), (HBITMAP)bitmap.GetSafeHandle(), 0, UINT(band), src,
                reinterpret_cast<BITMAPINFO*>(&m_info), DIB_RGB_COLORS);
    // SetDIBits requires a bitmap that is not selected into a device context, hence selecting it
    // after the call and deselecting it before the next band.
    CBitmap* old = mem.SelectObject(&bitmap);
    dc->BitBlt(x + part.left, y + bottom - band, part.right - part.left, band, &mem, part.left, 0, SRCCOPY);
    mem.SelectObject(old);
    bottom = top;
  }
  m_info.bmiHeader.biWidth = savedWidth;
  m_info.bmiHeader.biHeight = savedHeight;
  m_info.bmiHeader.biSizeImage = savedSize;
}

void CDisplayFilter::Blit(CDC* dc, int x, int y, const RECT* partIn) {
  if (m_pBits == NULL || partIn == NULL) return;
  const int W = BitmapWidth(), H = BitmapHeight();
  CRect whole(0, 0, W, H), part;
  if (!part.IntersectRect(partIn, &whole)) return;
  CRect dest(part);
  dest.OffsetRect(x, y);
  if (!dc->RectVisible(&dest)) return;
  int oldStretch = 0;
  if (m_nBits == 1) oldStretch = dc->SetStretchBltMode(WHITEONBLACK);
  // Top-down bitmaps must take this branch, since DrawRows computes its source rows for bottom-up
  // storage.
  if (s_bFastDraw || dc->IsPrinting() || m_bTopDown) {
    // The origin of a bottom-up DIB is its lower left corner: with H = 100, displayed rows [10,
    // 30) start at source row 70.
    const int srcY = m_bTopDown ? part.top : H - part.bottom;
    ::StretchDIBits(dc->GetSafeHdc(), x + part.left, y + part.top, part.Width(), part.Height(), part.left, srcY,
                    part.Width(), part.Height(), m_pBits, reinterpret_cast<BITMAPINFO*>(&m_info), DIB_RGB_COLORS,
                    SRCCOPY);
  } else {
    // o is the byte offset of the 32-bit word holding the left column, and e the length up to the
    // end of the word holding the last one. For mono columns [100, 200), o is 12 and e is 16,
    // covering pixels 96 to 223. Whole words keep the scratch rows valid as DIB rows.
    const int o = (m_nBits * part.left) / 32 * 4;
    const int e = (m_nBits * part.right - 1) / 32 * 4 - o + 4;
    if (e == m_nStride) {
      DrawRows(dc, m_pBits, m_nStride, x, y, part, H);
    } else {
      // Only the bytes of the part's columns go through a scratch image, band by band.
      int rows = part.Height();
      HGLOBAL scratch = NULL;
      while (rows > 0 && (scratch = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, SIZE_T(e) * rows)) == NULL)
        rows = rows < 2 ? 0 : (rows + 1) / 2;
      BYTE* p = scratch != NULL ? static_cast<BYTE*>(::GlobalLock(scratch)) : NULL;
      if (p != NULL) {
        // Pixels cut off at the left, 96 in that example. They are subtracted from the part and
        // added back to x, so the destination stays the same.
        const int shift = o * 8 / m_nBits;
        CRect sub(part);
        sub.OffsetRect(-shift, 0);
        int bottom = part.bottom;
        while (bottom > part.top) {
          const int band = std::min(rows, bottom - int(part.top));
          for (int k = 0; k < band; ++k) {
            // Scratch memory row k holds displayed row bottom - 1 - k.
            const BYTE* src = m_pBits + size_t(MemoryRow(bottom - 1 - k)) * m_nStride + o;
            std::memcpy(p + size_t(k) * e, src, size_t(e));
          }
          CRect bandPart(sub.left, 0, sub.right, band);
          DrawRows(dc, p, e, x + shift, y + bottom - band, bandPart, band);
          bottom -= band;
        }
        ::GlobalUnlock(scratch);
      }
      if (scratch != NULL) ::GlobalFree(scratch);
    }
  }
  if (m_nBits == 1) dc->SetStretchBltMode(oldStretch);
}

#else

// With no device context to paint on, a line written without locked bits reports failure.
BOOL CDisplayFilter::PaintLine() { return FALSE; }

#endif

// The caller owns the returned filter. Masking makes 5 the same as 1 and -1 the same as 3. The
// cast gives both branches of each conditional a common pointer type.
CDisplayFilter* NewDisplayFilter(BOOL gray, int rotation) {
  switch (rotation & 3) {
    case 0:
      return gray ? static_cast<CDisplayFilter*>(new CGrayDisplayFilter0) : new CMonoDisplayFilter0;
    case 1:
      return gray ? static_cast<CDisplayFilter*>(new CGrayDisplayFilter90) : new CMonoDisplayFilter90;
    case 2:
      return gray ? static_cast<CDisplayFilter*>(new CGrayDisplayFilter180) : new CMonoDisplayFilter180;
    default:
      return gray ? static_cast<CDisplayFilter*>(new CGrayDisplayFilter270) : new CMonoDisplayFilter270;
  }
}
