/*
 * Turns mouse gestures on the fax view into selections, moved or resized markup, new shapes and
 * reordered pages. A press records the start point and takes the capture, moves redraw an inverted
 * preview, the release stores the end point and frees the capture, and Apply then changes the
 * pages. Press handlers that confine the pointer to one page set m_rcClamp before calling
 * CEditTool::OnButtonDown, because the start point is clamped there. Previews are drawn from
 * copies or from an object the tool still owns. When Apply hands such an object to a page, the
 * tool drops its own pointer, so its destructor does not delete it.
 */
#include "edittools.h"

#include <algorithm>

#include "faxview.h"

IMPLEMENT_DYNAMIC(CEditTool, CObject)

CMarkupDefaults::CMarkupDefaults()
    : nLineWidth(1), bNoFill(1), bNoOutline(0), crLine(0x000000), crFill(0xFFFFFF), crText(0x000000), nPointSize(12),
      nSizing(1), bTransparent(0), crTransparent(0xFFFFFF), nHighlightMode(0), crHighlight(0x0000FFFF) {
  memset(&font, 0, sizeof font);
  lstrcpyA(font.lfFaceName, "Arial");
  font.lfWeight = 400;
  font.lfPitchAndFamily = 0x22;
  // Works out to -34. A negative lfHeight makes GDI match the character height rather than the
  // cell height.
  font.lfHeight = -(12 * 204 / 72);
}

BOOL SetToolCursor(UINT nID) {
  // LoadCursor returns a shared cursor, so there is nothing to destroy afterwards.
  HCURSOR c = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
  if (c == NULL) return FALSE;
  ::SetCursor(c);
  return TRUE;
}

void BuildHighlightCarrier(CHighlightObject* o) {
  // Rows of a device bitmap are padded to 16 bits.
  const BYTE rows[2] = {o->m_pattern[0], 0};
  // At one bit per pixel, four pixels use just the top four bits of the first pattern byte.
  CBitmap bitmap;
  if (!bitmap.CreateBitmap(4, 1, 1, 1, rows)) AfxThrowResourceException();
  CDib* dib = new CDib;
  // Until SetCarrier below, the CDib belongs to this function. A failure to get the screen DC or
  // to load the bitmap deletes it here and passes the exception on to the caller.
  try {
    CClientDC screen(NULL);
    dib->LoadDdb(&bitmap, &screen, NULL);
  } catch (CException*) {
    delete dib;
    throw;
  }
  o->SetCarrier(dib);
  o->SetHighlightColor(o->m_crHighlight);
}

namespace {

CPoint LayoutOf(CFaxView* view, POINT client) { return view->ClientToScroll(client); }
CPoint ClientOf(CFaxView* view, POINT layout) { return view->ScrollToClient(layout); }

// Page views carry their client position from the last layout; scrolling moves it.
void RefreshLayout(CFaxView* view) {
  // The range itself is not used; the call is made for the positions it brings up to date.
  int first, last;
  view->VisibleRange(&first, &last);
}

// A DC of the view clipped to a page's displayed rectangle.
class CPageDC : public CClientDC {
 public:
  // The clip lasts as long as this DC does, so no saved state has to be restored.
  CPageDC(CFaxView* view, CPageView* pv) : CClientDC(view) { pv->ClipToPage(this); }
};

// With page -1 no index is spared, so the objects of all pages are unselected.
void UnselectOtherPagesObjects(CFaxView* view, int page) {
  for (int i = 0; i < view->GetPageCount(); ++i)
    if (i != page) view->SelectObjects(i, -1, FALSE);
}

// Draws an object's rubber-band shape on its page only.
void DrawTrackingOnPage(CPageView* pv, CDC* dc, CAnnotationObject* o) {
  // The caller goes on using this DC, so the page clip must not outlive the drawing.
  const int saved = dc->SaveDC();
  pv->ClipToPage(dc);
  o->DrawTracking(pv, dc);
  dc->RestoreDC(saved);
}

// A last point equal to the one before it is no point of the shape.
void DropRepeatedLastPoint(CAnnotationObject* o) {
  // Removes at most one point: {A, B, B} becomes {A, B}, and the {A, A} of a plain click becomes
  // {A}.
  if (o == NULL) return;
  std::vector<DWORD>& pts = o->m_points;
  if (pts.size() >= 2 && pts[pts.size() - 1] == pts[pts.size() - 2]) pts.pop_back();
}

// The press of a tool that works inside one page: with Ctrl the objects of the other pages
// are unselected, without it every page and object; the page becomes current and the
// pointer is kept on it.
void TakePage(CFaxView* view, UINT keys, int page, CRect* clamp) {
  if (keys & MK_CONTROL) {
    UnselectOtherPagesObjects(view, page);
  } else {
    view->SelectPages(-1, FALSE);
    view->SelectObjects(-1, -1, FALSE);
  }
  view->SetCurrentPage(page);
  // Without a page view the clamp keeps its earlier value.
  if (CPageView* pv = view->GetPageView(page)) *clamp = pv->GetScrollRect();
}

CRect Normalised(CRect r) {
  r.NormalizeRect();
  return r;
}

}  // namespace

// ------------------------------------------------------------------------------ CEditTool

CEditTool::CEditTool()
    : m_bActive(0), m_bFeedbackShown(0), m_bMoved(0), m_nKeys(0), m_rcClamp(0, 0, INT_MAX, INT_MAX), m_ptStart(0, 0),
      m_ptCurrent(0, 0) {}

CEditTool::~CEditTool() {}

