// Rendering a page image at a zoom: reads lines from a source data filter, scales their runs
// (magnification, reduction, or reduction with anti-aliasing into grey levels) and hands them
// to a display filter, from the pending top row down, in slices that stop when asked to give
// way. Rows and columns here are natural output coordinates: the zoomed page before rotation.
#pragma once

#include <afx.h>

#include "dispfilter.h"
#include "filter.h"

class CPageScaler {
 public:
  CPageScaler();

  // The source must be between BeginRead and EndRead, the display filter between BeginWrite
  // (with the source's run capacity) and EndWrite.
  CDataFilter* m_pSource;
  CDisplayFilter* m_pDisplay;
  int m_nNum, m_nDen;
  BOOL m_bAntiAlias;  // reductions in grey levels, when the display filter has them
  int m_nOutputWidth;  // columns of an output line: the zoomed width before rotation
  // What is still to be rendered; rows are output rows.
  RECT m_rcPending;
  // Asked between lines that added rows: TRUE when rendering must give way (input waiting).
  BOOL (*m_pfnShouldYield)();

  BOOL IsPending() const { return m_rcPending.right > m_rcPending.left && m_rcPending.bottom > m_rcPending.top; }
  void ClearPending() { m_rcPending.left = m_rcPending.top = m_rcPending.right = m_rcPending.bottom = 0; }

  // Renders from the pending top to `target` (an output row); TRUE when nothing is pending
  // any more.
  BOOL RenderTo(int target);

  // The scaling loops: each returns the output row reached.
  int Magnify(int target);
  int Reduce(int target);
  int ReduceAntiAliased(int target);

  // The output rows [first, end) of source line L.
  int LineStart(int line) const;
  int LineEnd(int line) const;

 private:
  // Places the display filter's line at output rows y0..y1.
  void PlaceLine(int y0, int y1);
  // TRUE when the loop must stop after output rows y0..y1: the target is reached, or
  // rendering must give way.
  BOOL MustStop(int y0, int y1, int target) const;
  // Writes the display filter's record as output line y0..y1; TRUE when the loop must stop.
  BOOL Emit(int y0, int y1, int target);
  int Height() const;
};
