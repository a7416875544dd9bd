// The fax view's arithmetic: zoom steps and clamping, rows of pages, scroll units beyond the
// 16-bit range, row navigation and the bounded settling of a layout.
#include <gtest/gtest.h>

#include <memory>

#include "viewlayout.h"

using namespace viewlayout;

namespace {

TEST(ViewLayout, ZoomStepsAndClamping) {
  struct Case {
    int n, d;
    bool above;
    int wantN, wantD;  // 0/0: none
  } cases[] = {
      {150, 100, true, 2000, 1000}, {150, 100, false, 1000, 1000}, {2, 1, true, 0, 0},
      {1, 16, false, 0, 0},         {1, 16, true, 125, 1000},      {1, 100, false, 0, 0},
  };
  for (const Case& c : cases) {
    int n = 0, d = 0;
    const BOOL found = c.above ? StepAbove(c.n, c.d, &n, &d) : StepBelow(c.n, c.d, &n, &d);
    EXPECT_EQ(found, c.wantD != 0) << c.n << "/" << c.d;
    if (found) {
      EXPECT_EQ(n * 1000 / d, c.wantN * 1000 / c.wantD) << c.n << "/" << c.d;
    }
  }
  struct Clamp {
    int n, d, wantN, wantD;
  } clamps[] = {{1, 1000, 1, 100}, {3, 1, 2000, 1000}, {0, 1, 0, 1}, {1, 100, 1, 100}, {201, 100, 2000, 1000}};
  for (const Clamp& c : clamps) {
    int n = c.n, d = c.d;
    ClampZoom(&n, &d);
    EXPECT_TRUE(SameZoom(n, d, c.wantN, c.wantD)) << c.n << "/" << c.d << " gave " << n << "/" << d;
  }
}

TEST(ViewLayout, RowsOfPagesAndRowNavigation) {
  // Three pages that fit two to a row: Next Page from the first goes to the third.
  std::vector<std::unique_ptr<CPageGeometry>> own;
  std::vector<CPageGeometry*> pages;
  for (int i = 0; i < 3; ++i) {
    own.emplace_back(new CPageGeometry);
    own.back()->SetNaturalSize(100, 150 + 10 * i);
    pages.push_back(own.back().get());
  }
  const CSize extent = LayoutPages(pages, 250, 16, 16);
  EXPECT_EQ(pages[0]->GetScrollPos(), CPoint(16, 16));
  EXPECT_EQ(pages[1]->GetScrollPos(), CPoint(132, 16));
  EXPECT_EQ(pages[2]->GetScrollPos(), CPoint(16, 16 + 160 + 16));
  EXPECT_EQ(extent, CSize(248, 16 + 160 + 16 + 170 + 16));
  EXPECT_EQ(NextPageIndex(pages, 0), 2);
  EXPECT_EQ(NextPageIndex(pages, 2), -1);
  EXPECT_EQ(PrevPageIndex(pages, 2), 1);
  EXPECT_EQ(PrevPageIndex(pages, 1), -1);
  EXPECT_EQ(LayoutPages({}, 250, 16, 16), CSize(0, 0));
  // A page wider than the client still gets a row of its own.
  EXPECT_EQ(LayoutPages(pages, 50, 16, 16).cx, 132);
}

TEST(ViewLayout, ScrollUnitsGrowInPowersOfTwo) {
  int size = 0;
  EXPECT_EQ(ScrollScale(1000, 800, &size), 1);
  EXPECT_EQ(size, 1000);
  EXPECT_EQ(ScrollScale(800 + 16384, 800, &size), 2);
  EXPECT_EQ(size, 8192 + 800);
  // Forty fine pages at 200 % in one column: 40 x 4600 rows.
  EXPECT_EQ(ScrollScale(40 * 4600, 600, &size), 16);
  EXPECT_LE(size - 600, 16383);
  EXPECT_GE((long long)(size - 600) * 16 + 600 + 15, 40LL * 4600);
}

TEST(ViewLayout, SettlingIsBounded) {
  int calls = 0;
  EXPECT_EQ(Settle([&] { return ++calls < 3; }), 2);
  calls = 0;
  EXPECT_EQ(Settle([&] { return ++calls > 0; }), 4);  // scroll bars flipping for ever
  EXPECT_EQ(calls, 4);
}

}  // namespace