BOOL CEditTool::HasDefaultClamp() const { return m_rcClamp == CRect(0, 0, INT_MAX, INT_MAX); }

// The allowed area is the larger of layout and window in each direction, cut down to the clamp
// rectangle. Right and bottom are exclusive, hence the -1: a clamp from 100 to 300 turns x = 99
// into 100 and x = 300 into 299. If the two rectangles do not meet, the point is returned
// unclamped.
CPoint CEditTool::ClampPoint(CFaxView* view, POINT client) const {
  CPoint p = LayoutOf(view, client);
  CRect c;
  view->GetClientRect(&c);
  const CSize extent = view->GetLayoutExtent();
  const CRect area(0, 0, std::max<int>(extent.cx, c.Width()), std::max<int>(extent.cy, c.Height()));
  CRect in;
  if (in.IntersectRect(&area, &m_rcClamp)) {
    p.x = std::min<LONG>(std::max<LONG>(p.x, in.left), in.right - 1);
    p.y = std::min<LONG>(std::max<LONG>(p.y, in.top), in.bottom - 1);
  }
  return p;
}

// The page positions must match the current scroll position before anything is drawn, or the
// inversion would land beside the earlier one.
void CEditTool::InvertFeedback(CFaxView* view) {
  RefreshLayout(view);
  CClientDC dc(view);
  DrawFeedback(view, &dc);
}

void CEditTool::ShowFeedback(CFaxView* view) { InvertFeedback(view); }

BOOL CEditTool::HasMoved() const { return abs(m_ptCurrent.x - m_ptStart.x) > 1 || abs(m_ptCurrent.y - m_ptStart.y) > 1; }

// m_rcClamp has to be final before this runs, since the start point is clamped with it. The
// capture keeps moves and the release coming while the pointer is outside the window.
void CEditTool::OnButtonDown(CFaxView* view, UINT keys, POINT client) {
  m_bFeedbackShown = m_bMoved = 0;
  m_nKeys = keys;
  m_bActive = 1;
  m_ptStart = m_ptCurrent = ClampPoint(view, client);
  view->SetCapture();
}

void CEditTool::OnDoubleClick(CFaxView*, UINT, POINT) {}

void CEditTool::OnButtonUp(CFaxView* view, UINT, POINT client) {
  if (!m_bActive) return;
  // Erases with the old m_ptCurrent; after the next line the preview would be computed for a
  // different place and leave the old one on screen.
  if (m_bMoved) ShowFeedback(view);
  m_ptCurrent = ClampPoint(view, client);
  // Cleared before the capture goes, because ReleaseCapture sends WM_CAPTURECHANGED at once; a
  // Cancel reached from there finds the tool inactive and returns.
  m_bActive = 0;
  if (::GetCapture() == view->m_hWnd) ::ReleaseCapture();
}

void CEditTool::OnMouseMove(CFaxView* view, UINT, POINT client) {
  if (!m_bActive) return;
  const CPoint p = ClampPoint(view, client);
  // Pointer moves outside the clamp often give the same clamped point; stopping here avoids
  // needless redrawing.
  if (p == m_ptCurrent) return;
  // Order matters: erase at the old point, store the new one, draw again. Subclasses that override
  // the drawing rely on m_ptCurrent still being the old point during the erasing call.
  if (m_bFeedbackShown) ShowFeedback(view);
  m_ptCurrent = p;
  m_bFeedbackShown = m_bMoved = 1;
  ShowFeedback(view);
}

void CEditTool::Cancel(CFaxView* view) {
  if (!m_bActive) return;
  if (m_bMoved) ShowFeedback(view);
  m_bActive = 0;
  if (::GetCapture() == view->m_hWnd) ::ReleaseCapture();
}

void CEditTool::Apply(CFaxView*) {}
void CEditTool::DrawFeedback(CFaxView*, CDC*) {}
BOOL CEditTool::SetCursor(CFaxView*, POINT) { return FALSE; }
void CEditTool::ApplyViewSettings(CFaxView*) {}

void CEditTool::Repaint(CFaxView* view, const RECT& client) {
  if (!m_bMoved) return;
  RefreshLayout(view);
  CClientDC dc(view);
  dc.IntersectClipRect(&client);
  // Calls DrawFeedback directly, so the existing preview is redrawn as it stands: CMoveTool does
  // not rebuild its copies and CShapeTool does not alter its last point.
  DrawFeedback(view, &dc);
}

// --------------------------------------------------------------------------- marquees

CMarqueeTool::CMarqueeTool() {
  // A one-pixel checkerboard; each row of a device bitmap is padded to 16 bits.
  static const BYTE rows[16] = {0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55,
                                0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55};
  CBitmap bitmap;
  // The brush does not need the bitmap once it is created. If either step fails, the brush has no
  // handle and DrawMarquee draws nothing, while the selection itself still works.
  if (bitmap.CreateBitmap(8, 8, 1, 1, rows)) m_pattern.CreatePatternBrush(&bitmap);
}

// Normalised so that a drag in any direction works. Right and bottom are the last points inside
// the frame, so users of the rectangle add 1 where an exclusive edge is needed.
CRect CMarqueeTool::MarqueeRect() const { return Normalised(CRect(m_ptStart, m_ptCurrent)); }

