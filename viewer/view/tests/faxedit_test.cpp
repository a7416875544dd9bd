// Markup editing in the fax view driven as a user does it: mouse messages posted to a real
// view in a shown frame (the view runs its own tracking loop on them), the "Fax Annotation"
// clipboard between two views, and printing on the tests' printer read back by Ghostscript.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "faxpages.h"
#include "bmpfilter.h"
#include "clipblocks.h"
#include "dlgres.h"
#include "faxfilter.h"
#include "faxview.h"
#include "guitest.h"
#include "markclip.h"
#include "modalscript.h"
#include "scratchdir.h"
#include "testprinter.h"
#include "viewwin.h"

using t4test::Page;

namespace {

// A frame with a fax view over a document of blank pages, at 1/1 with markup shown.
struct ViewFrame {
  viewwin::Doc doc;
  CFrameWnd* frame = nullptr;
  CFaxView* view = nullptr;

  ViewFrame(int pages, int width, int height, CRect place, int rotation = 0,
            const std::function<void(Page&)>& paint = nullptr) {
    for (int i = 0; i < pages; ++i) {
      Page pg(width, height);
      pg.Span(10, 20, 5);  // a mark, so the page has ink
      if (paint) paint(pg);
      doc.AddPage(pg)->SetRotation(rotation);
    }
    frame = new CFrameWnd;
    frame->Create(NULL, _T("fax edit test"), WS_OVERLAPPEDWINDOW, place);
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CFaxView);
    ctx.m_pCurrentDoc = &doc.doc;
    view = static_cast<CFaxView*>(frame->CreateView(&ctx));
    frame->RecalcLayout();
    view->OnInitialUpdate();
    view->SetZoom(1, 1);
    view->SetMarkupShown(TRUE);
    view->SetReverseVideo(FALSE);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    Activate();
  }
  ~ViewFrame() {
    if (frame != nullptr) frame->DestroyWindow();
  }
  void Activate() {
    ::SetForegroundWindow(frame->m_hWnd);
    frame->SetActiveWindow();
    view->SetFocus();
    vltest::Pump();
  }
  CPageView* Pv(int page) {
    int first, last;
    view->VisibleRange(&first, &last);
    return view->GetPageView(page);
  }
  CFaxPage* Page0() { return doc.doc.GetPage(0); }
  // The client point of a page point.
  CPoint At(int page, int x, int y) { return Pv(page)->PageToClient(CPoint(x, y)); }
  void Post(UINT message, UINT keys, CPoint p) { view->PostMessage(message, keys, MAKELPARAM(p.x, p.y)); }
  // Press, `steps` moves along the way and release; the messages are all queued before the
  // view sees the press, as a quick user's would be.
  void Drag(CPoint a, CPoint b, int steps = 4, UINT keys = 0) {
    Post(WM_LBUTTONDOWN, MK_LBUTTON | keys, a);
    for (int i = 1; i <= steps; ++i)
      Post(WM_MOUSEMOVE, MK_LBUTTON | keys, CPoint(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps));
    Post(WM_LBUTTONUP, keys, b);
    vltest::Pump();
  }
  void Click(CPoint p, UINT keys = 0) { Drag(p, p, 0, keys); }
  void Tool(UINT id) {
    if (view->GetCurrentTool() != id) view->SendMessage(WM_COMMAND, id);
  }
  CAnnotationObject* Object(int page, int i) {
    if (i < 0 || i >= Count(page)) return nullptr;
    return dynamic_cast<CAnnotationObject*>(doc.doc.GetPage(page)->GetObject(i));
  }
  int Count(int page = 0) { return doc.doc.GetPage(page)->GetObjectCount(); }
};

CRect Bounds(const CAnnotationObject* o) { return CRect(o->GetBounds()); }

CRectangleObject* NewRect(int l, int t, int r, int b) {
  CRectangleObject* o = new CRectangleObject;
  o->SetLineWidth(1);
  o->AddPoint(l, t);
  o->AddPoint(r, b);
  return o;
}

CLineObject* NewLine(int x1, int y1, int x2, int y2) {
  CLineObject* o = new CLineObject;
  o->SetLineWidth(1);
  o->AddPoint(x1, y1);
  o->AddPoint(x2, y2);
  return o;
}

class FaxEdit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vltest::WaitForDesktop()); }
};

TEST_F(FaxEdit, EachShapeToolDrawsItsObjectWithTheMouse) {
  ViewFrame f(1, 600, 400, CRect(0, 0, 760, 560));
  struct Case {
    UINT tool;
    const CRuntimeClass* kind;
    int noFill;
  } cases[] = {
      {ID_TOOL_LINE, RUNTIME_CLASS(CLineObject), 1},
      {ID_TOOL_ARROW, RUNTIME_CLASS(CLineObject), 0},
      {ID_TOOL_RECT, RUNTIME_CLASS(CRectangleObject), 1},
      {ID_TOOL_FILLEDRECT, RUNTIME_CLASS(CRectangleObject), 0},
      {ID_TOOL_ROUNDRECT, RUNTIME_CLASS(CRoundRectObject), 1},
      {ID_TOOL_OVAL, RUNTIME_CLASS(CEllipseObject), 1},
      {ID_TOOL_FILLEDOVAL, RUNTIME_CLASS(CEllipseObject), 0},
      {ID_TOOL_HIGHLIGHT, RUNTIME_CLASS(CHighlightObject), 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind->m_lpszClassName);
    f.Tool(c.tool);
    const int y = 20 + 40 * n;
    f.Drag(f.At(0, 50, y), f.At(0, 150, y + 30));
    ASSERT_EQ(f.Count(), n + 1);
    CAnnotationObject* o = f.Object(0, n++);
    EXPECT_EQ(o->GetRuntimeClass(), c.kind);
    EXPECT_EQ(Bounds(o), CRect(50, y, 150, y + 30));
    EXPECT_EQ(o->m_bNoFill, c.noFill);
    EXPECT_TRUE(f.view->GetPageView(0)->IsSelected(n - 1));  // the new object alone is selected
    EXPECT_EQ(f.view->GetPageView(0)->GetSelection().GetCount(), 1);
    EXPECT_EQ(f.view->GetCurrentTool(), c.tool);             // the tool stays
  }
  const CLineObject* arrow = static_cast<CLineObject*>(f.Object(0, 1));
  EXPECT_TRUE(arrow->m_bArrow);
  EXPECT_EQ(arrow->m_crFill, arrow->m_crLine);
  const CHighlightObject* mark = static_cast<CHighlightObject*>(f.Object(0, 7));
  EXPECT_TRUE(mark->m_bNoOutline);
  EXPECT_EQ(mark->m_crHighlight, COLORREF(0x0000FFFF));
  ASSERT_NE(mark->GetCarrier(), nullptr);
  EXPECT_EQ(mark->GetCarrier()->GetColour(0), COLORREF(0x0000FFFF));
  EXPECT_TRUE(f.doc.doc.IsModified());
}

