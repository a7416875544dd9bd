// The viewer's codecs against the independent tools of this machine: libtiff (fax2tiff and
// its Group 3 coder), netpbm (g3topbm, pbmtog3, bmptopnm, ppmtobmp, pcxtoppm, ppmtopcx) and
// ImageMagick (bitmaps). Native tree only.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "bmpfilter.h"
#include "dib.h"
#include "openbytes.h"
#include "scratchdir.h"
#include "viewtest.h"

using namespace viewtest;

namespace {

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}
#define REQUIRE_TOOL(name) \
  if (!HaveTool(name)) FAIL() << name << " is missing (tools/setup installs it)"

int RunCommand(const std::string& cmd, std::string* output = nullptr) {
  // The command's own redirections stay its own; its messages come back here.
  FILE* f = popen(("(" + cmd + ") 2>&1").c_str(), "r");
  if (!f) return -1;
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  const int status = pclose(f);
  if (output) *output = out;
  return status;
}

std::string Q(const std::string& path) { return "'" + path + "'"; }

// Netpbm images (P4, P6) with their header parsed.
struct Pnm {
  char kind = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> raster;
};
Pnm ReadPnm(const std::string& path) {
  const std::vector<uint8_t> d = ReadBytes(path);
  Pnm p;
  if (d.size() < 3 || d[0] != 'P') return p;
  p.kind = char(d[1]);
  int nums[3] = {0, 0, 0}, want = p.kind == '4' ? 2 : 3, got = 0;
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
  ++i;
  p.width = nums[0];
  p.height = nums[1];
  p.raster.assign(d.begin() + std::ptrdiff_t(std::min(i, d.size())), d.end());
  return p;
}
Page PbmPage(const Pnm& p) {
  Page pg(p.width, p.height);
  if (p.kind != '4' || p.raster.size() < pg.bits.size()) return Page();
  std::copy(p.raster.begin(), p.raster.begin() + std::ptrdiff_t(pg.bits.size()), pg.bits.begin());
  return pg;
}
void WritePbm(const std::string& path, const Page& pg) {
  std::ofstream f(path, std::ios::binary);
  f << "P4\n" << pg.width << " " << pg.height << "\n";
  f.write(reinterpret_cast<const char*>(pg.bits.data()), std::streamsize(pg.bits.size()));
}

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

Page Rows(const Page& pg, int from, int count) {
  Page out(pg.width, count);
  std::copy(pg.bits.begin() + std::ptrdiff_t(size_t(from) * pg.stride),
            pg.bits.begin() + std::ptrdiff_t(size_t(from + count) * pg.stride), out.bits.begin());
  return out;
}

bool WhiteFrom(const Page& pg, int from) {
  for (size_t i = size_t(from) * pg.stride; i < pg.bits.size(); ++i)
    if (pg.bits[i]) return false;
  return true;
}

// The corner rows and, at 1728 pels, typed text and a dithered photograph.
Page InteropPage(int width, bool fine) {
  const Page a = CornerPage(width);
  if (width != 1728) return a;
  const Page b = t4test::MakeTextPage(width, 120, fine, 4);
  const Page c = t4test::MakePhotoPage(width, 30, fine, 6);
  Page pg(width, a.height + b.height + c.height);
  size_t at = 0;
  for (const Page* p : {&a, &b, &c}) {
    std::copy(p->bits.begin(), p->bits.end(), pg.bits.begin() + std::ptrdiff_t(at));
    at += p->bits.size();
  }
  return pg;
}

// libtiff 4.5 holds one run too few for a line that starts black and changes colour at every
// pel; for libtiff such lines start white instead.
void FitLibtiffRuns(Page& pg) {
  for (int y = 0; y < pg.height; ++y)
    if (t4test::RowToPositions(pg.Row(y), pg.width).size() > size_t(pg.width) + 1) pg.Row(y)[0] &= 0x7F;
}

}  // namespace

