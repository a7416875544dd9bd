/*
 * Shows a fax document's pages in an MFC scroll view, with one page view per page, and handles
 * zoom, fitting, rotation, scrolling, thumbnails and display flags. Most changes end in OnUpdate,
 * which calls Relayout: pages are laid out in pixels, the extent is scaled down to scroll units,
 * and the scroll bars are set until the client size settles. Scroll positions are therefore units,
 * and m_nScaleX and m_nScaleY turn them into pixels. Painting, hit tests and the choice of the
 * current page work from that pixel origin. In-place text editing must end before page views are
 * deleted or moved, and palette requests wait while an update lock is held.
 */
#include "faxview.h"

#include <algorithm>

#include "markclip.h"
#include "viewlayout.h"

IMPLEMENT_DYNCREATE(CFaxView, CScrollView)

CFaxViewOptions CFaxView::s_options;

namespace {

// Profile section for the flags; the constructor reads them and the setters of reverse video and
// anti-aliasing write them back.
const TCHAR kSettings[] = _T("Settings");

// Without an application object the default is returned, so a view can be constructed with no
// profile at hand.
int ProfileInt(LPCTSTR key, int def) {
  CWinApp* app = AfxGetApp();
  return app != NULL ? (int)app->GetProfileInt(kSettings, key, def) : def;
}

void WriteProfile(LPCTSTR key, int value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSettings, key, value);
}

// A text object that finished editing: every view of its document shows it again.
void NotifyObjectChanged(CAnnotationObject* o) {
  // The object only knows its page, so the way to the views goes from page to document; an object
  // without either is left alone.
  CFaxPage* page = static_cast<CFaxPage*>(o->m_pPage);
  if (page == NULL || page->GetDocument() == NULL) return;
  // Stays -1 when the page does not list the object; the hint still goes out, since hint 6 is
  // handled by the object pointer and not by the index.
  int index = -1;
  for (int i = 0; i < page->GetObjectCount(); ++i)
    if (page->GetObject(i) == o) index = i;
  // The hint lives on the stack, so a view may use it only during the UpdateAllViews call. The
  // NULL sender means that no view is left out.
  CMarkupHint hint(index, o);
  page->GetDocument()->UpdateAllViews(NULL, 6, &hint);
}

}  // namespace

// The scroll commands arrive as one id range. A new one must lie between ID_SCROLL_PAGE_DOWN and
// ID_SCROLL_RIGHT and needs a case in OnScrollCommand, whose default ignores it.
BEGIN_MESSAGE_MAP(CFaxView, CScrollView)
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_MESSAGE(WM_RENDER_SLICE, OnRenderSlice)
  ON_COMMAND(ID_VIEW_ZOOMIN, OnZoomIn)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOMIN, OnUpdateZoomIn)
  ON_COMMAND(ID_VIEW_ZOOMOUT, OnZoomOut)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOMOUT, OnUpdateZoomOut)
  ON_COMMAND(ID_VIEW_FITWIDTH, OnFitWidth)
  ON_COMMAND(ID_VIEW_FITHEIGHT, OnFitHeight)
  ON_UPDATE_COMMAND_UI(ID_VIEW_FITWIDTH, OnUpdateFit)
  ON_UPDATE_COMMAND_UI(ID_VIEW_FITHEIGHT, OnUpdateFit)
  ON_COMMAND(ID_VIEW_ROTATERIGHT, OnRotateRight)
  ON_COMMAND(ID_VIEW_ROTATELEFT, OnRotateLeft)
  ON_COMMAND(ID_VIEW_FLIP, OnRotateFlip)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ROTATERIGHT, OnUpdateHasPages)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ROTATELEFT, OnUpdateHasPages)
  ON_UPDATE_COMMAND_UI(ID_VIEW_FLIP, OnUpdateHasPages)
  ON_COMMAND(ID_VIEW_REVERSEVIDEO, OnReverseVideo)
  ON_UPDATE_COMMAND_UI(ID_VIEW_REVERSEVIDEO, OnUpdateReverseVideo)
  ON_COMMAND(ID_VIEW_ANTIALIAS, OnAntiAliasing)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ANTIALIAS, OnUpdateAntiAliasing)
  ON_COMMAND(ID_VIEW_THUMBNAILS, OnThumbnails)
  ON_UPDATE_COMMAND_UI(ID_VIEW_THUMBNAILS, OnUpdateThumbnails)
  ON_COMMAND(ID_PAGE_NEXT, OnNextPage)
  ON_UPDATE_COMMAND_UI(ID_PAGE_NEXT, OnUpdateNextPage)
  ON_COMMAND(ID_PAGE_PREV, OnPrevPage)
  ON_UPDATE_COMMAND_UI(ID_PAGE_PREV, OnUpdatePrevPage)
  ON_COMMAND_RANGE(ID_SCROLL_PAGE_DOWN, ID_SCROLL_RIGHT, OnScrollCommand)
  ON_COMMAND(ID_VIEW_ESCAPE, OnEscape)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_PAGE, OnUpdatePageIndicator)
  FAXVIEW_EDIT_MESSAGES()
END_MESSAGE_MAP()

