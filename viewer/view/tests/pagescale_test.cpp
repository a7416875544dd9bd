// Rendering page lines at a zoom: a rendered page against the page's own pixels at 1/1, at
// 2/1 and in every rotation, and reduced by the rules of the reduction with and without
// anti-aliasing; rendering in slices gives the same bitmap as rendering at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dispfilter.h"
#include "pagegeom.h"
#include "pagescale.h"
#include "viewtest.h"

namespace {

using t4test::Page;

// Serves the rows of a bitmap page as lines of `lineHeight` rows each.
class PageSource : public CDataFilter {
 public:
  PageSource(const Page& pg, int lineHeight) : m_page(pg) {
    m_nLineHeight = lineHeight;
    m_nWidth = pg.width;
  }
  void BeginRead() override {
    AllocArrays(m_nWidth + 2);
    m_nLine = -1;
  }
  void EndRead() override { FreeArrays(); }
  BOOL IsEndOfData() override { return m_nLine + 1 >= m_page.height; }
  BOOL SeekLine(int line) override {
    if (line < 0 || line >= m_page.height) return FALSE;
    m_nLine = line - 1;
    return TRUE;
  }
  BOOL ReadLine() override {
    if (m_nLine + 1 >= m_page.height) return FALSE;
    ++m_nLine;
    const std::vector<int32_t> p = t4test::RowToPositions(m_page.Row(m_nLine), m_page.width);
    for (size_t i = 0; i < p.size(); ++i) {
      m_pBoundary[i] = p[i];
      m_pValue[i] = int(i & 1);
    }
    m_nRunCount = int(p.size());
    return TRUE;
  }
  int GetLineCount() override { return m_page.height; }