// Drawing the same rectangle twice must hit exactly the same pixels, since the second pass is the
// eraser. The brush origin therefore depends just on the rectangle's screen position. The double
// modulo keeps it in 0 to 7 for negative coordinates, as on a monitor left of the primary one: -3
// % 8 is -3, plus 8 is 5.
void CMarqueeTool::DrawMarquee(CFaxView* view, CDC* dc, const CRect& layout) {
  if (m_pattern.m_hObject == NULL) return;
  const CRect r(ClientOf(view, layout.TopLeft()), ClientOf(view, layout.BottomRight()));
  CPoint screen = r.TopLeft();
  view->ClientToScreen(&screen);
  ::SetBrushOrgEx(dc->GetSafeHdc(), ((screen.x % 8) + 8) % 8, ((screen.y % 8) + 8) % 8, NULL);
  CBrush* old = dc->SelectObject(&m_pattern);
  // The right and bottom edges belong to the frame: corners at x = 10 and x = 13 give a width of
  // 4.
  const int w = std::max(1, r.Width() + 1), h = std::max(1, r.Height() + 1);
  dc->PatBlt(r.left, r.top, w, 1, PATINVERT);
  // On a frame one pixel high, top and bottom are the same row, and a second inversion would erase
  // the first. The w > 1 test below does the same for the sides.
  if (h > 1) dc->PatBlt(r.left, r.bottom, w, 1, PATINVERT);
  if (h > 2) {
    // The sides leave out the corner pixels, which the horizontal edges have already inverted. A
    // height of 4 leaves the two rows in between.
    dc->PatBlt(r.left, r.top + 1, 1, h - 2, PATINVERT);
    if (w > 1) dc->PatBlt(r.right, r.top + 1, 1, h - 2, PATINVERT);
  }
  dc->SelectObject(old);
}

void CMarqueeTool::DrawFeedback(CFaxView* view, CDC* dc) { DrawMarquee(view, dc, MarqueeRect()); }

void CPageMarqueeTool::OnButtonDown(CFaxView* view, UINT keys, POINT client) {
  // With Ctrl the page selection survives the press, so that SelectPagesIn can toggle the pages
  // touched by the frame.
  if (!(keys & MK_CONTROL)) {
    view->SelectPages(-1, FALSE);
    view->SetCurrentPage(-1);
  }
  view->SelectObjects(-1, -1, FALSE);
  CEditTool::OnButtonDown(view, keys, client);
}

void CPageMarqueeTool::SelectPagesIn(CFaxView* view, const CRect& rect, UINT keys) {
  for (int i = 0; i < view->GetPageCount(); ++i) {
    CPageView* pv = view->GetPageView(i);
    CRect both;
    const CRect page = pv->GetScrollRect();
    if (!both.IntersectRect(&page, &rect)) continue;
    pv->SetSelected((keys & MK_CONTROL) ? !pv->IsPageSelected() : TRUE);
    // Runs for each page touched, so the one with the highest index decides: it becomes current if
    // it ends up selected, otherwise no page is current.
    view->SetCurrentPage(pv->IsPageSelected() ? i : -1);
  }
}

void CPageMarqueeTool::Apply(CFaxView* view) {
  CRect r = MarqueeRect();
  // Makes the edges exclusive. Without this a click would give an empty rectangle, and
  // IntersectRect reports no overlap for those.
  ++r.right, ++r.bottom;
  SelectPagesIn(view, r, m_nKeys);
}

// Stores the page first, since TakePage needs it to confine the frame to that page.
void CObjectMarqueeTool::OnButtonDown(CFaxView* view, UINT keys, POINT client) {
  m_nPage = view->PageAt(client);
  TakePage(view, keys, m_nPage, &m_rcClamp);
  CEditTool::OnButtonDown(view, keys, client);
}

void CObjectMarqueeTool::Apply(CFaxView* view) {
  CPageView* pv = view->GetPageView(m_nPage);
  if (pv == NULL) return;
  if (HasMoved()) {
    view->SelectPages(-1, FALSE);
    // Compared in page coordinates, because object bounds are stored there; the conversion may
    // swap edges, so the result is normalised.
    CRect r = Normalised(CRect(pv->ScrollToPage(m_ptStart), pv->ScrollToPage(m_ptCurrent)));
    ++r.right, ++r.bottom;
    CFaxPage* page = pv->GetPage();
    for (int i = 0; i < page->GetObjectCount(); ++i) {
      CAnnotationObject* o = dynamic_cast<CAnnotationObject*>(page->GetObject(i));
      if (o == NULL || o->GetPointCount() == 0) continue;
      const CRect b = Normalised(CRect(o->GetBounds()));
      // An object must lie wholly inside the frame. Its bounds include their last point: with a
      // frame ending at 50, r.right is 51, so b.right = 50 passes and 51 does not.
      if (b.left >= r.left && b.top >= r.top && b.right < r.right && b.bottom < r.bottom) pv->SelectObjects(i, TRUE);
    }
  } else {
    // A click counts as a one-pixel frame and so selects, or with Ctrl toggles, the page under it.
    CRect r(m_ptStart, CSize(1, 1));
    CPageMarqueeTool::SelectPagesIn(view, r, m_nKeys);
    // With Ctrl, TakePage left this page's objects selected; they give way to the page selection
    // here.
    pv->SelectObjects(-1, FALSE);
  }
}

// ------------------------------------------------------------------------------ CMoveTool

CMoveTool::CMoveTool() : m_nSourcePage(-1), m_nTargetPage(-1), m_nObject(-1), m_bWasSelected(0) {}

CMoveTool::~CMoveTool() { DeleteCopies(); }

void CMoveTool::DeleteCopies() { DeleteMarkupList(m_copies); }

