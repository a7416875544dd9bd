// Page geometry: sizes after zoom and rotation and the conversions between page, scroll and
// client coordinates, as a table of cases.
#include <gtest/gtest.h>

#include "pagegeom.h"

namespace {

CPageGeometry Geometry(int rotation, int num, int den) {
  CPageGeometry g;
  g.SetNaturalSize(200, 100);
  g.SetZoomFactor(num, den);
  g.SetRotationValue(rotation);
  g.SetScrollPos(1000, 2000);
  g.Layout(CPoint(900, 1900), CRect(0, 0, 640, 480));  // client position (100, 100)
  return g;
}

TEST(PageGeometry, SizesFollowZoomAndRotation) {
  CPageGeometry g = Geometry(0, 1, 2);
  EXPECT_EQ(g.GetDisplayedSize(), CSize(100, 50));
  g.SetRotationValue(1);
  EXPECT_EQ(g.GetDisplayedSize(), CSize(50, 100));
  for (int i = 0; i < 3; ++i) g.SetRotationValue(g.GetRotation() + 1);
  EXPECT_EQ(g.GetRotation(), 0);
  EXPECT_EQ(g.GetDisplayedSize(), CSize(100, 50));
  int num, den;
  g.FitWidthZoom(600, &num, &den);
  EXPECT_EQ(num * 1000 / den, 3000);
  g.SetRotationValue(1);
  g.FitWidthZoom(600, &num, &den);
  EXPECT_EQ(den, 100);
}

TEST(PageGeometry, ConversionsTable) {
  struct Case {
    int rotation, num, den;
    CPoint page, client, scroll;
  } cases[] = {
      {0, 1, 1, {10, 20}, {110, 120}, {1010, 2020}},
      {1, 1, 1, {10, 20}, {100 + 99 - 20, 110}, {1000 + 79, 2010}},
      {2, 1, 1, {10, 20}, {100 + 199 - 10, 100 + 99 - 20}, {1189, 2079}},
      {3, 1, 1, {10, 20}, {120, 100 + 199 - 10}, {1020, 2189}},
      {0, 1, 2, {10, 20}, {105, 110}, {1005, 2010}},
      {1, 2, 1, {10, 20}, {100 + 199 - 40, 120}, {1159, 2020}},
  };
  for (const Case& c : cases) {
    const CPageGeometry g = Geometry(c.rotation, c.num, c.den);
    EXPECT_EQ(g.PageToClient(c.page), c.client) << c.rotation << " " << c.num << "/" << c.den;
    EXPECT_EQ(g.PageToScroll(c.page), c.scroll) << c.rotation;
    if (c.num == c.den) {
      EXPECT_EQ(g.ScrollToPage(c.scroll), c.page) << c.rotation;  // exact at 1/1
    }
    // The pending rectangle of a client rectangle maps back onto the same client pixels.
    const CRect client(c.client.x, c.client.y, c.client.x + 3, c.client.y + 2);
    EXPECT_EQ(g.PendingToClient(g.ClientToPending(client)), client) << c.rotation;
  }
  // Without zoom the rotation uses the natural size.
  const CPageGeometry half = Geometry(1, 1, 2);
  EXPECT_EQ(half.PageToClientUnzoomed(CPoint(10, 20)), CPoint(100 + 99 - 20, 110));
  // The visible top-left is clamped to the page and unzoomed.
  // Above and left of a page turned a quarter: its displayed top-left is the page's
  // bottom-left.
  EXPECT_EQ(half.VisibleTopLeftToPage(CPoint(0, 0)), CPoint(0, 100));
  EXPECT_EQ(Geometry(0, 1, 2).VisibleTopLeftToPage(CPoint(1020, 2010)), CPoint(40, 20));
  EXPECT_EQ(Geometry(0, 1, 2).VisibleTopLeftToPage(CPoint(5000, 5000)), CPoint(200, 100));
}

TEST(PageGeometry, LayoutClampsFarPagesInsteadOfWrapping) {
  CPageGeometry g;
  g.SetNaturalSize(1728, 2200);
  g.SetScrollPos(100000, 70000);
  EXPECT_FALSE(g.Layout(CPoint(0, 0), CRect(0, 0, 800, 600)));
  EXPECT_EQ(g.GetClientPos(), CPoint(16383, 16383));
  g.SetScrollPos(0, 0);
  EXPECT_TRUE(g.Layout(CPoint(40000, 0), CRect(0, 0, 800, 600)) == FALSE);
  EXPECT_EQ(g.GetClientPos().x, -16384);
  // The frame margin counts as visible.
  g.SetScrollPos(803, 0);
  EXPECT_TRUE(g.Layout(CPoint(0, 0), CRect(0, 0, 800, 600)));
}

}  // namespace