TEST(ViewerInterop, OurPagesDecodeWithFax2tiff) {
  REQUIRE_TOOL("fax2tiff");
  vltest::ScratchDir dir("vlview");
  for (int coding : {1, 2})
    for (int yres : {98, 196})
      for (int width : {1728, 2048, 2432}) {
        Page pg = InteropPage(width, yres == 196);
        FitLibtiffRuns(pg);
        WriteBytes(dir.File("page.g3"), EncodePage(pg, coding, yres));
        for (const char* align : {"-A", "-P"}) {
          std::ostringstream cmd;
          cmd << "timeout 60 fax2tiff -v " << align << (coding == 2 ? " -2" : " -1") << " -X " << width << " -R "
              << yres << " -o " << Q(dir.File("page.tif")) << " " << Q(dir.File("page.g3"));
          std::string out;
          ASSERT_EQ(0, RunCommand(cmd.str(), &out)) << out;
          SCOPED_TRACE(cmd.str() + "\n" + out.substr(0, 2000));
          EXPECT_NE(std::string::npos, out.find("\n0 total bad rows"));
          // fax2tiff reads the EOLs of the page's end as white rows.
          const Page back = ReadTiff(dir.File("page.tif"));
          ASSERT_GE(back.height, pg.height);
          EXPECT_TRUE(SamePage(pg, Rows(back, 0, pg.height)));
          EXPECT_TRUE(WhiteFrom(back, pg.height));
        }
      }
}

TEST(ViewerInterop, OurOneDimensionalPagesDecodeWithG3topbm) {
  REQUIRE_TOOL("g3topbm");
  vltest::ScratchDir dir("vlview");
  for (int width : {1728, 2048, 2432}) {
    const Page pg = InteropPage(width, true);
    WriteBytes(dir.File("page.g3"), EncodePage(pg, 1, 196));
    std::string out;
    ASSERT_EQ(0, RunCommand("timeout 60 g3topbm -reversebits -width=" + std::to_string(width) + " " + Q(dir.File("page.g3")) +
                         " > " + Q(dir.File("page.pbm")),
                     &out))
        << out;
    const Page back = PbmPage(ReadPnm(dir.File("page.pbm")));
    ASSERT_GE(back.height, pg.height) << width;
    EXPECT_TRUE(SamePage(pg, Rows(back, 0, pg.height))) << width;
  }
}

TEST(ViewerInterop, PbmtoG3PagesDecodeWithOurReader) {
  REQUIRE_TOOL("pbmtog3");
  vltest::ScratchDir dir("vlview");
  for (int width : {1728, 2048, 2432}) {
    const Page pg = InteropPage(width, false);
    WritePbm(dir.File("page.pbm"), pg);
    std::string out;
    ASSERT_EQ(0, RunCommand("timeout 60 pbmtog3 -reversebits -nofixedwidth " + Q(dir.File("page.pbm")) + " > " +
                         Q(dir.File("page.g3")),
                     &out))
        << out;
    EXPECT_TRUE(SamePage(pg, DecodePage(ReadBytes(dir.File("page.g3")), 1, width, 98))) << width;
  }
}

TEST(ViewerInterop, LibtiffPagesDecodeWithOurReaderInBothCodings) {
  vltest::ScratchDir dir("vlview");
  for (bool twoD : {false, true})
    for (int yres : {98, 196}) {
      SCOPED_TRACE(::testing::Message() << "2-D " << twoD << " yres " << yres);
      const Page pg = InteropPage(1728, yres == 196);
      const std::string path = dir.File("lib.tif");
      TIFF* tif = TIFFOpen(path.c_str(), "w");
      ASSERT_NE(nullptr, tif);
      TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(pg.width));
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(pg.height));
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
      TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(pg.height));
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(yres));
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
      TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t((twoD ? GROUP3OPT_2DENCODING : 0) | GROUP3OPT_FILLBITS));
      for (int y = 0; y < pg.height; ++y) ASSERT_EQ(1, TIFFWriteScanline(tif, const_cast<uint8_t*>(pg.Row(y)), uint32_t(y), 0));
      TIFFClose(tif);
      tif = TIFFOpen(path.c_str(), "r");
      ASSERT_NE(nullptr, tif);
      std::vector<uint8_t> raw(size_t(TIFFRawStripSize(tif, 0)));
      ASSERT_GT(TIFFReadRawStrip(tif, 0, raw.data(), tmsize_t(raw.size())), 0);
      TIFFClose(tif);
      // libtiff ends the page where its rows end; its data holds no return to control.
      EXPECT_TRUE(SamePage(pg, DecodePage(raw, twoD ? 2 : 1, 1728, yres)));
    }
}