CFaxView::CFaxView()
    : m_bThumbnails(0), m_nCurrentTool(ID_TOOL_SELECT), m_nCurrentPage(-1), m_nSpacingX(16), m_nSpacingY(16),
      m_nScaleX(1), m_nScaleY(1), m_nSavedZoomNum(0), m_nSavedZoomDen(1), m_nLayoutWidth(0), m_nLayoutHeight(0),
      m_lastScrollSize(0, 0), m_nUpdateLock(0), m_bUpdatePending(0), m_nLastRounds(0), m_pActiveTool(NULL),
      m_nClipFormat(::RegisterClipboardFormat(kMarkupClipFormatName)), m_crEditBrush(0),
      m_ptLastTrack(0, 0) {
  // Flags are kept as exactly 0 or 1, because the setters compare them with ==; a stored 5 would
  // otherwise differ from a normalized TRUE.
  m_bAntiAliasing = ProfileInt(_T("AntiAliasing"), 0) ? 1 : 0;
  m_bMarkupShown = ProfileInt(_T("Annotation"), 0) ? 1 : 0;
  m_bReverseVideo = ProfileInt(_T("ReverseVideo"), 0) ? 1 : 0;
  // A numerator of 0 means that no zoom has been chosen yet; ApplyFitZoom takes it as the request
  // to fit the first page's width.
  m_nZoomNum = 0;
  m_nZoomDen = 1;
  // The callback is a static shared by the annotation objects, so each new view just sets the same
  // function again.
  CAnnotationObject::s_pfnObjectChanged = NotifyObjectChanged;
  // In this mode OnInitialUpdate creates a view for page 0 only and FitWidth keeps no room for a
  // scroll bar.
  if (s_options.bFirstPage) {
    m_nSpacingX = m_nSpacingY = 5;
    m_bAntiAliasing = 1;
  }
}

CFaxView::~CFaxView() {
  // The edit has to end while the page view it belongs to still exists.
  EndInPlaceEdit();
  DeletePageViews();
}

BOOL CFaxView::PreCreateWindow(CREATESTRUCT& cs) {
  // Keeps the view's own painting out of the area of its child windows.
  cs.style |= WS_CLIPCHILDREN;
  return CScrollView::PreCreateWindow(cs);
}

