#include "pagescale.h"

#include <algorithm>
#include <vector>

namespace {

BOOL NeverYield() { return FALSE; }

// Smallest s of 0 ... 8 with den << s >= num (magnification).
int MagnifyShift(int num, int den) {
  int s = 0;
  while (s < 8 && (long long)den << s < num) ++s;
  return s;
}

// First s of 0 ... 7 with num << s == den, or 8 when the reduction is no power of two.
int ReduceShift(int num, int den) {
  for (int s = 0; s < 8; ++s)
    if ((long long)num << s == den) return s;
  return 8;
}

inline int Scale(long long v, int num, int den) { return int(v * num / den); }

// The black pels of the lines of an output row are counted from the ends of their runs: a
// line is black from a run's start on, one line fewer from its end. Each end adds +1 or -1
// at its pel in `step`; the lines black at a pel are the sum of the steps up to it. The ends
// of one line are all at different pels, so noting them never waits on a store just made to
// the same place, as adding coverage column by column would.

// Notes the black runs of a line (boundaries p[0 ... n-1], runs 1, 3, 5 ... black) in `step`,
// their ends clamped to `limit` (the pels beyond the last column cover nothing), and widens
// the pels [*lo, *hi] noted. Works in locals: the stores could otherwise alias them.
void AddRunEnds(const int* p, int n, int limit, int* step, int* lo, int* hi) {
  int noteLo = *lo, noteHi = *hi;
  for (int i = 1; i + 1 < n; i += 2) {
    int a = p[i], b = p[i + 1];
    if (!(0 <= a && a < b)) continue;
    a = std::min(a, limit);
    b = std::min(b, limit);
    step[a] += 1;
    step[b] -= 1;
    noteLo = std::min(noteLo, a);
    noteHi = std::max(noteHi, b);
  }
  *lo = noteLo, *hi = noteHi;
}

// The levels of the columns of `span` pels holding pels [lo, hi] of `step` into level[]
// (coverage c has the level lt[min(c, top)]), clearing the steps for the next row. The span
// is a constant for the reduction to a half, the most used, and else taken as given.
template <int kSpan>
void LevelsFromRunEnds(int* step, int lo, int hi, int s, const unsigned char* lt, int top, BYTE* level) {
  const int span = kSpan > 0 ? kSpan : 1 << s;
  const int j0 = lo >> s, j1 = (hi >> s) + 1;
  int black = 0;  // lines black at the pel
  for (int j = j0; j < j1; ++j) {
    const int* x = step + size_t(j) * span;
    int c = 0;
    for (int k = 0; k < span; ++k) c += black += x[k];
    level[j] = lt[c < top ? c : top];
  }
  std::fill(step + size_t(j0) * span, step + size_t(j1) * span, 0);
}

}  // namespace

CPageScaler::CPageScaler()
    : m_pSource(NULL), m_pDisplay(NULL), m_nNum(1), m_nDen(1), m_bAntiAlias(FALSE), m_nOutputWidth(0),
      m_pfnShouldYield(NeverYield) {
  ClearPending();
}

int CPageScaler::LineStart(int line) const {
  return Scale((long long)line * m_pSource->m_nLineHeight, m_nNum, m_nDen);
}

int CPageScaler::LineEnd(int line) const {
  return Scale((long long)(line + 1) * m_pSource->m_nLineHeight, m_nNum, m_nDen);
}

void CPageScaler::PlaceLine(int y0, int y1) {
  m_pDisplay->m_nLine = y0;
  m_pDisplay->m_nLineHeight = std::max(1, y1 - y0);
}

BOOL CPageScaler::MustStop(int y0, int y1, int target) const {
  if (y1 >= target) return TRUE;
  return y1 > y0 && m_pfnShouldYield != NULL && m_pfnShouldYield();
}

BOOL CPageScaler::Emit(int y0, int y1, int target) {
  PlaceLine(y0, y1);
  m_pDisplay->WriteLine();
  return MustStop(y0, y1, target);
}

