// Our T.4 coding against independent coders on this machine: libtiff (its fax2tiff tool and
// its Group 3 codec) and netpbm (g3topbm, pbmtog3). Native tree only.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "t4codec.h"
#include "t4pages.h"

using t4test::Page;

namespace {

bool HaveTool(const char* name) {
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

#define REQUIRE_TOOL(name)                                                          \
  if (!HaveTool(name)) FAIL() << name << " is missing (tools/setup installs it)"

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/vlt4-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Runs a command, returns its exit status and its output (stdout and stderr).
int RunCommand(const std::string& cmd, std::string* output = nullptr) {
  FILE* f = popen((cmd + " 2>&1").c_str(), "r");
  if (!f) return -1;
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  const int status = pclose(f);
  if (output) *output = out;
  return status;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A page of bitmap rows (1 = black, first pel in the top bit).
Page ReadTiff(const std::string& path) {
  Page pg;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return pg;
  uint32_t w = 0, h = 0;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  pg = Page(int(w), int(h));
  for (uint32_t y = 0; y < h; ++y) {
    TIFFReadScanline(tif, pg.Row(int(y)), y, 0);
    if (photometric == PHOTOMETRIC_MINISBLACK)
      for (int i = 0; i < pg.stride; ++i) pg.Row(int(y))[i] = uint8_t(~pg.Row(int(y))[i]);
  }
  TIFFClose(tif);
  return pg;
}

// Raw PBM (P4) as netpbm writes it.
Page ReadPbm(const std::string& path) {
  const auto data = ReadFile(path);
  Page pg;
  if (data.size() < 3 || data[0] != 'P' || data[1] != '4') return pg;
  size_t i = 2;
  int nums[2], got = 0;
  while (got < 2 && i < data.size()) {
    if (data[i] == '#') {
      while (i < data.size() && data[i] != '\n') ++i;
    } else if (data[i] >= '0' && data[i] <= '9') {
      int v = 0;
      while (i < data.size() && data[i] >= '0' && data[i] <= '9') v = v * 10 + (data[i++] - '0');
      nums[got++] = v;
      continue;
    }
    ++i;
  }
  ++i;  // the one white-space character before the raster
  if (got < 2) return pg;
  pg = Page(nums[0], nums[1]);
  if (data.size() - i < pg.bits.size()) return Page();
  std::copy(data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + pg.bits.size()), pg.bits.begin());
  return pg;
}

void WritePbm(const std::string& path, const Page& pg) {
  std::ofstream f(path, std::ios::binary);
  f << "P4\n" << pg.width << " " << pg.height << "\n";
  f.write(reinterpret_cast<const char*>(pg.bits.data()), std::streamsize(pg.bits.size()));
}

std::vector<uint8_t> EncodePage(const Page& pg, int coding, int k) {
  CT4Encoder enc;
  enc.Begin(coding, pg.width, k);
  for (int y = 0; y < pg.height; ++y) {
    const auto p = t4test::RowToPositions(pg.Row(y), pg.width);
    EXPECT_EQ(T4_LINE_OK, enc.WriteLine(p.data(), int(p.size()) - 1));
  }
  enc.End();
  return std::vector<uint8_t>(enc.Data(), enc.Data() + enc.Size());
}

// Decodes with our reader into a bitmap; *lines gets the number of lines with data.
Page DecodePage(const std::vector<uint8_t>& data, int coding, int width, int height, int* damaged) {
  Page pg(width, height);
  CT4Decoder dec;
  dec.Begin(data.data(), data.size(), coding, width);
  EXPECT_EQ(0, dec.FindFirstEol());
  int y = 0;
  std::vector<std::vector<int32_t>> lines;
  for (int n; (n = dec.ReadLine()) >= 0;) lines.emplace_back(dec.Line(), dec.Line() + n + 1);
  // The empty lines of the page's end are no page lines.
  while (!lines.empty() && lines.back().size() == 1) lines.pop_back();
  pg = Page(width, int(lines.size()));
  for (const auto& l : lines) {
    if (y < pg.height) t4test::PositionsToRow(l.data(), int(l.size()) - 1, width, pg.Row(y));
    ++y;
  }
  *damaged = dec.DamagedLines();
  return pg;
}

// The test page: every edge case, then text, halftone, a dithered photograph and noise.
Page TestPage(bool fine) {
  const Page a = t4test::MakeEdgeCasePage(1728, 120, fine ? 2 : 1);
  const Page b = t4test::MakeTextPage(1728, 200, fine, 4);
  const Page c = t4test::MakeHalftonePage(1728, 60, fine, 5);
  const Page d = t4test::MakePhotoPage(1728, 40, fine, 6);
  const Page e = t4test::MakeNoisePage(1728, 40, 7);
  Page pg(1728, a.height + b.height + c.height + d.height + e.height);
  size_t at = 0;
  for (const Page* p : {&a, &b, &c, &d, &e}) {
    std::copy(p->bits.begin(), p->bits.end(), pg.bits.begin() + std::ptrdiff_t(at));
    at += p->bits.size();
  }
  return pg;
}

::testing::AssertionResult SameRows(const Page& want, const Page& got, int rows) {
  if (got.width != want.width) return ::testing::AssertionFailure() << "width " << got.width;
  if (got.height < rows) return ::testing::AssertionFailure() << "only " << got.height << " rows of " << rows;
  for (int y = 0; y < rows; ++y)
    if (std::memcmp(want.Row(y), got.Row(y), size_t(want.stride)) != 0) {
      int x = 0;
      while (x < want.width && want.Get(x, y) == got.Get(x, y)) ++x;
      return ::testing::AssertionFailure() << "row " << y << " differs from pel " << x;
    }
  return ::testing::AssertionSuccess();
}

// libtiff 4.5 holds at most as many runs per line as the line has pels, one too few for a
// line that starts black and changes colour at every pel (its fax2tiff then loops for ever;
// later libtiff has room for it). For libtiff such lines start white instead; our own reader
// and g3topbm get them as they are.
void FitLibtiffRuns(Page& pg) {
  for (int y = 0; y < pg.height; ++y)
    if (t4test::RowToPositions(pg.Row(y), pg.width).size() > size_t(pg.width) + 1) pg.Row(y)[0] &= 0x7F;
}

bool WhiteRows(const Page& pg, int from) {
  for (int y = from; y < pg.height; ++y)
    for (int i = 0; i < pg.stride; ++i)
      if (pg.Row(y)[i]) return false;
  return true;
}

}  // namespace

// The first line fax2tiff warns about (its warnings count lines from 0), or -1.
int FirstWarnedLine(const std::string& out) {
  int first = -1;
  for (size_t at = 0; (at = out.find("Warning", at)) != std::string::npos; ++at) {
    const size_t line = out.find(" at line ", at);
    const int n = line == std::string::npos ? 0 : std::atoi(out.c_str() + line + 9);
    if (first < 0 || n < first) first = n;
  }
  return first;
}

TEST(T4Interop, OurPagesDecodeWithFax2tiffInBothCodingsAndResolutions) {
  REQUIRE_TOOL("fax2tiff");
  TempDir dir;
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    for (bool fine : {false, true}) {
      Page pg = TestPage(fine);
      FitLibtiffRuns(pg);
      WriteFile(dir / "page.g3", EncodePage(pg, coding, fine ? 4 : 2));
      // Read as plain G3 data and as data whose EOLs end on byte boundaries.
      for (const char* align : {"-P", "-A"}) {
        std::string out;
        const std::string cmd = std::string("timeout 60 fax2tiff -v -u ") + align + " " +
                                (coding == T4_CODING_2D ? "-2" : "-1") + " -X 1728 -R " + (fine ? "196" : "98") +
                                " -o '" + (dir / "page.tif") + "' '" + (dir / "page.g3") + "'";
        ASSERT_EQ(0, RunCommand(cmd, &out)) << out;
        SCOPED_TRACE(cmd + "\n" + out);
        EXPECT_NE(std::string::npos, out.find("\n0 total bad rows")) << out;
        // fax2tiff knows no return to control: it reads each of its EOLs as a row, warns
        // that the row is empty, and gets white rows after the page. Nothing before them.
        const int warned = FirstWarnedLine(out);
        EXPECT_TRUE(warned < 0 || warned >= pg.height) << "warning at line " << warned;
        const Page back = ReadTiff(dir / "page.tif");
        EXPECT_TRUE(SameRows(pg, back, pg.height));
        EXPECT_TRUE(WhiteRows(back, pg.height));
        EXPECT_GE(back.height, pg.height + 6);
        EXPECT_LE(back.height, pg.height + 7);
      }
    }
  }
}