// Offers a command to the object being edited, then to the current page view, then to the normal
// MFC route; the first taker ends the search. Update-UI requests come through here too, so a
// command is enabled by the same object that would run it.
BOOL CFaxView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A text object in in-place editing takes the edit commands for its control.
  CAnnotationObject* inPlace = m_hWnd != NULL ? GetInPlaceObject() : NULL;
  if (inPlace != NULL && inPlace->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // The page view is asked only while no page is selected as a whole; with a selected page the
  // command goes straight to the framework's route.
  if (m_hWnd != NULL && !AnyPageSelected(-1)) {
    if (CPageView* pv = GetPageView(CurrentPage()))
      if (pv->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  return CScrollView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// NULL when there is no document or it is of another class, so callers test the result.
CFaxDoc* CFaxView::GetFaxDoc() const { return dynamic_cast<CFaxDoc*>(GetDocument()); }

// Indexes outside the array give NULL, so the -1 that CurrentPage or PageAt returns for "no page"
// can be passed in directly.
CPageView* CFaxView::GetPageView(int index) const {
  if (index < 0 || index >= m_pages.GetSize()) return NULL;
  return static_cast<CPageView*>(m_pages[index]);
}

// The array owns its page views; pointers from GetPageView or Geometries are dead after this.
void CFaxView::DeletePageViews() {
  for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) delete m_pages[i];
  m_pages.RemoveAll();
}

// The caller owns the result until it is put into m_pages.
CPageView* CFaxView::NewPageView(CFaxPage* page) { return new CPageView(page, this); }

// The entries are borrowed pointers in page order, so an index that viewlayout returns is also an
// index for GetPageView.
std::vector<CPageGeometry*> CFaxView::Geometries() const {
  std::vector<CPageGeometry*> out;
  for (int i = 0; i < GetPageCount(); ++i) out.push_back(GetPageView(i));
  return out;
}

// ------------------------------------------------------------------------- initial update

void CFaxView::OnInitialUpdate() {
  EndInPlaceEdit();  // its page view goes
  DeletePageViews();
  Invalidate();
  m_nCurrentPage = 0;
  m_lastScrollSize = CSize(0, 0);
  // The old scroll range is dropped together with m_lastScrollSize, so that the first layout
  // starts from position 0.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  if (CFaxDoc* doc = GetFaxDoc()) {
    for (int i = 0; i < doc->GetPageCount(); ++i) {
      if (s_options.bFirstPage && i > 0) break;
      m_pages.Add(NewPageView(doc->GetPage(i)));
    }
  }
  UpdateDefaultFontHeight();
  // Forced, because the new page views do not have the view's zoom yet, even if the view was used
  // before and has one.
  ApplyFitZoom(TRUE);
  // Every new page view takes the display flags through their setters.
  if (m_bReverseVideo) {
    // Cleared first, because the setter returns at once when the flag already has the value and
    // would leave the new page views untouched.
    m_bReverseVideo = 0;
    SetReverseVideo(TRUE);
  }
  if (m_bMarkupShown) {
    m_bMarkupShown = 0;
    SetMarkupShown(TRUE);
  }
  if (m_bAntiAliasing) {
    m_bAntiAliasing = 0;
    SetAntiAliasing(TRUE);
  }
  CScrollView::OnInitialUpdate();
}

// The hint number selects the work: 1 paints what is pending, 3 to 5 insert or remove a page view
// and then relay out, 6 and 7 repaint a single object. Any other value, such as the 0 used inside
// this class, only relays out.
void CFaxView::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  switch (lHint) {
    case 1:
      UpdateWindow();
      return;
    case 3:
      if (CPageHint* h = dynamic_cast<CPageHint*>(pHint)) {
        CPageView* source = GetPageView(h->m_nSource);
        // With a valid source index the new view is a clone of that page's view; otherwise it
        // starts fresh.
        CPageView* pv = source != NULL ? source->Clone(h->m_pPage) : NewPageView(h->m_pPage);
        // The index is clamped to the array: with 4 pages, -2 inserts at 0 and 9 appends at 4.
        m_pages.InsertAt(std::min<INT_PTR>(std::max(h->m_nIndex, 0), m_pages.GetSize()), pv);
      }
      break;
    case 4:
      if (CPageHint* h = dynamic_cast<CPageHint*>(pHint)) {
        if (CPageView* pv = GetPageView(h->m_nIndex)) {
          // Taken out of the array before the delete, so that m_pages never holds a dead pointer.
          m_pages.RemoveAt(h->m_nIndex);
          delete pv;
        }
      }
      break;
    case 5:
      if (CPageHint* h = dynamic_cast<CPageHint*>(pHint)) {
        const int index = std::min<int>(std::max(h->m_nIndex, 0), GetPageCount());
        CPageView* pv = NewPageView(h->m_pPage);
        // The page before gives the rotation; at index 0 it is the page now standing there, or
        // none in an empty view. This must be read before the insertion shifts the indexes.
        CPageView* neighbour = index > 0 ? GetPageView(index - 1) : GetPageView(index);
        if (neighbour != NULL) {
          pv->SetRotation(neighbour->GetRotation());
          // The page stores the rotation as well as its view, as in Rotate, so both are set.
          if (h->m_pPage != NULL) h->m_pPage->SetRotation(neighbour->GetRotation());
        }
        m_pages.InsertAt(index, pv);
      }
      break;
    case 6:
    case 7:
      if (CMarkupHint* h = dynamic_cast<CMarkupHint*>(pHint)) {
        CAnnotationObject* o = dynamic_cast<CAnnotationObject*>(h->m_pObject);
        if (o == NULL) return;
        // Hint 7 also drops the object from the current page's selection, by the index in the
        // hint.
        if (lHint == 7) {
          CPageView* current = GetPageView(CurrentPage());
          if (current != NULL && current->GetPage() == o->m_pPage && current->IsSelected(h->m_nIndex))
            current->SelectObjects(h->m_nIndex, FALSE);
        }
        CRect client;
        GetClientRect(&client);
        const CPoint origin = GetScrollPixels();
        for (int i = 0; i < GetPageCount(); ++i) {
          CPageView* pv = GetPageView(i);
          // Layout comes before the object's Invalidate, so that the page view is placed for the
          // present scroll origin; a page that Layout rejects needs no repaint.
          if (pv->GetPage() == o->m_pPage && pv->Layout(origin, client)) {
            o->Invalidate(pv);
            break;
          }
        }
      }
      // Returns without a relayout, since a changed object does not alter the page sizes.
      return;
    default:
      break;
  }
  // Relayout is also TRUE when a scroll size existed before, so an update of a laid out view
  // normally repaints all of it.
  if (Relayout()) {
    // The pages moved under a text being typed: its box ends with what was typed.
    EndInPlaceEdit();
    Invalidate(TRUE);
    RealizePalettesNow();
  }
}

// ------------------------------------------------------------------------------- zooming

BOOL CFaxView::ApplyFitZoom(BOOL force) {
  static int s_busy = 0;  // fitting sets the zoom, whose relayout would fit again
  if (s_busy > 0) return FALSE;
  ++s_busy;
  // In thumbnail mode the real zoom waits in the saved pair, so the test has to look there.
  const int n = m_bThumbnails ? m_nSavedZoomNum : m_nZoomNum;
  const int d = m_bThumbnails ? m_nSavedZoomDen : m_nZoomDen;
  BOOL fitted = FALSE;
  if (GetPageCount() > 0 && (n == 0 || s_options.bNoFrame)) {
    // Reset so that SetZoom does not find the same zoom and return before it reaches the page
    // views.
    m_nZoomNum = 0, m_nZoomDen = 1;
    FitWidth(0);
    fitted = TRUE;
  } else if (force) {
    m_nZoomNum = 0, m_nZoomDen = 1;
    SetZoom(n, d);
    fitted = TRUE;
  }
  if (fitted && m_bThumbnails) {
    // Thumbnail mode is entered anew: SetThumbnails saves the zoom just set and goes back to the
    // first step. Without clearing the flag it would return at once.
    m_bThumbnails = 0;
    SetThumbnails(TRUE);
  }
  --s_busy;
  return fitted;
}