// Leaves the clamp alone, so a drag can reach other pages. Pressing an object that is already
// selected keeps the others selected too, and the drag moves them together; pressing an unselected
// one without Ctrl replaces the selection.
void CMoveTool::OnButtonDown(CFaxView* view, UINT keys, POINT client) {
  m_nSourcePage = view->PageAt(client);
  CPageView* pv = view->GetPageView(m_nSourcePage);
  if (pv != NULL) {
    m_nObject = pv->HitTest(client);
    // Must be read before the object is selected below. Apply uses it to tell a Ctrl click on a
    // selected object, which unselects it, from one that has just selected it.
    m_bWasSelected = pv->IsSelected(m_nObject);
    if (m_nObject >= 0 && !m_bWasSelected) {
      if (!(keys & MK_CONTROL)) pv->SelectObjects(-1, FALSE);
      pv->SelectObjects(m_nObject, TRUE);
    }
  }
  UnselectOtherPagesObjects(view, m_nSourcePage);
  view->SelectPages(-1, FALSE);
  view->SetCurrentPage(m_nSourcePage);
  CEditTool::OnButtonDown(view, keys, client);
}

// Starts again from the page's own objects at each call, so rounding does not build up during a
// drag. If source or target page is missing, m_copies stays empty and callers have nothing to draw
// or drop.
void CMoveTool::MakeCopies(CFaxView* view) {
  DeleteCopies();
  RefreshLayout(view);
  m_nTargetPage = view->PageAt(ClientOf(view, m_ptCurrent));
  CPageView* src = view->GetPageView(m_nSourcePage);
  CPageView* tgt = view->GetPageView(m_nTargetPage);
  if (src == NULL || tgt == NULL) return;
  const CSize delta = m_ptCurrent - m_ptStart;
  // On the same page the move is the difference of the two page points, free of the
  // rounding of a round trip through the layout.
  const CSize pageDelta = src->ScrollToPage(m_ptCurrent) - src->ScrollToPage(m_ptStart);
  const CObList& selection = src->GetSelection();
  for (POSITION pos = selection.GetHeadPosition(); pos != NULL;) {
    CAnnotationObject* o = static_cast<CAnnotationObject*>(selection.GetNext(pos));
    CAnnotationObject* c = o->Clone();
    CRect b = o->GetBounds();
    if (tgt == src) {
      b.OffsetRect(pageDelta);
    } else {
      // Another page may be displayed with a different scale or rotation, so the bounds travel
      // through the layout. They include their last point, so 1 is added for the conversion and
      // taken off again afterwards. The max calls keep a shrunken object from turning inside out:
      // edges 5 and 5 would become 5 and 4, and stay 5 and 5 instead.
      CRect layout = Normalised(src->PageToScroll(CRect(b.left, b.top, b.right + 1, b.bottom + 1)));
      layout.OffsetRect(delta);
      b = Normalised(tgt->ScrollToPage(layout));
      b.right = std::max(b.left, b.right - 1), b.bottom = std::max(b.top, b.bottom - 1);
    }
    c->SetBounds(b);
    m_copies.AddTail(c);
  }
}

void CMoveTool::InvertFeedback(CFaxView* view) {
  // The erasing call also rebuilds the copies, and gets the same shapes because m_ptCurrent has
  // not changed yet.
  MakeCopies(view);
  CClientDC dc(view);
  DrawFeedback(view, &dc);
}

void CMoveTool::DrawFeedback(CFaxView* view, CDC* dc) {
  CPageView* tgt = view->GetPageView(m_nTargetPage);
  if (tgt == NULL) return;
  const int saved = dc->SaveDC();
  tgt->ClipToPage(dc);
  for (POSITION pos = m_copies.GetHeadPosition(); pos != NULL;)
    static_cast<CAnnotationObject*>(m_copies.GetNext(pos))->DrawTracking(tgt, dc);
  dc->RestoreDC(saved);
}

void CMoveTool::Apply(CFaxView* view) {
  CPageView* src = view->GetPageView(m_nSourcePage);
  if (src == NULL) return;
  CFaxPage* page = src->GetPage();
  // A click changes just the selection: with Ctrl it unselects an object that was selected before
  // the press, without Ctrl it leaves the clicked object as the sole selection on the page.
  if (!HasMoved()) {
    if (m_nKeys & MK_CONTROL) {
      if (m_bWasSelected) src->SelectObjects(m_nObject, FALSE);
    } else {
      src->SelectObjects(-1, FALSE);
      src->SelectObjects(m_nObject, TRUE);
    }
    view->SetCurrentPage(src->IsSelected(-1) ? m_nSourcePage : -1);
    return;
  }
  // The release may have moved m_ptCurrent since the last preview, so the copies are made again
  // for the final point.
  MakeCopies(view);
  CPageView* tgt = view->GetPageView(m_nTargetPage);
  // Dropped outside the pages. The originals have not been touched, so discarding the copies
  // abandons the move.
  if (tgt == NULL) {
    DeleteCopies();
    return;
  }
  // The selected objects in stacking order, with their copies.
  CArray<int, int> indices;
  // Collected up front, because the loops below change the selection that IsSelected reads.
  for (int i = 0; i < page->GetObjectCount(); ++i)
    if (src->IsSelected(i)) indices.Add(i);
  if (tgt == src) {
    POSITION pos = m_copies.GetHeadPosition();
    for (INT_PTR k = 0; k < indices.GetSize() && pos != NULL; ++k) {
      CObject* c = m_copies.GetNext(pos);
      // The selection holds object pointers, so the old object must leave it before it is
      // replaced, and the new one is selected afterwards.
      src->SelectObjects(indices[k], FALSE);
      page->ReplaceObject(indices[k], c);
      src->SelectObjects(indices[k], TRUE);
    }
    // The page holds these copies now; RemoveAll empties the list without deleting them.
    m_copies.RemoveAll();
  } else {
    // Goes from the highest index down so that removals do not shift those still to come: with 2
    // and 5 selected, removing 2 first would turn 5 into 4.
    for (INT_PTR k = indices.GetSize() - 1; k >= 0; --k) {
      src->SelectObjects(indices[k], FALSE);
      page->RemoveObject(indices[k]);
    }
    CFaxPage* target = tgt->GetPage();
    while (!m_copies.IsEmpty()) {
      const int at = target->AddObject(m_copies.RemoveHead());
      tgt->SelectObjects(at, TRUE);
    }
    view->SetCurrentPage(m_nTargetPage);
  }
  view->SetModified();
}

