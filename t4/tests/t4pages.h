// Test pages for the T.4 codec: bitmaps that look like real fax pages (text, halftone,
// line art) and lines that test the coding's corners, with conversions between bitmap
// rows and the line representation. Shared by the tests and the benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace t4test {

// A bilevel page: 1 = black, first pel in the top bit of the first byte of a row.
struct Page {
  int width = 1728;
  int height = 0;
  int stride = 216;
  std::vector<uint8_t> bits;

  Page() = default;
  Page(int w, int h) : width(w), height(h), stride((w + 7) / 8), bits(size_t(stride) * h, 0) {}
  uint8_t* Row(int y) { return &bits[size_t(y) * stride]; }
  const uint8_t* Row(int y) const { return &bits[size_t(y) * stride]; }
  void Set(int x, int y) {
    if (x >= 0 && x < width && y >= 0 && y < height) Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
  }
  void Span(int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) Set(x, y);
  }
  bool Get(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
};

// Small deterministic generator (the same pages on every platform).
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // A number in [lo, hi]; lo when the range is empty.
  int Range(int lo, int hi) { return hi <= lo ? lo : lo + int(Next() % uint32_t(hi - lo + 1)); }
};

// Positions of a bitmap row: {0, change, ..., width}, white first.
inline std::vector<int32_t> RowToPositions(const uint8_t* row, int width) {
  std::vector<int32_t> p{0};
  int colour = 0;
  for (int x = 0; x < width; ++x) {
    const int pel = (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (pel != colour) {
      p.push_back(x);
      colour = pel;
    }
  }
  p.push_back(width);
  return p;
}

// Positions of every row of a page.
inline std::vector<std::vector<int32_t>> PageLines(const Page& pg) {
  std::vector<std::vector<int32_t>> lines;
  for (int y = 0; y < pg.height; ++y) lines.push_back(RowToPositions(pg.Row(y), pg.width));
  return lines;
}

inline void PositionsToRow(const int32_t* p, int count, int width, uint8_t* row) {
  std::memset(row, 0, size_t((width + 7) / 8));
  for (int k = 2; k <= count; k += 2)
    for (int x = p[k - 1]; x < p[k] && x < width; ++x) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// The true colour changes of a line: what two lines that look the same have in common.
inline std::vector<int32_t> Canonical(const int32_t* p, int count, int width) {
  std::vector<int32_t> c{0};
  std::vector<int32_t> ch;
  for (int k = 1; k <= count; ++k) {
    if (p[k] >= width) break;
    if (!ch.empty() && ch.back() == p[k])
      ch.pop_back();
    else
      ch.push_back(p[k]);
  }
  c.insert(c.end(), ch.begin(), ch.end());
  c.push_back(width);
  return c;
}

// Typed text: bands of glyph-like strokes with margins and paragraph gaps.
inline Page MakeTextPage(int width, int height, bool fine, uint32_t seed) {
  Page pg(width, height);
  Rng rng(seed);
  const int scale = fine ? 2 : 1;
  const int lineHeight = 14 * scale, glyphHeight = 9 * scale;
  for (int top = 60 * scale; top + lineHeight < height - 60 * scale; top += lineHeight) {
    if (rng.Range(0, 9) == 0) continue;  // paragraph gap
    int x = 120 + rng.Range(0, 2) * 40;
    const int right = width - 120 - rng.Range(0, 300);
    while (x < right) {
      const int w = rng.Range(7, 14);
      if (rng.Range(0, 5) == 0) {  // word gap
        x += w;
        continue;
      }
      const uint32_t shape = rng.Next();
      for (int dy = 0; dy < glyphHeight; ++dy) {
        const int y = top + dy;
        if (shape & 1) pg.Span(x, x + 2, y);                           // left stem
        if (shape & 2) pg.Span(x + w - 3, x + w - 1, y);               // right stem
        if ((shape & 4) && dy < 2 * scale) pg.Span(x, x + w - 1, y);   // top bar
        if ((shape & 8) && dy >= glyphHeight - 2 * scale) pg.Span(x, x + w - 1, y);
        if ((shape & 16) && dy >= glyphHeight / 2 - scale && dy < glyphHeight / 2 + scale)
          pg.Span(x, x + w - 1, y);                                    // middle bar
        if (shape & 32) pg.Set(x + (dy * (w - 2)) / glyphHeight, y);  // diagonal
      }
      x += w + 2;
    }
  }
  return pg;
}

// A photograph dithered with an 8x8 ordered matrix: many short runs.
inline Page MakeHalftonePage(int width, int height, bool fine, uint32_t seed) {
  static const int kBayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  Page pg(width, height);
  Rng rng(seed);
  const double fx = 0.004 + rng.Range(0, 10) * 0.0005, fy = fine ? 0.003 : 0.006;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double v = 0.5 + 0.25 * std::sin(x * fx) * std::cos(y * fy) +
                       0.2 * std::sin((x + y) * 0.011);
      const int level = int(v * 64);
      if (level > kBayer[y & 7][x & 7]) pg.Set(x, y);
    }
  }
  return pg;
}