BOOL CPageScaler::RenderTo(int target) {
  if (!IsPending()) return TRUE;
  if (m_nNum <= 0 || m_nDen <= 0 || m_pSource == NULL || m_pDisplay == NULL || m_pSource->m_nLineHeight <= 0) {
    ClearPending();
    return TRUE;
  }
  const int top = m_rcPending.top;
  int line = m_pSource->m_nLine + 1;
  if (LineStart(line) > top || LineEnd(line) < top)
    line = int((long long)top * m_nDen / m_nNum / m_pSource->m_nLineHeight);
  while (LineEnd(line) <= top && LineStart(line) < top) ++line;
  if (!m_pSource->SeekLine(line)) {
    ClearPending();
    return TRUE;
  }
  int reached;
  if (m_nNum / m_nDen >= 1)
    reached = Magnify(target);
  else if (m_bAntiAlias && m_pDisplay->GetLevels() > 2)  // a one-bit bitmap has no grey
    reached = ReduceAntiAliased(target);
  else
    reached = Reduce(target);
  m_rcPending.top = std::max<LONG>(m_rcPending.top, reached);
  if (m_pSource->IsEndOfData() || m_rcPending.top >= m_rcPending.bottom) ClearPending();
  return !IsPending();
}

int CPageScaler::Magnify(int target) {
  const int s = MagnifyShift(m_nNum, m_nDen);
  const BOOL exact = (long long)m_nDen << s == m_nNum;
  for (;;) {
    if (!m_pSource->ReadLine()) return target;
    const int line = m_pSource->m_nLine;
    const int y0 = LineStart(line), y1 = LineEnd(line);
    const int* p = m_pSource->m_pBoundary;
    int* q = m_pDisplay->m_pBoundary;
    const int n = m_pSource->m_nRunCount, cap = m_pDisplay->m_nRunCapacity;
    int pairs = 0;
    if (cap > 0) q[0] = 0;
    for (int i = 1; i + 1 < n && 2 * pairs + 2 < cap; i += 2, ++pairs) {
      if (exact) {
        q[1 + 2 * pairs] = p[i] << s;
        q[2 + 2 * pairs] = p[i + 1] << s;
      } else {
        q[1 + 2 * pairs] = Scale(p[i], m_nNum, m_nDen);
        q[2 + 2 * pairs] = Scale(p[i + 1], m_nNum, m_nDen);
      }
    }
    m_pDisplay->m_nRunCount = cap > 0 ? 1 + 2 * pairs : 0;
    if (Emit(y0, y1, target)) return y1;
  }
}

int CPageScaler::Reduce(int target) {
  const int s = ReduceShift(m_nNum, m_nDen);
  for (;;) {
    if (!m_pSource->ReadLine()) return target;
    const int line = m_pSource->m_nLine;
    const int y0 = LineStart(line), y1 = LineEnd(line);
    const int* p = m_pSource->m_pBoundary;
    int* q = m_pDisplay->m_pBoundary;
    const int n = m_pSource->m_nRunCount, cap = m_pDisplay->m_nRunCapacity;
    int pairs = 0;
    if (cap > 0) q[0] = 0;
    for (int i = 1; i + 1 < n; i += 2) {
      const int a = p[i], b = p[i + 1];
      if (a >= b) continue;
      int a2, b2;
      if (s < 8) {
        a2 = a >> s;
        b2 = ((b - 1) >> s) + 1;
      } else {
        a2 = Scale(a, m_nNum, m_nDen);
        b2 = Scale(b - 1, m_nNum, m_nDen) + 1;
      }
      if (pairs > 0 && a2 <= q[2 * pairs]) {
        q[2 * pairs] = std::max(q[2 * pairs], b2);  // touches the run before: one span
      } else if (2 * pairs + 2 < cap) {
        q[1 + 2 * pairs] = a2;
        q[2 + 2 * pairs] = b2;
        ++pairs;
      }
    }
    m_pDisplay->m_nRunCount = cap > 0 ? 1 + 2 * pairs : 0;
    if (Emit(y0, y1, target)) return y1;
  }
}

