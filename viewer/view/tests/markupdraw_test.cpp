// Markup objects drawn on a page view into a memory DC, hit-tested and their handles; as the
// page view maps them at a zoom and rotation.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <vector>

#include "viewwin.h"

using viewwin::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

class MarkupDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    pv.SetNaturalSize(200, 100);
    pv.SetScrollPos(0, 0);
    pv.Layout(CPoint(0, 0), CRect(0, 0, 400, 300));
  }
  viewwin::Host host;
  CPageView pv{NULL, &host};
};

TEST_F(MarkupDraw, DefaultRectangleIsAnOpaqueWhiteOutWithABlackOutline) {
  Canvas c(60, 60, kBlack);
  CRectangleObject r;
  r.SetLineWidth(1);
  r.AddPoint(10, 10);
  r.AddPoint(30, 20);
  r.Draw(&pv, &c.dc);
  EXPECT_EQ(c.At(10, 10), kBlack);  // outline
  EXPECT_EQ(c.At(11, 11), kWhite);  // filled white
  EXPECT_EQ(c.At(29, 19), kWhite);
  EXPECT_EQ(c.At(30, 20), kBlack);  // outline at the inclusive corner
  EXPECT_EQ(c.At(31, 21), kBlack);  // the canvas, untouched
  CRect bounds(r.GetViewBounds(&pv));
  EXPECT_EQ(bounds, CRect(10, 10, 31, 21));
}

TEST_F(MarkupDraw, ThinLineDrawsBothEnds) {
  Canvas c(40, 20);
  CLineObject l;
  l.SetLineWidth(1);
  l.AddPoint(10, 10);
  l.AddPoint(20, 10);
  l.Draw(&pv, &c.dc);
  for (int x = 8; x < 24; ++x) EXPECT_EQ(c.At(x, 10), (x >= 10 && x <= 20) ? kBlack : kWhite) << x;
  // An arrow at the end: a filled head wider than the line behind the tip.
  Canvas a(80, 60);
  CLineObject arrow;
  arrow.m_bArrow = 1;
  arrow.SetLineWidth(1);
  arrow.AddPoint(5, 30);
  arrow.AddPoint(70, 30);
  arrow.Draw(&pv, &a.dc);
  EXPECT_EQ(a.At(55, 36), kBlack);
  EXPECT_EQ(a.At(20, 36), kWhite);
}

TEST_F(MarkupDraw, ShapesFollowTheZoomAndRotation) {
  // Zoom 1/2 and a quarter turn: page (20, 10)-(60, 30) shows at displayed x 99-1-y, y x.
  pv.SetZoom(1, 2);
  pv.SetRotation(1);
  pv.Layout(CPoint(0, 0), CRect(0, 0, 400, 300));
  CEllipseObject e;
  e.m_bNoOutline = 1;
  e.m_crFill = RGB(255, 0, 0);
  e.AddPoint(20, 10);
  e.AddPoint(60, 30);
  Canvas c(60, 120);
  e.Draw(&pv, &c.dc);
  const CRect box = e.GetWindowBox(&pv);
  EXPECT_EQ(box, CRect(49 - 15, 10, 49 - 5 + 1, 30 + 1));
  EXPECT_EQ(c.At(box.CenterPoint().x, box.CenterPoint().y), RGB(255, 0, 0));
  EXPECT_EQ(c.At(box.left, box.top), kWhite);  // outside the oval's curve
}