BOOL CMoveTool::SetCursor(CFaxView* view, POINT client) {
  if (!m_bActive || !m_bMoved) return FALSE;
  // Shows the no-drop cursor where Apply would abandon the move.
  return SetToolCursor(view->PageAt(client) < 0 ? IDC_TOOL_NODROP : IDC_TOOL_MOVE);
}

// ---------------------------------------------------------------------------- CResizeTool

CResizeTool::CResizeTool() : m_nPage(-1), m_nObject(-1), m_nHandle(-1), m_pCopy(NULL) {}

CResizeTool::~CResizeTool() { delete m_pCopy; }

void CResizeTool::OnButtonDown(CFaxView* view, UINT keys, POINT client) {
  m_nPage = view->PageAt(client);
  if (CPageView* pv = view->GetPageView(m_nPage)) {
    // The clamp keeps the dragged handle on the object's own page.
    m_rcClamp = pv->GetScrollRect();
    view->SetCurrentPage(m_nPage);
    m_nObject = pv->HitTest(client);
    CAnnotationObject* o = m_nObject >= 0 ? dynamic_cast<CAnnotationObject*>(pv->GetPage()->GetObject(m_nObject)) : NULL;
    m_nHandle = o != NULL ? o->HitHandle(pv, client) : -1;
  }
  CEditTool::OnButtonDown(view, keys, client);
}

// Each preview clones the page's object afresh and moves the handle straight to the current point,
// so steps do not add up and the same point gives the same shape for erasing. The object on the
// page stays unchanged until Apply.
void CResizeTool::InvertFeedback(CFaxView* view) {
  RefreshLayout(view);
  CPageView* pv = view->GetPageView(m_nPage);
  if (pv == NULL || m_nObject < 0 || m_nHandle < 0) return;
  CAnnotationObject* o = dynamic_cast<CAnnotationObject*>(pv->GetPage()->GetObject(m_nObject));
  if (o == NULL) return;
  delete m_pCopy;
  m_pCopy = o->Clone();
  m_pCopy->MoveHandle(m_nHandle, pv->ScrollToPage(m_ptCurrent));
  CClientDC dc(view);
  DrawFeedback(view, &dc);
}

void CResizeTool::DrawFeedback(CFaxView* view, CDC* dc) {
  CPageView* pv = view->GetPageView(m_nPage);
  if (pv != NULL && m_pCopy != NULL) DrawTrackingOnPage(pv, dc, m_pCopy);
}

void CResizeTool::Apply(CFaxView* view) {
  CPageView* pv = view->GetPageView(m_nPage);
  if (pv == NULL || m_nObject < 0) return;
  if (HasMoved()) {
    CAnnotationObject* o = dynamic_cast<CAnnotationObject*>(pv->GetPage()->GetObject(m_nObject));
    if (o == NULL || m_nHandle < 0) return;
    delete m_pCopy;
    m_pCopy = o->Clone();
    m_pCopy->MoveHandle(m_nHandle, pv->ScrollToPage(m_ptCurrent));
    pv->SelectObjects(m_nObject, FALSE);
    pv->GetPage()->ReplaceObject(m_nObject, m_pCopy);
    // The page has the copy now; leaving the pointer set would make the destructor delete it.
    m_pCopy = NULL;
    pv->SelectObjects(m_nObject, TRUE);
    view->SetModified();
  } else if (m_nKeys & MK_CONTROL) {
    pv->SelectObjects(m_nObject, FALSE);
    if (!pv->IsSelected(-1)) view->SetCurrentPage(-1);
  }
}

BOOL CResizeTool::SetCursor(CFaxView* view, POINT) {
  CPageView* pv = view->GetPageView(m_nPage);
  if (!m_bActive || pv == NULL || m_nObject < 0) return FALSE;
  CAnnotationObject* o = dynamic_cast<CAnnotationObject*>(pv->GetPage()->GetObject(m_nObject));
  return o != NULL && o->SetHandleCursor(pv, m_nHandle);
}

// ----------------------------------------------------------------------------- CShapeTool

CShapeTool::CShapeTool(BOOL outlineOnly) : m_bOutlineOnly(outlineOnly ? 1 : 0), m_nPage(-1), m_pObject(NULL) {}

CShapeTool::~CShapeTool() { delete m_pObject; }

CPageView* CShapeTool::PageView(CFaxView* view) const { return view->GetPageView(m_nPage); }

CPoint CShapeTool::PagePoint(CFaxView* view, CPoint layout) const {
  CPageView* pv = PageView(view);
  return pv != NULL ? pv->ScrollToPage(layout) : CPoint(0, 0);
}

