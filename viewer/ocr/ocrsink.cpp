/*
 * Merges page lines, given as run boundaries, into a 1-bit bitmap in locked global memory.
 * CreateBits must succeed before WriteLine has anywhere to draw; it first frees the bitmap before
 * it, so one sink serves page after page. FreeBits returns to the empty state, where WriteLine
 * gives FALSE.
 */
#include "ocrsink.h"

#include <string.h>

namespace {

// Indexed by a pixel's place in its byte: the left mask runs from that pixel to the byte's end,
// the right mask from the byte's start through that pixel.
const BYTE kLeftMask[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const BYTE kRightMask[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

}  // namespace

COcrPageSink::COcrPageSink() : m_hMem(NULL), m_pBits(NULL), m_nStride(0), m_dwSize(0) {
  ::SetRectEmpty(&m_rect);
}

COcrPageSink::~COcrPageSink() { FreeBits(); }

BOOL COcrPageSink::CreateBits(const RECT* pRect) {
  FreeBits();
  if (pRect == NULL || pRect->right <= pRect->left || pRect->bottom <= pRect->top) return FALSE;
  const LONGLONG width = (LONGLONG)pRect->right - pRect->left;
  const LONGLONG height = (LONGLONG)pRect->bottom - pRect->top;
  const LONGLONG stride = (width + 31) / 32 * 4;
  // Computed in 64 bits, so a huge rectangle is refused here instead of wrapping in the int and
  // DWORD members.
  if (stride * height > 0x7FFFFFFF) return FALSE;
  m_hMem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)(stride * height));
  if (m_hMem == NULL) return FALSE;
  m_pBits = (BYTE*)::GlobalLock(m_hMem);
  if (m_pBits == NULL) {
    ::GlobalFree(m_hMem);
    m_hMem = NULL;
    return FALSE;
  }
  m_rect = *pRect;
  m_nWidth = (int)width;
  m_nStride = (int)stride;
  m_dwSize = (DWORD)(stride * height);
  return TRUE;
}

void COcrPageSink::FreeBits() {
  if (m_hMem != NULL) {
    if (m_pBits != NULL) ::GlobalUnlock(m_hMem);
    ::GlobalFree(m_hMem);
  }
  m_hMem = NULL;
  m_pBits = NULL;
  m_nStride = 0;
  m_dwSize = 0;
  ::SetRectEmpty(&m_rect);
}

BOOL COcrPageSink::WriteLine() {
  if (m_pBits == NULL || m_nRunCount < 3) return FALSE;
  const int width = GetBitmapWidth(), height = GetBitmapHeight();
  const int h = m_nLineHeight > 0 ? m_nLineHeight : 1;
  const int y = m_nLine;
  if (y < 0 || y >= height) return FALSE;
  BYTE* row = m_pBits + (size_t)y * m_nStride;
  for (int i = 1; i + 1 < m_nRunCount; i += 2) {
    int start = m_pBoundary[i], end = m_pBoundary[i + 1];
    if (start < 0) start = 0;
    if (end > width) end = width;
    if (end - 1 < start) continue;
    const int a = start / 8, b = (end - 1) / 8;
    // Run [3, 18) sets 0x1F in byte 0, 0xFF in byte 1 and 0xC0 in byte 2; run [2, 5) stays in one
    // byte, 0x3F & 0xF8 = 0x38.
    if (a < b) {
      row[a] |= kLeftMask[start % 8];
      memset(row + a + 1, 0xFF, (size_t)(b - a - 1));
      row[b] |= kRightMask[(end - 1) % 8];
    } else {
      row[a] |= kLeftMask[start % 8] & kRightMask[(end - 1) % 8];
    }
  }
  // The rows the line covers below its first, within the bitmap.
  for (int r = 1; r < h && y + r < height; ++r) memcpy(row + (size_t)r * m_nStride, row, (size_t)m_nStride);
  return TRUE;
}