// Gives the zoom to each page view, relays out and brings the page that was current back into
// view. A denominator of 0 or less is ignored, and so is an unchanged zoom.
void CFaxView::SetZoom(int num, int den) {
  if (den <= 0) return;
  viewlayout::ClampZoom(&num, &den);
  if (viewlayout::SameZoom(num, den, m_nZoomNum, m_nZoomDen)) return;
  // Relayout and ScrollToPage may each ask for palette realization; the lock joins these requests
  // into one at EndUpdate.
  BeginUpdate();
  // Read before the zoom changes, because afterwards another page may lie in the client area.
  const int current = CurrentPage();
  // Page views cannot show the unset zoom 0, so they get 1/1 while the view itself keeps the 0.
  for (int i = 0; i < GetPageCount(); ++i) GetPageView(i)->SetZoom(num > 0 ? num : 1, num > 0 ? den : 1);
  m_nZoomNum = num;
  m_nZoomDen = den;
  FocusView();
  OnUpdate(NULL, 0, NULL);
  ScrollToPage(current, FALSE);
  EndUpdate();
}

// The size the client area would have with no scroll bars, which is where Relayout starts; (0, 0)
// without a window.
CSize CFaxView::ClientSizeWithoutBars() {
  CSize client, bars;
  if (m_hWnd == NULL) return CSize(0, 0);
  GetTrueClientSize(client, bars);
  return client;
}

void CFaxView::FitWidth(int page) {
  CPageView* pv = GetPageView(page);
  if (pv == NULL) return;
  CSize client, bars;
  GetTrueClientSize(client, bars);
  int width = client.cx;
  // Keeps room for a vertical bar even if none shows now, so that its appearance does not make the
  // page too wide.
  if (!s_options.bFirstPage && client.cx > bars.cx && client.cy > bars.cy) width -= bars.cx;
  // With a client width of 800, a bar of 17 and a spacing of 16, the page gets 783 - 32 = 751
  // pixels. A very narrow window still gets m_nSpacingX.
  const int fill = std::max(m_nSpacingX, width - 2 * m_nSpacingX);
  int n, d;
  pv->FitWidthZoom(fill, &n, &d);
  SetZoom(n, d);
}

void CFaxView::FitHeight(int page) {
  CPageView* pv = GetPageView(page);
  if (pv == NULL) return;
  CSize client, bars;
  GetTrueClientSize(client, bars);
  // The spacing is kept above and below: a height of 600 with spacing 16 leaves 568.
  const int fill = std::max(m_nSpacingY, int(client.cy) - 2 * m_nSpacingY);
  int n, d;
  pv->FitHeightZoom(fill, &n, &d);
  SetZoom(n, d);
}

void CFaxView::SetThumbnails(BOOL on) {
  on = on ? 1 : 0;
  if (on == m_bThumbnails) return;
  if (on) {
    m_nSavedZoomNum = m_nZoomNum, m_nSavedZoomDen = m_nZoomDen;
    // m_bThumbnails is still 0 here, so the relayout inside SetZoom judges by the new zoom. Set
    // earlier, a saved numerator of 0 would make ApplyFitZoom fit again.
    SetZoom(viewlayout::kSteps[0][0], viewlayout::kSteps[0][1]);
  } else {
    // Back to the zoom of before, an unfitted one included.
    const int n = m_nSavedZoomNum, d = m_nSavedZoomDen;
    // A zoom of 0 cannot be restored through the page views; with the flag cleared first, OnUpdate
    // sees the 0 and fits the width.
    if (n == 0) {
      m_nZoomNum = 0, m_nZoomDen = 1;
      m_bThumbnails = 0;
      OnUpdate(NULL, 0, NULL);
      Invalidate(TRUE);
      return;
    }
    SetZoom(n, d);
  }
  m_bThumbnails = on;
}

void CFaxView::SetReverseVideo(BOOL on) {
  on = on ? 1 : 0;
  if (on == m_bReverseVideo) return;
  for (int i = 0; i < GetPageCount(); ++i) GetPageView(i)->m_bReverse = on;
  m_bReverseVideo = on;
  WriteProfile(_T("ReverseVideo"), on);
  // Only the colours change, so a repaint is enough and no relayout follows.
  if (m_hWnd != NULL) Invalidate(TRUE);
}

void CFaxView::SetMarkupShown(BOOL on) {
  on = on ? 1 : 0;
  if (on == m_bMarkupShown) return;
  for (int i = 0; i < GetPageCount(); ++i) GetPageView(i)->SetMarkupShown(on);
  m_bMarkupShown = on;
  FocusView();
}

void CFaxView::SetAntiAliasing(BOOL on) {
  on = on ? 1 : 0;
  if (on == m_bAntiAliasing) return;
  for (int i = 0; i < GetPageCount(); ++i) GetPageView(i)->SetAntiAliasing(on);
  m_bAntiAliasing = on;
  WriteProfile(_T("AntiAliasing"), on);
}

// Adds quarter turns modulo 4: a left turn is 3, so rotation 1 becomes 4 & 3 = 0. The result is
// stored in the page too.
void CFaxView::Rotate(int turns) {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPageView* pv = GetPageView(i);
    const int r = (pv->GetRotation() + turns) & 3;
    pv->SetRotation(r);
    if (pv->GetPage() != NULL) pv->GetPage()->SetRotation(r);
  }
  FocusView();
  OnUpdate(NULL, 0, NULL);
}

// ------------------------------------------------------------------------------- layout

