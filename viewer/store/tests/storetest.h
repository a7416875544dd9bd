// Helpers of the working store's tests.
#pragma once

#include "viewtest.h"

namespace storetest {

// Each row y has one black run at a place of its own, so decoded rows tell which source row
// they came from.
inline viewtest::Page MarkedPage(int width, int height) {
  viewtest::Page pg(width, height);
  for (int y = 0; y < height; ++y) pg.Span(4 * y, 4 * y + 3, y);
  return pg;
}

}  // namespace storetest
