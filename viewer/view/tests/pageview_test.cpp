// The page view: a page rendered in background slices and copied into a memory DC equals the
// page's own pixels at 1/1, and its reduction at 1/2 (black kept, or grey levels with
// anti-aliasing); reverse video; the banded copy equals the one-call copy; direct painting
// without bitmap memory; discarded bitmap memory; frame and shadow; the selection order of
// markup objects; printing across sheets.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scratchdir.h"
#include "testprinter.h"
#include "viewwin.h"

using t4test::Page;
using viewwin::Canvas;

namespace {

COLORREF Gray(int level) {
  static const BYTE v[4] = {255, 192, 128, 0};
  return RGB(v[level], v[level], v[level]);
}

// Renders the whole page through the page view's slices and paints it into a canvas.
std::unique_ptr<Canvas> RenderPage(CPageView& pv, viewwin::Host& host) {
  pv.SetScrollPos(0, 0);
  CRect client;
  host.wnd.GetClientRect(&client);
  pv.Layout(CPoint(0, 0), client);
  const CSize d = pv.GetDisplayedSize();
  std::unique_ptr<Canvas> c(new Canvas(d.cx, d.cy));
  EXPECT_FALSE(pv.PaintImage(&c->dc));  // creates the bitmap, all of it pending
  EXPECT_TRUE(pv.IsPending());
  int slices = 0;
  while (pv.RenderSlice() && slices < 100000) ++slices;
  EXPECT_FALSE(pv.IsPending());
  EXPECT_TRUE(pv.PaintImage(&c->dc));
  return c;
}

class PageViewTest : public ::testing::Test {
 protected:
  viewwin::Host host;
  viewwin::Doc doc;
};

TEST_F(PageViewTest, RenderedPageIsThePagesPixelsAtOneToOne) {
  const Page pg = t4test::MakeTextPage(1728, 120, true, 11);
  CPageView pv(doc.AddPage(pg), &host);
  EXPECT_EQ(pv.GetDisplayedSize(), CSize(1728, 120));
  auto c = RenderPage(pv, host);
  for (int y = 0; y < pg.height; ++y)
    for (int x = 0; x < pg.width; ++x)
      ASSERT_EQ(c->At(x, y), pg.Get(x, y) ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
  EXPECT_GT(host.hidden, 0);
  EXPECT_EQ(host.hidden, host.shown);

  // Reverse video changes the colours only.
  pv.m_bReverse = 1;
  Canvas r(1728, 120);
  EXPECT_TRUE(pv.PaintImage(&r.dc));
  EXPECT_EQ(r.At(0, 0), c->At(0, 0) == RGB(0, 0, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

TEST_F(PageViewTest, ReducedPageFollowsTheReductionRules) {
  const Page pg = t4test::MakeHalftonePage(512, 80, true, 12);
  for (BOOL aa : {FALSE, TRUE}) {
    host.m_bAntiAliasing = aa;
    CPageView pv(doc.AddPage(pg), &host);
    pv.SetZoom(1, 2);
    auto c = RenderPage(pv, host);
    for (int y = 0; y < pg.height / 2; ++y)
      for (int x = 0; x < pg.width / 2; ++x) {
        const int black = pg.Get(2 * x, 2 * y) + pg.Get(2 * x + 1, 2 * y) + pg.Get(2 * x, 2 * y + 1) +
                          pg.Get(2 * x + 1, 2 * y + 1);
        const COLORREF want = aa ? Gray((3 * black + 3) / 4) : (black ? RGB(0, 0, 0) : RGB(255, 255, 255));
        ASSERT_EQ(c->At(x, y), want) << x << "," << y << (aa ? " anti-aliased" : "");
      }
  }
}

TEST_F(PageViewTest, BandedCopyEqualsTheOneCallCopy) {
  const Page pg = t4test::MakeTextPage(300, 90, true, 13);
  for (int rotation : {0, 1}) {
    for (BOOL aa : {FALSE, TRUE}) {
      host.m_bAntiAliasing = aa;
      CPageView pv(doc.AddPage(pg), &host);
      pv.SetRotation(rotation);
      pv.SetZoom(aa ? 2 : 1, aa ? 3 : 1);
      RenderPage(pv, host);
      CDisplayFilter* f = pv.GetDisplayFilter();
      ASSERT_EQ(f->LockBits(), 1);
      const CRect part(37, 5, 161, 50);  // narrower than the bitmap, odd edges
      Canvas fast(320, 320, RGB(9, 9, 9)), banded(320, 320, RGB(9, 9, 9));
      f->Blit(&fast.dc, 3, 4, &part);
      CDisplayFilter::s_bFastDraw = FALSE;
      f->Blit(&banded.dc, 3, 4, &part);
      CRect wide(0, 0, f->BitmapWidth(), 20);
      f->Blit(&banded.dc, 0, 250, &wide);  // whole rows go straight through
      f->Blit(&fast.dc, 0, 250, &wide);
      CDisplayFilter::s_bFastDraw = TRUE;
      f->UnlockBits();
      for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x)
          ASSERT_EQ(banded.At(x, y), fast.At(x, y)) << x << "," << y << " rotation " << rotation;
      EXPECT_EQ(fast.At(2, 10), RGB(9, 9, 9));
    }
  }
}

TEST_F(PageViewTest, DirectPaintingAndDiscardedMemory) {
  // Without a bitmap, lines are painted straight onto the device context.
  CMonoDisplayFilter0 f;
  Canvas c(40, 10);
  CRect target(5, 2, 25, 8);
  f.BeginWrite(8);
  ASSERT_TRUE(f.BeginDirect(&c.dc, &target));
  const int p[] = {0, 2, 6};
  for (int i = 0; i < 3; ++i) f.m_pBoundary[i] = p[i];
  f.m_nRunCount = 3;
  f.m_nLine = 1;
  f.m_nLineHeight = 2;
  EXPECT_TRUE(f.WriteLine());
  f.EndDirect();
  EXPECT_FALSE(f.WriteLine());  // nothing to write to any more
  EXPECT_EQ(c.At(7, 3), RGB(0, 0, 0));
  EXPECT_EQ(c.At(10, 4), RGB(0, 0, 0));
  EXPECT_EQ(c.At(11, 3), RGB(255, 255, 255));
  EXPECT_EQ(c.At(7, 5), RGB(255, 255, 255));

  // Memory the system discarded while unlocked: LockBits reports it and keeps nothing.
  struct Peek : CMonoDisplayFilter0 {
    HGLOBAL Handle() const { return m_hBits; }
  } g;
  CRect r(0, 0, 64, 64);
  ASSERT_TRUE(g.CreateBits(&r));
  EXPECT_EQ(g.UnlockBits(), 0);
  ASSERT_NE(::GlobalDiscard(g.Handle()), nullptr);
  EXPECT_EQ(g.LockBits(), 0);
  EXPECT_FALSE(g.HasBits());
  EXPECT_EQ(g.LockBits(), 0);
}

TEST_F(PageViewTest, FrameAndShadow) {
  CPageView pv(doc.AddPage(Page(200, 100)), &host);
  pv.SetZoom(1, 4);
  pv.SetScrollPos(10, 10);
  pv.Layout(CPoint(0, 0), CRect(0, 0, 100, 100));
  Canvas c(100, 100, RGB(1, 2, 3));
  const COLORREF workspace = RGB(200, 100, 50);
  pv.EraseBackground(&c.dc, workspace);
  EXPECT_EQ(c.At(10, 10), RGB(255, 255, 255));  // the page
  EXPECT_EQ(c.At(59, 34), RGB(255, 255, 255));
  EXPECT_EQ(c.At(9, 20), RGB(0, 0, 0));  // the frame, one pixel round it
  EXPECT_EQ(c.At(60, 20), RGB(0, 0, 0));
  EXPECT_EQ(c.At(62, 36), RGB(100, 50, 25));  // the shadow at half the workspace colour
  EXPECT_EQ(c.At(8, 8), RGB(1, 2, 3));  // left for the view
}

TEST_F(PageViewTest, SelectionKeepsTheStackingOrder) {
  CFaxPage* page = doc.AddPage(Page(200, 100));
  for (int i = 0; i < 4; ++i) {
    CRectangleObject* o = new CRectangleObject;
    o->AddPoint(10 * i, 10);
    o->AddPoint(10 * i + 5, 20);
    page->AddObject(o);
  }
  CPageView pv(page, &host);
  pv.SelectObjects(3, TRUE);
  pv.SelectObjects(1, TRUE);
  ASSERT_EQ(pv.GetSelection().GetCount(), 2);
  EXPECT_EQ(pv.GetSelection().GetHead(), page->GetObject(1));
  EXPECT_EQ(pv.GetSelection().GetTail(), page->GetObject(3));
  EXPECT_TRUE(pv.IsSelected(3));
  EXPECT_FALSE(pv.IsSelected(2));
  pv.SelectObjects(-1, FALSE);
  EXPECT_FALSE(pv.IsSelected(-1));
  // A hit on an object's inside, the topmost first; markup hidden hits nothing.
  pv.SetScrollPos(0, 0);
  pv.Layout(CPoint(0, 0), CRect(0, 0, 400, 300));
  EXPECT_EQ(pv.HitTest(CPoint(12, 15)), 1);
  pv.SetMarkupShown(FALSE);
  EXPECT_EQ(pv.HitTest(CPoint(12, 15)), -1);
}

class CountingProgress : public CRenderProgress {
 public:
  int steps = 0, cancelAfter = -1, last = -1;
  BOOL CheckCancel() override { return cancelAfter >= 0 && steps >= cancelAfter; }
  void SetStepPos(int pos) override {
    ++steps;
    last = pos;
  }
  int GetStepRange() override { return 100; }
};

TEST_F(PageViewTest, RenderIntoMergesTheImageAndMarkupAndCanBeCancelled) {
  const Page pg = t4test::MakeTextPage(400, 120, true, 21);
  CFaxPage* page = doc.AddPage(pg);
  CRectangleObject* white = new CRectangleObject;  // a white-out over the top-left corner
  white->m_bNoOutline = 1;
  white->AddPoint(0, 0);
  white->AddPoint(49, 29);
  page->AddObject(white);
  {
    CPageView pv(page, NULL);
    pv.SetMarkupShown(TRUE);
    Canvas c(400, 120);
    CountingProgress progress;
    EXPECT_TRUE(pv.RenderInto(CRect(0, 0, 400, 120), &c.dc, &progress));
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 400; ++x) {
        const bool black = (x >= 50 || y >= 30) && pg.Get(x, y);
        ASSERT_EQ(c.At(x, y), black ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
      }
    EXPECT_GT(progress.steps, 3);  // a step every 16 rows
    EXPECT_LE(progress.last, 100);
  }
  CPageView pv(page, NULL);
  Canvas c(400, 120);
  CountingProgress cancel;
  cancel.cancelAfter = 2;
  bool cancelled = false;
  try {
    pv.RenderInto(CRect(0, 0, 400, 120), &c.dc, &cancel);
  } catch (CUserException* e) {
    e->Delete();
    cancelled = true;
  }
  EXPECT_TRUE(cancelled);
}

// Sheets printed for a page `extra` rows taller than what fits a sheet at full width.
int SheetsFor(int extra, const std::string& out) {
  CDC dc;
  if (!dc.CreateDC(NULL, vltest::TestPrinterName(), NULL, NULL)) return -1;
  dc.m_bPrinting = TRUE;
  const int ly = dc.GetDeviceCaps(LOGPIXELSY), lx = dc.GetDeviceCaps(LOGPIXELSX);
  const int vres = dc.GetDeviceCaps(VERTRES), hres = dc.GetDeviceCaps(HORZRES);
  const int W = 1728;
  const int rows = ::MulDiv(vres, ::MulDiv(W, 196, 204), ::MulDiv(hres, ly, lx));
  Page pg(W, rows + extra);
  for (int y = 0; y < pg.height; y += 50) pg.Span(100, 1600, y);
  viewwin::Doc doc;
  CPageView pv(doc.AddPage(pg), NULL);
  DOCINFOA di = {sizeof di, "page", out.c_str(), NULL, 0};
  if (::StartDocA(dc.GetSafeHdc(), &di) <= 0) return -2;
  pv.Print(&dc);
  dc.EndDoc();
  dc.DeleteDC();
  std::ifstream f(out, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string text = ss.str();
  int sheets = 0;
  for (size_t at = text.find("%%Page:"); at != std::string::npos; at = text.find("%%Page:", at + 1)) ++sheets;
  return sheets;
}

TEST(PageViewPrint, APageALittleTooTallShrinksOntoOneSheet) {
  vltest::ScratchDir dir("pageview-print");
  EXPECT_EQ(SheetsFor(50, dir.File("fifty.ps")), 1);
  EXPECT_EQ(SheetsFor(100, dir.File("hundred.ps")), 2);
  EXPECT_EQ(SheetsFor(-300, dir.File("short.ps")), 1);
}

}  // namespace
