/*
 * Computes zoom steps, page rows and scroll units, keeping no state between calls. Zooms are
 * fractions compared by 64-bit cross-multiplication, so no rounding enters. LayoutPages stores
 * each page's position and the row navigation reads it back, so the layout must run first.
 */
#include "viewlayout.h"

#include <algorithm>

namespace viewlayout {

const int kSteps[kStepCount][2] = {{625, 10000}, {125, 1000}, {250, 1000}, {500, 1000}, {1000, 1000}, {2000, 1000}};

void ClampZoom(int* num, int* den) {
  if (*den <= 0) *num = 0, *den = 1;
  // Also catches the 0/1 set just above, which the lower bound would turn into 1/100.
  if (*num == 0) return;
  if ((long long)*num * 1000 > (long long)*den * 2000) {
    *num = kSteps[kStepCount - 1][0], *den = kSteps[kStepCount - 1][1];
  } else if ((long long)*num * 100 < *den) {
    *num = 1, *den = 100;
  }
}

BOOL StepAbove(int num, int den, int* outNum, int* outDen) {
  // The comparison is strict, so a zoom already on a step moves on: 1000/1000 gives 2000/1000.
  for (int i = 0; i < kStepCount; ++i)
    if ((long long)kSteps[i][0] * den > (long long)num * kSteps[i][1]) {
      *outNum = kSteps[i][0], *outDen = kSteps[i][1];
      return TRUE;
    }
  return FALSE;
}

BOOL StepBelow(int num, int den, int* outNum, int* outDen) {
  for (int i = kStepCount - 1; i >= 0; --i)
    if ((long long)kSteps[i][0] * den < (long long)num * kSteps[i][1]) {
      *outNum = kSteps[i][0], *outDen = kSteps[i][1];
      return TRUE;
    }
  return FALSE;
}

CSize LayoutPages(const std::vector<CPageGeometry*>& pages, int clientWidth, int sx, int sy) {
  int x = sx, y = sy, rowHeight = 0, width = 0;
  for (CPageGeometry* p : pages) {
    const CSize d = p->GetDisplayedSize();
    // A row's first page never wraps, however wide. With client 250, spacing 16 and pages 100
    // wide, the third needs 248 + 100 + 16 = 364 and wraps.
    if (x != sx && x + d.cx + sx > clientWidth) {
      y += rowHeight + sy;
      x = sx;
      rowHeight = 0;
    }
    p->SetScrollPos(x, y);
    x += d.cx + sx;
    width = std::max(width, x);
    rowHeight = std::max<int>(rowHeight, d.cy);
  }
  return CSize(width, pages.empty() ? 0 : y + rowHeight + sy);
}

int ScrollScale(int extent, int client, int* scrollSize) {
  int scale = 1;
  int e = extent - client;
  // Extent 184000 in client 600 leaves 183400, halved four times to 11462: scale 16.
  while (e > 16383) {
    scale *= 2;
    e /= 2;
  }
  *scrollSize = e + client;
  return scale;
}

int NextPageIndex(const std::vector<CPageGeometry*>& pages, int current) {
  if (current < 0 || current >= int(pages.size())) return -1;
  const int y = pages[size_t(current)]->GetScrollPos().y;
  for (size_t i = size_t(current) + 1; i < pages.size(); ++i)
    if (pages[i]->GetScrollPos().y != y) return int(i);
  return -1;
}

int PrevPageIndex(const std::vector<CPageGeometry*>& pages, int current) {
  if (current < 0 || current >= int(pages.size())) return -1;
  const int y = pages[size_t(current)]->GetScrollPos().y;
  // Walking backwards meets the previous row's last page first.
  for (int i = current - 1; i >= 0; --i)
    if (pages[size_t(i)]->GetScrollPos().y != y) return i;
  return -1;
}

}  // namespace viewlayout
