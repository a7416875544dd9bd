// Helpers of the working store's tests.
#pragma once

#include <memory>

#include "viewtest.h"
#ifdef _WIN32
#include "faxdoc.h"
#endif

namespace storetest {

// Each row y has one black run at a place of its own, so decoded rows tell which source row
// they came from.
inline viewtest::Page MarkedPage(int width, int height) {
  viewtest::Page pg(width, height);
  for (int y = 0; y < height; ++y) pg.Span(4 * y, 4 * y + 3, y);
  return pg;
}

#ifdef _WIN32
// Whether line `line` of the page's image is black from x0 to x1 (one run covers them).
inline bool BlackRun(CFaxPage* page, int line, int x0, int x1) {
  std::unique_ptr<CDataFilter> d(page->OpenDataFilter(0));
  if (!d) return false;
  d->BeginRead();
  while (d->ReadLine())
    if (d->m_nLine == line) {
      for (int i = 0; i + 1 < d->m_nRunCount; ++i)
        if (d->m_pValue[i] == 1 && d->m_pBoundary[i] <= x0 && d->m_pBoundary[i + 1] >= x1) return true;
      return false;
    }
  return false;
}
#endif

}  // namespace storetest