// The order matters: ApplyViewSettings reads the rotation of m_nPage, and TakePage sets the clamp
// that the base call applies to the start point. The object begins with two equal points: the
// first stays at the press, the last follows the pointer.
void CShapeTool::OnButtonDown(CFaxView* view, UINT keys, POINT client) {
  if (m_pObject == NULL) m_pObject = NewObject();
  m_nPage = view->PageAt(client);
  ApplyViewSettings(view);
  TakePage(view, keys, m_nPage, &m_rcClamp);
  CEditTool::OnButtonDown(view, keys, client);
  const CPoint p = PagePoint(view, m_ptStart);
  m_pObject->m_points.clear();
  m_pObject->AddPoint(p.x, p.y);
  m_pObject->AddPoint(p.x, p.y);
}

void CShapeTool::ApplyViewSettings(CFaxView* view) {
  if (m_pObject == NULL) return;
  const CMarkupDefaults& d = view->GetDefaults();
  m_pObject->SetLineWidth(d.nLineWidth);
  m_pObject->m_crLine = d.crLine;
  m_pObject->SetNoOutline(d.bNoOutline);
  // The outline-only command of a pair takes the fill of the defaults; the filled one fills.
  m_pObject->m_bNoFill = BYTE(m_bOutlineOnly ? (d.bNoFill ? 1 : 0) : 0);
  m_pObject->SetFillColor(d.crFill);
  // Keeps the rotation in 0 to 3, counted in quarter turns, so that the new object is upright as
  // the page is displayed.
  if (CPageView* pv = PageView(view)) m_pObject->m_nRotation = BYTE(pv->GetRotation() & 3);
}

// Besides drawing, this writes the current point into the object's last point. OnMouseMove calls
// it with the old point to erase and then with the new one to draw, which is how the shape grows.
// It draws for that one vertex, while DrawFeedback draws the whole shape.
void CShapeTool::ShowFeedback(CFaxView* view) {
  CPageView* pv = PageView(view);
  if (pv == NULL || m_pObject == NULL || m_pObject->GetPointCount() == 0) return;
  RefreshLayout(view);
  const CPoint p = PagePoint(view, m_ptCurrent);
  const int last = m_pObject->GetPointCount() - 1;
  m_pObject->m_points[last] = PackPoint(p.x, p.y);
  CPageDC dc(view, pv);
  m_pObject->DrawTrackingVertex(pv, &dc, last);
}

void CShapeTool::DrawFeedback(CFaxView* view, CDC* dc) {
  CPageView* pv = PageView(view);
  if (pv != NULL && m_pObject != NULL) DrawTrackingOnPage(pv, dc, m_pObject);
}

void CShapeTool::Cancel(CFaxView* view) {
  // The base call comes first because it erases the preview, which needs the object.
  CEditTool::Cancel(view);
  delete m_pObject;
  m_pObject = NULL;
}

void CShapeTool::AddToPage(CFaxView* view) {
  CPageView* pv = PageView(view);
  if (pv == NULL || m_pObject == NULL) return;
  CAnnotationObject* o = m_pObject;
  // Given up before the page takes the object, so page and tool do not both own it.
  m_pObject = NULL;
  const int at = pv->GetPage()->AddObject(o);
  pv->SelectObjects(at, TRUE);
  view->SetModified();
}

void CShapeTool::Apply(CFaxView* view) {
  if (m_pObject == NULL) return;
  // HasMoved is virtual: freehand lines and polygons decide by their points and not by the
  // pointer's distance from the start.
  if (HasMoved()) {
    view->SelectPages(-1, FALSE);
    AddToPage(view);
    return;
  }
  // A click selects what is under it, as the selection tool would, and returns to selection.
  const CPoint client = ClientOf(view, m_ptStart);
  CPageView* pv = PageView(view);
  CEditTool* select = NULL;
  if (pv != NULL && pv->HitTest(client) >= 0)
    select = new CMoveTool;
  else
    select = new CObjectMarqueeTool;
  // Replays the click with the original keys on a temporary tool, so Ctrl has its usual effect.
  // The unused shape stays in m_pObject for the destructor.
  select->OnButtonDown(view, m_nKeys, client);
  select->OnButtonUp(view, m_nKeys, client);
  select->Apply(view);
  delete select;
  view->SendMessage(WM_COMMAND, ID_TOOL_SELECT);
}

BOOL CShapeTool::SetCursor(CFaxView* view, POINT) {
  // The busy variant shows before the press while rendering is pending; during a gesture the plain
  // drawing cursor is used.
  return SetToolCursor(!m_bActive && view->IsRenderingPending() ? IDC_TOOL_DRAW_BUSY : IDC_TOOL_DRAW);
}

// --------------------------------------------------------------------- the shape tools

CAnnotationObject* CLineTool::NewObject() {
  CLineObject* o = new CLineObject;
  o->m_bArrow = BYTE(m_bArrow ? 1 : 0);
  return o;
}

void CLineTool::ApplyViewSettings(CFaxView* view) {
  // The base call has to come first: it sets the line colour read below, and the fill settings
  // that are overridden here.
  CShapeTool::ApplyViewSettings(view);
  if (m_pObject == NULL) return;
  if (m_bArrow) {
    // The arrowhead is filled with the line colour.
    m_pObject->m_bNoFill = 0;
    m_pObject->SetFillColor(m_pObject->m_crLine);
  } else {
    m_pObject->m_bNoFill = 1;
  }
}

// Counts points, so a scribble that ends where it began is still a result. A click ends with one
// point, after OnButtonUp has dropped the repeated one.
BOOL CFreehandTool::HasMoved() const { return m_pObject != NULL && m_pObject->GetPointCount() > 1; }

