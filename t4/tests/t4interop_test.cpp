// Our T.4 coding against independent coders on this machine: libtiff (its fax2tiff tool and
// its Group 3 codec) and netpbm (g3topbm, pbmtog3). Native tree only.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scratchdir.h"
#include "t4codec.h"
#include "t4pages.h"
#include "t4tiff.h"
#include "t4tools.h"

using t4test::Page;

namespace {

#define REQUIRE_TOOL T4_REQUIRE_TOOL
using t4test::ReadBytes;
using t4test::ReadPbm;
using t4test::RunCommand;
using t4test::WriteBytes;
using t4test::WritePbm;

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
  return t4test::Stack({t4test::MakeEdgeCasePage(1728, 120, fine ? 2 : 1), t4test::MakeTextPage(1728, 200, fine, 4),
                        t4test::MakeHalftonePage(1728, 60, fine, 5), t4test::MakePhotoPage(1728, 40, fine, 6),
                        t4test::MakeNoisePage(1728, 40, 7)});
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
  vltest::ScratchDir dir("vlt4");
  for (int coding : {T4_CODING_1D, T4_CODING_2D}) {
    for (bool fine : {false, true}) {
      Page pg = TestPage(fine);
      t4test::FitLibtiffRuns(pg);
      WriteBytes(dir.File("page.g3"), EncodePage(pg, coding, fine ? 4 : 2));
      // Read as plain G3 data and as data whose EOLs end on byte boundaries.
      for (const char* align : {"-P", "-A"}) {
        std::string out;
        const std::string cmd = std::string("timeout 60 fax2tiff -v -u ") + align + " " +
                                (coding == T4_CODING_2D ? "-2" : "-1") + " -X 1728 -R " + (fine ? "196" : "98") +
                                " -o '" + (dir.File("page.tif")) + "' '" + (dir.File("page.g3")) + "'";
        ASSERT_EQ(0, RunCommand(cmd, &out)) << out;
        SCOPED_TRACE(cmd + "\n" + out);
        EXPECT_NE(std::string::npos, out.find("\n0 total bad rows")) << out;
        // fax2tiff knows no return to control: it reads each of its EOLs as a row, warns
        // that the row is empty, and gets white rows after the page. Nothing before them.
        const int warned = FirstWarnedLine(out);
        EXPECT_TRUE(warned < 0 || warned >= pg.height) << "warning at line " << warned;
        const Page back = t4test::ReadTiffPage(dir.File("page.tif"));
        EXPECT_TRUE(SameRows(pg, back, pg.height));
        EXPECT_TRUE(t4test::WhiteFrom(back, pg.height));
        EXPECT_GE(back.height, pg.height + 6);
        EXPECT_LE(back.height, pg.height + 7);
      }
    }
  }
}

TEST(T4Interop, OurOneDimensionalPagesDecodeWithG3topbm) {
  REQUIRE_TOOL("g3topbm");
  vltest::ScratchDir dir("vlt4");
  for (bool fine : {false, true}) {
    const Page pg = TestPage(fine);
    WriteBytes(dir.File("page.g3"), EncodePage(pg, T4_CODING_1D, 2));
    std::string out;
    ASSERT_EQ(0, RunCommand("timeout 60 g3topbm -reversebits '" + (dir.File("page.g3")) + "' > '" + (dir.File("page.pbm")) + "'", &out)) << out;
    const Page back = ReadPbm(dir.File("page.pbm"));
    EXPECT_EQ(pg.height, back.height);
    EXPECT_TRUE(SameRows(pg, back, pg.height)) << out;
  }
}

TEST(T4Interop, PbmtoG3PagesDecodeWithOurReader) {
  REQUIRE_TOOL("pbmtog3");
  vltest::ScratchDir dir("vlt4");
  for (bool fine : {false, true}) {
    const Page pg = TestPage(fine);
    WritePbm(dir.File("page.pbm"), pg);
    std::string out;
    ASSERT_EQ(0, RunCommand("timeout 60 pbmtog3 -reversebits '" + (dir.File("page.pbm")) + "' > '" + (dir.File("page.g3")) + "'", &out)) << out;
    int damaged = -1;
    const Page back = DecodePage(ReadBytes(dir.File("page.g3")), T4_CODING_1D, 1728, pg.height, &damaged);
    EXPECT_EQ(0, damaged);
    EXPECT_EQ(pg.height, back.height);
    EXPECT_TRUE(SameRows(pg, back, pg.height));
  }
}

TEST(T4Interop, LibtiffPagesWithFillBitsDecodeWithOurReader) {
  for (bool twoD : {false, true}) {
    for (bool fine : {false, true}) {
      Page pg = TestPage(fine);
      t4test::FitLibtiffRuns(pg);
      const auto data = t4test::LibtiffG3Strip(pg, twoD, fine ? 196 : 98);
      ASSERT_FALSE(data.empty());
      int damaged = -1;
      const Page back = DecodePage(data, twoD ? T4_CODING_2D : T4_CODING_1D, 1728, pg.height, &damaged);
      EXPECT_EQ(0, damaged) << "2-D " << twoD << " fine " << fine;
      EXPECT_EQ(pg.height, back.height) << "2-D " << twoD << " fine " << fine;
      EXPECT_TRUE(SameRows(pg, back, pg.height)) << "2-D " << twoD << " fine " << fine;
    }
  }
}
