// Helpers of the tests that check T.4 pages and bitmaps against the independent tools of
// this machine (netpbm, libtiff's fax2tiff, ImageMagick): running a tool, files in and out,
// and netpbm's raw images. Shared by the fax utility library's and the viewer's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "t4pages.h"

namespace t4test {

inline bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Fails the running test (never skips it) when a tool is missing.
#define T4_REQUIRE_TOOL(name) \
  if (!::t4test::HaveTool(name)) FAIL() << name << " is missing (tools/setup installs it)"

// Runs a shell command; its exit status, and in *output what it wrote to both streams. The
// command's own redirections stay its own.
inline int RunCommand(const std::string& cmd, std::string* output = nullptr) {
  FILE* f = popen(("(" + cmd + ") 2>&1").c_str(), "r");
  if (!f) return -1;
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  const int status = pclose(f);
  if (output) *output = out;
  return status;
}

// A path quoted for the shell (the tests' scratch paths hold no quotes).
inline std::string Q(const std::string& path) { return "'" + path + "'"; }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A raw netpbm image (P4, P5, P6) with its header parsed; the raster as stored.
struct Pnm {
  char kind = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> raster;
};

inline Pnm ReadPnm(const std::string& path) {
  const std::vector<uint8_t> d = ReadBytes(path);
  Pnm p;
  if (d.size() < 3 || d[0] != 'P') return p;
  p.kind = char(d[1]);
  int nums[3] = {0, 0, 0};
  const int want = p.kind == '4' ? 2 : 3;
  int got = 0;
  size_t i = 2;
  while (got < want && i < d.size()) {
    if (d[i] == '#') {
      while (i < d.size() && d[i] != '\n') ++i;
    } else if (d[i] >= '0' && d[i] <= '9') {
      int v = 0;
      while (i < d.size() && d[i] >= '0' && d[i] <= '9') v = v * 10 + (d[i++] - '0');
      nums[got++] = v;
      continue;
    }
    ++i;
  }
  ++i;  // the one white-space character before the raster
  p.width = nums[0];
  p.height = nums[1];
  p.raster.assign(d.begin() + std::ptrdiff_t(std::min(i, d.size())), d.end());
  return p;
}

// A P4 image as a page; an empty page when it is none or its raster is short.
inline Page PbmPage(const Pnm& p) {
  if (p.kind != '4') return Page();
  Page pg(p.width, p.height);
  if (p.raster.size() < pg.bits.size()) return Page();
  std::copy(p.raster.begin(), p.raster.begin() + std::ptrdiff_t(pg.bits.size()), pg.bits.begin());
  return pg;
}

inline Page ReadPbm(const std::string& path) { return PbmPage(ReadPnm(path)); }

inline void WritePbm(const std::string& path, const Page& pg) {
  std::ofstream f(path, std::ios::binary);
  f << "P4\n" << pg.width << " " << pg.height << "\n";
  f.write(reinterpret_cast<const char*>(pg.bits.data()), std::streamsize(pg.bits.size()));
}

// Rows [from, from + count) of a page.
inline Page Rows(const Page& pg, int from, int count) {
  Page out(pg.width, count);
  std::copy(pg.bits.begin() + std::ptrdiff_t(size_t(from) * pg.stride),
            pg.bits.begin() + std::ptrdiff_t(size_t(from + count) * pg.stride), out.bits.begin());
  return out;
}

// Whether every row from `from` on is white.
inline bool WhiteFrom(const Page& pg, int from) {
  for (size_t i = size_t(from) * pg.stride; i < pg.bits.size(); ++i)
    if (pg.bits[i]) return false;
  return true;
}

// Pages one below the other (all of one width).
inline Page Stack(const std::vector<Page>& parts) {
  int height = 0;
  for (const Page& p : parts) height += p.height;
  Page pg(parts.empty() ? 0 : parts.front().width, height);
  size_t at = 0;
  for (const Page& p : parts) {
    std::copy(p.bits.begin(), p.bits.end(), pg.bits.begin() + std::ptrdiff_t(at));
    at += p.bits.size();
  }
  return pg;
}

}  // namespace t4test