BOOL CFaxView::LayoutPages(CSize client) {
  const CSize extent = viewlayout::LayoutPages(Geometries(), client.cx, m_nSpacingX, m_nSpacingY);
  m_nLayoutWidth = extent.cx;
  m_nLayoutHeight = extent.cy;
  int sx = 0, sy = 0;
  m_nScaleX = viewlayout::ScrollScale(extent.cx, client.cx, &sx);
  m_nScaleY = viewlayout::ScrollScale(extent.cy, client.cy, &sy);
  const CSize size(sx, sy);
  const BOOL changed = size != m_lastScrollSize;
  m_lastScrollSize = size;
  return changed;
}

// Sets the scroll range and returns TRUE if bars that came or went changed the client size, in
// which case the layout is out of date.
BOOL CFaxView::SetScrollSizesFor(CSize units) {
  CRect before, after;
  GetClientRect(&before);
  if (s_options.bNoScroll) {
    SetScrollSizes(MM_TEXT, CSize(0, 0));
  } else {
    auto pageUnits = [](int pixels, int div, int scale) {
      // A page step is a third of the height or a fifth of the width, rounded down to a multiple
      // of 8 and then scaled: height 1000 gives 333, then 328, and at scale 50 the step is 6
      // units. It never falls below 1.
      int v = std::max(8, (pixels / div) & ~7) / scale;
      return v < 2 ? 1 : v;
    };
    const CSize page(pageUnits(before.Width(), 5, m_nScaleX), pageUnits(before.Height(), 3, m_nScaleY));
    const CSize line(std::max(8 / m_nScaleX, 1), std::max(8 / m_nScaleY, 1));
    SetScrollSizes(MM_TEXT, units, page, line);
  }
  GetClientRect(&after);
  return after.Size() != before.Size();
}

BOOL CFaxView::Relayout() {
  if (ApplyFitZoom(FALSE)) return TRUE;  // the fit relaid the pages out already
  if (m_hWnd == NULL) return FALSE;
  const BOOL hadSize = m_lastScrollSize != CSize(0, 0);
  // Saved in pixels, because the scale may change in the layout and the old units would then mean
  // another place.
  const CPoint pos = GetScrollPixels();
  BOOL changed = LayoutPages(ClientSizeWithoutBars());
  auto client = [this] {
    CRect r;
    GetClientRect(&r);
    return r.Size();
  };
  // First whether a vertical bar for the layout's height narrows the client area, then the
  // sizes for the layout until the client size stays: scroll bars that come and go with each
  // other's room would flip for ever, so the rounds are bounded.
  if (SetScrollSizesFor(CSize(1, m_lastScrollSize.cy))) changed |= LayoutPages(client());
  // A round goes on only while setting the scroll sizes changes the client size; each change needs
  // a new layout for the new width.
  m_nLastRounds = viewlayout::Settle([&] {
    if (!SetScrollSizesFor(m_lastScrollSize)) return false;
    changed |= LayoutPages(client());
    return true;
  });
  ScrollToPixels(pos);
  return changed || hadSize;
}

// Pixel origin of the client area within the laid out pages.
CPoint CFaxView::GetScrollPixels() {
  if (m_hWnd == NULL) return CPoint(0, 0);
  const CPoint units = GetScrollPosition();
  return CPoint(units.x * m_nScaleX, units.y * m_nScaleY);
}

void CFaxView::ScrollToPixels(POINT p) {
  // The box of a text being typed does not follow the pages it was put over.
  EndInPlaceEdit();
  const CPoint units = GetScrollPosition();
  OnScrollBy(CSize(p.x / m_nScaleX - units.x, p.y / m_nScaleY - units.y), TRUE);
}

CPoint CFaxView::ClientToScroll(POINT p) {
  const CPoint s = GetScrollPixels();
  return CPoint(p.x + s.x, p.y + s.y);
}

CPoint CFaxView::ScrollToClient(POINT p) {
  const CPoint s = GetScrollPixels();
  // Held within the signed 16-bit range, so a point far outside the window stays at its edge.
  return CPoint(std::min(std::max(p.x - s.x, -32768L), 32767L), std::min(std::max(p.y - s.y, -32768L), 32767L));
}

// Moves by scroll units within the bar limits and returns whether the position changes. With
// bDoScroll FALSE nothing moves and only the answer is given.
BOOL CFaxView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  // A direction whose scroll bar is absent or disabled does not move.
  auto usable = [this](LONG bar, DWORD styleBit) {
    if (!(GetStyle() & styleBit)) return false;
    SCROLLBARINFO info = {sizeof info};
    if (!::GetScrollBarInfo(m_hWnd, bar, &info)) return true;
    return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
  };
  if (!usable(OBJID_VSCROLL, WS_VSCROLL)) sizeScroll.cy = 0;
  if (!usable(OBJID_HSCROLL, WS_HSCROLL)) sizeScroll.cx = 0;
  const int x = GetScrollPos(SB_HORZ), y = GetScrollPos(SB_VERT);
  const int nx = std::min(std::max(x + int(sizeScroll.cx), 0), GetScrollLimit(SB_HORZ));
  const int ny = std::min(std::max(y + int(sizeScroll.cy), 0), GetScrollLimit(SB_VERT));
  if (nx == x && ny == y) return FALSE;
  if (bDoScroll) {
    // The contents move against the scroll position: from 10 to 13 at scale 4 gives -12, which is
    // 12 pixels up. The product is formed in 64 bits and clamped before it becomes an int.
    const long long dx = (long long)(x - nx) * m_nScaleX, dy = (long long)(y - ny) * m_nScaleY;
    ScrollWindow(int(std::min(std::max(dx, -16384LL), 16383LL)), int(std::min(std::max(dy, -16384LL), 16383LL)));
    if (nx != x) SetScrollPos(SB_HORZ, nx);
    if (ny != y) SetScrollPos(SB_VERT, ny);
    UpdateStatus();
  }
  return TRUE;
}