TEST_F(MarkupDraw, HitTestsInsideOutlinesAndOnHandles) {
  CRectangleObject hollow;
  hollow.m_bNoFill = 1;
  hollow.AddPoint(10, 10);
  hollow.AddPoint(50, 40);
  CLineObject line;
  line.AddPoint(100, 10);
  line.AddPoint(150, 60);
  CPolygonObject tri;
  tri.AddPoint(10, 80);
  tri.AddPoint(40, 80);
  tri.AddPoint(10, 99);
  struct Case {
    CAnnotationObject* o;
    CPoint at;
    BOOL hit;
  } cases[] = {
      {&hollow, CPoint(30, 25), TRUE},  // a hollow rectangle is still hit inside
      {&hollow, CPoint(60, 25), FALSE},
      {&line, CPoint(125, 35), TRUE},
      {&line, CPoint(126, 35), TRUE},  // within the line's hit square
      {&line, CPoint(125, 45), FALSE},
      {&tri, CPoint(15, 85), TRUE},
      {&tri, CPoint(38, 97), FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.o->HitTest(&pv, c.at), c.hit) << c.at.x << "," << c.at.y;
  EXPECT_EQ(hollow.m_bNoFill, 1);  // restored
  // Handles: 5 x 5 squares on the box's corners and edge middles (7 is bottom-right).
  EXPECT_EQ(hollow.HitHandle(&pv, CPoint(52, 42)), 7);
  EXPECT_EQ(hollow.HitHandle(&pv, CPoint(30, 8)), 3);
  EXPECT_EQ(hollow.HitHandle(&pv, CPoint(30, 25)), -1);
  EXPECT_EQ(line.HitHandle(&pv, CPoint(150, 60)), 1);
  EXPECT_TRUE(hollow.SetHandleCursor(&pv, 0));
  EXPECT_FALSE(hollow.SetHandleCursor(&pv, 8));
  // Handles are drawn inverted: twice restores the picture.
  Canvas c(80, 60);
  hollow.DrawHandles(&pv, &c.dc);
  EXPECT_EQ(c.At(10, 10), kBlack);
  hollow.DrawHandles(&pv, &c.dc);
  EXPECT_EQ(c.At(10, 10), kWhite);
}

TEST_F(MarkupDraw, HighlightMasksOntoTheImage) {
  Canvas c(40, 20);
  c.dc.FillSolidRect(CRect(0, 0, 10, 20), kBlack);  // a black mark under part of it
  CHighlightObject h;
  h.m_bNoOutline = 1;
  h.SetHighlightMode(0);
  h.SetHighlightColor(RGB(255, 255, 0));
  h.AddPoint(5, 5);
  h.AddPoint(30, 15);
  h.Draw(&pv, &c.dc);
  EXPECT_EQ(c.At(20, 10), RGB(255, 255, 0));  // the colour on white paper
  EXPECT_EQ(c.At(7, 10), kBlack);  // black marks stay black
}

TEST_F(MarkupDraw, PictureFitsItsBoxKeepingProportions) {
  // A 4 x 4 red picture in a box twice as wide as high: full height, half the width, at the
  // box's top-left.
  std::vector<BYTE> dib(40 + 4 * 4 * 3 + 0, 0);
  BITMAPINFOHEADER* bh = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  bh->biSize = 40;
  bh->biWidth = 4;
  bh->biHeight = 4;
  bh->biPlanes = 1;
  bh->biBitCount = 24;
  bh->biSizeImage = 48;
  for (int i = 0; i < 16; ++i) dib[40 + 3 * i + 2] = 255;
  CDib* image = new CDib;
  image->LoadPackedDib(dib.data(), dib.size());
  CBitmapObject pic;
  pic.SetImage(image);
  pic.m_bNoOutline = 1;
  pic.SetSizingMode(1);
  pic.AddPoint(10, 10);
  pic.AddPoint(49, 29);  // window box 40 x 20
  Canvas c(80, 50);
  pic.Draw(&pv, &c.dc);
  EXPECT_EQ(c.At(12, 12), RGB(255, 0, 0));
  EXPECT_EQ(c.At(29, 29), RGB(255, 0, 0));
  EXPECT_EQ(c.At(31, 20), kWhite);  // the rest of the box: its white fill
  EXPECT_EQ(c.At(55, 20), kWhite);
}

TEST_F(MarkupDraw, TextIsDrawnInsideItsBox) {
  CTextObject t;
  t.m_font.lfHeight = -12;
  strcpy(t.m_font.lfFaceName, "Arial");
  t.m_bNoOutline = 1;
  t.SetText("Supercalifragilistic");
  t.AddPoint(10, 10);
  t.AddPoint(40, 40);
  Canvas c(100, 60);
  t.Draw(&pv, &c.dc);
  int inside = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if (c.At(x, y) != kWhite) (x >= 10 && x <= 40 && y >= 10 && y <= 40 ? inside : outside) += 1;
  EXPECT_GT(inside, 0);  // the word, cut to what fits
  EXPECT_EQ(outside, 0);
}

}  // namespace

namespace {

CAnnotationObject* g_changed = nullptr;
void RecordChange(CAnnotationObject* o) { g_changed = o; }

TEST_F(MarkupDraw, TextBoxKeepsItsTextAreaAndEditsInPlace) {
  CTextObject t;
  t.m_font.lfHeight = -12;
  t.SetLineWidth(1);
  t.AddPoint(10, 10);
  t.AddPoint(80, 40);
  t.SetLineWidth(3);  // never drawn: nothing to keep yet
  EXPECT_EQ(t.GetPoint(1).x, 80);
  Canvas c(120, 60);
  t.Draw(&pv, &c.dc);
  t.SetLineWidth(5);  // two more pixels of outline on each side
  EXPECT_EQ(t.GetPoint(1).x, 84);
  EXPECT_EQ(t.GetPoint(1).y, 44);
  t.SetNoOutline(1);
  EXPECT_EQ(t.GetPoint(1).x, 74);

  t.SetText("first");
  ASSERT_TRUE(t.BeginEdit(&pv));
  ASSERT_NE(t.GetEditWindow(), nullptr);
  EXPECT_EQ(t.GetEditWindow()->GetParent()->GetSafeHwnd(), host.wnd.GetSafeHwnd());
  CString text;
  t.GetEditWindow()->GetWindowText(text);
  EXPECT_EQ(text, CString("first"));
  t.GetEditWindow()->SetWindowText(_T("second line"));
  CAnnotationObject::s_pfnObjectChanged = RecordChange;
  t.EndEdit();
  CAnnotationObject::s_pfnObjectChanged = nullptr;
  EXPECT_EQ(t.GetText(), CString("second line"));
  EXPECT_EQ(t.GetEditWindow(), nullptr);
  EXPECT_EQ(g_changed, &t);
}

}  // namespace