TEST(ViewerInterop, BmpAndPcxPagesAgainstNetpbmAndImageMagick) {
  REQUIRE_TOOL("bmptopnm");
  REQUIRE_TOOL("convert");
  vltest::ScratchDir dir("vlview");
  const Page pg = Rows(InteropPage(1728, true), 0, 60);
  Page odd(1730, 12);
  for (int y = 0; y < 12; ++y) odd.Span(y * 3, 1730 - y * 7, y);
  for (const Page* p : std::vector<const Page*>{&pg, &odd}) {
    SCOPED_TRACE(p->width);
    // Ours to theirs.
    CMemFile bmp;
    {
      CBmpFileFilter f;
      const UINT mode = CFile::modeCreate | CFile::modeReadWrite;
      ASSERT_TRUE(f.AttachFile(&bmp, "x.bmp", mode, FALSE));
      CFormat* fmt = f.GetFormat(0);
      fmt->SetSize(p->width, p->height);
      ASSERT_TRUE(f.BeginPageData(0, mode, nullptr));
      CBmpDataFilter d;
      ASSERT_TRUE(d.AttachData(fmt, &f, mode, FALSE));
      d.BeginWrite(p->width + 2);
      for (int y = 0; y < p->height; ++y) {
        RowToRecord(p->Row(y), p->width, d);
        ASSERT_TRUE(d.WriteLine());
      }
      d.Detach();
      f.Detach();
    }
    WriteBytes(dir.File("ours.bmp"), FileBytes(bmp));
    std::string out;
    ASSERT_EQ(0, RunCommand("bmptopnm " + Q(dir.File("ours.bmp")) + " > " + Q(dir.File("n.pbm")), &out)) << out;
    EXPECT_TRUE(SamePage(*p, PbmPage(ReadPnm(dir.File("n.pbm")))));
    ASSERT_EQ(0, RunCommand("convert " + Q(dir.File("ours.bmp")) + " " + Q(dir.File("m.pbm")), &out)) << out;
    EXPECT_TRUE(SamePage(*p, PbmPage(ReadPnm(dir.File("m.pbm")))));

    // Theirs to ours: netpbm's and ImageMagick's one-bit bitmaps, netpbm's PCX.
    WritePbm(dir.File("in.pbm"), *p);
    ASSERT_EQ(0, RunCommand("ppmtobmp -bpp 1 " + Q(dir.File("in.pbm")) + " > " + Q(dir.File("n.bmp")), &out)) << out;
    ASSERT_EQ(0, RunCommand("convert " + Q(dir.File("in.pbm")) + " -type bilevel BMP3:" + Q(dir.File("m.bmp")), &out)) << out;
    ASSERT_EQ(0, RunCommand("ppmtopcx " + Q(dir.File("in.pbm")) + " > " + Q(dir.File("n.pcx")), &out)) << out;
    for (const char* name : {"n.bmp", "m.bmp"}) {
      {
        const std::vector<uint8_t> bytes = ReadBytes(dir.File(name));
        EXPECT_EQ(p->height, ViewerOpenBmp(bytes.data(), bytes.size())) << name;
      }
      MemInput in(ReadBytes(dir.File(name)));
      CBmpFileFilter f;
      ASSERT_TRUE(f.AttachFile(&in.file, name, CFile::modeRead, FALSE)) << name;
      ASSERT_TRUE(f.BeginPageData(0, CFile::modeRead, nullptr));
      CFormat* fmt = f.GetFormat(0);
      CBmpDataFilter d;
      ASSERT_TRUE(d.AttachData(fmt, &f, CFile::modeRead, FALSE)) << name;
      d.BeginRead();
      const int black = fmt->GetPaletteEntry(1) == 0 ? 1 : 0;
      Page back(p->width, p->height);
      for (int y = 0; y < p->height; ++y) {
        ASSERT_TRUE(d.ReadLine());
        for (int i = 0; i + 1 < d.m_nRunCount; ++i)
          if (d.m_pValue[i] == black) back.Span(d.m_pBoundary[i], d.m_pBoundary[i + 1], y);
      }
      d.Detach();
      f.Detach();
      EXPECT_TRUE(SamePage(*p, back)) << name;
    }
    {
      MemInput in(ReadBytes(dir.File("n.pcx")));
      CPcxFileFilter f;
      ASSERT_TRUE(f.AttachFile(&in.file, "n.pcx", CFile::modeRead, FALSE));
      ASSERT_TRUE(f.BeginPageData(0, CFile::modeRead, nullptr));
      CPcxDataFilter d;
      ASSERT_TRUE(d.AttachData(f.GetFormat(0), &f, CFile::modeRead, FALSE));
      d.BeginRead();
      Page back(p->width, p->height);
      for (int y = 0; y < p->height; ++y) {
        ASSERT_TRUE(d.ReadLine());
        for (int i = 0; i + 1 < d.m_nRunCount; ++i)
          if (d.m_pValue[i] == 0) back.Span(d.m_pBoundary[i], d.m_pBoundary[i + 1], y);
      }
      d.Detach();
      f.Detach();
      EXPECT_TRUE(SamePage(*p, back)) << "n.pcx";
    }
    // Our PCX to theirs.
    CMemFile pcx;
    {
      CPcxFileFilter f;
      const UINT mode = CFile::modeCreate | CFile::modeReadWrite;
      ASSERT_TRUE(f.AttachFile(&pcx, "x.pcx", mode, FALSE));
      CFormat* fmt = f.GetFormat(0);
      fmt->SetSize(p->width, p->height);
      ASSERT_TRUE(f.BeginPageData(0, mode, nullptr));
      CPcxDataFilter d;
      ASSERT_TRUE(d.AttachData(fmt, &f, mode, FALSE));
      d.BeginWrite(p->width + 2);
      for (int y = 0; y < p->height; ++y) {
        RowToRecord(p->Row(y), p->width, d);
        for (int i = 0; i < d.m_nRunCount; ++i) d.m_pValue[i] ^= 1;  // black is 0 in a PCX
        ASSERT_TRUE(d.WriteLine());
      }
      d.Detach();
      f.Detach();
    }
    WriteBytes(dir.File("ours.pcx"), FileBytes(pcx));
    ASSERT_EQ(0, RunCommand("pcxtoppm " + Q(dir.File("ours.pcx")) + " | ppmtopgm | pgmtopbm -threshold > " + Q(dir.File("p.pbm")), &out)) << out;
    EXPECT_TRUE(SamePage(*p, PbmPage(ReadPnm(dir.File("p.pbm")))));
    // (ImageMagick reads two-colour PCX files, netpbm's as well, with the colours the other
    // way round, so it is no judge of them.)
  }
}