TEST_F(FaxEdit, FreehandAndPolygonStrokes) {
  ViewFrame f(1, 600, 400, CRect(0, 0, 760, 560));
  // A freehand stroke of n moves has n + 1 points: the release on the last one adds none.
  f.Tool(ID_TOOL_FREEHAND);
  f.Drag(f.At(0, 40, 40), f.At(0, 140, 90), 5);
  ASSERT_EQ(f.Count(), 1);
  EXPECT_EQ(f.Object(0, 0)->GetPointCount(), 6);
  EXPECT_EQ(Bounds(f.Object(0, 0)), CRect(40, 40, 140, 90));

  // A polygon: a press for each vertex, closed by a press on the first one, which is not
  // added again.
  f.Tool(ID_TOOL_POLYGON);
  const CPoint a = f.At(0, 200, 50), b = f.At(0, 300, 60), c = f.At(0, 250, 150);
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, a);
  f.Post(WM_LBUTTONUP, 0, a);
  for (CPoint v : {b, c}) {
    f.Post(WM_MOUSEMOVE, 0, v);
    f.Post(WM_LBUTTONDOWN, MK_LBUTTON, v);
    f.Post(WM_LBUTTONUP, 0, v);
  }
  f.Post(WM_MOUSEMOVE, 0, a);
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, a);
  f.Post(WM_LBUTTONUP, 0, a);
  vltest::Pump();
  ASSERT_EQ(f.Count(), 2);
  CAnnotationObject* poly = f.Object(0, 1);
  EXPECT_EQ(poly->GetRuntimeClass(), RUNTIME_CLASS(CPolygonObject));
  ASSERT_EQ(poly->GetPointCount(), 3);
  EXPECT_EQ(CPoint(poly->GetPoint(0)), CPoint(200, 50));
  EXPECT_EQ(CPoint(poly->GetPoint(1)), CPoint(300, 60));
  EXPECT_EQ(CPoint(poly->GetPoint(2)), CPoint(250, 150));

  // Ended by a double click instead.
  const CPoint d = f.At(0, 400, 50), e = f.At(0, 500, 80);
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, d);
  f.Post(WM_LBUTTONUP, 0, d);
  f.Post(WM_MOUSEMOVE, 0, e);
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, e);
  f.Post(WM_LBUTTONUP, 0, e);
  f.Post(WM_LBUTTONDBLCLK, MK_LBUTTON, e);
  f.Post(WM_LBUTTONUP, 0, e);
  vltest::Pump();
  ASSERT_EQ(f.Count(), 3);
  EXPECT_EQ(f.Object(0, 2)->GetPointCount(), 2);
}

TEST_F(FaxEdit, ClicksEscapeAndTheTextTool) {
  ViewFrame f(1, 600, 400, CRect(0, 0, 760, 560));
  f.Page0()->AddObject(NewRect(300, 200, 400, 260));
  // A click with a shape tool adds nothing: it selects what is under it and goes back to
  // selecting; a one-pixel wobble is still a click.
  f.Tool(ID_TOOL_RECT);
  f.Drag(f.At(0, 350, 230), f.At(0, 351, 231), 1);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_TRUE(f.view->GetPageView(0)->IsSelected(0));
  EXPECT_EQ(f.view->GetCurrentTool(), ID_TOOL_SELECT);
  // Choosing a tool twice returns to the select tool.
  f.Tool(ID_TOOL_LINE);
  f.view->SendMessage(WM_COMMAND, ID_TOOL_LINE);
  EXPECT_EQ(f.view->GetCurrentTool(), ID_TOOL_SELECT);
  // Escape while drawing a line cancels it.
  f.Tool(ID_TOOL_LINE);
  const CPoint a = f.At(0, 20, 20), b = f.At(0, 120, 80);
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, a);
  f.Post(WM_MOUSEMOVE, MK_LBUTTON, b);
  f.view->PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  f.Post(WM_LBUTTONUP, 0, b);
  vltest::Pump();
  EXPECT_EQ(f.Count(), 1);
  EXPECT_EQ(::GetCapture(), (HWND)NULL);
  // So does the right button.
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, a);
  f.Post(WM_MOUSEMOVE, MK_LBUTTON, b);
  f.Post(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, b);
  f.Post(WM_LBUTTONUP, 0, b);
  vltest::Pump();
  EXPECT_EQ(f.Count(), 1);

  // A text tool click makes a 200 x 100 box with the click at its top-left and opens it for
  // typing; the text typed is the object's when editing ends.
  f.Tool(ID_TOOL_TEXT);
  f.Click(f.At(0, 60, 100));
  ASSERT_EQ(f.Count(), 2);
  CTextObject* text = dynamic_cast<CTextObject*>(f.Object(0, 1));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Bounds(text), CRect(60, 100, 260, 200));
  EXPECT_EQ(f.view->GetInPlaceObject(), text);
  ASSERT_NE(text->GetEditWindow(), nullptr);
  HWND edit = text->GetEditWindow()->m_hWnd;
  EXPECT_EQ(::GetFocus(), edit);
  vltest::SendKeys(edit, "Call me");
  EXPECT_EQ(vltest::GetText(edit), "Call me");
  // Undo reaches the control through the view while the text is being edited.
  f.view->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  EXPECT_EQ(vltest::GetText(edit), "");
  vltest::SendKeys(edit, "Call me");
  f.view->EndInPlaceEdit();
  EXPECT_EQ(text->GetText(), CString("Call me"));
  EXPECT_EQ(text->m_nPointSize, 12);
  EXPECT_EQ(text->m_font.lfHeight, -(12 * 204 / 72));
  EXPECT_STREQ(text->m_font.lfFaceName, "Arial");
  EXPECT_EQ(f.view->GetCurrentTool(), ID_TOOL_SELECT);
  // A double click on it opens it for typing again.
  const CPoint in = f.At(0, 150, 150);
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, in);
  f.Post(WM_LBUTTONUP, 0, in);
  f.Post(WM_LBUTTONDBLCLK, MK_LBUTTON, in);
  f.Post(WM_LBUTTONUP, 0, in);
  vltest::Pump();
  EXPECT_EQ(f.view->GetInPlaceObject(), text);
  // A document command ends the editing first: what was typed is saved with the object.
  vltest::SendKeys(text->GetEditWindow()->m_hWnd, "{END} back");
  vltest::ScratchDir dir("faxedit-inplace");
  ASSERT_TRUE(f.doc.doc.DoSave(dir.File("typed.fax").c_str(), TRUE));
  EXPECT_EQ(f.view->GetInPlaceObject(), nullptr);
  {
    viewwin::Doc saved;
    ASSERT_TRUE(saved.doc.OnOpenDocument(dir.File("typed.fax").c_str()));
    CTextObject* t = dynamic_cast<CTextObject*>(saved.doc.GetPage(0)->GetObject(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetText(), CString("Call me back"));
  }
  // Removing the object being edited ends the editing before the object goes.
  ASSERT_TRUE(f.view->BeginInPlaceEdit(0, text));
  f.Page0()->RemoveObject(1);
  EXPECT_EQ(f.view->GetInPlaceObject(), nullptr);
  EXPECT_EQ(f.Count(), 1);
  f.Page0()->AddObject(new CTextObject);  // the count the rest of the test expects

  // While another window holds the mouse capture, a press starts nothing.
  f.Tool(ID_TOOL_RECT);
  CWnd other;
  other.CreateEx(0, AfxRegisterWndClass(0), _T("capture holder"), WS_POPUP, 0, 0, 10, 10, NULL, NULL);
  other.SetCapture();
  f.Drag(f.At(0, 400, 300), f.At(0, 500, 350));
  ::ReleaseCapture();
  other.DestroyWindow();
  EXPECT_EQ(f.Count(), 2);
}

// A second view of the document: counts the removal notices and notes whether each names an
// object that is still on its page (a notice about a deleted object would be read by every
// view).
class NoticeView : public CView {
 public:
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM hint, CObject* pHint) override {
    if (hint != 7) return;
    ++notices;
    CMarkupHint* h = dynamic_cast<CMarkupHint*>(pHint);
    CFaxDoc* doc = dynamic_cast<CFaxDoc*>(GetDocument());
    bool found = false;
    for (int p = 0; h != nullptr && doc != nullptr && p < doc->GetPageCount(); ++p)
      found = found || (h->m_nIndex >= 0 && h->m_nIndex < doc->GetPage(p)->GetObjectCount() &&
                        doc->GetPage(p)->GetObject(h->m_nIndex) == h->m_pObject);
    if (!found) ++stale;
  }
  int notices = 0, stale = 0;
};

