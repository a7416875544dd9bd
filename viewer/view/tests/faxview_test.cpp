// The fax view in a frame over a document of pages: fitting to the width at the first
// layout, zoom steps and clamping, thumbnails, rows and navigation, rotation, layouts beyond
// the 16-bit scroll range, no scroll bars with "noscroll", and background rendering through
// WM_USER+100.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "faxview.h"
#include "viewwin.h"

using t4test::Page;

namespace {

class FaxViewTest : public ::testing::Test {
 protected:
  // A frame of the given size with a fax view over `pages` pages of width x height.
  void Open(int pages, int width = 400, int height = 300, int frameW = 600, int frameH = 500) {
    for (int i = 0; i < pages; ++i) {
      Page pg(width, height);
      for (int y = 10 + i; y < height; y += 40) pg.Span(20, width - 20, y);
      doc.AddPage(pg);
    }
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(NULL, _T("fax view test"), WS_OVERLAPPEDWINDOW, CRect(0, 0, frameW, frameH)));
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CFaxView);
    ctx.m_pCurrentDoc = &doc.doc;
    view = static_cast<CFaxView*>(frame->CreateView(&ctx));
    ASSERT_NE(view, nullptr);
    frame->RecalcLayout();
    view->OnInitialUpdate();
  }
  void TearDown() override {
    if (frame != nullptr) frame->DestroyWindow();
    CFaxView::s_options = CFaxViewOptions();
  }
  int ZoomPermille() const {
    int n, d;
    view->GetZoom(&n, &d);
    return d > 0 ? int((long long)n * 1000 / d) : 0;
  }
  viewwin::Doc doc;
  CFrameWnd* frame = nullptr;
  CFaxView* view = nullptr;
};

TEST_F(FaxViewTest, OpensFittedToTheWidthOfTheFirstPage) {
  Open(2, 1728, 400);
  CRect client;
  view->GetClientRect(&client);
  int n, d;
  view->GetZoom(&n, &d);
  EXPECT_EQ(d, 1728);
  // The client width without scroll bars, less the vertical bar and twice the spacing.
  EXPECT_NEAR(n, client.Width() - 2 * 16, ::GetSystemMetrics(SM_CXVSCROLL) + 1);
  EXPECT_EQ(view->GetPageView(0)->GetScrollPos(), CPoint(16, 16));
}

TEST_F(FaxViewTest, ZoomStepsClampingAndThumbnails) {
  Open(3);
  view->SetZoom(3, 2);
  view->SendMessage(WM_COMMAND, ID_VIEW_ZOOMIN);
  EXPECT_EQ(ZoomPermille(), 2000);
  view->SetZoom(3, 2);
  view->SendMessage(WM_COMMAND, ID_VIEW_ZOOMOUT);
  EXPECT_EQ(ZoomPermille(), 1000);
  view->SetZoom(1, 1000);
  EXPECT_EQ(ZoomPermille(), 10);
  view->SetZoom(5, 1);
  EXPECT_EQ(ZoomPermille(), 2000);
  EXPECT_EQ(view->GetPageView(0)->GetDisplayedSize(), CSize(800, 600));
  // Thumbnails on and off give back the zoom of before exactly.
  view->SetZoom(2, 3);
  view->SetThumbnails(TRUE);
  EXPECT_EQ(ZoomPermille(), 62);
  view->SetThumbnails(FALSE);
  int n, d;
  view->GetZoom(&n, &d);
  EXPECT_EQ(n * 3, d * 2);
}