 private:
  const Page& m_page;
};

int g_yields = 0;
BOOL AlwaysYield() {
  ++g_yields;
  return TRUE;
}

// Renders the whole page through `source` at num/den and rotation; `slice` > 0 renders in
// steps of that many rows, as the page view's slices do.
std::unique_ptr<CDisplayFilter> Render(CDataFilter& source, int lines, int num, int den, BOOL aa, int rotation,
                                       int slice = 0, BOOL (*yield)() = nullptr) {
  CPageGeometry geo;
  geo.SetNaturalSize(source.GetWidth(), lines * source.m_nLineHeight);
  geo.SetZoomFactor(num, den);
  geo.SetRotationValue(rotation);
  std::unique_ptr<CDisplayFilter> f(NewDisplayFilter(aa && num < den, rotation));
  const CSize d = geo.GetDisplayedSize();
  RECT r = {0, 0, d.cx, d.cy};
  EXPECT_TRUE(f->CreateBits(&r));
  source.BeginRead();
  f->BeginWrite(source.m_nRunCapacity);
  CPageScaler s;
  s.m_pSource = &source;
  s.m_pDisplay = f.get();
  s.m_nNum = num;
  s.m_nDen = den;
  s.m_bAntiAlias = aa;
  if (yield) s.m_pfnShouldYield = yield;
  const CSize out = geo.GetOutputSize();
  s.m_nOutputWidth = out.cx;
  s.m_rcPending = CRect(0, 0, out.cx, out.cy);
  for (int guard = 0; s.IsPending() && guard < 100000; ++guard)
    s.RenderTo(slice > 0 ? std::min<int>(s.m_rcPending.top + slice, s.m_rcPending.bottom) : s.m_rcPending.bottom);
  EXPECT_FALSE(s.IsPending());
  f->EndWrite();
  source.EndRead();
  return f;
}

::testing::AssertionResult SameAsPage(const CDisplayFilter& f, const Page& pg, int rowsPerLine, int rotation) {
  CPageGeometry geo;
  geo.SetNaturalSize(pg.width, pg.height * rowsPerLine);
  geo.SetRotationValue(rotation);
  for (int y = 0; y < pg.height * rowsPerLine; ++y)
    for (int x = 0; x < pg.width; ++x) {
      const CPoint d = geo.Rotate(CPoint(x, y));
      if (f.GetPixel(d.x, d.y) != int(pg.Get(x, y / rowsPerLine)))
        return ::testing::AssertionFailure() << "pel " << x << " of row " << y << " (rotation " << rotation << ")";
    }
  return ::testing::AssertionSuccess();
}

TEST(PageScaler, FaxPageAtOneToOneIsThePagesOwnPixels) {
  // Fine and standard resolution (a standard line covers two rows), through the T.4 reader.
  const Page pg = t4test::MakeTextPage(1728, 160, true, 5);
  for (int yres : {196, 98}) {
    viewtest::MemInput in(viewtest::EncodePage(pg, 2, yres));
    std::unique_ptr<CFormat> fmt(viewtest::NewFaxFormat(2, pg.width, yres, pg.height));
    std::unique_ptr<CDataFilter> d(viewtest::NewCoder(2));
    ASSERT_TRUE(d->AttachData(fmt.get(), &in.file, CFile::modeRead, FALSE));
    auto f = Render(*d, pg.height, 1, 1, FALSE, 0, 8);
    EXPECT_TRUE(SameAsPage(*f, pg, yres == 98 ? 2 : 1, 0)) << yres;
    d->Detach();
  }
}

TEST(PageScaler, EveryRotationAtOneToOneAndTwoToOne) {
  const Page pg = t4test::MakeEdgeCasePage(203, 37, 9);
  for (int rotation = 0; rotation < 4; ++rotation) {
    PageSource src(pg, 1);
    auto f = Render(src, pg.height, 1, 1, FALSE, rotation);
    EXPECT_TRUE(SameAsPage(*f, pg, 1, rotation));
  }
  // At 2/1 a standard-resolution line (two rows) fills four output rows, every pel doubled.
  PageSource src(pg, 2);
  auto f = Render(src, pg.height, 2, 1, FALSE, 0);
  for (int y = 0; y < pg.height * 4; ++y)
    for (int x = 0; x < pg.width * 2; ++x)
      ASSERT_EQ(f->GetPixel(x, y), int(pg.Get(x / 2, y / 4))) << x << "," << y;
}

TEST(PageScaler, ReductionKeepsEveryBlackPel) {
  // At 1/2 each output pel is black when any of its 2 x 2 source pels is; a 1-pel run still
  // gives one output pel. At 1/3 (no power of two) a run keeps at least one pel as well.
  Page pg = t4test::MakeTextPage(400, 90, true, 3);
  pg.Span(399, 400, 0);  // the last column
  PageSource src(pg, 1);
  auto f = Render(src, pg.height, 1, 2, FALSE, 0);
  for (int y = 0; y < pg.height / 2; ++y)
    for (int x = 0; x < pg.width / 2; ++x) {
      const int want = pg.Get(2 * x, 2 * y) | pg.Get(2 * x + 1, 2 * y) | pg.Get(2 * x, 2 * y + 1) |
                       pg.Get(2 * x + 1, 2 * y + 1);
      ASSERT_EQ(f->GetPixel(x, y), want) << x << "," << y;
    }
  Page dot(30, 3);
  dot.Set(13, 1);
  PageSource dots(dot, 1);
  auto g = Render(dots, dot.height, 1, 3, FALSE, 0);
  EXPECT_EQ(g->GetPixel(4, 0), 1);
  EXPECT_EQ(g->GetPixel(3, 0) + g->GetPixel(5, 0), 0);
}

TEST(PageScaler, AntiAliasingGivesCoverageLevels) {
  // At 1/2 the level of an output pel is the black share of its 2 x 2 source pels in three
  // steps, rounded up: a pel half covered across the two lines gets level 2. Halftone lines
  // hold many runs (counted from a row of pels); text lines few (counted run by run); widths
  // whose columns end inside a byte of pels or a 64-pel word.
  struct Case {
    int width;
    bool halftone;
  } cases[] = {{256, true}, {250, true}, {1728, true}, {1000, false}, {1726, true}};
  for (const Case& c : cases) {
    const Page pg = c.halftone ? t4test::MakeHalftonePage(c.width, 64, true, 4)
                               : t4test::MakeTextPage(c.width, 64, true, 4);
    PageSource src(pg, 1);
    auto f = Render(src, pg.height, 1, 2, TRUE, 0);
    ASSERT_EQ(f->GetBitsPerPixel(), 4);
    for (int y = 0; y < pg.height / 2; ++y)
      for (int x = 0; x < pg.width / 2; ++x) {
        const int black = pg.Get(2 * x, 2 * y) + pg.Get(2 * x + 1, 2 * y) + pg.Get(2 * x, 2 * y + 1) +
                          pg.Get(2 * x + 1, 2 * y + 1);
        ASSERT_EQ(f->GetPixel(x, y), (3 * black + 3) / 4) << c.width << ": " << x << "," << y;
      }
  }
}

TEST(PageScaler, AntiAliasingByPowersOfTwoInEveryRotation) {
  // Reduced by 2, 4 and 8, from fine lines (an output row of 2, 4, 8 lines) and standard ones
  // (a line is two rows: 1, 2, 4 lines a row), on a width whose last column is short of
  // pels (those pels are dropped): each output pel has the share of black of its lines'
  // pels in its column in three steps, rounded up, wherever the rotation puts it.
  const Page pg = t4test::MakeLineArtPage(203, 64, true, 6);
  for (int den : {2, 4, 8})
    for (int lineHeight : {1, 2})
      for (int rotation = 0; rotation < 4; ++rotation) {
        PageSource src(pg, lineHeight);
        auto f = Render(src, pg.height, 1, den, TRUE, rotation);
        ASSERT_EQ(f->GetBitsPerPixel(), 4);
        const int lines = den / lineHeight, columns = pg.width / den;
        CPageGeometry geo;
        geo.SetNaturalSize(columns, pg.height / lines);
        geo.SetRotationValue(rotation);
        for (int y = 0; y < pg.height / lines; ++y)
          for (int x = 0; x < columns; ++x) {
            int black = 0;
            for (int l = y * lines; l < (y + 1) * lines; ++l)
              for (int c = x * den; c < (x + 1) * den; ++c) black += pg.Get(c, l);
            const int want = (3 * black + den * lines - 1) / (den * lines);
            const CPoint d = geo.Rotate(CPoint(x, y));
            ASSERT_EQ(f->GetPixel(d.x, d.y), want)
                << "1/" << den << ", line height " << lineHeight << ", rotation " << rotation << ": " << x << "," << y;
          }
      }
}

TEST(PageScaler, AntiAliasingIntoATwoLevelBitmapReducesAsWithout) {
  // A one-bit bitmap (as a page printed at the view's zoom gets) has no grey levels: with
  // anti-aliasing asked for, the page is reduced as without it.
  const Page pg = t4test::MakeHalftonePage(300, 60, true, 5);
  std::vector<BYTE> bits[2];
  for (BOOL aa : {FALSE, TRUE}) {
    PageSource src(pg, 1);
    std::unique_ptr<CDisplayFilter> f(NewDisplayFilter(FALSE, 0));
    RECT r = {0, 0, 150, 30};
    ASSERT_TRUE(f->CreateBits(&r));
    src.BeginRead();
    f->BeginWrite(src.m_nRunCapacity);
    CPageScaler s;
    s.m_pSource = &src;
    s.m_pDisplay = f.get();
    s.m_nDen = 2;
    s.m_bAntiAlias = aa;
    s.m_nOutputWidth = 150;
    s.m_rcPending = CRect(0, 0, 150, 30);
    EXPECT_TRUE(s.RenderTo(30));
    bits[aa].assign(f->GetBits(), f->GetBits() + f->GetImageSize());
  }
  EXPECT_EQ(bits[TRUE], bits[FALSE]);
}

TEST(PageScaler, AntiAliasingStaysInsideItsColumnsAtTheRightEdge) {
  // Zoom 3/10 of a 9-pel line: output width 2, but a run starting at pel 8 maps to column 2,
  // which has no coverage cell.
  Page pg(9, 4);
  for (int y = 0; y < 4; ++y) {
    pg.Span(5, 6, y);
    pg.Span(8, 9, y);
  }
  PageSource src(pg, 1);
  auto f = Render(src, pg.height, 3, 10, TRUE, 0);
  EXPECT_EQ(f->BitmapWidth(), 2);
  EXPECT_GT(f->GetPixel(1, 0), 0);
  EXPECT_EQ(f->GetPixel(0, 0), 0);
}

TEST(PageScaler, SlicesRenderTheSameBitmapAndAlwaysProgress) {
  const Page pg = t4test::MakeTextPage(300, 120, true, 8);
  struct Case {
    int num, den;
    BOOL aa;
  } cases[] = {{1, 1, FALSE}, {2, 1, FALSE}, {1, 2, FALSE}, {1, 2, TRUE}, {2, 3, TRUE}, {1, 16, FALSE}};
  for (const Case& c : cases) {
    PageSource a(pg, 1), b(pg, 1);
    auto whole = Render(a, pg.height, c.num, c.den, c.aa, 1);
    g_yields = 0;
    auto sliced = Render(b, pg.height, c.num, c.den, c.aa, 1, 8, AlwaysYield);
    ASSERT_EQ(whole->GetImageSize(), sliced->GetImageSize());
    EXPECT_EQ(0, memcmp(whole->GetBits(), sliced->GetBits(), whole->GetImageSize())) << c.num << "/" << c.den;
    if (c.num >= c.den) {
      EXPECT_GT(g_yields, 0);
    }
  }
}

TEST(PageScaler, LinesBeyondThePageAndAFailedSeekEndTheRendering) {
  // The image has more lines than its stated height: those rows are dropped at the bitmap's
  // edge, and rendering ends.
  Page pg(64, 40);
  for (int y = 0; y < 40; ++y) pg.Span(0, 64, y);
  PageSource src(pg, 1);
  auto f = Render(src, 20, 1, 1, FALSE, 2);
  EXPECT_EQ(f->GetPixel(0, 0), 1);
  EXPECT_EQ(f->GetPixel(63, 19), 1);

  // A pending area past the last line: the seek fails and the pending area is emptied.
  PageSource src2(pg, 1);
  src2.BeginRead();
  std::unique_ptr<CDisplayFilter> d(NewDisplayFilter(FALSE, 0));
  RECT r = {0, 0, 64, 100};
  ASSERT_TRUE(d->CreateBits(&r));
  d->BeginWrite(src2.m_nRunCapacity);
  CPageScaler s;
  s.m_pSource = &src2;
  s.m_pDisplay = d.get();
  s.m_nOutputWidth = 64;
  s.m_rcPending = CRect(0, 60, 64, 100);
  EXPECT_TRUE(s.RenderTo(100));
  EXPECT_FALSE(s.IsPending());
}

}  // namespace