TEST_F(FaxEdit, RemovingAllMarkupTellsTheViewsOnceOfEachObjectWhileItExists) {
  ViewFrame f(2, 600, 400, CRect(0, 0, 760, 560));
  f.Page0()->AddObject(NewRect(300, 200, 400, 260));
  f.Page0()->AddObject(NewLine(20, 20, 200, 80));
  f.doc.doc.GetPage(1)->AddObject(NewRect(10, 10, 50, 50));
  // A text being typed on the first page, and the line selected there.
  f.Tool(ID_TOOL_TEXT);
  f.Click(f.At(0, 60, 150));
  ASSERT_EQ(f.Count(), 3);
  CTextObject* text = dynamic_cast<CTextObject*>(f.Object(0, 2));
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->GetEditWindow(), nullptr);
  vltest::SendKeys(text->GetEditWindow()->m_hWnd, "gone");
  f.view->GetPageView(0)->SelectObjects(1, TRUE);
  NoticeView notes;
  f.doc.doc.AddView(&notes);
  f.doc.doc.RemoveAllMarkup();
  f.doc.doc.RemoveView(&notes);
  EXPECT_EQ(notes.notices, 4);
  EXPECT_EQ(notes.stale, 0);
  EXPECT_EQ(f.Count(0), 0);
  EXPECT_EQ(f.Count(1), 0);
  EXPECT_EQ(f.view->GetInPlaceObject(), nullptr);
  EXPECT_FALSE(f.view->GetPageView(0)->IsSelected(-1));
  vltest::Pump();  // the view repaints what the objects covered
}

TEST_F(FaxEdit, TheTextBeingTypedEndsWhenThePagesMoveAndGetsTheFocusBack) {
  ViewFrame f(2, 600, 1400, CRect(0, 0, 760, 560));
  vltest::ScratchDir dir("faxedit-typing");
  CWnd other;
  other.CreateEx(0, AfxRegisterWndClass(0), _T("focus holder"), WS_POPUP | WS_VISIBLE, 700, 0, 40, 40, NULL, NULL);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool ends;  // the typing ends (else it goes on, the focus in its box)
  } cases[] = {
      {"zoom out", [&] { f.view->SendMessage(WM_COMMAND, ID_VIEW_ZOOMOUT); }, true},
      {"zoom set", [&] { f.view->SetZoom(1, 1); }, true},
      {"scroll", [&] { f.view->ScrollToPixels(CPoint(0, 120)); }, true},
      {"escape", [&] { f.view->SendMessage(WM_COMMAND, ID_VIEW_ESCAPE); }, true},
      {"resize", [&] { f.frame->SetWindowPos(NULL, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER); }, true},
      {"focus away and back", [&] {
         other.SetFocus();
         vltest::Pump();
         f.view->SetFocus();
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.view->ScrollToPixels(CPoint(0, 0));
    f.Tool(ID_TOOL_TEXT);
    f.Click(f.At(0, 60, 100));
    CTextObject* text = dynamic_cast<CTextObject*>(f.Object(0, f.Count() - 1));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(f.view->GetInPlaceObject(), text);
    HWND edit = text->GetEditWindow()->m_hWnd;
    vltest::SendKeys(edit, "typed");
    c.act();
    vltest::Pump();
    if (c.ends) {
      EXPECT_EQ(f.view->GetInPlaceObject(), nullptr);
      EXPECT_FALSE(::IsWindow(edit));
      EXPECT_EQ(text->GetText(), CString("typed"));
      EXPECT_EQ(::GetFocus(), f.view->m_hWnd);
    } else {
      EXPECT_EQ(f.view->GetInPlaceObject(), text);
      EXPECT_EQ(::GetFocus(), edit);
      f.view->EndInPlaceEdit();
    }
  }
  other.DestroyWindow();
  // Saving or exporting while a text is typed saves what was typed.
  f.Tool(ID_TOOL_TEXT);
  f.Click(f.At(0, 60, 100));
  CTextObject* text = dynamic_cast<CTextObject*>(f.Object(0, f.Count() - 1));
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->GetEditWindow(), nullptr);
  vltest::SendKeys(text->GetEditWindow()->m_hWnd, "exported");
  CFaxFileFilter filter;
  CPageSet first;
  first.Add(0);
  ASSERT_TRUE(f.doc.doc.ExportPagesTo(dir.File("typed.fax").c_str(), &filter, first));
  EXPECT_EQ(f.view->GetInPlaceObject(), nullptr);
  viewwin::Doc saved;
  ASSERT_TRUE(saved.doc.OnOpenDocument(dir.File("typed.fax").c_str()));
  const int n = saved.doc.GetPage(0)->GetObjectCount();
  ASSERT_GT(n, 0);
  CTextObject* t = dynamic_cast<CTextObject*>(saved.doc.GetPage(0)->GetObject(n - 1));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetText(), CString("exported"));
}

// Posts the release once the view has scrolled (or after five seconds), from a timer that
// the view's tracking loop dispatches.
CFaxView* s_scrolling = nullptr;
CPoint s_release;
DWORD s_deadline = 0;
void CALLBACK ReleaseWhenScrolled(HWND, UINT, UINT_PTR id, DWORD) {
  if (s_scrolling->GetScrollPixels().y == 0 && ::GetTickCount() < s_deadline) return;
  ::KillTimer(NULL, id);
  s_scrolling->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(s_release.x, s_release.y));
}

TEST_F(FaxEdit, DrawingPastTheEdgeScrollsWithinThePage) {
  ViewFrame f(1, 600, 1400, CRect(0, 0, 760, 560));
  CRect client;
  f.view->GetClientRect(&client);
  f.Tool(ID_TOOL_RECT);
  s_scrolling = f.view;
  s_release = CPoint(200, client.bottom + 20);
  s_deadline = ::GetTickCount() + 5000;
  ::SetTimer(NULL, 0, 20, ReleaseWhenScrolled);
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, f.At(0, 100, 300));
  f.Post(WM_MOUSEMOVE, MK_LBUTTON, s_release);
  vltest::Pump();
  const int scrolled = f.view->GetScrollPixels().y;
  EXPECT_GT(scrolled, 0);
  ASSERT_EQ(f.Count(), 1);
  // The rectangle reaches where the pointer was after the scroll, kept on the page.
  const CRect b = Bounds(f.Object(0, 0));
  EXPECT_EQ(b.top, 300);
  EXPECT_GT(b.bottom, client.bottom);
  EXPECT_LT(b.bottom, 1400);
  // The scroll stops at the page's bottom grown by the spacing.
  const CRect page = f.view->GetPageView(0)->GetScrollRect();
  EXPECT_LE(scrolled + client.Height(), page.bottom + f.view->GetPageSpacing().cy + f.view->GetScrollScaleY());
}