TEST(ViewerInterop, DibLoadsAndTurnsImageMagicksBitmapsOfEveryDepth) {
  REQUIRE_TOOL("convert");
  vltest::ScratchDir dir("vlview");
  std::string out;
  ASSERT_EQ(0, RunCommand("convert -size 37x23 gradient:red-blue -fill yellow -draw 'circle 12,10 18,14' -fill black -draw "
                   "'rectangle 25,3 33,19' " + Q(dir.File("src.ppm")), &out)) << out;
  struct Depth {
    int bits;
    const char* options;
  } depths[] = {{1, "-colors 2 -type palette"}, {4, "-colors 16 -type palette"}, {8, "-colors 256 -type palette"},
                {24, "-type truecolor"}};
  for (const Depth& d : depths) {
    SCOPED_TRACE(d.bits);
    const std::string bmp = dir.File("d.bmp");
    ASSERT_EQ(0, RunCommand("convert " + Q(dir.File("src.ppm")) + " " + d.options + " -compress none BMP3:" + Q(bmp), &out)) << out;
    CDib dib;
    dib.LoadFile(bmp.c_str());
    ASSERT_EQ(d.bits, dib.GetBitsPerPixel());
    for (int turns = 0; turns < 4; ++turns) {
      ASSERT_TRUE(dib.Rotate(turns));
      ASSERT_EQ(0, RunCommand("convert " + Q(bmp) + " -rotate " + std::to_string(90 * turns) + " -depth 8 " + Q(dir.File("r.ppm")), &out))
          << out;
      const Pnm want = ReadPnm(dir.File("r.ppm"));
      ASSERT_EQ('6', want.kind);
      ASSERT_EQ(want.width, dib.GetWidth());
      ASSERT_EQ(want.height, dib.GetHeight());
      const int stride = dib.GetStride();
      for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
          const BYTE* row = dib.GetBits() + size_t(dib.GetHeight() - 1 - y) * size_t(stride);
          COLORREF c;
          switch (d.bits) {
            case 1: c = dib.GetColour((row[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: c = dib.GetColour((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4); break;
            case 8: c = dib.GetColour(row[x]); break;
            default: c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
          }
          const uint8_t* px = &want.raster[(size_t(y) * want.width + x) * 3];
          ASSERT_EQ(RGB(px[0], px[1], px[2]), c) << "turns " << turns << " pixel " << x << "," << y;
        }
    }
  }
}