TEST(T4Interop, OurOneDimensionalPagesDecodeWithG3topbm) {
  REQUIRE_TOOL("g3topbm");
  TempDir dir;
  for (bool fine : {false, true}) {
    const Page pg = TestPage(fine);
    WriteFile(dir / "page.g3", EncodePage(pg, T4_CODING_1D, 2));
    std::string out;
    ASSERT_EQ(0, RunCommand("timeout 60 g3topbm -reversebits '" + (dir / "page.g3") + "' > '" + (dir / "page.pbm") + "'", &out)) << out;
    const Page back = ReadPbm(dir / "page.pbm");
    EXPECT_EQ(pg.height, back.height);
    EXPECT_TRUE(SameRows(pg, back, pg.height)) << out;
  }
}

TEST(T4Interop, PbmtoG3PagesDecodeWithOurReader) {
  REQUIRE_TOOL("pbmtog3");
  TempDir dir;
  for (bool fine : {false, true}) {
    const Page pg = TestPage(fine);
    WritePbm(dir / "page.pbm", pg);
    std::string out;
    ASSERT_EQ(0, RunCommand("timeout 60 pbmtog3 -reversebits '" + (dir / "page.pbm") + "' > '" + (dir / "page.g3") + "'", &out)) << out;
    int damaged = -1;
    const Page back = DecodePage(ReadFile(dir / "page.g3"), T4_CODING_1D, 1728, pg.height, &damaged);
    EXPECT_EQ(0, damaged);
    EXPECT_EQ(pg.height, back.height);
    EXPECT_TRUE(SameRows(pg, back, pg.height));
  }
}