TEST_F(FaxEdit, CursorsOverHandlesAndTools) {
  const HINSTANCE module = AfxGetResourceHandle();
  for (UINT id : {143u, 144u, 30982u, 30983u, 30984u, 30985u, 30986u, 30987u})
    EXPECT_NE(::LoadCursor(module, MAKEINTRESOURCE(id)), (HCURSOR)NULL) << id;
  ViewFrame f(1, 600, 400, CRect(0, 0, 760, 560));
  f.Page0()->AddObject(NewRect(100, 100, 200, 160));
  f.view->SetCurrentPage(0);
  f.view->SelectObjects(0, 0, TRUE);
  auto cursorAt = [&](int x, int y) {
    ::SetCursor(NULL);
    EXPECT_TRUE(f.view->SetCursorAt(f.At(0, x, y)));
    return ::GetCursor();
  };
  auto cursor = [&](UINT id) { return ::LoadCursor(module, MAKEINTRESOURCE(id)); };
  EXPECT_EQ(cursorAt(100, 100), cursor(30983));  // top-left corner
  EXPECT_EQ(cursorAt(200, 100), cursor(30984));  // top-right corner
  EXPECT_EQ(cursorAt(150, 100), cursor(30985));  // middle of the top edge
  EXPECT_EQ(cursorAt(100, 130), cursor(30986));  // middle of the left edge
  // A drawing tool's cross; the busy one while pages are still being rendered.
  f.Tool(ID_TOOL_OVAL);
  EXPECT_EQ(cursorAt(300, 300), cursor(144));
  while (f.view->SendMessage(WM_RENDER_SLICE) != 0) {
  }
  EXPECT_EQ(cursorAt(300, 300), cursor(143));
}

TEST_F(FaxEdit, TheFontDialogStartsFromWhatTheSelectedTextsAgreeOn) {
  ViewFrame f(1, 600, 400, CRect(0, 0, 760, 560));
  for (int i = 0; i < 2; ++i) {
    CTextObject* t = new CTextObject;
    t->m_font = f.view->GetDefaults().font;
    t->m_nPointSize = 12;
    t->AddPoint(10, 10 + 120 * i);
    t->AddPoint(210, 110 + 120 * i);
    f.Page0()->AddObject(t);
  }
  f.view->SetCurrentPage(0);
  f.view->SelectObjects(0, -1, TRUE);
  LOGFONT lf = CFaxView::FontDialogStart(f.view->QueryFont());
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);  // both not bold
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  static_cast<CTextObject*>(f.Object(0, 1))->m_font.lfWeight = 700;
  static_cast<CTextObject*>(f.Object(0, 1))->m_nPointSize = 20;
  lf = CFaxView::FontDialogStart(f.view->QueryFont());
  EXPECT_EQ(lf.lfWeight, 0);  // they disagree: left to the dialog
  EXPECT_EQ(lf.lfHeight, 0);
  // The chosen font goes to both, its height in pels of the page's resolution.
  LOGFONT chosen = lf;
  lstrcpyA(chosen.lfFaceName, "Courier New");
  chosen.lfItalic = 0xFF;
  f.view->ApplyFont(chosen, 24, RGB(0, 0, 255));
  for (int i = 0; i < 2; ++i) {
    const CTextObject* t = static_cast<CTextObject*>(f.Object(0, i));
    EXPECT_STREQ(t->m_font.lfFaceName, "Courier New");
    EXPECT_EQ(t->m_font.lfItalic, 1);
    EXPECT_EQ(t->m_font.lfHeight, -::MulDiv(24, 204, 72));
    EXPECT_EQ(t->m_crText, RGB(0, 0, 255));
  }
  // With nothing selected the defaults change.
  f.view->SelectObjects(-1, -1, FALSE);
  f.view->ApplyFont(chosen, 10, RGB(255, 0, 0));
  EXPECT_EQ(f.view->GetDefaults().nPointSize, 10);
  EXPECT_EQ(static_cast<CTextObject*>(f.Object(0, 0))->m_nPointSize, 24);
}

TEST_F(FaxEdit, TheTextToolOnATurnedPageKeepsTheClickAtTheVisibleTopLeft) {
  ViewFrame f(1, 600, 400, CRect(0, 0, 760, 700), 1);
  f.Tool(ID_TOOL_TEXT);
  const CPoint click = f.At(0, 100, 300);
  f.Click(click);
  ASSERT_EQ(f.Count(), 1);
  // The view is turned a quarter clockwise: the box is 100 wide and 200 high on the page,
  // and its corner shown top-left is its bottom-left page corner, under the click.
  const CRect b = Bounds(f.Object(0, 0));
  EXPECT_EQ(b.Size(), CSize(100, 200));
  EXPECT_EQ(CPoint(b.left, b.bottom), CPoint(100, 300));
  f.view->EndInPlaceEdit();
}

TEST_F(FaxEdit, MoveResizeOrderAndDelete) {
  ViewFrame f(2, 300, 250, CRect(0, 0, 760, 500));
  for (int i = 0; i < 5; ++i) f.Page0()->AddObject(NewRect(20 + 10 * i, 20 + 30 * i, 60 + 10 * i, 40 + 30 * i));
  CAnnotationObject* original[5];
  for (int i = 0; i < 5; ++i) original[i] = f.Object(0, i);
  // Dragging an object moves it on its page.
  f.Drag(f.At(0, 30, 30), f.At(0, 130, 50));
  EXPECT_EQ(Bounds(f.Object(0, 0)), CRect(120, 40, 160, 60));
  EXPECT_TRUE(f.view->GetPageView(0)->IsSelected(0));
  // Dragging it off every page changes nothing.
  const CRect before = Bounds(f.Object(0, 0));
  CRect client;
  f.view->GetClientRect(&client);
  f.Drag(f.At(0, 130, 50), CPoint(client.right - 2, client.bottom - 2));
  EXPECT_EQ(Bounds(f.Object(0, 0)), before);
  // Resizing by the bottom-right handle of the selected object.
  const CPoint handle = f.At(0, 160, 60);
  f.Drag(handle, f.At(0, 200, 90));
  EXPECT_EQ(Bounds(f.Object(0, 0)), CRect(120, 40, 200, 90));
  // Dragging onto the second page (beside the first) moves it there.
  f.Drag(f.At(0, 150, 60), f.At(1, 150, 60));
  EXPECT_EQ(f.Count(0), 4);
  ASSERT_EQ(f.Count(1), 1);
  EXPECT_EQ(Bounds(f.Object(1, 0)).Size(), CSize(80, 50));
  EXPECT_TRUE(f.view->GetPageView(1)->IsSelected(0));
  // Of 1 2 3 4 5 on a page, to the back with 2 and 4 gives 2 4 1 3 5.
  f.Page0()->InsertObject(0, original[0] = NewRect(20, 20, 60, 40));
  for (int i = 0; i < 5; ++i) original[i] = f.Object(0, i);
  f.Click(f.At(0, 40, 55));
  f.Click(f.At(0, 60, 115), MK_CONTROL);
  EXPECT_EQ(f.view->GetPageView(0)->GetSelection().GetCount(), 2);
  const CRect second = Bounds(original[1]), fourth = Bounds(original[3]);
  f.view->SendMessage(WM_COMMAND, ID_MARKUP_TOBACK);
  ASSERT_EQ(f.Count(), 5);
  EXPECT_EQ(Bounds(f.Object(0, 0)), second);
  EXPECT_EQ(Bounds(f.Object(0, 1)), fourth);
  EXPECT_EQ(f.Object(0, 2), original[0]);
  EXPECT_EQ(f.Object(0, 3), original[2]);
  EXPECT_EQ(f.Object(0, 4), original[4]);
  // To the front: they are the last two now, still selected, in their order.
  f.view->SendMessage(WM_COMMAND, ID_MARKUP_TOFRONT);
  EXPECT_EQ(Bounds(f.Object(0, 3)), second);
  EXPECT_EQ(Bounds(f.Object(0, 4)), fourth);
  // Delete removes the selected objects.
  f.view->SendMessage(WM_COMMAND, ID_EDIT_CLEAR);
  ASSERT_EQ(f.Count(), 3);
  EXPECT_EQ(f.Object(0, 0), original[0]);
  EXPECT_FALSE(f.view->AnyObjectSelected(-1, -1));
  // A frame around two objects selects just those.
  f.Drag(f.At(0, 5, 5), f.At(0, 100, 100));
  EXPECT_EQ(f.view->GetPageView(0)->GetSelection().GetCount(), 2);
}