void CFaxView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CScrollView::OnHScroll(nSBCode, nPos, pScrollBar);
  // Palettes wait for the end of the scroll, so that dragging does not realize them at each step.
  if (nSBCode == SB_ENDSCROLL) RealizePalettesNow();
}

void CFaxView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CScrollView::OnVScroll(nSBCode, nPos, pScrollBar);
  if (nSBCode == SB_ENDSCROLL) RealizePalettesNow();
}

void CFaxView::OnSetFocus(CWnd* pOldWnd) {
  // Back to the view (after a menu, a dialog or another program), the focus goes on to the
  // text being typed.
  CScrollView::OnSetFocus(pOldWnd);
  CAnnotationObject* inPlace = GetInPlaceObject();
  CWnd* edit = inPlace != NULL ? inPlace->GetEditWindow() : NULL;
  if (edit != NULL && edit->GetSafeHwnd() != NULL) edit->SetFocus();
}

void CFaxView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  OnUpdate(NULL, 0, NULL);
}

// ------------------------------------------------------------------------ pages and places

void CFaxView::VisibleRange(int* first, int* last) {
  *first = 0;
  *last = -1;
  if (m_hWnd == NULL) return;
  CRect client;
  GetClientRect(&client);
  const CPoint origin = GetScrollPixels();
  BOOL any = FALSE;
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPageView(i)->Layout(origin, client)) {
      if (!any) *first = i;
      *last = i;
      any = TRUE;
    }
  // No page in range gives first = page count and last = -1, so loops from first to last do
  // nothing.
  if (!any) *first = GetPageCount();
}

int CFaxView::CurrentPage() {
  int first, last;
  VisibleRange(&first, &last);
  CRect client;
  if (m_hWnd != NULL) GetClientRect(&client);
  // The page marked as current wins while it is in view, then the first selected page in view,
  // then the first page in view. VisibleRange has run Layout on the pages before IntersectsClient
  // is asked.
  if (m_nCurrentPage >= first && m_nCurrentPage <= last && GetPageView(m_nCurrentPage)->IntersectsClient(client))
    return m_nCurrentPage;
  for (int i = first; i <= last; ++i)
    if (GetPageView(i)->IsPageSelected() && GetPageView(i)->IntersectsClient(client)) return i;
  for (int i = first; i <= last; ++i)
    if (GetPageView(i)->IntersectsClient(client)) return i;
  return -1;
}

void CFaxView::SetCurrentPage(int index, BOOL updateStatus) {
  for (int i = 0; i < GetPageCount(); ++i) GetPageView(i)->SetCurrent(i == index);
  m_nCurrentPage = index;
  if (updateStatus) UpdateStatus();
}

// A negative index means all pages, here and in AnyPageSelected.
void CFaxView::SelectPages(int index, BOOL on) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (index < 0 || i == index) GetPageView(i)->SetSelected(on);
}

BOOL CFaxView::AnyPageSelected(int index) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if ((index < 0 || i == index) && GetPageView(i)->IsPageSelected()) return TRUE;
  return FALSE;
}

int CFaxView::NextPageIndex() { return viewlayout::NextPageIndex(Geometries(), CurrentPage()); }

int CFaxView::PrevPageIndex() { return viewlayout::PrevPageIndex(Geometries(), CurrentPage()); }

void CFaxView::ScrollToPage(int index, BOOL resetCurrent) {
  if (CPageView* pv = GetPageView(index)) {
    const CPoint at = pv->GetScrollPos();
    const int x = std::max(0, int(at.x) - m_nSpacingX), y = std::max(0, int(at.y) - m_nSpacingY);
    const CPoint units = GetScrollPosition();
    // Rounded up to whole units: at scale 4 a target of 103 becomes 26 units, or 104 pixels, where
    // rounding down would stop short at 100.
    OnScrollBy(CSize((x + m_nScaleX - 1) / m_nScaleX - units.x, (y + m_nScaleY - 1) / m_nScaleY - units.y), TRUE);
  }
  // Without the mark and the selection, CurrentPage goes by what is in view after the scroll
  // instead of holding on to the earlier page.
  if (resetCurrent) {
    SelectPages(-1, FALSE);
    m_nCurrentPage = -1;
    UpdateStatus();
  }
  RealizePalettesNow();
}

int CFaxView::PageAt(POINT client) {
  const CPoint p = ClientToScroll(client);
  for (int i = 0; i < GetPageCount(); ++i) {
    CRect r = GetPageView(i)->GetScrollRect();
    // The frame around a page counts as part of it; if two areas overlap, the lower index wins.
    r.InflateRect(GetPageView(i)->m_nFrameX, GetPageView(i)->m_nFrameY);
    if (r.PtInRect(p)) return i;
  }
  return -1;
}