TEST_F(FaxViewTest, RowsNavigationAndRotation) {
  // Pages 250 wide at 1/1 in a client about 580 wide: two to a row, three rows.
  Open(5, 250, 200, 600, 400);
  view->SetZoom(1, 1);
  EXPECT_EQ(view->GetPageView(1)->GetScrollPos().y, view->GetPageView(0)->GetScrollPos().y);
  EXPECT_GT(view->GetPageView(2)->GetScrollPos().y, view->GetPageView(0)->GetScrollPos().y);
  view->ScrollToPage(0, TRUE);
  EXPECT_EQ(view->CurrentPage(), 0);
  EXPECT_EQ(view->NextPageIndex(), 2);
  EXPECT_EQ(view->PageIndicatorText(), CString("Page 1 of 5"));
  view->SendMessage(WM_COMMAND, ID_PAGE_NEXT);
  EXPECT_EQ(view->GetScrollPixels().y, view->GetPageView(2)->GetScrollPos().y - 16);

  const CPoint before = view->GetPageView(2)->GetScrollPos();
  for (int i = 0; i < 4; ++i) view->SendMessage(WM_COMMAND, ID_VIEW_ROTATERIGHT);
  EXPECT_EQ(view->GetPageView(2)->GetScrollPos(), before);
  EXPECT_EQ(doc.doc.GetPage(2)->GetRotation(), 0);
  view->SendMessage(WM_COMMAND, ID_VIEW_ROTATERIGHT);
  EXPECT_EQ(doc.doc.GetPage(0)->GetRotation(), 1);
  EXPECT_EQ(view->GetPageView(0)->GetDisplayedSize(), CSize(200, 250));
}

TEST_F(FaxViewTest, LayoutsBeyondTheScrollRangeDoubleTheScrollUnit) {
  Open(40, 1728, 2286, 500, 400);
  view->SetZoom(2, 1);
  EXPECT_GT(view->GetLayoutExtent().cy, 40 * 4572);
  EXPECT_GE(view->GetScrollScaleY(), 8);
  EXPECT_LE(view->GetScrollLimit(SB_VERT), 16383);
  // The last page is reachable: scrolling to it shows it.
  view->ScrollToPage(39, TRUE);
  EXPECT_EQ(view->CurrentPage(), 39);
  EXPECT_LE(view->GetLastRelayoutRounds(), 4);
}

TEST_F(FaxViewTest, NoScrollBarsWithNoScroll) {
  CFaxViewOptions options;
  options.bNoScroll = TRUE;
  CFaxView::s_options = options;
  Open(5, 1728, 2286, 400, 300);
  view->SetZoom(1, 1);
  EXPECT_EQ(view->GetStyle() & (WS_VSCROLL | WS_HSCROLL), 0u);
}

TEST_F(FaxViewTest, RendersInTheBackgroundThroughSliceRequests) {
  Open(2, 600, 300, 700, 500);
  view->SetZoom(1, 1);
  frame->ShowWindow(SW_SHOW);
  view->UpdateWindow();  // paints: the visible pages make their bitmaps and wait for slices
  ASSERT_TRUE(view->GetPageView(0)->IsPending());
  int requests = 0;
  while (view->SendMessage(WM_RENDER_SLICE) != 0 && requests < 100000) ++requests;
  EXPECT_GT(requests, 0);
  EXPECT_FALSE(view->GetPageView(0)->IsPending());
  CDisplayFilter* f = view->GetPageView(0)->GetDisplayFilter();
  ASSERT_NE(f, nullptr);
  ASSERT_GT(f->LockBits(), 0);
  EXPECT_EQ(f->GetPixel(30, 10), 1);  // the page's first line of text
  EXPECT_EQ(f->GetPixel(30, 11), 0);
  f->UnlockBits();
}

}  // namespace

namespace {

TEST_F(FaxViewTest, TheRenderingThreadRendersTheViewsOfOpenDocumentsInTheBackground) {
  static CSingleDocTemplate* tmpl = [] {
    CSingleDocTemplate* t =
        new CSingleDocTemplate(1, RUNTIME_CLASS(CCompDocument), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CFaxView));
    AfxGetApp()->AddDocTemplate(t);
    return t;
  }();
  Open(2, 600, 300, 700, 500);
  tmpl->AddDocument(&doc.doc);
  CRenderThread rt;
  ASSERT_TRUE(rt.Create());
  view->SetZoom(1, 1);
  frame->ShowWindow(SW_SHOW);
  view->UpdateWindow();  // the paint makes the bitmaps and kicks the thread
  CPageView* pv = view->GetPageView(0);
  for (int i = 0; i < 20000 && pv->IsPending(); ++i) {
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    ::MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
  }
  EXPECT_FALSE(pv->IsPending());
  ASSERT_GT(pv->GetDisplayFilter()->LockBits(), 0);
  EXPECT_EQ(pv->GetDisplayFilter()->GetPixel(30, 10), 1);
  pv->GetDisplayFilter()->UnlockBits();
  rt.Destroy();
  tmpl->RemoveDocument(&doc.doc);
}

}  // namespace