TEST_F(FaxEdit, PagesSelectedAsAWholeAreDeletedAndMoved) {
  ViewFrame f(4, 200, 150, CRect(0, 0, 1000, 500));
  CFaxPage* pages[4];
  for (int i = 0; i < 4; ++i) pages[i] = f.doc.doc.GetPage(i);
  pages[2]->AddObject(NewRect(10, 10, 40, 40));
  // A press on a page's frame outside its image picks the page; a drag to before the first
  // moves it there.
  const CRect r0 = f.Pv(0)->GetClientRect(), r2 = f.Pv(2)->GetClientRect();
  f.Drag(CPoint(r2.left - 2, r2.top + 20), CPoint(r0.left - 6, r0.top + 20), 6);
  ASSERT_EQ(f.doc.doc.GetPageCount(), 4);
  EXPECT_EQ(f.doc.doc.GetPage(0)->GetObjectCount(), 1);  // the copy of the third page
  EXPECT_EQ(f.doc.doc.GetPage(1), pages[0]);
  EXPECT_EQ(f.doc.doc.GetPage(2), pages[1]);
  EXPECT_EQ(f.doc.doc.GetPage(3), pages[3]);
  EXPECT_TRUE(f.view->GetPageView(0)->IsPageSelected());
  EXPECT_EQ(f.view->ContextSubmenu(), 1);
  // A document from a one-page format keeps its pages, and with no object selected Delete
  // does nothing.
  f.doc.doc.SetFileFilter(new CBmpFileFilter);
  f.view->SendMessage(WM_COMMAND, ID_EDIT_CLEAR);
  EXPECT_EQ(f.doc.doc.GetPageCount(), 4);
  f.doc.doc.SetFileFilter(NULL);
  // A new document without a file filter deletes pages selected as a whole.
  f.view->SendMessage(WM_COMMAND, ID_EDIT_CLEAR);
  EXPECT_EQ(f.doc.doc.GetPageCount(), 3);
  EXPECT_EQ(f.view->GetPageCount(), 3);
  EXPECT_EQ(f.view->ContextSubmenu(), 2);
}

using cliptest::ClipboardBlock;

TEST_F(FaxEdit, CopyAndPasteBetweenTwoViews) {
  // The source page is shown turned a quarter clockwise; the target is not turned.
  ViewFrame a(1, 400, 300, CRect(0, 0, 600, 600), 1);
  ViewFrame b(1, 400, 300, CRect(600, 0, 1200, 600));
  a.Page0()->AddObject(NewRect(20, 30, 60, 50));
  a.Page0()->AddObject(NewLine(100, 30, 140, 80));
  a.Activate();
  a.view->SetCurrentPage(0);
  a.view->SelectObjects(0, -1, TRUE);
  a.view->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  const UINT format = ::RegisterClipboardFormat(_T("Fax Annotation"));
  EXPECT_EQ(a.view->GetMarkupClipFormat(), format);
  const std::vector<BYTE> block = ClipboardBlock(a.view->m_hWnd, format);
  ASSERT_GE(block.size(), 4u);
  EXPECT_EQ(block[0] | block[1] << 8, 2);  // count
  EXPECT_EQ(block[2] | block[3] << 8, 1);  // rotation
  {
    CObList objects;
    int rotation = -1;
    LoadMarkupClipBytes(block.data(), block.size(), objects, &rotation);
    EXPECT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(rotation, 1);
    DeleteMarkupList(objects);
  }

  b.Activate();
  b.view->SetCurrentPage(0);
  b.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  ASSERT_EQ(b.Count(), 2);
  // Turned back by a quarter: the group, 120 wide and 50 high on the source page, is 50 wide
  // and 120 high, as the source view showed it, with the corner that view showed top-left
  // (its left and bottom) at the target's visible top-left.
  const CRect r0 = Bounds(b.Object(0, 0)), r1 = Bounds(b.Object(0, 1));
  CRect all(r0);
  all.UnionRect(&r0, &r1);
  EXPECT_EQ(all.TopLeft(), b.Pv(0)->GetVisibleTopLeftPage());
  EXPECT_EQ(all.Size(), CSize(50, 120));
  EXPECT_EQ(b.Object(0, 0)->m_nRotation, 3);
  EXPECT_TRUE(b.view->GetPageView(0)->IsSelected(0) && b.view->GetPageView(0)->IsSelected(1));
  // The original stays where it was.
  EXPECT_EQ(Bounds(a.Object(0, 0)), CRect(20, 30, 60, 50));

  // Text from another program: a 200 x 100 text object at the visible top-left.
  ASSERT_TRUE(vltest::SetClipboardText(b.view->m_hWnd, "From elsewhere"));
  b.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  ASSERT_EQ(b.Count(), 3);
  CTextObject* text = dynamic_cast<CTextObject*>(b.Object(0, 2));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), CString("From elsewhere"));
  EXPECT_EQ(Bounds(text), CRect(CPoint(b.Pv(0)->GetVisibleTopLeftPage()), CSize(200, 100)));

  // Cut is copy and delete.
  b.view->SendMessage(WM_COMMAND, ID_EDIT_CUT);
  EXPECT_EQ(b.Count(), 2);
  const std::vector<BYTE> cut = ClipboardBlock(b.view->m_hWnd, format);
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut[0], 1);
}