// Codes a page with libtiff's Group 3 codec and returns the coded strip as stored.
std::vector<uint8_t> LibtiffG3(const Page& pg, bool twoD, bool fine, const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(pg.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(pg.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(pg.height));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, fine ? 196.0 : 98.0);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS,
               uint32_t(GROUP3OPT_FILLBITS | (twoD ? GROUP3OPT_2DENCODING : 0)));
  std::vector<uint8_t> row(size_t(pg.stride));
  for (int y = 0; y < pg.height; ++y) {
    std::copy(pg.Row(y), pg.Row(y) + pg.stride, row.begin());
    TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
  }
  TIFFClose(tif);
  tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return {};
  toff_t* sizes = nullptr;
  TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &sizes);
  std::vector<uint8_t> data(sizes ? size_t(sizes[0]) : 0);
  TIFFReadRawStrip(tif, 0, data.data(), tmsize_t(data.size()));
  TIFFClose(tif);
  return data;
}

TEST(T4Interop, LibtiffPagesWithFillBitsDecodeWithOurReader) {
  TempDir dir;
  for (bool twoD : {false, true}) {
    for (bool fine : {false, true}) {
      Page pg = TestPage(fine);
      FitLibtiffRuns(pg);
      const auto data = LibtiffG3(pg, twoD, fine, dir / "page.tif");
      ASSERT_FALSE(data.empty());
      int damaged = -1;
      const Page back = DecodePage(data, twoD ? T4_CODING_2D : T4_CODING_1D, 1728, pg.height, &damaged);
      EXPECT_EQ(0, damaged) << "2-D " << twoD << " fine " << fine;
      EXPECT_EQ(pg.height, back.height) << "2-D " << twoD << " fine " << fine;
      EXPECT_TRUE(SameRows(pg, back, pg.height)) << "2-D " << twoD << " fine " << fine;
    }
  }
}
