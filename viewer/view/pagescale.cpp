#include "pagescale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Adds the black pels of a line's runs (boundaries p[0 ... n-1], runs 1, 3, 5 ... black) to
// the coverage cv of C columns of 1 << s pels each, and widens [*lo, *hi) to the columns it
// touched. The first and the last run taken (0 <= start < end) give *runStart and *runEnd.
// A start at the page's last pels can map to column C itself, which has no cell. Works in
// locals: the stores into the coverage could otherwise alias them.
void AddCoverage(const int* p, int n, int s, int C, int* cv, int* lo, int* hi, int* runStart, int* runEnd) {
  int touchedLo = *lo, touchedHi = *hi, start = *runStart, end = *runEnd;
  const int span = 1 << s;
  for (int i = 1; i + 1 < n; i += 2) {
    const int a = p[i], b = p[i + 1];
    if (!(0 <= a && a < b)) continue;
    if (start < 0) start = a;
    end = b;
    int j = a >> s;
    if (j >= C) continue;
    touchedLo = std::min(touchedLo, j);
    const int jl = (b - 1) >> s;  // the column of the run's last pel
    if (jl == j) {
      cv[j] += b - a;
      touchedHi = std::max(touchedHi, j + 1);
      continue;
    }
    cv[j] += ((j + 1) << s) - a;
    const int stop = std::min(jl, C);
    for (++j; j < stop; ++j) cv[j] += span;
    if (jl < C) {
      cv[jl] += b - (jl << s);
      touchedHi = std::max(touchedHi, jl + 1);
    } else {
      touchedHi = C;
    }
  }
  *lo = touchedLo, *hi = touchedHi, *runStart = start, *runEnd = end;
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

BOOL CPageScaler::Emit(int y0, int y1, int target) {
  m_pDisplay->m_nLine = y0;
  m_pDisplay->m_nLineHeight = std::max(1, y1 - y0);
  m_pDisplay->WriteLine();
  if (y1 >= target) return TRUE;
  return y1 > y0 && m_pfnShouldYield != NULL && m_pfnShouldYield();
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
  else if (m_bAntiAlias)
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
  std::vector<int> edge(size_t(C) + 1);
  for (int j = 0; j <= C; ++j) edge[size_t(j)] = int((long long)j * m_nDen / m_nNum);
  std::vector<int> cover(static_cast<size_t>(C), 0);
  int first = C, last = 0, lines = 0;
  // Columns whose coverage the lines of the current output row touched: only they are
  // cleared for the next row.
  int touchedLo = C, touchedHi = 0;
  // A reduction by a power of two gives every column the same span, 1 << s pels: the level
  // of a coverage then comes from a table, built again only when the row's line count
  // changes it.
  std::vector<unsigned char> levelTable;
  long long tableSpan = -1;

  auto accumulate = [&]() {
    ++lines;
    const int* p = m_pSource->m_pBoundary;
    const int n = m_pSource->m_nRunCount;
    int runStart = -1, runEnd = -1;
    if (s < 8) {
      AddCoverage(p, n, s, C, cover.data(), &touchedLo, &touchedHi, &runStart, &runEnd);
    } else {
      for (int i = 1; i + 1 < n; i += 2) {
        int a = p[i];
        const int b = p[i + 1];
        if (!(0 <= a && a < b)) continue;
        if (runStart < 0) runStart = a;
        runEnd = b;
        int j = Scale(a, m_nNum, m_nDen);
        if (j >= C) continue;
        touchedLo = std::min(touchedLo, j);
        while (a < b && j < C) {
          cover[size_t(j)] += std::min(b, edge[size_t(j) + 1]) - a;
          a = edge[size_t(j) + 1];
          ++j;
        }
        touchedHi = std::max(touchedHi, j);
      }
    }
    if (runStart >= 0) {
      first = std::min(first, Scale(runStart, m_nNum, m_nDen));
      last = std::max(last, Scale(runEnd, m_nNum, m_nDen) + 1);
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
    if (touchedLo < touchedHi) std::fill(cover.begin() + touchedLo, cover.begin() + touchedHi, 0);
    touchedLo = C, touchedHi = 0;
    first = C, last = 0, lines = 0;
    accumulate();
    int y1 = LineEnd(line);
    while (y1 == y0 && m_pSource->ReadLine()) {
      line = m_pSource->m_nLine;
      accumulate();
      y1 = LineEnd(line);
    }
    first = std::max(first, 0);
    last = std::min(last, C);
    if (first < last) {
      int* q = m_pDisplay->m_pBoundary;
      int* v = m_pDisplay->m_pValue;
      const int cap = m_pDisplay->m_nRunCapacity;
      int k = 0;
      if (cap > 0) q[0] = first;
      int j = first;
      if (s < 8) {
        const long long span = (long long)lines << s;
        if (span != tableSpan) {
          // Coverage 0 ... span in levels as levelOf gives them.
          levelTable.assign(size_t(span) + 1, 0);
          for (long long c = 1; c <= span; ++c)
            levelTable[size_t(c)] = (unsigned char)std::min<long long>(levels, (levels * c + span - 1) / span);
          tableSpan = span;
        }
        const unsigned char* lt = levelTable.data();
        const int* cv = cover.data();
        // Overlapping runs of a line could cover a column more than fully: the full level.
        const int top = int(span);
        auto levelAt = [&](int c) { return lt[c < top ? c : top]; };
        while (j < last && k + 1 < cap) {
          const int level = levelAt(cv[j]);
          v[k] = level;
          ++j;
          if (level == 0) {
            // Level 0 is no coverage at all: white stretches go by eight columns at a time.
            for (uint64_t w[4]; j + 8 <= last; j += 8) {
              std::memcpy(w, cv + j, sizeof w);
              if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
            }
          }
          while (j < last && levelAt(cv[j]) == level) ++j;
          q[++k] = j;
        }
      } else {
        while (j < last && k + 1 < cap) {
          const int level = levelOf(j);
          v[k] = level;
          ++j;
          while (j < last && levelOf(j) == level) ++j;
          q[++k] = j;
        }
      }
      m_pDisplay->m_nRunCount = cap > 0 ? k + 1 : 0;
      if (Emit(y0, y1, target)) return y1;
    } else if (y1 >= target || (y1 > y0 && m_pfnShouldYield != NULL && m_pfnShouldYield())) {
      return y1;
    }
  }
}