TEST_F(FaxEdit, ClipboardDataFromAnyProcessIsCheckedBeforeItIsRead) {
  ViewFrame f(1, 400, 300, CRect(0, 0, 600, 500));
  f.view->SetCurrentPage(0);
  CObList one;
  one.AddTail(NewRect(1, 2, 30, 40));
  HGLOBAL h = StoreMarkupClip(one, 0, TRUE);
  DeleteMarkupList(one);
  ASSERT_NE(h, (HGLOBAL)NULL);
  std::vector<BYTE> good(static_cast<BYTE*>(::GlobalLock(h)), static_cast<BYTE*>(::GlobalLock(h)) + ::GlobalSize(h));
  ::GlobalUnlock(h);
  ::GlobalUnlock(h);
  ::GlobalFree(h);
  const UINT format = f.view->GetMarkupClipFormat();
  vltest::MessageBoxRecorder boxes;
  for (const cliptest::BadBlock& bad : cliptest::BadMarkupBlocks(good)) {
    SCOPED_TRACE(bad.what);
    ASSERT_TRUE(cliptest::PutClipboard(f.view->m_hWnd, format, bad.bytes));
    boxes.Clear();
    f.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(f.Count(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unexpected clipboard format.");
  }
  // The good block pastes.
  ASSERT_TRUE(cliptest::PutClipboard(f.view->m_hWnd, format, good));
  f.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  EXPECT_EQ(f.Count(), 1);
}

// A small bottom-up 24-bit packed DIB of w x h, red.
std::vector<BYTE> RedDib(int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> b(sizeof(BITMAPINFOHEADER) + size_t(stride) * h, 0);
  BITMAPINFOHEADER* bi = reinterpret_cast<BITMAPINFOHEADER*>(b.data());
  bi->biSize = sizeof *bi;
  bi->biWidth = w;
  bi->biHeight = h;
  bi->biPlanes = 1;
  bi->biBitCount = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[sizeof *bi + size_t(y) * stride + x * 3 + 2] = 0xFF;
  return b;
}

TEST_F(FaxEdit, PicturesFromTheClipboardAndFromAFile) {
  ViewFrame f(1, 400, 300, CRect(0, 0, 600, 500));
  f.view->SetCurrentPage(0);
  ASSERT_TRUE(cliptest::PutClipboard(f.view->m_hWnd, CF_DIB, RedDib(30, 20)));
  f.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  ASSERT_EQ(f.Count(), 1);
  CBitmapObject* pic = dynamic_cast<CBitmapObject*>(f.Object(0, 0));
  ASSERT_NE(pic, nullptr);
  // The image's size less one, grown by the outline on each side.
  EXPECT_EQ(Bounds(pic).Size(), CSize(29 + 2, 19 + 2));
  EXPECT_EQ(pic->m_wSizing, 1);
  // Its bottom-right handle resizes it with the mouse.
  const CRect placed = Bounds(pic);
  f.Click(f.At(0, placed.left + 10, placed.top + 10));
  EXPECT_TRUE(f.view->GetPageView(0)->IsSelected(0));
  f.Drag(f.At(0, placed.right, placed.bottom), f.At(0, placed.right + 40, placed.bottom + 30));
  EXPECT_EQ(Bounds(f.Object(0, 0)), CRect(placed.TopLeft(), placed.BottomRight() + CSize(40, 30)));
  CBitmapObject* resized = dynamic_cast<CBitmapObject*>(f.Object(0, 0));
  EXPECT_TRUE(resized->GetImage() != nullptr);
  // The picture commands act on the selected picture; Transparent toggles.
  f.view->SendMessage(WM_COMMAND, ID_MARKUP_SIZETOFIT);
  EXPECT_EQ(resized->m_wSizing, 2);
  f.view->SendMessage(WM_COMMAND, ID_MARKUP_TRANSPARENT);
  EXPECT_EQ(resized->m_wTransparent, 1);
  f.view->SendMessage(WM_COMMAND, ID_MARKUP_TRANSPARENT);
  EXPECT_EQ(resized->m_wTransparent, 0);
  // With no picture selected they set what the next picture takes.
  f.view->SelectObjects(-1, -1, FALSE);
  f.view->SendMessage(WM_COMMAND, ID_MARKUP_ACTUALSIZE);
  EXPECT_EQ(f.view->GetDefaults().nSizing, 0);

  vltest::ScratchDir dir("faxedit-bmp");
  const std::string path = dir.File("red.bmp");
  {
    const std::vector<BYTE> dib = RedDib(16, 8);
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
    fh.bfSize = DWORD(sizeof fh + dib.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(dib.data()), std::streamsize(dib.size()));
  }
  EXPECT_TRUE(f.view->InsertBitmapFile(path.c_str()));
  ASSERT_EQ(f.Count(), 2);
  EXPECT_EQ(Bounds(f.Object(0, 1)).Size(), CSize(15 + 2, 7 + 2));
  // A file that is no bitmap is reported and adds nothing.
  const std::string junk = dir.File("junk.bmp");
  std::ofstream(junk) << "not a bitmap";
  vltest::MessageBoxRecorder boxes;
  EXPECT_FALSE(f.view->InsertBitmapFile(junk.c_str()));
  EXPECT_EQ(f.Count(), 2);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find("junk.bmp"), std::string::npos) << boxes.Boxes()[0].text;
  EXPECT_NE(boxes.Boxes()[0].text.find("end of"), std::string::npos) << boxes.Boxes()[0].text;

}

// Renders a PostScript file with Ghostscript into bilevel pictures at the given resolution:
// the first sheet, and how many sheets there are.
bool Render(const vltest::HostDir& dir, const std::string& ps, int dpi, vltest::Bitmap& out, int* sheets = nullptr) {
  const int rc = vltest::RunHost(dir, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r" + std::to_string(dpi) +
                                          " -sOutputFile=" + dir.U("page%d.pbm") + " " + dir.U(ps));
  if (rc != 0 || !vltest::ReadPbm(dir.W("page1.pbm"), out)) return false;
  if (sheets != nullptr) {
    *sheets = 1;
    while (::GetFileAttributesA(dir.W("page" + std::to_string(*sheets + 1) + ".pbm").c_str()) != INVALID_FILE_ATTRIBUTES)
      ++*sheets;
  }
  return true;
}

// The first page of a view printed on the tests' printer and rendered back, with the sheet's
// resolution, printable width and corner.
struct PrintedSheet {
  vltest::Bitmap page;
  int dpi = 0, sheetW = 0, sheetH = 0, offX = 0, offY = 0, sheets = 0;
  bool Print(CFaxView* view, const vltest::HostDir& dir) {
    CDC dc;
    if (!dc.CreateDC(NULL, vltest::TestPrinterName(), NULL, NULL)) return false;
    dc.m_bPrinting = TRUE;
    dpi = dc.GetDeviceCaps(LOGPIXELSX);
    sheetW = dc.GetDeviceCaps(HORZRES), sheetH = dc.GetDeviceCaps(VERTRES);
    offX = dc.GetDeviceCaps(PHYSICALOFFSETX), offY = dc.GetDeviceCaps(PHYSICALOFFSETY);
    const int printed = view->PrintPages(&dc, "Vellora Test Printer", "FILE:", 0, 0, FALSE, dir.W("out.ps").c_str());
    dc.DeleteDC();
    return printed > 0 && Render(dir, "out.ps", dpi, page, &sheets);
  }
};

TEST_F(FaxEdit, PrintingPutsThePagesAndTheirMarkupOnPaperInNormalVideo) {
  ViewFrame f(1, 1728, 1100, CRect(0, 0, 600, 500));
  // Thin strokes: one-pixel lines of the page image, and a one-pixel markup line.
  f.Page0()->AddObject(NewRect(200, 600, 800, 900));
  f.Page0()->AddObject(NewLine(1000, 700, 1600, 700));
  f.view->SetReverseVideo(TRUE);  // what the screen shows is not what is printed
  vltest::HostDir dir("faxedit-print");
  PrintedSheet printed;
  ASSERT_TRUE(printed.Print(f.view, dir));
  f.view->SetReverseVideo(FALSE);
  const vltest::Bitmap& page = printed.page;
  const int sheetW = printed.sheetW, offX = printed.offX, offY = printed.offY;
  // The page fills the printable width: pel x at sheetW * x / 1728, and row y (196 rows to
  // the inch against 204 pels) at sheetW * (y * 204 / 196) / 1728, from the printable
  // area's corner.
  auto sx = [&](int x) { return offX + int((long long)sheetW * x / 1728); };
  auto sy = [&](int y) { return offY + int((long long)sheetW * ::MulDiv(y, 204, 196) / 1728); };
  // The page is mostly white paper, not black.
  EXPECT_LT(page.Black(0, 0, page.width, page.height), long(page.width) * page.height / 10);
  // The page's own thin mark (row 5, pels 10 to 20) and the markup's thin line are printed.
  EXPECT_GT(page.Black(sx(8), sy(4), sx(22), sy(7)), 0);
  EXPECT_GT(page.Black(sx(1100), sy(698), sx(1500), sy(703)), sx(300) - offX);
  // The rectangle's white-out inside and its outline.
  EXPECT_EQ(page.Black(sx(220), sy(620), sx(780), sy(880)), 0);
  EXPECT_GT(page.Black(sx(190), sy(598), sx(810), sy(603)), sx(500) - offX);

  // With the selection option and no page selected as a whole, nothing is printed.
  CDC again;
  ASSERT_TRUE(again.CreateDC(NULL, vltest::TestPrinterName(), NULL, NULL));
  again.m_bPrinting = TRUE;
  EXPECT_EQ(f.view->PrintPages(&again, "", "", 0, 0, TRUE, dir.W("none.ps").c_str()), 0);
  again.DeleteDC();
  EXPECT_EQ(::GetFileAttributesA(dir.W("none.ps").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FaxEdit, ATurnedPageIsPrintedAsShownWithItsMarkupOnWhatItWasDrawnOver) {
  // A block near the top-left of the page and one near its bottom right.
  ViewFrame f(1, 1728, 1100, CRect(0, 0, 600, 500), 0, [](Page& pg) {
    for (int y = 100; y < 200; ++y) pg.Span(100, 400, y);
    for (int y = 1000; y < 1080; ++y) pg.Span(1300, 1600, y);
  });
  f.view->SendMessage(WM_COMMAND, ID_VIEW_ROTATERIGHT);
  ASSERT_EQ(f.Page0()->GetRotation(), 1);
  // A frame round the first block (no fill), drawn on the turned page.
  CRectangleObject* frame = NewRect(80, 80, 420, 220);
  frame->SetLineWidth(6);
  frame->m_bNoFill = 1;
  f.Page0()->AddObject(frame);
  vltest::HostDir dir("faxedit-print-turned");
  PrintedSheet printed;
  ASSERT_TRUE(printed.Print(f.view, dir));
  const vltest::Bitmap& sheet = printed.page;
  const int sheetW = printed.sheetW, sheetH = printed.sheetH, offX = printed.offX, offY = printed.offY;
  // Unturned, the page fits one sheet; turned right it still does: 1100 rows across (196 to
  // the inch) and 1728 pels down (204 to the inch), filling the sheet's height and centred
  // across it; page point (x, y) shows at (1099 - y, x).
  EXPECT_EQ(printed.sheets, 1);
  const int H = 1728;
  const int across = int((long long)sheetH * ::MulDiv(1100, 204, 196) / H);
  ASSERT_LE(across, sheetW);
  auto sx = [&](int x) { return offX + (sheetW - across) / 2 + int((long long)sheetH * ::MulDiv(x, 204, 196) / H); };
  auto sy = [&](int y) { return offY + int((long long)sheetH * y / H); };
  auto area = [&](int l, int t, int r, int b) { return long(sx(r) - sx(l)) * (sy(b) - sy(t)); };
  // The first block at the top right, the second at the left near the bottom: the whole page.
  EXPECT_GT(sheet.Black(sx(910), sy(110), sx(990), sy(390)), area(910, 110, 990, 390) * 9 / 10);
  EXPECT_GT(sheet.Black(sx(25), sy(1310), sx(95), sy(1590)), area(25, 1310, 95, 1590) * 9 / 10);
  // Nothing where the unturned page had its first block.
  EXPECT_EQ(sheet.Black(sx(110), sy(110), sx(390), sy(190)), 0);
  // The frame round the first block: its edges with white between them and the block.
  EXPECT_GT(sheet.Black(sx(900), sy(74), sx(1000), sy(86)), long(sx(1000) - sx(900)) * 2);
  EXPECT_GT(sheet.Black(sx(874), sy(120), sx(886), sy(380)), long(sy(380) - sy(120)) * 2);
  EXPECT_EQ(sheet.Black(sx(890), sy(90), sx(1005), sy(96)), 0);
  EXPECT_EQ(sheet.Black(sx(890), sy(120), sx(896), sy(380)), 0);
}

TEST_F(FaxEdit, APageWithEveryKindOfMarkup) {
  ViewFrame f(1, 640, 400, CRect(0, 0, 720, 520));
  f.Tool(ID_TOOL_LINE);
  f.Drag(f.At(0, 20, 20), f.At(0, 200, 40));
  f.Tool(ID_TOOL_ARROW);
  f.Drag(f.At(0, 20, 60), f.At(0, 200, 90));
  f.Tool(ID_TOOL_FILLEDRECT);
  f.Drag(f.At(0, 230, 20), f.At(0, 330, 80));
  f.Tool(ID_TOOL_ROUNDRECT);
  f.Drag(f.At(0, 350, 20), f.At(0, 470, 90));
  f.Tool(ID_TOOL_OVAL);
  f.Drag(f.At(0, 490, 20), f.At(0, 620, 90));
  f.Tool(ID_TOOL_FREEHAND);
  f.Drag(f.At(0, 20, 120), f.At(0, 180, 200), 8);
  f.Tool(ID_TOOL_POLYGON);
  const CPoint v[3] = {f.At(0, 220, 200), f.At(0, 300, 120), f.At(0, 360, 210)};
  for (CPoint p : v) {
    f.Post(WM_MOUSEMOVE, 0, p);
    f.Post(WM_LBUTTONDOWN, MK_LBUTTON, p);
    f.Post(WM_LBUTTONUP, 0, p);
  }
  f.Post(WM_LBUTTONDOWN, MK_LBUTTON, v[0]);
  f.Post(WM_LBUTTONUP, 0, v[0]);
  vltest::Pump();
  f.Tool(ID_TOOL_HIGHLIGHT);
  f.Drag(f.At(0, 400, 130), f.At(0, 620, 170));
  f.Tool(ID_TOOL_TEXT);
  f.Click(f.At(0, 20, 250));
  if (CTextObject* t = dynamic_cast<CTextObject*>(f.view->GetInPlaceObject()))
    t->GetEditWindow()->SetWindowText(_T("Please call back"));
  f.view->EndInPlaceEdit();
  f.view->SetCurrentPage(0);
  ASSERT_TRUE(cliptest::PutClipboard(f.view->m_hWnd, CF_DIB, RedDib(60, 40)));
  f.view->ScrollToPixels(CPoint(0, 0));
  f.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  EXPECT_EQ(f.Count(), 10);
  f.view->SelectObjects(-1, -1, FALSE);
  f.view->Invalidate();
  f.view->UpdateWindow();  // the paint makes the page's bitmap; the slices render it
  for (int i = 0; i < 100000 && f.view->SendMessage(WM_RENDER_SLICE) != 0; ++i) {
  }
  f.view->Invalidate();
  f.view->UpdateWindow();
  vltest::PumpFor(200);
  vltest::ScratchDir dir("faxedit-shot");
  EXPECT_TRUE(vltest::CaptureWindow(f.frame->m_hWnd, dir.File("markup.bmp").c_str()));
  if (const char* keep = getenv("VL_SHOT_DIR"))
    ::CopyFileA(dir.File("markup.bmp").c_str(), (std::string(keep) + "\\markup.bmp").c_str(), FALSE);
}

}  // namespace

namespace {

// Closes the context menu once it is up, noting its item count and taking its picture.
struct MenuWatch {
  int items = -1;
  std::string shot;
  int ticks = 0;
};
MenuWatch* s_menu = nullptr;
void CALLBACK CloseMenuWhenUp(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = ::FindWindowA("#32768", NULL);
  if (popup == NULL || !::IsWindowVisible(popup)) {
    if (++s_menu->ticks > 250) ::KillTimer(NULL, id), ::EndMenu();
    return;
  }
  if (++s_menu->ticks < 5) return;  // painted by now
  HMENU menu = (HMENU)::SendMessage(popup, MN_GETHMENU, 0, 0);
  s_menu->items = menu != NULL ? ::GetMenuItemCount(menu) : -2;
  if (!s_menu->shot.empty()) vltest::CaptureWindow(popup, s_menu->shot.c_str());
  ::KillTimer(NULL, id);
  ::EndMenu();
}

int ContextMenuItems(CFaxView* view, UINT message, WPARAM wp, LPARAM lp, const std::string& shot = "") {
  MenuWatch watch;
  watch.shot = shot;
  s_menu = &watch;
  ::SetTimer(NULL, 0, 20, CloseMenuWhenUp);
  view->PostMessage(message, wp, lp);
  vltest::Pump();
  s_menu = nullptr;
  return watch.items;
}

TEST_F(FaxEdit, TheContextMenuFitsWhatIsSelected) {
  ViewFrame f(1, 600, 400, CRect(0, 0, 760, 560));
  f.Page0()->AddObject(NewRect(100, 100, 200, 160));
  vltest::ScratchDir dir("faxedit-menu");
  // A right click on an object selects it and offers the object's commands.
  const CPoint on = f.At(0, 150, 130);
  EXPECT_EQ(ContextMenuItems(f.view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(on.x, on.y), dir.File("object.bmp")), 10);
  EXPECT_TRUE(f.view->GetPageView(0)->IsSelected(0));
  // From the keyboard with the page selected as a whole: the page's commands.
  f.view->SelectObjects(-1, -1, FALSE);
  f.view->SelectPages(0, TRUE);
  f.view->SetCurrentPage(0);
  EXPECT_EQ(ContextMenuItems(f.view, WM_CONTEXTMENU, (WPARAM)f.view->m_hWnd, MAKELPARAM(-1, -1)), 7);
  // Nothing selected: the document's.
  f.view->SelectPages(-1, FALSE);
  EXPECT_EQ(ContextMenuItems(f.view, WM_CONTEXTMENU, (WPARAM)f.view->m_hWnd, MAKELPARAM(-1, -1)), 8);
  if (const char* keep = getenv("VL_SHOT_DIR"))
    ::CopyFileA(dir.File("object.bmp").c_str(), (std::string(keep) + "\\context.bmp").c_str(), FALSE);
}

}  // namespace

namespace {

// Answers the dialog this thread shows next: `answer` gets it once it is up, then OK is
// pressed.
std::function<void(HWND)> s_answer;
int s_answerTicks = 0;
void CALLBACK AnswerWhenUp(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowA("#32770", NULL);
  if ((dialog == NULL || !::IsWindowVisible(dialog)) && ++s_answerTicks < 250) return;
  ::KillTimer(NULL, id);
  if (dialog == NULL) return;
  if (s_answer) s_answer(dialog);
  ::PostMessage(dialog, WM_COMMAND, IDOK, 0);
}
void AnswerNextDialog(std::function<void(HWND)> answer = nullptr) {
  s_answer = answer;
  s_answerTicks = 0;
  ::SetTimer(NULL, 0, 20, AnswerWhenUp);
}

// The Export command: the view's range dialog chooses the pages, the document writes them
// in the format picked in the file dialog.
TEST_F(FaxEdit, ExportWritesTheChosenRangeAsABitmap) {
  ViewFrame f(3, 400, 300, CRect(0, 0, 700, 500));
  vltest::HostDir dir("faxedit-export");
  const std::string target = dir.win + "\\page2.bmp";
  vltest::ModalScript script;
  script.Then("File Export", [](HWND range) {
          vltest::Click(range, IDC_EXPORT_FROM);
          ::SetDlgItemTextA(range, IDC_EXPORT_FIRST, "2");
          ::SetDlgItemTextA(range, IDC_EXPORT_LAST, "2");
          ::PostMessage(range, WM_COMMAND, IDOK, 0);
        })
      .Then("File Export", [&](HWND files) {
        // The bitmap type, the second in the list, chosen with the keyboard as a person would.
        HWND types = ::GetDlgItem(files, 0x470);
        ASSERT_NE(types, nullptr);
        ::SendMessage(files, WM_NEXTDLGCTL, (WPARAM)types, TRUE);
        vltest::SendKeys(files, "{HOME}{DOWN}");
        for (int id : {0x47C, 0x480})
          if (HWND name = ::GetDlgItem(files, id)) ::SendMessageA(name, WM_SETTEXT, 0, (LPARAM)target.c_str());
        ::PostMessage(files, WM_COMMAND, IDOK, 0);
      });
  vltest::MessageBoxRecorder boxes;
  EXPECT_TRUE(script.Play([&] { f.view->SendMessage(WM_COMMAND, ID_FILE_EXPORT); }));
  EXPECT_TRUE(boxes.Boxes().empty());
  std::string out;
  ASSERT_EQ(0, vltest::RunHost(dir, "identify -format '%w %h %m %n' " + dir.unix + "/page2.bmp", &out)) << out;
  EXPECT_EQ("400 300 BMP3 1", out.substr(0, 14)) << out;  // one page of the document's size
  EXPECT_EQ(3, f.doc.doc.GetPageCount());
}

TEST_F(FaxEdit, TheExportRangeOffersThePagesSelectedAsAWhole) {
  ViewFrame f(4, 200, 150, CRect(0, 0, 1000, 500));
  CArray<int, int> list;
  f.view->SelectPages(1, TRUE);
  f.view->SelectPages(3, TRUE);
  AnswerNextDialog();
  ASSERT_TRUE(f.view->GetExportPages(list));
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 3);
  // No page selected: all of them.
  f.view->SelectPages(-1, FALSE);
  AnswerNextDialog();
  ASSERT_TRUE(f.view->GetExportPages(list));
  EXPECT_EQ(list.GetSize(), 4);
}

}  // namespace

namespace {

TEST_F(FaxEdit, TheColorsCommandSetsTheSelectedObjectsOrTheDefaults) {
  ViewFrame f(1, 600, 400, CRect(0, 0, 760, 560));
  f.Page0()->AddObject(NewRect(10, 10, 60, 60));
  CRectangleObject* wide = NewRect(100, 10, 160, 60);
  wide->SetLineWidth(4);
  f.Page0()->AddObject(wide);
  f.view->SetCurrentPage(0);
  f.view->SelectObjects(0, -1, TRUE);
  std::string shown = "unread";
  AnswerNextDialog([&](HWND dialog) {
    shown = vltest::GetText(dialog, IDC_COLORS_WIDTH);  // the width, blank as the two disagree
    ::SetDlgItemTextA(dialog, IDC_COLORS_WIDTH, "3");
  });
  f.view->SendMessage(WM_COMMAND, ID_MARKUP_COLORS);
  EXPECT_EQ(shown, "");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f.Object(0, i)->m_wLineWidthX, 3);
    EXPECT_EQ(f.Object(0, i)->m_crLine, RGB(0, 0, 0));  // they agreed on the line colour
  }
  // With nothing selected the defaults take it, and the next rectangle has it.
  f.view->SelectObjects(-1, -1, FALSE);
  AnswerNextDialog([](HWND dialog) { ::SetDlgItemTextA(dialog, IDC_COLORS_WIDTH, "5"); });
  f.view->SendMessage(WM_COMMAND, ID_MARKUP_COLORS);
  EXPECT_EQ(f.view->GetDefaults().nLineWidth, 5);
  f.Tool(ID_TOOL_RECT);
  f.Drag(f.At(0, 200, 200), f.At(0, 300, 260));
  ASSERT_EQ(f.Count(), 3);
  EXPECT_EQ(f.Object(0, 2)->m_wLineWidthX, 5);
}

}  // namespace
