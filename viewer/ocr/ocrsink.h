// The page sink of the OCR adapter: a data filter that merges page lines into a zero-filled
// 1-bit bitmap held in global memory, stored top row first (the first row in memory is the
// top line of the page), rows padded to 32 bits, bit value 1 black and bit 7 of a byte its
// leftmost pixel. A line's black runs are the odd runs of its record, [p[i], p[i+1]) for
// i = 1, 3, 5, ...; a line of height h fills h rows from row m_nLine.
#pragma once

#include <afx.h>

#include "filter.h"

class COcrPageSink : public CDataFilter {
 public:
  COcrPageSink();
  virtual ~COcrPageSink();

  // A zero-filled bitmap of the rectangle's size, locked; FALSE when the rectangle is empty
  // or no memory can be had.
  BOOL CreateBits(const RECT* pRect);
  void FreeBits();
  BYTE* GetBits() const { return m_pBits; }
  int GetStride() const { return m_nStride; }
  int GetBitmapWidth() const { return m_rect.right - m_rect.left; }
  int GetBitmapHeight() const { return m_rect.bottom - m_rect.top; }

  // Merges the current line into the bitmap: 1 when written, 0 with nothing to write to or
  // fewer than three run entries.
  virtual BOOL WriteLine() override;

 private:
  RECT m_rect;
  HGLOBAL m_hMem;
  BYTE* m_pBits;
  int m_nStride;
  DWORD m_dwSize;
};