void CFreehandTool::OnMouseMove(CFaxView* view, UINT keys, POINT client) {
  const CPoint before = m_ptCurrent;
  CEditTool::OnMouseMove(view, keys, client);
  if (!m_bActive || m_pObject == NULL || m_ptCurrent == before) return;
  const CPoint p = PagePoint(view, m_ptCurrent);
  // The base call has just put the pointer into the last point through ShowFeedback. Adding it
  // again fixes that point and supplies a new last one to follow the pointer: {A, A} moved to B
  // becomes {A, B}, then {A, B, B}.
  m_pObject->AddPoint(p.x, p.y);
}

void CFreehandTool::OnButtonUp(CFaxView* view, UINT keys, POINT client) {
  CEditTool::OnButtonUp(view, keys, client);
  DropRepeatedLastPoint(m_pObject);
}

void CPolygonTool::DropDuplicateLast() { DropRepeatedLastPoint(m_pObject); }

BOOL CPolygonTool::HasMoved() const {
  // The polygon is the result once it has two distinct vertices, whatever the pointer did
  // between the presses.
  if (m_pObject == NULL || m_pObject->GetPointCount() < 2) return FALSE;
  const CRect b = m_pObject->GetBounds();
  return b.Width() > 1 || b.Height() > 1;
}

// Ends the polygon and leaves its vertices without the rubber band's end. Closing on the first
// vertex turns {A, B, C, A} into {A, B, C}; a double click at C turns {A, B, C, C} into the same.
void CPolygonTool::Finish(CFaxView* view, POINT client, BOOL closing) {
  // The feedback goes first: showing it puts the pointer into the last point.
  if (m_bMoved) ShowFeedback(view);
  // Keeps the base OnButtonUp from showing the feedback again, which would overwrite the last
  // vertex of the trimmed list.
  m_bMoved = 0;
  std::vector<DWORD>& pts = m_pObject->m_points;
  // Closed on the first vertex: the rubber band's end lying on it is no vertex of its own.
  if (closing && pts.size() > 2 && pts.back() == pts.front()) pts.pop_back();
  DropDuplicateLast();
  // Calls the base version by name because this class's own OnButtonUp does nothing.
  CEditTool::OnButtonUp(view, m_nKeys, client);
}

void CPolygonTool::OnButtonDown(CFaxView* view, UINT keys, POINT client) {
  if (!m_bActive || m_pObject == NULL) {
    CShapeTool::OnButtonDown(view, keys, client);
    return;
  }
  const CPoint p = PagePoint(view, ClampPoint(view, client));
  // Compares packed page points, so the press closes the shape when it falls on exactly the same
  // page point as the first vertex.
  if (PackPoint(p.x, p.y) == m_pObject->m_points.front()) {
    Finish(view, client, TRUE);
    return;
  }
  // After the second vertex the next move draws without an erasing pass first; that move sets the
  // flag again.
  if (m_pObject->GetPointCount() == 2) m_bFeedbackShown = 0;
  m_pObject->AddPoint(p.x, p.y);
}

void CPolygonTool::OnMouseMove(CFaxView* view, UINT keys, POINT client) {
  const CPoint before = m_ptCurrent;
  CEditTool::OnMouseMove(view, keys, client);
  // With the left button held the polygon gains a point at each move, like a freehand line.
  // Without it, just the last point follows the pointer.
  if (!m_bActive || m_pObject == NULL || m_ptCurrent == before || !(keys & MK_LBUTTON)) return;
  const CPoint p = PagePoint(view, m_ptCurrent);
  m_pObject->AddPoint(p.x, p.y);
}

// Empty on purpose of the gesture: a release between two vertices must neither end the tool nor
// free the capture.
void CPolygonTool::OnButtonUp(CFaxView*, UINT, POINT) {}

void CPolygonTool::OnDoubleClick(CFaxView* view, UINT, POINT client) {
  if (m_bActive && m_pObject != NULL) Finish(view, client, FALSE);
}

void CPolygonTool::Cancel(CFaxView* view) {
  // Comes before the base call, which erases through the last point and then deletes the object.
  // With {A, B, B} the erasing pass works on vertex 1 instead of the repeated point at 2.
  if (m_pObject != NULL && m_pObject->GetPointCount() > 2) DropDuplicateLast();
  CShapeTool::Cancel(view);
}

void CTextTool::ApplyViewSettings(CFaxView* view) {
  CShapeTool::ApplyViewSettings(view);
  if (m_pObject == NULL) return;
  const CMarkupDefaults& d = view->GetDefaults();
  m_pObject->SetFont(d.font);
  m_pObject->SetTextColor(d.crText);
  m_pObject->SetPointSize(d.nPointSize);
}

// Does not ask HasMoved, so a click makes a text box as well, enlarged to the minimum size below.
void CTextTool::Apply(CFaxView* view) {
  CPageView* pv = PageView(view);
  CTextObject* o = dynamic_cast<CTextObject*>(m_pObject);
  if (pv == NULL || o == NULL) return;
  view->SelectPages(-1, FALSE);
  const int rotation = pv->GetRotation() & 3;
  const CRect b = Normalised(CRect(o->GetBounds()));
  // The box corner shown top-left in the view, and the box's size as the view shows it.
  const CPoint corner[4] = {CPoint(b.left, b.top), CPoint(b.left, b.bottom), CPoint(b.right, b.bottom),
                            CPoint(b.right, b.top)};
  // At an odd quarter turn, width and height trade places. With rotation 1, bounds 300 wide and 50
  // high appear 50 wide and 300 high; the box becomes 200 by 300, starting from the left bottom
  // corner.
  const BOOL odd = rotation & 1;
  const int w = odd ? b.Height() : b.Width(), h = odd ? b.Width() : b.Height();
  if (w < 200 || h < 100) {
    const CPoint c = corner[rotation];
    o->SetRotatedBox(CRect(c.x, c.y, c.x + std::max(w, 200), c.y + std::max(h, 100)), rotation);
  }
  AddToPage(view);
  // SendMessage returns after the command has been handled, so the editing below starts with that
  // done. The pointer o is still needed here, though AddToPage has cleared m_pObject.
  view->SendMessage(WM_COMMAND, ID_TOOL_SELECT);
  view->BeginInPlaceEdit(m_nPage, o);
  view->UpdateWindow();
}

