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
#include "t4tiff.h"
#include "t4tools.h"
#include "viewtest.h"

using namespace viewtest;

namespace {

#define REQUIRE_TOOL T4_REQUIRE_TOOL
using t4test::PbmPage;
using t4test::Pnm;
using t4test::Q;
using t4test::ReadPnm;
using t4test::Rows;
using t4test::RunCommand;
using t4test::WhiteFrom;
using t4test::WritePbm;

// The corner rows and, at 1728 pels, typed text and a dithered photograph.
Page InteropPage(int width, bool fine) {
  // The other widths get the corner rows alone; the text and the photograph are made for 1728.
  if (width != 1728) return CornerPage(width);
  return t4test::Stack({CornerPage(width), t4test::MakeTextPage(width, 120, fine, 4), t4test::MakePhotoPage(width, 30, fine, 6)});
}

}  // namespace

TEST(ViewerInterop, OurPagesDecodeWithFax2tiff) {
  REQUIRE_TOOL("fax2tiff");
  vltest::ScratchDir dir("vlview");
  for (int coding : {1, 2})
    for (int yres : {98, 196})
      for (int width : {1728, 2048, 2432}) {
        Page pg = InteropPage(width, yres == 196);
        // Changes the page itself before it is encoded, so the comparison below is with the fitted
        // rows and not those first drawn.
        t4test::FitLibtiffRuns(pg);
        WriteBytes(dir.File("page.g3"), EncodePage(pg, coding, yres));
        // The same file is read under both of the tool's settings for the alignment of EOL codes,
        // and must give the same rows under each.
        for (const char* align : {"-A", "-P"}) {
          std::ostringstream cmd;
          // Width, resolution and coding are passed on the command line because raw Group 3 data
          // does not state them. The time limit ends a decoder that hangs on the data.
          cmd << "timeout 60 fax2tiff -v " << align << (coding == 2 ? " -2" : " -1") << " -X " << width << " -R "
              << yres << " -o " << Q(dir.File("page.tif")) << " " << Q(dir.File("page.g3"));
          std::string out;
          ASSERT_EQ(0, RunCommand(cmd.str(), &out)) << out;
          SCOPED_TRACE(cmd.str() + "\n" + out.substr(0, 2000));
          // The line break in front matters: without it "10 total bad rows" would match too.
          EXPECT_NE(std::string::npos, out.find("\n0 total bad rows"));
          // fax2tiff reads the EOLs of the page's end as white rows.
          const Page back = t4test::ReadTiffPage(dir.File("page.tif"));
          // More rows than were sent are allowed, fewer are not. The first pg.height rows must be
          // ours and any after them white.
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
    // Our pages are packed lowest bit first, which g3topbm reads only with -reversebits. The width
    // is stated so that the tool does not have to settle on one itself.
    ASSERT_EQ(0, RunCommand("timeout 60 g3topbm -reversebits -width=" + std::to_string(width) + " " + Q(dir.File("page.g3")) +
                         " > " + Q(dir.File("page.pbm")),
                     &out))
        << out;
    const Page back = PbmPage(ReadPnm(dir.File("page.pbm")));
    ASSERT_GE(back.height, pg.height) << width;
    // Rows past the page's own height are cut off before comparing, as the tool may add some for
    // the end of the page.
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
    // Without -nofixedwidth pbmtog3 fits the picture to 1728 pels, and the pages of 2048 and 2432
    // would come back changed. The bit order is turned to the one our reader expects.
    ASSERT_EQ(0, RunCommand("timeout 60 pbmtog3 -reversebits -nofixedwidth " + Q(dir.File("page.pbm")) + " > " +
                         Q(dir.File("page.g3")),
                     &out))
        << out;
    EXPECT_TRUE(SamePage(pg, DecodePage(ReadBytes(dir.File("page.g3")), 1, width, 98))) << width;
  }
}

TEST(ViewerInterop, LibtiffPagesDecodeWithOurReaderInBothCodings) {
  for (bool twoD : {false, true})
    for (int yres : {98, 196}) {
      SCOPED_TRACE(::testing::Message() << "2-D " << twoD << " yres " << yres);
      const Page pg = InteropPage(1728, yres == 196);
      const std::vector<uint8_t> raw = t4test::LibtiffG3Strip(pg, twoD, yres);
      // Stops here if libtiff produced nothing, which would otherwise look like an error of our
      // reader.
      ASSERT_FALSE(raw.empty());
      // libtiff ends the page where its rows end; its data holds no return to control.
      EXPECT_TRUE(SamePage(pg, DecodePage(raw, twoD ? 2 : 1, 1728, yres)));
    }
}

TEST(ViewerInterop, BmpAndPcxPagesAgainstNetpbmAndImageMagick) {
  REQUIRE_TOOL("bmptopnm");
  REQUIRE_TOOL("convert");
  vltest::ScratchDir dir("vlview");
  // Sixty rows are enough, as each one is written and read again by several tools.
  const Page pg = Rows(InteropPage(1728, true), 0, 60);
  // 1728 pixels fill 216 bytes, which is also a whole number of 32-bit words. 1730 pixels need 217
  // bytes with 6 bits to spare, and a bitmap row grows to 220, so this page tests the padding.
  Page odd(1730, 12);
  // The span moves by 3 on the left and 7 on the right from row to row, so its ends fall on many
  // bit positions: row 0 is black from 0 to 1730, row 11 from 33 to 1653.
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
      // A new bitmap has no size yet; it is set before the page data is begun.
      fmt->SetSize(p->width, p->height);
      ASSERT_TRUE(f.BeginPageData(0, mode, nullptr));
      CBmpDataFilter d;
      ASSERT_TRUE(d.AttachData(fmt, &f, mode, FALSE));
      d.BeginWrite(p->width + 2);
      for (int y = 0; y < p->height; ++y) {
        RowToRecord(p->Row(y), p->width, d);
        ASSERT_TRUE(d.WriteLine());
      }
      // The data filter goes first, since it works through the file filter, and both are detached
      // before the bytes are taken from the memory file.
      d.Detach();
      f.Detach();
    }
    WriteBytes(dir.File("ours.bmp"), FileBytes(bmp));
    std::string out;
    ASSERT_EQ(0, RunCommand("bmptopnm " + Q(dir.File("ours.bmp")) + " > " + Q(dir.File("n.pbm")), &out)) << out;
    EXPECT_TRUE(SamePage(*p, PbmPage(ReadPnm(dir.File("n.pbm")))));
    // A second reader of the same file, so that a mistake shared with one tool does not pass.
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
        // The count returned for a readable bitmap is its number of rows.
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
      // A one-bit bitmap may list its two colours in either order. If entry 1 is black (0), set
      // bits are black, otherwise index 0 is.
      const int black = fmt->GetPaletteEntry(1) == 0 ? 1 : 0;
      // Starts out white, so only black runs need drawing.
      Page back(p->width, p->height);
      for (int y = 0; y < p->height; ++y) {
        ASSERT_TRUE(d.ReadLine());
        // Run i goes from boundary i to boundary i + 1, so the last entry serves as an end only
        // and the loop stops one short of the count.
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
        // The same walk over the runs, but here the value 0 is black without asking a palette.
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
      // RowToRecord gives black as 1, so the values are turned round for each row after it is
      // filled and before it is written.
      for (int y = 0; y < p->height; ++y) {
        RowToRecord(p->Row(y), p->width, d);
        for (int i = 0; i < d.m_nRunCount; ++i) d.m_pValue[i] ^= 1;  // black is 0 in a PCX
        ASSERT_TRUE(d.WriteLine());
      }
      d.Detach();
      f.Detach();
    }
    WriteBytes(dir.File("ours.pcx"), FileBytes(pcx));
    // The tool gives a colour picture, which is reduced to grey and then to black and white. With
    // -threshold pgmtopbm cuts at a fixed level; its usual dithering could alter pixels.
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
  // An uneven picture: the gradient runs from top to bottom, the circle is on the left and the
  // rectangle on the right, so a wrong turn or a mirrored image cannot match. At 37 pixels the
  // rows need padding at every depth tested, such as 111 bytes to 112 at 24 bits.
  ASSERT_EQ(0, RunCommand("convert -size 37x23 gradient:red-blue -fill yellow -draw 'circle 12,10 18,14' -fill black -draw "
                   "'rectangle 25,3 33,19' " + Q(dir.File("src.ppm")), &out)) << out;
  // The colours are cut down to what a table of that depth can hold, so that ImageMagick writes
  // the depth wanted.
  struct Depth {
    int bits;
    const char* options;
  } depths[] = {{1, "-colors 2 -type palette"}, {4, "-colors 16 -type palette"}, {8, "-colors 256 -type palette"},
                {24, "-type truecolor"}};
  for (const Depth& d : depths) {
    SCOPED_TRACE(d.bits);
    const std::string bmp = dir.File("d.bmp");
    // BMP3 asks for the plain 40-byte header and -compress none for unpacked rows, because CDib
    // refuses run-length data.
    ASSERT_EQ(0, RunCommand("convert " + Q(dir.File("src.ppm")) + " " + d.options + " -compress none BMP3:" + Q(bmp), &out)) << out;
    CDib dib;
    dib.LoadFile(bmp.c_str());
    // Makes sure the tool did write this depth; otherwise the loop would test another one twice.
    ASSERT_EQ(d.bits, dib.GetBitsPerPixel());
    for (int turns = 0; turns < 4; ++turns) {
      // One CDib goes through all four positions, each turned from the one before, while
      // ImageMagick starts from the untouched file each time. Errors that add up would show.
      ASSERT_TRUE(dib.Rotate(turns));
      // 90 degrees clockwise for each turn, so 3 turns are 270. With -depth 8 a sample is one
      // byte, as the lookup below expects.
      ASSERT_EQ(0, RunCommand("convert " + Q(bmp) + " -rotate " + std::to_string(90 * turns) + " -depth 8 " + Q(dir.File("r.ppm")), &out))
          << out;
      const Pnm want = ReadPnm(dir.File("r.ppm"));
      // Kind 6 is the raw colour form, with three bytes for each pixel.
      ASSERT_EQ('6', want.kind);
      ASSERT_EQ(want.width, dib.GetWidth());
      ASSERT_EQ(want.height, dib.GetHeight());
      const int stride = dib.GetStride();
      for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
          // The tool's rows run from the top, ours from the bottom, so the row is counted back
          // from the height.
          const BYTE* row = dib.GetBits() + size_t(dib.GetHeight() - 1 - y) * size_t(stride);
          COLORREF c;
          switch (d.bits) {
            case 1: c = dib.GetColour((row[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: c = dib.GetColour((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4); break;
            case 8: c = dib.GetColour(row[x]); break;
            // The bytes are blue, green, red in memory, so they are passed in reverse.
            default: c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
          }
          // The raster has no padding: with a width of 37, pixel (2, 1) starts at (37 + 2) * 3 =
          // 117.
          const uint8_t* px = &want.raster[(size_t(y) * want.width + x) * 3];
          ASSERT_EQ(RGB(px[0], px[1], px[2]), c) << "turns " << turns << " pixel " << x << "," << y;
        }
    }
  }
}