// The current page goes first and the search ends at the first page that reports success, so the
// page being worked on has priority.
BOOL CFaxView::RealizePalettes(CDC* dc, BOOL background, int* out) {
  const int current = CurrentPage();
  if (CPageView* pv = GetPageView(current))
    if (pv->RealizePalettes(dc, background, out)) return TRUE;
  int first, last;
  VisibleRange(&first, &last);
  CRect client;
  GetClientRect(&client);
  for (int i = first; i <= last; ++i)
    if (i != current && GetPageView(i)->IntersectsClient(client) && GetPageView(i)->RealizePalettes(dc, background, out))
      return TRUE;
  return FALSE;
}

void CFaxView::BeginUpdate() { ++m_nUpdateLock; }

// Locks nest, and only the release of the outermost one sends a request that was held back.
void CFaxView::EndUpdate() {
  if (m_nUpdateLock > 0 && --m_nUpdateLock == 0 && m_bUpdatePending) {
    m_bUpdatePending = 0;
    RealizePalettesNow();
  }
}

void CFaxView::RealizePalettesNow() {
  if (m_nUpdateLock > 0) {
    m_bUpdatePending = 1;
    return;
  }
  // The frame realizes the pages' palettes, in the foreground when it is active.
  if (m_hWnd != NULL)
    if (CWnd* top = GetTopLevelParent()) top->SendMessage(WM_QUERYNEWPALETTE);
}

void CFaxView::UpdateStatus() {
  CFrameWnd* frame = GetParentFrame();
  if (frame == NULL) return;
  if (CWnd* bar = frame->GetDlgItem(AFX_IDW_STATUS_BAR)) {
    // Updates the indicators now instead of at the next idle time, so that the page number keeps
    // up during a scroll.
    bar->SendMessage(WM_IDLEUPDATECMDUI, 1);
    bar->UpdateWindow();
  }
}

void CFaxView::FocusView() {
  // Must come before SetFocus, since OnSetFocus would hand the focus straight on to an edit
  // control that is still open.
  EndInPlaceEdit();
  if (m_hWnd != NULL && ::GetFocus() != m_hWnd && ::IsWindowVisible(m_hWnd)) SetFocus();
}

void CFaxView::HideToolFeedback(const RECT* client) {
  if (client == NULL) return;
  // Remembered so that ShowToolFeedback repaints exactly the same rectangle; it then empties it,
  // so a second call does nothing.
  m_rcHiddenFeedback = *client;
  if (m_pActiveTool != NULL) m_pActiveTool->Repaint(this, m_rcHiddenFeedback);
}

void CFaxView::ShowToolFeedback() {
  if (m_pActiveTool != NULL && !m_rcHiddenFeedback.IsRectEmpty()) m_pActiveTool->Repaint(this, m_rcHiddenFeedback);
  m_rcHiddenFeedback.SetRectEmpty();
}

CString CFaxView::PageIndicatorText() {
  CString text;
  const int current = CurrentPage();
  if (current >= 0)
    text.Format(_T("Page %d of %d"), current + 1, GetPageCount());
  else
    text.Format(_T("%d Page(s)"), GetPageCount());
  return text;
}

// -------------------------------------------------------------------------------- drawing

void CFaxView::OnDraw(CDC* pDC) {
  // CScrollView prepares the DC with an origin shifted by the scroll position. The page views are
  // laid out against the pixel origin already, so a shift left in place would count twice.
  pDC->SetMapMode(MM_TEXT);
  pDC->SetViewportOrg(0, 0);
  pDC->SetWindowOrg(0, 0);
  CRect client;
  GetClientRect(&client);
  const CPoint origin = GetScrollPixels();
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPageView(i)->Layout(origin, client)) GetPageView(i)->Paint(pDC);
}

BOOL CFaxView::OnEraseBkgnd(CDC* pDC) {
  // The pages and this method change the state of the DC; RestoreDC below puts back the brush
  // origin and any clipping.
  const int saved = pDC->SaveDC();
  const COLORREF workspace = ::GetSysColor(COLOR_APPWORKSPACE);
  CRect client;
  GetClientRect(&client);
  const CPoint origin = GetScrollPixels();
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPageView(i)->Layout(origin, client)) GetPageView(i)->EraseBackground(pDC, workspace);
  ::SetBrushOrgEx(pDC->GetSafeHdc(), -(origin.x % 8), -(origin.y % 8), NULL);
  CBrush brush(workspace);
  pDC->FillRect(&client, &brush);
  pDC->RestoreDC(saved);
  // TRUE tells Windows that the background is done.
  return TRUE;
}

// Lets at most one page report work per call: 1 means that a slice was rendered, 0 that no page
// had anything to do.
LRESULT CFaxView::OnRenderSlice(WPARAM, LPARAM) {
  try {
    int first, last;
    VisibleRange(&first, &last);
    CRect client;
    GetClientRect(&client);
    // What the user looks at first; the rest in idle time, so that scrolling finds it ready.
    for (int i = first; i <= last; ++i)
      if (GetPageView(i)->IntersectsClient(client) && GetPageView(i)->RenderSlice()) return 1;
    for (int i = 0; i < GetPageCount(); ++i)
      if ((i < first || i > last) && GetPageView(i)->RenderSlice()) return 1;
  } catch (CException*) {
    // A failed slice drops the rendering of all the pages before the exception goes on to the
    // caller.
    for (int i = 0; i < GetPageCount(); ++i) GetPageView(i)->ClearRendering();
    throw;
  }
  return 0;
}

