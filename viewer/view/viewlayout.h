// The fax view's arithmetic, apart from its window: the zoom steps and the zoom's clamping,
// pages laid out in rows across the client width, scroll units that grow in powers of two so
// that layouts far beyond the scroll bars' 16-bit range still fit, and the page rows that
// navigation moves between.
#pragma once

#include <afx.h>

#include <vector>

#include "pagegeom.h"

namespace viewlayout {

// The six zoom steps, smallest first (6.25 % to 200 %); the last is also the largest zoom.
const int kStepCount = 6;
extern const int kSteps[kStepCount][2];

// Zooms set by code stay within 1 % and the largest step; 0/d (not fitted yet) stays.
void ClampZoom(int* num, int* den);
// n/a == m/b, cross-multiplied.
inline bool SameZoom(int n, int d, int m, int b) { return (long long)n * b == (long long)m * d; }
// The first step above (or, from the largest down, below) the zoom; FALSE when none.
BOOL StepAbove(int num, int den, int* outNum, int* outDen);
BOOL StepBelow(int num, int den, int* outNum, int* outDen);

// Lays the pages out in rows across `clientWidth`: gives each its scroll position and
// returns the layout's extent.
CSize LayoutPages(const std::vector<CPageGeometry*>& pages, int clientWidth, int spacingX, int spacingY);

// Pixels per scroll unit for a layout `extent` wide shown in `client` pixels (1 or a power
// of two, so that the scroll range stays within 16383 units) and the scroll size in units.
int ScrollScale(int extent, int client, int* scrollSize);

// The first page of the next row and the last page of the previous row; -1 at the ends.
int NextPageIndex(const std::vector<CPageGeometry*>& pages, int current);
int PrevPageIndex(const std::vector<CPageGeometry*>& pages, int current);

// Runs `step` (which answers whether the client size changed) until the size stays or the
// bound is reached: a layout whose scroll bars appear and disappear in turn stops.
template <class F>
int Settle(F step, int bound = 4) {
  int rounds = 0;
  while (rounds < bound && step()) ++rounds;
  return rounds;
}

}  // namespace viewlayout