void CHighlightTool::Apply(CFaxView* view) {
  CHighlightObject* o = dynamic_cast<CHighlightObject*>(m_pObject);
  if (o == NULL) return;
  const CMarkupDefaults& d = view->GetDefaults();
  // A highlight is filled and has no outline, whatever the defaults say.
  o->SetNoOutline(1);
  o->m_bNoFill = 0;
  o->m_crHighlight = d.crHighlight;
  o->SetFillColor(d.crHighlight);
  o->SetHighlightMode(d.nHighlightMode);
  if (CPageView* pv = PageView(view)) o->m_nRotation = BYTE(pv->GetRotation() & 3);
  // Needs m_crHighlight, set above. If it throws, the object has not reached the page and still
  // belongs to the tool.
  BuildHighlightCarrier(o);
  CShapeTool::Apply(view);
}

// -------------------------------------------------------------------------- CPageMoveTool

void CPageMoveTool::OnButtonDown(CFaxView* view, UINT keys, POINT client) {
  m_nPage = view->PageAt(client);
  if (CPageView* pv = view->GetPageView(m_nPage)) {
    // A press on a page that is already selected keeps the whole selection, so that several pages
    // can be dragged together.
    if (!pv->IsPageSelected()) {
      if (!(keys & MK_CONTROL)) view->SelectPages(-1, FALSE);
      pv->SetSelected(TRUE);
    }
  }
  view->SetCurrentPage(m_nPage);
  view->SelectObjects(-1, -1, FALSE);
  CEditTool::OnButtonDown(view, keys, client);
}

void CPageMoveTool::DrawFeedback(CFaxView* view, CDC* dc) {
  const CSize delta = m_ptCurrent - m_ptStart;
  for (int i = 0; i < view->GetPageCount(); ++i) {
    CPageView* pv = view->GetPageView(i);
    if (!pv->IsPageSelected()) continue;
    CRect r = pv->GetScrollRect();
    // DrawMarquee counts right and bottom as part of the frame, while the page rectangle excludes
    // them.
    --r.right, --r.bottom;
    r.OffsetRect(delta);
    DrawMarquee(view, dc, r);
  }
}

// Pages with the same top form a row. A row is chosen if it is the last, or if the next row's top
// less spacing and frame is at or below the corner: with 500, 10 and 5 the limit is 485, so y =
// 480 stays and y = 490 goes on. In the row, the first page at or right of the corner gives the
// index: with pages 0 to 2 at x = 0, 100 and 200, x = 60 gives 1 and x = 250 gives 3.
int CPageMoveTool::InsertionIndex(CFaxView* view, CPoint corner) {
  const int n = view->GetPageCount();
  const int spacing = view->GetPageSpacing().cy;
  int rowStart = 0;
  while (rowStart < n) {
    const int top = view->GetPageView(rowStart)->GetScrollPos().y;
    int rowEnd = rowStart;
    while (rowEnd < n && view->GetPageView(rowEnd)->GetScrollPos().y == top) ++rowEnd;
    CPageView* next = rowEnd < n ? view->GetPageView(rowEnd) : NULL;
    const int frame = next != NULL ? next->m_nFrameY : 0;
    if (next == NULL || next->GetScrollPos().y - spacing - frame >= corner.y) {
      for (int i = rowStart; i < rowEnd; ++i)
        if (view->GetPageView(i)->GetScrollPos().x >= corner.x) return i;
      return rowEnd;
    }
    rowStart = rowEnd;
  }
  return n;
}

void CPageMoveTool::Apply(CFaxView* view) {
  CPageView* pv = view->GetPageView(m_nPage);
  if (pv == NULL) return;
  if (HasMoved()) {
    // Uses the pressed page's corner moved by the drag, so it makes no difference where on the
    // page the pointer took hold.
    const CPoint corner = pv->GetScrollPos() + (m_ptCurrent - m_ptStart);
    const int index = InsertionIndex(view, corner);
    // Inserting a page before itself or right behind itself changes nothing: page 3 stays put for
    // both 3 and 4.
    if (index != m_nPage && index != m_nPage + 1) view->MoveSelectedPages(index);
    return;
  }
  if (m_nKeys & MK_CONTROL) {
    pv->SetSelected(!pv->IsPageSelected());
  } else {
    view->SelectPages(-1, FALSE);
    pv->SetSelected(TRUE);
  }
  view->SetCurrentPage(m_nPage);
}

BOOL CPageMoveTool::SetCursor(CFaxView* view, POINT client) {
  if (m_bActive) return SetToolCursor(IDC_TOOL_MOVE);
  CPageView* pv = view->GetPageView(view->PageAt(client));
  // Before a press, the move cursor marks pages that are selected; elsewhere FALSE leaves the
  // default.
  return pv != NULL && pv->IsPageSelected() && SetToolCursor(IDC_TOOL_MOVE);
}