// ------------------------------------------------------------------------------- commands

void CFaxView::OnZoomIn() {
  int n, d;
  if (viewlayout::StepAbove(m_nZoomNum, m_nZoomDen, &n, &d)) SetZoom(n, d);
}

// Off in thumbnail mode, where m_nZoomNum is the thumbnail step and the user's zoom is in the
// saved pair.
void CFaxView::OnUpdateZoomIn(CCmdUI* pCmdUI) {
  int n, d;
  pCmdUI->Enable(!m_bThumbnails && viewlayout::StepAbove(m_nZoomNum, m_nZoomDen, &n, &d));
}

void CFaxView::OnZoomOut() {
  int n, d;
  if (viewlayout::StepBelow(m_nZoomNum, m_nZoomDen, &n, &d)) SetZoom(n, d);
}

void CFaxView::OnUpdateZoomOut(CCmdUI* pCmdUI) {
  int n, d;
  pCmdUI->Enable(!m_bThumbnails && viewlayout::StepBelow(m_nZoomNum, m_nZoomDen, &n, &d));
}

void CFaxView::OnFitWidth() { FitWidth(CurrentPage()); }
void CFaxView::OnFitHeight() { FitHeight(CurrentPage()); }
void CFaxView::OnUpdateFit(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bThumbnails && CurrentPage() >= 0); }
void CFaxView::OnRotateRight() { Rotate(1); }
void CFaxView::OnRotateLeft() { Rotate(3); }
void CFaxView::OnRotateFlip() { Rotate(2); }
void CFaxView::OnUpdateHasPages(CCmdUI* pCmdUI) { pCmdUI->Enable(GetPageCount() > 0); }
void CFaxView::OnReverseVideo() { SetReverseVideo(!m_bReverseVideo); }
void CFaxView::OnUpdateReverseVideo(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bReverseVideo); }
void CFaxView::OnAntiAliasing() { SetAntiAliasing(!m_bAntiAliasing); }
void CFaxView::OnUpdateAntiAliasing(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bAntiAliasing); }
void CFaxView::OnThumbnails() { SetThumbnails(!m_bThumbnails); }
void CFaxView::OnUpdateThumbnails(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bThumbnails); }

// When there is no next page the index is negative: nothing scrolls, but the selection and the
// current mark are still cleared.
void CFaxView::OnNextPage() { ScrollToPage(NextPageIndex(), TRUE); }

void CFaxView::OnUpdateNextPage(CCmdUI* pCmdUI) {
  // At the bottom limit the view cannot move down any more, so the command is off even if a
  // further page exists.
  pCmdUI->Enable(GetScrollPos(SB_VERT) < GetScrollLimit(SB_VERT) && NextPageIndex() >= 0);
}

void CFaxView::OnPrevPage() { ScrollToPage(PrevPageIndex(), TRUE); }
void CFaxView::OnUpdatePrevPage(CCmdUI* pCmdUI) { pCmdUI->Enable(PrevPageIndex() >= 0); }

void CFaxView::SendScroll(UINT message, UINT code) {
  // Through the messages, so that the framework's scrolling, OnScrollBy and the palette
  // realization at the end of a scroll all take part.
  SendMessage(message, MAKEWPARAM(code, 0), 0);
  SendMessage(message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

void CFaxView::OnScrollCommand(UINT nID) {
  switch (nID) {
    case ID_SCROLL_PAGE_UP: SendScroll(WM_VSCROLL, SB_PAGEUP); break;
    case ID_SCROLL_PAGE_DOWN: SendScroll(WM_VSCROLL, SB_PAGEDOWN); break;
    case ID_SCROLL_PAGE_LEFT: SendScroll(WM_HSCROLL, SB_PAGELEFT); break;
    case ID_SCROLL_PAGE_RIGHT: SendScroll(WM_HSCROLL, SB_PAGERIGHT); break;
    case ID_SCROLL_LINE_UP: SendScroll(WM_VSCROLL, SB_LINEUP); break;
    case ID_SCROLL_LINE_DOWN: SendScroll(WM_VSCROLL, SB_LINEDOWN); break;
    case ID_SCROLL_LINE_LEFT: SendScroll(WM_HSCROLL, SB_LINELEFT); break;
    case ID_SCROLL_LINE_RIGHT: SendScroll(WM_HSCROLL, SB_LINERIGHT); break;
    case ID_SCROLL_TOP: SendScroll(WM_VSCROLL, SB_TOP); break;
    case ID_SCROLL_LEFT: SendScroll(WM_HSCROLL, SB_LEFT); break;
    case ID_SCROLL_BOTTOM: SendScroll(WM_VSCROLL, SB_BOTTOM); break;
    case ID_SCROLL_RIGHT: SendScroll(WM_HSCROLL, SB_RIGHT); break;
    default: break;
  }
}

// FocusView ends the in-place edit and brings the focus back to the view.
void CFaxView::OnEscape() { FocusView(); }

void CFaxView::OnUpdatePageIndicator(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetText(PageIndicatorText());
}