// A photograph (soft gradients, round shapes, fine texture) dithered by error diffusion:
// runs of one to a few pels in no regular pattern, the densest coding of a real page.
inline Page MakePhotoPage(int width, int height, bool fine, uint32_t seed) {
  Page pg(width, height);
  Rng rng(seed);
  struct Blob { double x, y, r, v; };
  std::vector<Blob> blobs;
  for (int i = 0; i < 12; ++i)
    blobs.push_back({double(rng.Range(0, width)), double(rng.Range(0, height)),
                     double(rng.Range(80, 400)) * (fine ? 1.0 : 0.7), rng.Range(-40, 40) / 100.0});
  const double yscale = fine ? 1.0 : 2.0;  // the same picture at both resolutions
  std::vector<float> err(size_t(width) + 2, 0.f), next(size_t(width) + 2, 0.f);
  for (int y = 0; y < height; ++y) {
    std::fill(next.begin(), next.end(), 0.f);
    for (int x = 0; x < width; ++x) {
      double v = 0.35 + 0.3 * x / width + 0.15 * std::sin(y * yscale * 0.004);
      for (const Blob& b : blobs) {
        const double dx = x - b.x, dy = (y - b.y) * yscale, d2 = (dx * dx + dy * dy) / (b.r * b.r);
        if (d2 < 1) v += b.v * (1 - d2);
      }
      v += ((rng.Next() & 255) - 127.5) / 2000.0;  // grain
      v = v < 0 ? 0 : (v > 1 ? 1 : v);
      const double want = v + err[size_t(x) + 1];
      const int black = want > 0.5 ? 1 : 0;
      if (black) pg.Set(x, y);
      const double e = want - black;  // Floyd-Steinberg: 7/16 right, 3, 5, 1 below
      err[size_t(x) + 2] += float(e * 7 / 16);
      next[size_t(x)] += float(e * 3 / 16);
      next[size_t(x) + 1] += float(e * 5 / 16);
      next[size_t(x) + 2] += float(e * 1 / 16);
    }
    std::swap(err, next);
  }
  return pg;
}

// White noise: every pel black or white at random, the worst case of any coding.
inline Page MakeNoisePage(int width, int height, uint32_t seed) {
  Page pg(width, height);
  Rng rng(seed);
  for (auto& b : pg.bits) b = uint8_t(rng.Next() >> 11);
  const int tail = width & 7;  // pels past the width stay white
  if (tail)
    for (int y = 0; y < height; ++y) pg.Row(y)[pg.stride - 1] &= uint8_t(0xFF << (8 - tail));
  return pg;
}

// Drawings: frames, straight lines at many angles and circles, two pels thick.
inline Page MakeLineArtPage(int width, int height, bool fine, uint32_t seed) {
  Page pg(width, height);
  Rng rng(seed);
  auto dot = [&](int x, int y) {
    pg.Set(x, y);
    pg.Set(x + 1, y);
    pg.Set(x, y + 1);
    pg.Set(x + 1, y + 1);
  };
  auto line = [&](int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      dot(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  };
  // Margins that fit small pages too: every point drawn lies on the page, so no line is
  // longer than the page's diagonal.
  const int mx = std::min(100, width / 4), my = std::min(100, height / 4);
  for (int i = 0; i < 8; ++i) {  // frames
    const int x = 40 + i * 10, y = 40 + i * 10;
    if (2 * x >= width || 2 * y >= height) break;
    line(x, y, width - 1 - x, y);
    line(x, height - 1 - y, width - 1 - x, height - 1 - y);
    line(x, y, x, height - 1 - y);
    line(width - 1 - x, y, width - 1 - x, height - 1 - y);
  }
  for (int i = 0; i < 60; ++i)
    line(rng.Range(mx, width - 1 - mx), rng.Range(my, height - 1 - my), rng.Range(mx, width - 1 - mx),
         rng.Range(my, height - 1 - my));
  const int cxm = std::min(200, width / 3), cym = std::min(200, height / 3);
  for (int i = 0; i < 25; ++i) {
    const int cx = rng.Range(cxm, width - 1 - cxm), cy = rng.Range(cym, height - 1 - cym);
    const int r = std::min(rng.Range(20, 180) * (fine ? 2 : 1) / 2, std::min(cxm, cym));
    for (int a = 0; a < 720; ++a)
      dot(cx + int(r * std::cos(a * 3.14159265358979 / 360)), cy + int(r * std::sin(a * 3.14159265358979 / 360) * (fine ? 1 : 0.5)));
  }
  return pg;
}

// Lines that test the corners of the coding, over and over: a line starting black, lines
// changing colour at every pel (starting white and black), all white, all black, one black
// pel at each end, long and short runs, each line also preceded by its neighbours so that
// two-dimensional coding meets them as reference lines.
inline Page MakeEdgeCasePage(int width, int height, uint32_t seed) {
  Page pg(width, height);
  Rng rng(seed);
  for (int y = 0; y < height; ++y) {
    switch ((y + (y / 7)) % 12) {
      case 0: break;                                   // all white
      case 1: pg.Span(0, width, y); break;             // all black
      case 2: pg.Span(0, 100 + y % 5, y); break;       // starts black
      case 3:
        for (int x = 0; x < width; x += 2) pg.Set(x, y);  // every pel, starting black
        break;
      case 4:
        for (int x = 1; x < width; x += 2) pg.Set(x, y);  // every pel, starting white
        break;
      case 5: pg.Set(0, y); pg.Set(width - 1, y); break;
      case 6: pg.Span(width - 1 - y % 9, width, y); break;  // ends black
      case 7: pg.Span(1, width - 1, y); break;
      case 8:
        for (int x = 0; x < width;) {  // random runs of every length
          const int r = rng.Range(1, rng.Range(0, 3) == 0 ? 1700 : 40);
          if (rng.Next() & 1) pg.Span(x, x + r, y);
          x += r;
        }
        break;
      case 9: pg.Span(0, 3, y); pg.Span(5, 64, y); pg.Span(128, 1728 < width ? 1728 : width, y); break;
      case 10:
        for (int x = 0; x < width; x += 4) pg.Span(x + (y & 3), x + (y & 3) + 1, y);
        break;
      default: pg.Span(y % 50, y % 50 + 63, y); pg.Span(700, 700 + 64 + y % 3, y); break;
    }
  }
  return pg;
}

}  // namespace t4test