int CPageScaler::ReduceAntiAliased(int target) {
  const int C = m_nOutputWidth;
  if (C <= 0) return target;
  const int levels = m_pDisplay->GetLevels() - 1;
  const int s = ReduceShift(m_nNum, m_nDen);
  // The level of every column of a row (and of column C, which the walk over the steps may
  // reach), handed to the display filter for the columns the row's lines touched,
  // [first, last).
  std::vector<BYTE> level(size_t(C) + 1, 0);
  int first = C, last = 0, lines = 0;

  // A reduction by a power of two gives every column the same span, 1 << s pels: the black
  // pels come from the runs' ends (a step for every pel of the columns and column C), and
  // the level of a coverage from a table, built again only when the row's line count
  // changes it.
  const int limit = s < 8 ? C << s : 0;
  std::vector<int> step(s < 8 ? size_t(C + 1) << s : 0, 0);
  int stepLo = limit, stepHi = -1;
  std::vector<unsigned char> levelTable;
  long long tableSpan = -1;

  // Other reductions add the black pels of each column between the column edges, clearing
  // only the columns a row touched for the next.
  std::vector<int> edge, cover;
  if (s == 8) {
    edge.resize(size_t(C) + 1);
    for (int j = 0; j <= C; ++j) edge[size_t(j)] = int((long long)j * m_nDen / m_nNum);
    cover.assign(size_t(C), 0);
  }
  auto accumulate = [&]() {
    ++lines;
    const int* p = m_pSource->m_pBoundary;
    const int n = m_pSource->m_nRunCount;
    if (s < 8) {
      AddRunEnds(p, n, limit, step.data(), &stepLo, &stepHi);
      return;
    }
    for (int i = 1; i + 1 < n; i += 2) {
      int a = p[i];
      const int b = p[i + 1];
      if (!(0 <= a && a < b)) continue;
      int j = Scale(a, m_nNum, m_nDen);
      if (j >= C) continue;
      first = std::min(first, j);
      while (a < b && j < C) {
        cover[size_t(j)] += std::min(b, edge[size_t(j) + 1]) - a;
        a = edge[size_t(j) + 1];
        ++j;
      }
      last = std::max(last, j);
    }
  };
  auto levelOf = [&](int j) {
    if (cover[size_t(j)] < 1) return 0;
    const long long w = (long long)(edge[size_t(j) + 1] - edge[size_t(j)]) * lines;
    if (w <= 0) return levels;
    return int(std::min<long long>(levels, (levels * (long long)cover[size_t(j)] + w - 1) / w));
  };

  for (;;) {
    if (!m_pSource->ReadLine()) return target;
    int line = m_pSource->m_nLine;
    const int y0 = LineStart(line);
    first = C, last = 0, lines = 0;
    accumulate();
    int y1 = LineEnd(line);
    while (y1 == y0 && m_pSource->ReadLine()) {
      line = m_pSource->m_nLine;
      accumulate();
      y1 = LineEnd(line);
    }
    if (s < 8) {
      if (stepLo <= stepHi) {
        const long long span = (long long)lines << s;
        if (span != tableSpan) {
          // Coverage 0 ... span in levels of the share covered, rounded up.
          levelTable.assign(size_t(span) + 1, 0);
          for (long long c = 1; c <= span; ++c)
            levelTable[size_t(c)] = (unsigned char)std::min<long long>(levels, (levels * c + span - 1) / span);
          tableSpan = span;
        }
        // Overlapping runs of a line could cover a column more than fully: the full level.
        if (s == 1)
          LevelsFromRunEnds<2>(step.data(), stepLo, stepHi, s, levelTable.data(), int(span), level.data());
        else
          LevelsFromRunEnds<0>(step.data(), stepLo, stepHi, s, levelTable.data(), int(span), level.data());
        // From the column of the first pel noted to that of the last black one.
        first = stepLo >> s;
        last = std::min(C, ((stepHi - 1) >> s) + 1);
      }
      stepLo = limit, stepHi = -1;
    } else if (first < last) {
      for (int j = first; j < last; ++j) level[size_t(j)] = BYTE(levelOf(j));
      std::fill(cover.begin() + first, cover.begin() + last, 0);
    }
    if (first < last) {
      PlaceLine(y0, y1);
      m_pDisplay->WriteLevels(level.data(), first, last);
    }
    if (MustStop(y0, y1, target)) return y1;
  }
}
