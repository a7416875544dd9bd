// The editing side of the fax view: the markup tools and the mouse gestures that drive them,
// selection and stacking order of markup objects and of whole pages, deletion, the settings
// that new objects take, the Font, Colors and picture commands, the "Fax Annotation"
// clipboard with text and pictures from other programs, the context menu and printing.
#include <afxdlgs.h>

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "faxview.h"
#include "markclip.h"
#include "markres.h"
#include "progress.h"
#include "viewdlgs.h"

namespace {

// Runs only while TrackTool has a gesture in hand. It is that loop's source of scroll steps while
// the pointer rests outside the window.
const UINT_PTR kTrackTimer = 1;

// Takes a HitTest result unchecked: a missing view or page, a negative index (nothing hit) and an
// index past the last object all give NULL, as does an object that is not a CAnnotationObject.
CAnnotationObject* ObjectOf(CPageView* pv, int index) {
  CFaxPage* page = pv != NULL ? pv->GetPage() : NULL;
  if (page == NULL || index < 0 || index >= page->GetObjectCount()) return NULL;
  return dynamic_cast<CAnnotationObject*>(page->GetObject(index));
}

// The selected objects of a page view, in stacking order.
std::vector<CAnnotationObject*> Selected(CPageView* pv) {
  // The pointers are copied out of the view's own list, so callers can select, deselect and
  // reorder objects while they walk the result. The objects stay the page's.
  std::vector<CAnnotationObject*> out;
  if (pv == NULL) return out;
  const CObList& sel = pv->GetSelection();
  for (POSITION pos = sel.GetHeadPosition(); pos != NULL;)
    out.push_back(static_cast<CAnnotationObject*>(sel.GetNext(pos)));
  return out;
}

// What every new picture and text takes from the view's defaults.
void ApplyBoxDefaults(CAnnotationObject* o, const CMarkupDefaults& d, int rotation) {
  o->SetLineWidth(d.nLineWidth);
  o->m_crLine = d.crLine;
  o->SetNoOutline(d.bNoOutline);
  o->m_bNoFill = BYTE(d.bNoFill ? 1 : 0);
  o->SetFillColor(d.crFill);
  // Rotation counts quarter turns, and the mask keeps it in 0 to 3: 5 becomes 1 and -1 becomes 3.
  o->m_nRotation = BYTE(rotation & 3);
}

void ApplyPictureDefaults(CBitmapObject* o, const CMarkupDefaults& d, int rotation) {
  ApplyBoxDefaults(o, d, rotation);
  o->SetSizingMode(d.nSizing);
  o->SetTransparent(d.bTransparent);
  o->SetTransparentColor(d.crTransparent);
}

void ApplyTextDefaults(CTextObject* o, const CMarkupDefaults& d, int rotation) {
  ApplyBoxDefaults(o, d, rotation);
  o->SetFont(d.font);
  o->SetTextColor(d.crText);
  o->SetPointSize(d.nPointSize);
}

// Takes the image and places the picture with `at` (a page point) at the corner shown
// top-left in the view: the box is the image's size less one, grown by the outline.
void PlacePicture(CBitmapObject* o, CDib* dib, CPageView* pv, CPoint at) {
  // The defaults have to be applied before this runs, because the outline flag and widths read
  // below decide the size of the box.
  const int rotation = pv->GetRotation() & 3;
  // Measured before the image is turned, so width and height are those seen in the view. A 100 by
  // 50 image with an outline of 2 gives 99 + 4 = 103 and 49 + 4 = 53, so a box placed at (10, 20)
  // ends at (113, 73).
  int w = dib->GetWidth() - 1, h = dib->GetHeight() - 1;
  if (!o->m_bNoOutline) w += 2 * o->m_wLineWidthX, h += 2 * o->m_wLineWidthY;
  dib->Rotate(rotation);
  // From here on the object holds the image. The callers compare GetImage() with their pointer
  // after a failure to learn whether they still have to delete it.
  o->SetImage(dib);
  // The max keeps the box from turning inside out for an image without width or height, where the
  // size less one is -1.
  o->SetRotatedBox(CRect(at.x, at.y, at.x + std::max(w, 0), at.y + std::max(h, 0)), rotation);
}

// The fallback keeps dialogs and messages readable when the string table has no entry for the id.
CString ResourceText(UINT id, LPCTSTR fallback) {
  CString s;
  if (!s.LoadString(id)) s = fallback;
  return s;
}

// The abort procedure has no parameter for caller data, so the running job's progress window is
// handed over here. PrintPages sets it before StartDoc and clears it before the window closes; it
// is NULL between jobs.
CProgressDialog* s_pPrintProgress = NULL;

// GDI calls this during a job, and FALSE stops the printing. Both arguments are ignored, and
// without a live progress window the job simply goes on.
BOOL CALLBACK PrintAbortProc(HDC, int) {
  if (s_pPrintProgress != NULL && s_pPrintProgress->m_hWnd != NULL && s_pPrintProgress->CheckCancel(TRUE)) return FALSE;
  return TRUE;
}

// The same question in the form CPageView::Print is given: TRUE means stop, the opposite of the
// abort procedure's answer.
BOOL PrintCancelled() { return !PrintAbortProc(NULL, 0); }

}  // namespace

// The command handlers and their update handlers share this test: markup can be edited only in the
// normal page view and while it is shown.
BOOL CFaxView::EditingAllowed() const { return !m_bThumbnails && m_bMarkupShown; }

CPageView* CFaxView::CurrentPageView() { return GetPageView(CurrentPage()); }

void CFaxView::SetModified() {
  if (CDocument* doc = GetDocument()) doc->SetModifiedFlag();
}

BOOL CFaxView::IsRenderingPending() {
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPageView(i)->IsPending()) return TRUE;
  return FALSE;
}

// ------------------------------------------------------------------------------- tools

void CFaxView::SelectTool(UINT nID) {
  EndInPlaceEdit();
  // Choosing the tool that is already active puts it away and returns to plain selection, so each
  // tool button works as a toggle.
  m_nCurrentTool = nID == m_nCurrentTool ? ID_TOOL_SELECT : nID;
}

void CFaxView::OnToolCommand(UINT nID) { SelectTool(nID); }

void CFaxView::OnUpdateToolCommand(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(pCmdUI->m_nID == m_nCurrentTool);
  pCmdUI->Enable(EditingAllowed());
}

// Decides from the point alone which gesture a press there would start. The result is a new object
// that the caller deletes. SetCursorAt also calls this merely to pick a cursor, so it must not
// change the selection or the view.
CEditTool* CFaxView::CreateToolAt(POINT client) {
  int first, last;
  VisibleRange(&first, &last);
  const int page = PageAt(client);
  CPageView* pv = GetPageView(page);
  // The cases run from outside in: no page under the point, then a page taken as a whole, then the
  // drawing tools, and last the objects on the page.
  if (pv == NULL) return new CPageMarqueeTool;
  if (m_bThumbnails || !pv->PtInPage(client)) return new CPageMoveTool;
  // With the markup hidden the chosen drawing tool is passed over: the substitute id has no case
  // of its own and falls through to the hit test below.
  switch (m_bMarkupShown ? m_nCurrentTool : ID_TOOL_SELECTAREA) {
    case ID_TOOL_LINE: return new CLineTool(FALSE);
    case ID_TOOL_ARROW: return new CLineTool(TRUE);
    case ID_TOOL_FREEHAND: return new CFreehandTool;
    // For the closed shapes TRUE makes the outlined variant and FALSE the filled one.
    case ID_TOOL_RECT: return new CRectangleTool(TRUE);
    case ID_TOOL_FILLEDRECT: return new CRectangleTool(FALSE);
    case ID_TOOL_ROUNDRECT: return new CRoundRectTool(TRUE);
    case ID_TOOL_FILLEDROUNDRECT: return new CRoundRectTool(FALSE);
    case ID_TOOL_OVAL: return new COvalTool(TRUE);
    case ID_TOOL_FILLEDOVAL: return new COvalTool(FALSE);
    case ID_TOOL_POLYGON: return new CPolygonTool(TRUE);
    case ID_TOOL_FILLEDPOLYGON: return new CPolygonTool(FALSE);
    case ID_TOOL_TEXT: return new CTextTool;
    case ID_TOOL_HIGHLIGHT: return new CHighlightTool;
    default: break;
  }
  const int hit = pv->HitTest(client);
  if (CAnnotationObject* o = ObjectOf(pv, hit)) {
    // Handles count only on an object that is already selected. A press on the same spot of an
    // unselected object starts a move instead.
    if (pv->IsSelected(hit) && o->HitHandle(pv, client) >= 0) return new CResizeTool;
    return new CMoveTool;
  }
  return new CObjectMarqueeTool;
}

// Runs a whole gesture before it returns: CreateToolAt picks the tool, TrackTool follows the mouse
// in its own message loop, and Apply carries out the result only if the gesture was not cancelled.
void CFaxView::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press outside the text being typed ends its editing.
  EndInPlaceEdit();
  FocusView();
  CEditTool* tool = CreateToolAt(point);
  try {
    if (TrackTool(tool, nFlags, point)) tool->Apply(this);
  } catch (CException*) {
    // A failure inside the gesture leaves no capture, timer or tool behind.
    m_pActiveTool = NULL;
    KillTimer(kTrackTimer);
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    delete tool;
    // Rethrown after the clean-up, so the failure is still reported by whoever handles exceptions
    // further out.
    throw;
  }
  delete tool;
  RealizePalettesNow();
}

// A modal loop that feeds mouse messages to the tool until it reports itself inactive. Returns 1
// for a completed gesture and 0 for a cancelled or refused one. The tool remains the caller's to
// delete.
BOOL CFaxView::TrackTool(CEditTool* tool, UINT keys, POINT client) {
  // A capture already held, by this window or another of the thread, means a different drag is
  // going on, so none is started.
  if (::GetCapture() != NULL) return 0;
  // Pending painting is finished first, because feedback drawn by inversion would be spoiled by a
  // later repaint beneath it.
  UpdateWindow();
  // The loop below gives up as soon as this window lacks the capture, and nothing here takes it,
  // so a tool that stays active must have set it by the end of this call.
  tool->OnButtonDown(this, keys, client);
  tool->SetCursor(this, client);
  // Mouse moves stop arriving while the pointer rests, so a tick every 50 ms keeps the scrolling
  // going.
  SetTimer(kTrackTimer, 50, NULL);
  m_pActiveTool = tool;
  UpdateWindow();
  // Time-out scrolling stays within the tool's clamp rectangle grown by the page spacing.
  CRect limits(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  if (!tool->HasDefaultClamp()) {
    CRect r = tool->GetClampRect();
    r.InflateRect(m_nSpacingX, m_nSpacingY);
    CRect c;
    GetClientRect(&c);
    // Turns the rectangle into a range of scroll positions: at the far end its right edge meets
    // the window's right edge. With a right edge of 1000, a client width of 400 and a scale of 4,
    // the last position is 1000 - 400 + 3 = 603.
    limits = CRect(r.left, r.top, r.right - c.Width() + m_nScaleX - 1, r.bottom - c.Height() + m_nScaleY - 1);
  }
  BOOL result = 1;
  CPoint last(client);
  while (tool->IsActive()) {
    MSG msg;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the gesture.
    const BOOL got = ::GetMessage(&msg, NULL, 0, 0);
    if (got <= 0) {
      // This loop has swallowed the quit message, so it is posted again for the application's main
      // loop to find.
      if (got == 0) ::PostQuitMessage(int(msg.wParam));
      tool->Cancel(this);
      result = 0;
      break;
    }
    // Another window has taken the capture or the focus, for example a message box. The gesture is
    // cancelled, but the message in hand is still delivered before the loop ends.
    if (::GetCapture() != m_hWnd || ::GetFocus() != m_hWnd) {
      tool->Cancel(this);
      result = 0;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
      break;
    }
    // Under the capture, positions left of or above the window are negative. The signed macros
    // keep -5 as -5, where LOWORD would give 65531.
    const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    const UINT flags = UINT(msg.wParam);
    switch (msg.message) {
      // Keys are consumed here and no accelerators are translated, so a shortcut such as Delete
      // cannot change the objects a tool is working on. Escape cancels.
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          result = 0;
          // Cancel has to leave the tool inactive: the break below leaves only the switch, and the
          // loop's condition is what ends the gesture.
          tool->Cancel(this);
        }
        break;
      case WM_KEYUP:
      case WM_CHAR:
        break;
      case WM_RBUTTONDOWN:
        tool->Cancel(this);
        result = 0;
        break;
      case WM_MOUSEMOVE:
        last = pt;
        tool->OnMouseMove(this, flags, pt);
        tool->SetCursor(this, pt);
        break;
      // Reached by a tool that stays active after the first release, such as one that collects
      // several clicks.
      case WM_LBUTTONDOWN:
        last = pt;
        tool->OnButtonDown(this, flags, pt);
        break;
      case WM_LBUTTONUP:
        last = pt;
        tool->OnButtonUp(this, flags, pt);
        break;
      case WM_LBUTTONDBLCLK:
        last = pt;
        tool->OnDoubleClick(this, flags, pt);
        break;
      case WM_TIMER:
        // Other timers of the thread are dispatched as usual; only the gesture's own tick is
        // handled here.
        if (msg.hwnd == m_hWnd && msg.wParam == kTrackTimer) {
          // Under the capture the last mouse message tells where the pointer is.
          m_ptLastTrack = last;
          ScrollForTool(tool, limits);
          break;
        }
        ::DispatchMessage(&msg);
        break;
      // Painting, system messages and the rest go on as in a normal message loop, so windows stay
      // alive during a long drag.
      default:
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        break;
    }
  }
  m_pActiveTool = NULL;
  KillTimer(kTrackTimer);
  return result;
}

// One scroll step for a pointer at or beyond the window's edge. The two axes are worked out
// separately, so a pointer beyond a corner scrolls diagonally.
void CFaxView::ScrollForTool(CEditTool* tool, const CRect& limits) {
  const CPoint cursor = m_ptLastTrack;
  CRect client;
  GetClientRect(&client);
  const CPoint pos = GetScrollPixels();
  const int stepX = std::max(16, m_nScaleX), stepY = std::max(16, m_nScaleY);
  CPoint want = pos;
  // The inner max keeps the limit from pulling the view back. From position 100 with a step of 16,
  // a limit of 110 gives 110, while a limit of 90, already passed, leaves 100.
  if (cursor.x >= client.right) want.x = std::min<LONG>(pos.x + stepX, std::max<LONG>(pos.x, limits.right));
  if (cursor.x <= client.left) want.x = std::max<LONG>(pos.x - stepX, std::min<LONG>(pos.x, limits.left));
  if (cursor.y >= client.bottom) want.y = std::min<LONG>(pos.y + stepY, std::max<LONG>(pos.y, limits.bottom));
  if (cursor.y <= client.top) want.y = std::max<LONG>(pos.y - stepY, std::min<LONG>(pos.y, limits.top));
  if (want == pos) return;
  // The inverted feedback leaves the window before it scrolls and comes back after the
  // uncovered part was painted.
  const BOOL shown = tool->m_bFeedbackShown;
  // ShowFeedback toggles by inversion, so the same call removes the feedback here and restores it
  // below. The two calls must stay paired.
  if (shown) tool->ShowFeedback(this);
  ScrollToPixels(want);
  UpdateWindow();
  if (shown) tool->ShowFeedback(this);
  // The pointer has not moved in the window, but the page has moved beneath it. The tool is told
  // so that its shape follows; MK_LBUTTON stands in for the key state that no real message
  // supplies.
  if (GetScrollPixels() != pos) tool->OnMouseMove(this, MK_LBUTTON, cursor);
}

// KillTimer does not take back a tick already in the queue, so one may still arrive here after the
// gesture and is dropped.
void CFaxView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTrackTimer) CScrollView::OnTimer(nIDEvent);
}

// On a thumbnail a double click returns to the normal page view; elsewhere it starts typing in the
// object under the pointer.
void CFaxView::OnLButtonDblClk(UINT, CPoint point) {
  if (m_bThumbnails) {
    SetThumbnails(FALSE);
    return;
  }
  int first, last;
  VisibleRange(&first, &last);
  const int page = PageAt(point);
  CPageView* pv = GetPageView(page);
  if (pv == NULL) return;
  const int hit = pv->HitTest(point);
  CAnnotationObject* o = ObjectOf(pv, hit);
  // The object is selected only if editing really began, so a double click on an object that
  // cannot be edited changes nothing here.
  if (o != NULL && BeginInPlaceEdit(page, o)) pv->SelectObjects(hit, TRUE);
}

void CFaxView::OnRButtonDown(UINT, CPoint point) {
  EndInPlaceEdit();
  FocusView();
  int first, last;
  VisibleRange(&first, &last);
  const int page = PageAt(point);
  CPageView* pv = GetPageView(page);
  CEditTool* tool;
  if (pv == NULL)
    tool = new CPageMarqueeTool;
  else if (m_bThumbnails || pv->HitTest(point) < 0)
    tool = new CPageMoveTool;
  else
    tool = new CMoveTool;
  // The gesture is begun and cancelled at once, so only what the tool does at the press itself
  // takes effect. That has to come before the menu, whose content depends on the selection. Key
  // flags are passed as 0, so Ctrl and Shift do not reach the tool.
  tool->OnButtonDown(this, 0, point);
  tool->Cancel(this);
  delete tool;
  RealizePalettesNow();
  // Brings toolbar and command states up to date with the selection before the menu's own message
  // loop takes over.
  if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
  ShowContextMenu(point);
}

// The mouse case is left alone because OnRButtonDown already shows the menu itself. The system
// marks a keyboard request with the position (-1, -1).
void CFaxView::OnContextMenu(CWnd*, CPoint screen) {
  // From the keyboard (Shift+F10, the menu key): at the current page's top-left, or the
  // client area's.
  if (screen.x != -1 || screen.y != -1) return;
  CPoint at(8, 8);
  if (CPageView* pv = CurrentPageView()) {
    int first, last;
    VisibleRange(&first, &last);
    CRect client;
    GetClientRect(&client);
    CRect r = pv->GetClientRect();
    // A page scrolled out of sight leaves no intersection, and the menu then opens near the client
    // area's corner.
    if (r.IntersectRect(&r, &client)) at = r.TopLeft() + CSize(8, 8);
  }
  if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
  ShowContextMenu(at);
}

// The numbers are positions in the IDR_MARKUP_CONTEXT menu: 0 with objects selected, 1 with pages,
// 2 with neither. Objects win when both are selected, so reordering that resource means changing
// this too.
int CFaxView::ContextSubmenu() {
  if (AnyObjectSelected(-1, -1)) return 0;
  if (AnyPageSelected(-1)) return 1;
  return 2;
}

void CFaxView::ShowContextMenu(CPoint client) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_MARKUP_CONTEXT)) return;
  CMenu* sub = menu.GetSubMenu(ContextSubmenu());
  if (sub == NULL) return;
  ClientToScreen(&client);
  // With the frame as owner, the chosen command takes the normal MFC routing and the entries get
  // their state from the update handlers.
  CWnd* owner = GetParentFrame();
  sub->TrackPopupMenu(TPM_RIGHTBUTTON, client.x, client.y, owner != NULL ? owner : this);
}

// Builds the tool that a press here would start, asks it for its cursor and throws it away, so the
// cursor shown and the gesture that follows cannot disagree.
BOOL CFaxView::SetCursorAt(CPoint client) {
  CEditTool* tool = CreateToolAt(client);
  BOOL set = tool->SetCursor(this, client);
  delete tool;
  if (!set && !m_bThumbnails) {
    CPageView* pv = GetPageView(PageAt(client));
    if (pv != NULL && pv->PtInPage(client)) set = pv->SetCursorOverSelection(client);
  }
  return set;
}

BOOL CFaxView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // During a gesture TrackTool sets the cursor itself. Scroll bars and borders fail the HTCLIENT
  // test and keep the standard cursors.
  if (pWnd == this && nHitTest == HTCLIENT && m_pActiveTool == NULL) {
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    if (SetCursorAt(p)) return TRUE;
  }
  return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

// -------------------------------------------------------------------- selection and order

void CFaxView::SelectObjects(int page, int index, BOOL on) {
  // A negative page stands for all pages. The index is handed on as it is; callers pass -1 to
  // address all objects at once, as in SelectObjects(-1, -1, FALSE) to clear the selection.
  for (int i = 0; i < GetPageCount(); ++i)
    if (page < 0 || i == page) GetPageView(i)->SelectObjects(index, on);
}

BOOL CFaxView::AnyObjectSelected(int page, int index) {
  for (int i = 0; i < GetPageCount(); ++i)
    if ((page < 0 || i == page) && GetPageView(i)->IsSelected(index)) return TRUE;
  return FALSE;
}

int CFaxView::DeleteSelectedObjects() {
  EndInPlaceEdit();
  int removed = 0;
  for (int p = 0; p < GetPageCount(); ++p) {
    CPageView* pv = GetPageView(p);
    CFaxPage* page = pv->GetPage();
    if (page == NULL) continue;
    // Walks down from the top, so a removal shifts only objects that have already been visited.
    for (int i = page->GetObjectCount() - 1; i >= 0; --i) {
      if (!pv->IsSelected(i)) continue;
      // The selection list holds pointers to the objects, so the object has to leave it before the
      // page lets go of it.
      pv->SelectObjects(i, FALSE);
      page->RemoveObject(i);
      ++removed;
    }
  }
  m_nCurrentPage = -1;
  if (removed > 0) RealizePalettesNow();
  return removed;
}

void CFaxView::DeleteSelectedPages() {
  EndInPlaceEdit();
  CFaxDoc* doc = GetFaxDoc();
  if (doc == NULL) return;
  // From the last page to the first, so the indexes still to be checked stay valid as pages go.
  for (int i = GetPageCount() - 1; i >= 0; --i)
    if (GetPageView(i)->IsPageSelected()) doc->RemovePage(i);
  doc->UpdateAllViews(NULL);
  m_nCurrentPage = -1;
}

// Moves by copying the selected pages to the target and then removing the originals; the selected
// pages keep their order among themselves. The position is a gap between pages, from 0 to the page
// count, counted before the move. Returns how many pages moved.
int CFaxView::MoveSelectedPages(int position) {
  CFaxDoc* doc = GetFaxDoc();
  if (doc == NULL) return 0;
  EndInPlaceEdit();
  const int n = GetPageCount();
  position = std::min(std::max(position, 0), n);
  // Split by the side of the gap, because insertions shift only the pages at or behind it. A
  // selected page exactly at the position belongs to the second group.
  std::vector<int> before, after;
  for (int i = 0; i < n; ++i)
    if (GetPageView(i)->IsPageSelected()) (i < position ? before : after).push_back(i);
  const int moved = int(before.size() + after.size());
  if (moved == 0) return 0;
  // Pages A B C D E with A and D selected and position 2: copying A gives A B A C D E. D now
  // stands at 3 + 1 and is copied to 2 + 1, giving A B A D C D E.
  int inserted = 0;
  for (int s : before) doc->CopyPage(s, position + inserted++);
  for (int s : after) {
    doc->CopyPage(s + inserted, position + inserted);
    ++inserted;
  }
  // The originals go from the back, so no removal disturbs an index still needed. In the example D
  // goes from 3 + 2 = 5, then A from 0, which leaves B A D C E.
  for (auto it = after.rbegin(); it != after.rend(); ++it) doc->RemovePage(*it + inserted);
  for (auto it = before.rbegin(); it != before.rend(); ++it) doc->RemovePage(*it);
  int current = -1;
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPageView(i)->IsCurrent()) current = i;
  SetCurrentPage(current);
  doc->UpdateAllViews(NULL);
  return moved;
}

// Works on the current page only. Each object is replaced by a clone at its new place, and the
// clone takes over the selection.
void CFaxView::MoveSelectedObjects(BOOL toFront) {
  FocusView();
  EndInPlaceEdit();
  CPageView* pv = CurrentPageView();
  if (pv == NULL || pv->GetPage() == NULL) return;
  CFaxPage* page = pv->GetPage();
  std::vector<CAnnotationObject*> sel = Selected(pv);
  // Counts the clones already put at the bottom. Each goes above the previous one, which keeps
  // their order: a b c d with b and d selected becomes b a c d, then b d a c.
  int bottom = 0;
  for (CAnnotationObject* o : sel) {
    int index = -1;
    // Looked up again for each object, since the moves before it have shifted the indexes.
    for (int i = 0; i < page->GetObjectCount(); ++i)
      if (page->GetObject(i) == o) index = i;
    if (index < 0) continue;
    // The original leaves the selection before RemoveObject, so no pointer to it stays in the
    // list.
    pv->SelectObjects(index, FALSE);
    CAnnotationObject* copy = o->Clone();
    int at;
    if (toFront) {
      at = page->AddObject(copy);
    } else {
      at = page->InsertObject(bottom++, copy);
      ++index;  // the original moved up by the insertion
    }
    pv->SelectObjects(at, TRUE);
    page->RemoveObject(index);
  }
  if (!sel.empty()) RealizePalettesNow();
}

void CFaxView::OnToFront() { MoveSelectedObjects(TRUE); }
void CFaxView::OnToBack() { MoveSelectedObjects(FALSE); }

void CFaxView::OnUpdateObjectOrder(CCmdUI* pCmdUI) { pCmdUI->Enable(EditingAllowed() && AnyObjectSelected(-1, -1)); }

void CFaxView::OnEditClear() {
  CFaxDoc* doc = GetFaxDoc();
  // Selected pages take precedence over selected objects. A document without a file filter allows
  // the deletion; otherwise the filter must report capability 4. OnUpdateEditClear repeats the
  // test, and the two must be changed together.
  const BOOL pages = AnyPageSelected(-1) && doc != NULL &&
                     (doc->GetFileFilter() == NULL || doc->GetFileFilter()->HasCapability(4));
  if (pages)
    DeleteSelectedPages();
  else if (EditingAllowed() && AnyObjectSelected(-1, -1))
    DeleteSelectedObjects();
}

void CFaxView::OnUpdateEditClear(CCmdUI* pCmdUI) {
  CFaxDoc* doc = GetFaxDoc();
  const BOOL pages = AnyPageSelected(-1) && doc != NULL &&
                     (doc->GetFileFilter() == NULL || doc->GetFileFilter()->HasCapability(4));
  pCmdUI->Enable(pages || (EditingAllowed() && AnyObjectSelected(-1, -1)));
}

// ------------------------------------------------------------------ in-place text editing

BOOL CFaxView::BeginInPlaceEdit(int page, CAnnotationObject* pObject) {
  // The document, not the view, keeps track of the object being typed in. These three methods only
  // pass the request on and cope with a missing document.
  CFaxDoc* doc = GetFaxDoc();
  return doc != NULL && doc->BeginInPlaceEdit(GetPageView(page), pObject);
}

// Called at the start of operations that change tools, selection, pages or attributes, so that
// none of them works on an object whose text is still being typed.
void CFaxView::EndInPlaceEdit() {
  if (CFaxDoc* doc = GetFaxDoc()) doc->EndInPlaceEdit();
}

CAnnotationObject* CFaxView::GetInPlaceObject() const {
  CFaxDoc* doc = GetFaxDoc();
  return doc != NULL ? doc->GetInPlaceObject() : NULL;
}

// --------------------------------------------------------------------------- attributes

void CFaxView::UpdateDefaultFontHeight() {
  // Turns the default point size into pixels of the first page, at 72 points to the inch: 12
  // points at 204 dots per inch give 12 * 204 / 72 = 34, stored as -34. The minus sign asks for
  // character height instead of cell height. Without a page or resolution the old height stays.
  CPageView* pv = GetPageView(0);
  if (pv == NULL || pv->GetPage() == NULL || pv->GetPage()->GetFormatCount() == 0) return;
  const int xres = pv->GetPage()->GetResolution(0).cx;
  if (xres > 0) m_defaults.font.lfHeight = -::MulDiv(m_defaults.nPointSize, xres, 72);
}

// Collects what the Font dialog should show. The first selected object that has a font supplies
// the values, and each later one clears the flag of any attribute in which it differs. With no
// such object the defaults stand.
CFaxView::FontQuery CFaxView::QueryFont() {
  FontQuery q;
  q.font = m_defaults.font;
  q.size = m_defaults.nPointSize;
  q.colour = m_defaults.crText;
  BOOL first = TRUE;
  for (CAnnotationObject* o : Selected(CurrentPageView())) {
    LOGFONT f;
    int size = 0;
    COLORREF colour = 0;
    if (!o->GetFont(&f)) continue;
    o->GetPointSize(&size);
    o->GetTextColor(&colour);
    if (first) {
      q.font = f, q.size = size, q.colour = colour;
      first = FALSE;
      continue;
    }
    q.sameFace &= lstrcmpi(f.lfFaceName, q.font.lfFaceName) == 0 && f.lfPitchAndFamily == q.font.lfPitchAndFamily;
    q.sameSize &= size == q.size;
    // Weights are compared only as bold or not: 600 and 700 agree, 400 and 700 do not.
    q.sameBold &= (f.lfWeight > 500) == (q.font.lfWeight > 500);
    // The negations reduce the flags to 0 or 1 first, as any nonzero byte means italic.
    q.sameItalic &= !f.lfItalic == !q.font.lfItalic;
    q.sameUnderline &= !f.lfUnderline == !q.font.lfUnderline;
    q.sameStrikeOut &= !f.lfStrikeOut == !q.font.lfStrikeOut;
    q.sameColour &= colour == q.colour;
  }
  return q;
}

LOGFONT CFaxView::FontDialogStart(const FontQuery& q) {
  LOGFONT lf;
  // An attribute on which the selection disagrees stays zero, so the dialog does not present one
  // object's value as that of all.
  memset(&lf, 0, sizeof lf);
  if (q.sameFace) {
    lstrcpyn(lf.lfFaceName, q.font.lfFaceName, LF_FACESIZE);
    lf.lfPitchAndFamily = q.font.lfPitchAndFamily;
  }
  if (q.sameSize) {
    CClientDC screen(NULL);
    // The dialog reads heights in screen pixels, not in page pixels: 12 points on a 96 dpi screen
    // are -16.
    lf.lfHeight = -::MulDiv(q.size, screen.GetDeviceCaps(LOGPIXELSY), 72);
  }
  if (q.sameBold) lf.lfWeight = q.font.lfWeight > 500 ? FW_BOLD : FW_NORMAL;
  if (q.sameItalic) lf.lfItalic = q.font.lfItalic ? 1 : 0;
  if (q.sameUnderline) lf.lfUnderline = q.font.lfUnderline ? 1 : 0;
  if (q.sameStrikeOut) lf.lfStrikeOut = q.font.lfStrikeOut ? 1 : 0;
  return lf;
}

void CFaxView::ApplyFont(LOGFONT lf, int size, COLORREF colour) {
  lf.lfItalic = lf.lfItalic ? 1 : 0;
  lf.lfUnderline = lf.lfUnderline ? 1 : 0;
  lf.lfStrikeOut = lf.lfStrikeOut ? 1 : 0;
  // Used as the horizontal resolution when there is no page or the page reports none.
  int xres = 204;
  if (CPageView* pv = CurrentPageView())
    if (pv->GetPage() != NULL && pv->GetPage()->GetFormatCount() > 0) xres = pv->GetPage()->GetResolution(0).cx;
  // Replaces the dialog's screen height with one in page pixels: 10 points at 204 dots per inch
  // give 28.3, rounded to -28.
  lf.lfHeight = -::MulDiv(size, xres > 0 ? xres : 204, 72);
  BOOL changed = FALSE;
  CPageView* pv = CurrentPageView();
  for (CAnnotationObject* o : Selected(pv)) {
    // SetFont's result sorts out the objects that carry no font; they keep their state and do not
    // count as a change.
    if (!o->SetFont(lf)) continue;
    o->SetPointSize(size);
    o->SetTextColor(colour);
    if (pv != NULL) o->Invalidate(pv);
    changed = TRUE;
  }
  if (changed) {
    SetModified();
  } else {
    // The defaults for new objects change only if no selected object accepted the font. Formatting
    // existing text therefore leaves them alone.
    m_defaults.font = lf;
    m_defaults.nPointSize = size;
    m_defaults.crText = colour;
  }
}

void CFaxView::OnFont() {
  EndInPlaceEdit();
  const FontQuery q = QueryFont();
  LOGFONT lf = FontDialogStart(q);
  CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_NOVECTORFONTS | CF_FORCEFONTEXIST |
                           CF_SCALABLEONLY,
                  NULL, this);
  dlg.m_cf.Flags &= ~CF_SHOWHELP;
  if (q.sameColour) dlg.m_cf.rgbColors = q.colour;
  if (dlg.DoModal() != IDOK) return;
  LOGFONT chosen;
  dlg.GetCurrentFont(&chosen);
  // GetSize counts tenths of a point, so 120 stands for 12 points.
  ApplyFont(chosen, dlg.GetSize() / 10, dlg.GetColor());
}

void CFaxView::OnUpdateFont(CCmdUI* pCmdUI) {
  // With nothing selected the command sets the defaults, so it stays available. With a selection,
  // one object that has a text colour is enough.
  BOOL text = !AnyObjectSelected(-1, -1);
  COLORREF c;
  for (CAnnotationObject* o : Selected(CurrentPageView())) text |= o->GetTextColor(&c);
  pCmdUI->Enable(EditingAllowed() && text);
}

void CFaxView::OnColors() {
  EndInPlaceEdit();
  CPageView* pv = CurrentPageView();
  const std::vector<CAnnotationObject*> sel = Selected(pv);
  CColorsDialog dlg(this);
  dlg.m_nWidth = m_defaults.nLineWidth;
  dlg.m_bLineNone = m_defaults.bNoOutline;
  dlg.m_crLine = m_defaults.crLine;
  dlg.m_bFillNone = m_defaults.bNoFill;
  dlg.m_crFill = m_defaults.crFill;
  // Each flag says that its value holds for the whole selection. The loop clears those on which
  // objects differ, and only values still flagged after the dialog are written back, so mixed
  // attributes survive an OK.
  dlg.m_bWidthGiven = dlg.m_bLineGiven = dlg.m_bFillGiven = 1;
  for (size_t i = 0; i < sel.size(); ++i) {
    const CAnnotationObject* o = sel[i];
    if (i == 0) {
      dlg.m_nWidth = o->m_wLineWidthX;
      dlg.m_bLineNone = o->m_bNoOutline;
      dlg.m_crLine = o->m_crLine;
      dlg.m_bFillNone = o->m_bNoFill;
      dlg.m_crFill = o->m_crFill;
      continue;
    }
    dlg.m_bWidthGiven &= o->m_wLineWidthX == dlg.m_nWidth;
    // Outline flag and colour are compared as one setting; the negations make any two nonzero
    // flags equal.
    dlg.m_bLineGiven &= !o->m_bNoOutline == !dlg.m_bLineNone && o->m_crLine == dlg.m_crLine;
    dlg.m_bFillGiven &= !o->m_bNoFill == !dlg.m_bFillNone && o->m_crFill == dlg.m_crFill;
  }
  if (dlg.DoModal() != IDOK) return;
  if (sel.empty()) {
    if (dlg.m_bWidthGiven) m_defaults.nLineWidth = dlg.m_nWidth;
    if (dlg.m_bLineGiven) m_defaults.bNoOutline = dlg.m_bLineNone, m_defaults.crLine = dlg.m_crLine;
    if (dlg.m_bFillGiven) m_defaults.bNoFill = dlg.m_bFillNone, m_defaults.crFill = dlg.m_crFill;
    return;
  }
  for (CAnnotationObject* o : sel) {
    // Invalidated before and after the change, because a new line width can alter the area the
    // object covers.
    o->Invalidate(pv);
    if (dlg.m_bWidthGiven) o->SetLineWidth(dlg.m_nWidth);
    if (dlg.m_bLineGiven) {
      o->m_crLine = dlg.m_crLine;
      o->SetNoOutline(dlg.m_bLineNone);
    }
    if (dlg.m_bFillGiven) {
      o->m_bNoFill = BYTE(dlg.m_bFillNone ? 1 : 0);
      o->SetFillColor(dlg.m_crFill);
    }
    o->Invalidate(pv);
  }
  SetModified();
}

void CFaxView::OnUpdateColors(CCmdUI* pCmdUI) { pCmdUI->Enable(EditingAllowed()); }

// Applies a change to each selected object of the current page and reports whether any accepted
// it. Callers take FALSE, which an empty selection also gives, as the sign to change the defaults
// instead.
BOOL CFaxView::ChangeSelected(const std::function<BOOL(CAnnotationObject*)>& change) {
  CPageView* pv = CurrentPageView();
  BOOL any = FALSE;
  for (CAnnotationObject* o : Selected(pv))
    if (change(o)) {
      o->Invalidate(pv);
      any = TRUE;
    }
  if (any) SetModified();
  return any;
}

void CFaxView::OnSizingCommand(UINT nID) {
  // The sizing commands must have consecutive ids in the order of the modes: ID_MARKUP_ACTUALSIZE
  // gives 0, the next id 1.
  const int mode = int(nID - ID_MARKUP_ACTUALSIZE);
  if (!ChangeSelected([mode](CAnnotationObject* o) { return o->SetSizingMode(mode); })) m_defaults.nSizing = mode;
}

void CFaxView::OnUpdateSizingCommand(CCmdUI* pCmdUI) {
  const int mode = int(pCmdUI->m_nID - ID_MARKUP_ACTUALSIZE);
  BOOL reported = FALSE, all = TRUE, picture = !AnyObjectSelected(-1, -1);
  for (CAnnotationObject* o : Selected(CurrentPageView())) {
    int m;
    picture |= o->HasImage();
    if (!o->GetSizingMode(&m)) continue;
    reported = TRUE;
    all &= m == mode;
  }
  // When the selected pictures have different modes, no entry gets the mark. The default mode is
  // shown only if no selected object has a mode.
  pCmdUI->SetRadio(reported ? all : m_defaults.nSizing == mode);
  pCmdUI->Enable(EditingAllowed() && picture);
}

namespace {

// Whether every selected object that has a transparency has it on; `reported` tells whether
// any has one, `picture` whether a picture is selected.
BOOL AllTransparent(CPageView* pv, BOOL* reported, BOOL* picture) {
  // Starts as TRUE and stays so if no object has the attribute, so the result means nothing until
  // `reported` has been checked.
  BOOL allOn = TRUE;
  *reported = *picture = FALSE;
  for (CAnnotationObject* o : Selected(pv)) {
    int on;
    *picture |= o->HasImage();
    if (!o->GetTransparent(&on)) continue;
    *reported = TRUE;
    allOn &= on != 0;
  }
  return allOn;
}

}  // namespace

void CFaxView::OnTransparent() {
  BOOL reported, picture;
  const BOOL allOn = AllTransparent(CurrentPageView(), &reported, &picture);
  // A mixed selection is first made uniform: with one picture on and one off, the command turns
  // both on, and the next use turns both off.
  const int value = reported && allOn ? 0 : 1;
  if (!ChangeSelected([value](CAnnotationObject* o) { return o->SetTransparent(value); }))
    m_defaults.bTransparent = !m_defaults.bTransparent;
}

void CFaxView::OnUpdateTransparent(CCmdUI* pCmdUI) {
  BOOL reported, picture;
  const BOOL allOn = AllTransparent(CurrentPageView(), &reported, &picture);
  pCmdUI->SetCheck(reported ? allOn : m_defaults.bTransparent);
  pCmdUI->Enable(EditingAllowed() && (picture || !AnyObjectSelected(-1, -1)));
}

HBRUSH CFaxView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CAnnotationObject* inPlace = GetInPlaceObject();
  // Only the edit window of the text being typed and message boxes are coloured here; other
  // controls get the base class's colours.
  const BOOL edit = inPlace != NULL && pWnd != NULL && pWnd == inPlace->GetEditWindow();
  if (!edit && nCtlColor != CTLCOLOR_MSGBOX) return CScrollView::OnCtlColor(pDC, pWnd, nCtlColor);
  // The fill and text colour agreed by the selected objects, else the defaults.
  BOOL noFill = m_defaults.bNoFill;
  COLORREF fill = m_defaults.crFill, text = m_defaults.crText;
  const std::vector<CAnnotationObject*> sel = Selected(CurrentPageView());
  if (!sel.empty()) {
    noFill = sel[0]->m_bNoFill, fill = sel[0]->m_crFill;
    sel[0]->GetTextColor(&text);
    // After the first difference the values are the defaults, and every later assignment sets the
    // same defaults, so one deviating object decides the outcome.
    for (CAnnotationObject* o : sel)
      if (!o->m_bNoFill != !noFill || o->m_crFill != fill) noFill = m_defaults.bNoFill, fill = m_defaults.crFill;
  }
  // The brush is a member because Windows paints with it after this handler has returned. It is
  // made anew only when the colour changes.
  if (m_editBrush.m_hObject == NULL || m_crEditBrush != fill) {
    m_editBrush.DeleteObject();
    m_editBrush.CreateSolidBrush(fill);
    m_crEditBrush = fill;
  }
  if (edit) {
    pDC->SetTextColor(text);
    // An object without fill is edited on white, which gives the typed text a solid background.
    if (noFill) {
      pDC->SetBkColor(RGB(255, 255, 255));
      return (HBRUSH)::GetStockObject(WHITE_BRUSH);
    }
    pDC->SetBkColor(fill);
    return (HBRUSH)m_editBrush.m_hObject;
  }
  return noFill ? (HBRUSH)::GetStockObject(WHITE_BRUSH) : (HBRUSH)m_editBrush.m_hObject;
}

// ----------------------------------------------------------------------------- pictures

BOOL CFaxView::InsertBitmapFile(LPCTSTR path) {
  // Goes back to the selection tool, so the new picture, left as the only thing selected, can be
  // moved or resized at once.
  m_nCurrentTool = ID_TOOL_SELECT;
  EndInPlaceEdit();
  CPageView* pv = CurrentPageView();
  if (pv == NULL || pv->GetPage() == NULL) return FALSE;
  SelectPages(-1, FALSE);
  SelectObjects(-1, -1, FALSE);
  int first, last;
  VisibleRange(&first, &last);
  CBitmapObject* o = new CBitmapObject;
  CDib* dib = new CDib;
  try {
    // Has to come before PlacePicture, which reads the outline settings to size the box.
    ApplyPictureDefaults(o, m_defaults, pv->GetRotation());
    dib->LoadFile(path);
    PlacePicture(o, dib, pv, pv->GetVisibleTopLeftPage());
  } catch (CException* e) {
    // If the failure came before SetImage took the image, the object does not know it and it must
    // be deleted here. Otherwise it goes with the object.
    if (o->GetImage() != dib) delete dib;
    delete o;
    // Only a file that cannot be opened or read is reported here. Other failures, such as lack of
    // memory, pass on to the caller after the clean-up.
    if (!e->IsKindOf(RUNTIME_CLASS(CFileException)) && !e->IsKindOf(RUNTIME_CLASS(CArchiveException))) throw;
    // Told as the document tells a file it cannot read: the file's name and what went wrong,
    // or "Unable to insert the object." when the failure has no words of its own.
    if (CDocument* doc = GetDocument()) doc->ReportSaveLoadException(path, e, FALSE, IDS_CANNOT_INSERT);
    e->Delete();
    return FALSE;
  }
  // The page takes the object over, and the returned index is used to select it.
  const int at = pv->GetPage()->AddObject(o);
  pv->SelectObjects(at, TRUE);
  SetModified();
  RealizePalettesNow();
  return TRUE;
}

void CFaxView::OnInsertBitmap() {
  CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  ResourceText(IDS_INSERT_BITMAP_FILTER, _T("Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||")), this);
  const CString title = ResourceText(IDS_INSERT_BITMAP_TITLE, _T("Insert Bitmap"));
  // The dialog structure keeps only a pointer, so the string has to live until DoModal returns.
  dlg.m_ofn.lpstrTitle = title;
  if (dlg.DoModal() != IDOK) return;
  InsertBitmapFile(dlg.GetPathName());
}

void CFaxView::OnUpdateInsertBitmap(CCmdUI* pCmdUI) { pCmdUI->Enable(GetPageCount() > 0 && EditingAllowed()); }

// ----------------------------------------------------------------------------- page lists

BOOL CFaxView::AskPageRange(UINT nIDDialog, CArray<int, int>& list) {
  (void)nIDDialog;  // the range dialog's template
  // The dialog counts pages from 1, while the list receives indexes from 0. FALSE means the dialog
  // was cancelled; TRUE can still come with an empty list.
  CExportRangeDialog dlg(this);
  dlg.m_nFirst = 1;
  dlg.m_nLast = std::max(1, GetPageCount());
  dlg.m_bSelectedOnly = AnyPageSelected(-1);
  if (dlg.DoModal() != IDOK) return FALSE;
  list.RemoveAll();
  // The choice of the current page overrides both the range and the restriction to selected pages.
  if (dlg.m_bCurrentOnly) {
    const int current = CurrentPage();
    if (current >= 0) list.Add(current);
    return TRUE;
  }
  // Pages 2 to 4 become the indexes 1, 2 and 3. Numbers outside the document are skipped.
  for (int i = dlg.m_nFirst - 1; i < dlg.m_nLast && i < GetPageCount(); ++i)
    if (i >= 0 && (!dlg.m_bSelectedOnly || GetPageView(i)->IsPageSelected())) list.Add(i);
  return TRUE;
}

BOOL CFaxView::GetExportPages(CArray<int, int>& list) {
  FocusView();
  list.RemoveAll();
  // A single page leaves nothing to choose, so no dialog appears.
  if (GetPageCount() == 1) {
    list.Add(0);
    return TRUE;
  }
  return GetPageCount() > 0 && AskPageRange(IDD_FILE_EXPORT, list);
}

void CFaxView::OnFileExport() {
  EndInPlaceEdit();
  CFaxDoc* doc = GetFaxDoc();
  CArray<int, int> list;
  // The list is empty when, for example, the chosen range holds no selected page; nothing is
  // exported then.
  if (doc == NULL || !GetExportPages(list) || list.GetSize() == 0) return;
  CPageSet pages;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) pages.Add(list[i]);
  doc->ExportPages(pages);
}

void CFaxView::OnUpdateFileExport(CCmdUI* pCmdUI) { pCmdUI->Enable(GetPageCount() > 0); }

// ---------------------------------------------------------------------------- clipboard

BOOL CFaxView::CopyMarkup() {
  // Editing ends first, so that the objects are in their finished state when they are stored.
  EndInPlaceEdit();
  CPageView* pv = CurrentPageView();
  CObList objects;
  for (CAnnotationObject* o : Selected(pv)) objects.AddTail(o);
  // The block is built before the clipboard is touched, so a failure here leaves its content as it
  // was. The view's rotation goes along, because pasting needs it to find the group's visible
  // corner.
  HGLOBAL block = StoreMarkupClip(objects, pv != NULL ? pv->GetRotation() : 0, pv != NULL);
  if (block == NULL) return FALSE;
  if (!::OpenClipboard(m_hWnd)) {
    ::GlobalFree(block);
    return FALSE;
  }
  ::EmptyClipboard();
  // Success hands the block over to the system, and it must not be freed after that. Until then it
  // belongs to this method, which frees it on each failure.
  const BOOL put = ::SetClipboardData(m_nClipFormat, block) != NULL;
  if (!put) ::GlobalFree(block);
  ::CloseClipboard();
  return put;
}

void CFaxView::OnEditCopy() { CopyMarkup(); }

void CFaxView::OnEditCut() {
  // The objects are deleted only when the copy has reached the clipboard, so a failed Cut loses
  // nothing.
  if (CopyMarkup()) DeleteSelectedObjects();
}

void CFaxView::OnUpdateEditCopy(CCmdUI* pCmdUI) {
  pCmdUI->Enable(EditingAllowed() && AnyObjectSelected(-1, -1) && m_nClipFormat != 0);
}

void CFaxView::OnEditPaste() { PasteMarkup(); }

void CFaxView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
  // Offers what PasteMarkup can read: its own format, text, and both kinds of bitmap.
  const BOOL offered = ::IsClipboardFormatAvailable(CF_DIB) || ::IsClipboardFormatAvailable(CF_TEXT) ||
                       ::IsClipboardFormatAvailable(CF_BITMAP) ||
                       (m_nClipFormat != 0 && ::IsClipboardFormatAvailable(m_nClipFormat));
  pCmdUI->Enable(EditingAllowed() && CurrentPage() >= 0 && offered);
}

// Takes the first usable format in the order markup, text, picture. The clipboard stays open while
// the data is read, and every way out closes it.
void CFaxView::PasteMarkup() {
  EndInPlaceEdit();
  if (!::OpenClipboard(m_hWnd)) return;
  SelectPages(-1, FALSE);
  SelectObjects(-1, -1, FALSE);
  CPageView* pv = CurrentPageView();
  if (pv == NULL || pv->GetPage() == NULL) {
    ::CloseClipboard();
    return;
  }
  int first, last;
  VisibleRange(&first, &last);
  CFaxPage* page = pv->GetPage();
  const CPoint place = pv->GetVisibleTopLeftPage();
  const int rotation = pv->GetRotation() & 3;
  // Used by all three formats: the page takes the object, which joins the selection, so everything
  // pasted ends up selected together.
  auto add = [&](CAnnotationObject* o) {
    const int at = page->AddObject(o);
    pv->SelectObjects(at, TRUE);
    SetModified();
  };
  try {
    if (m_nClipFormat != 0 && ::IsClipboardFormatAvailable(m_nClipFormat)) {
      CObList objects;
      int source = 0;
      LoadMarkupClip(::GetClipboardData(m_nClipFormat), objects, &source);
      // The group's corner that the source view showed top-left.
      CRect all;
      BOOL firstBounds = TRUE;
      for (POSITION pos = objects.GetHeadPosition(); pos != NULL;) {
        CAnnotationObject* o = static_cast<CAnnotationObject*>(objects.GetNext(pos));
        if (o->GetPointCount() == 0) continue;
        const CRect b = o->GetBounds();
        // Merged by hand because a rectangle union ignores an empty rectangle, such as the bounds
        // of a level line whose top equals its bottom.
        if (firstBounds)
          all = b, firstBounds = FALSE;
        else
          all.left = std::min(all.left, b.left), all.top = std::min(all.top, b.top),
          all.right = std::max(all.right, b.right), all.bottom = std::max(all.bottom, b.bottom);
      }
      const CPoint corners[4] = {CPoint(all.left, all.top), CPoint(all.left, all.bottom),
                                 CPoint(all.right, all.bottom), CPoint(all.right, all.top)};
      // The source view's quarter turns pick the corner: 0 takes left and top, 1 left and bottom,
      // and so on round the box. A group without any points uses (0, 0).
      const CPoint corner = firstBounds ? CPoint(0, 0) : corners[source & 3];
      // Taken from the head, so the group keeps its stacking order on the page.
      while (!objects.IsEmpty()) {
        CAnnotationObject* o = static_cast<CAnnotationObject*>(objects.RemoveHead());
        // Makes the points relative to the corner before PlaceRotated puts them into this view.
        // With the corner at (100, 50), the point (120, 80) becomes (20, 30), so the objects keep
        // their distances from each other.
        for (DWORD& p : o->m_points) p = PackPoint(PointX(p) - corner.x, PointY(p) - corner.y);
        o->PlaceRotated(pv, source);
        add(o);
        o->Invalidate(pv);
      }
    } else if (::IsClipboardFormatAvailable(CF_TEXT)) {
      HGLOBAL h = ::GetClipboardData(CF_TEXT);
      const char* p = h != NULL ? static_cast<const char*>(::GlobalLock(h)) : NULL;
      if (p != NULL) {
        // Bounded by the block: the text need not end inside it.
        const SIZE_T size = ::GlobalSize(h);
        SIZE_T n = 0;
        while (n < size && p[n] != '\0') ++n;
        CString text(p, int(n));
        ::GlobalUnlock(h);
        CTextObject* o = new CTextObject;
        ApplyTextDefaults(o, m_defaults, rotation);
        o->SetText(text);
        // Plain text brings no size of its own, so it gets a fixed box of 200 by 100 page units at
        // the visible corner.
        o->SetRotatedBox(CRect(place.x, place.y, place.x + 200, place.y + 100), rotation);
        add(o);
      }
    } else if (::IsClipboardFormatAvailable(CF_DIB) || ::IsClipboardFormatAvailable(CF_BITMAP)) {
      CBitmapObject* o = new CBitmapObject;
      CDib* dib = new CDib;
      try {
        ApplyPictureDefaults(o, m_defaults, rotation);
        // The device-independent form is preferred; the other depends on the screen and a separate
        // palette for its colours. The handles stay the clipboard's and are not freed.
        if (::IsClipboardFormatAvailable(CF_DIB)) {
          dib->LoadPackedDib(::GetClipboardData(CF_DIB));
        } else {
          HBITMAP hb = (HBITMAP)::GetClipboardData(CF_BITMAP);
          HPALETTE hp = ::IsClipboardFormatAvailable(CF_PALETTE) ? (HPALETTE)::GetClipboardData(CF_PALETTE)
                                                                 : (HPALETTE)::GetStockObject(DEFAULT_PALETTE);
          CClientDC screen(NULL);
          dib->LoadDdb(CBitmap::FromHandle(hb), &screen, CPalette::FromHandle(hp));
        }
        PlacePicture(o, dib, pv, place);
      } catch (CException*) {
        // The same ownership rule as in InsertBitmapFile: the image is deleted separately only if
        // the object has not taken it.
        if (o->GetImage() != dib) delete dib;
        delete o;
        throw;
      }
      add(o);
    }
  } catch (CArchiveException* e) {
    // A damaged markup block or picture ends here. The clipboard is closed before the message
    // appears, as it would otherwise stay locked for other programs until the box is dismissed.
    e->Delete();
    ::CloseClipboard();
    AfxMessageBox(ResourceText(IDS_BAD_CLIPBOARD, _T("Unexpected clipboard format.")), MB_ICONEXCLAMATION);
    return;
  } catch (CException*) {
    ::CloseClipboard();
    throw;
  }
  ::CloseClipboard();
  RealizePalettesNow();
}

// ----------------------------------------------------------------------------- printing

int CFaxView::PrintPages(CDC* dc, const CString& device, const CString& port, int from, int to, BOOL selectedOnly,
                         LPCTSTR output) {
  EndInPlaceEdit();
  CFaxDoc* doc = GetFaxDoc();
  if (doc == NULL || dc == NULL) return 0;
  // The range is inclusive and counts from 0; it is cut to the pages that exist. An empty result
  // returns 0 without starting a job.
  std::vector<int> pages;
  for (int i = std::max(from, 0); i <= to && i < doc->GetPageCount(); ++i)
    if (!selectedOnly || (GetPageView(i) != NULL && GetPageView(i)->IsPageSelected())) pages.push_back(i);
  if (pages.empty()) return 0;
  const CString title = doc->GetTitle().Left(31);
  CProgressDialog progress(IDD_PRINTING, this);
  progress.Create();
  // Set before the abort procedure is installed, so that Cancel works from the first call on.
  s_pPrintProgress = &progress;
  dc->SetAbortProc(PrintAbortProc);
  DOCINFO di = {sizeof di, title, output, NULL, 0};
  int result = dc->StartDoc(&di);
  if (result <= 0) {
    s_pPrintProgress = NULL;
    progress.Close();
    // The codes -2 and -3 mean that the job was cancelled, by the application or the user, and
    // need no message.
    if (result != -2 && result != -3) AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
    // A result of 0 is turned into -1, so a job that failed to start gives a negative value and 0
    // is left for nothing to print.
    return result <= 0 ? (result == 0 ? -1 : result) : result;
  }
  const CString format = ResourceText(IDS_PRINTING_PAGE, _T("Printing %s, page %d of %d\nto %s on %s"));
  // Stops at the first page that fails, as its negative result ends the loop.
  for (size_t k = 0; k < pages.size() && result >= 0; ++k) {
    CString text;
    // Counts the pages of this job, not of the document: printing pages 3 and 5 shows 1 of 2 and 2
    // of 2.
    text.Format(format, (LPCTSTR)title, int(k + 1), int(pages.size()), (LPCTSTR)device, (LPCTSTR)port);
    progress.SetText(text);
    // A page view of its own, unzoomed and unturned, in normal video whatever the screen
    // shows: the sheet is white paper, and thin strokes stay black on it.
    CPageView pv(doc->GetPage(pages[k]), NULL);
    pv.SetMarkupShown(m_bMarkupShown);
    try {
      // The page view is given the cancel test, so Cancel can take effect within a page.
      result = pv.Print(dc, PrintCancelled);
    } catch (CMemoryException* e) {
      e->Delete();
      // Exceptions are translated to the spooler's error codes, so thrown and returned failures
      // share the switch below: -5 for memory, -3 for a user's cancel, -1 for the rest.
      result = -5;
    } catch (CUserException* e) {
      e->Delete();
      result = -3;
    } catch (CException* e) {
      e->Delete();
      result = -1;
    }
  }
  s_pPrintProgress = NULL;
  progress.Close();
  if (result < 0) {
    // A failed job is discarded with AbortDoc; EndDoc is reserved for a complete one.
    dc->AbortDoc();
    switch (result) {
      case -5: AfxMessageBox(AFX_IDP_FAILED_MEMORY_ALLOC); break;
      case -4: AfxMessageBox(ResourceText(IDS_DISK_FULL, _T("Destination disk drive is full."))); break;
      case -3:
      case -2: break;
      default: AfxMessageBox(AFX_IDP_COMMAND_FAILURE); break;
    }
    return result;
  }
  dc->EndDoc();
  return result;
}

void CFaxView::OnPrint() {
  EndInPlaceEdit();
  const int count = GetPageCount();
  if (count == 0) return;
  const BOOL selection = AnyPageSelected(-1);
  // The dialog starts on the selected pages if there are any; otherwise that choice is disabled.
  CPrintDialog dlg(FALSE,
                   selection ? PD_SELECTION | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE
                             : PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                   this);
  dlg.m_pd.nMinPage = dlg.m_pd.nFromPage = 1;
  dlg.m_pd.nMaxPage = dlg.m_pd.nToPage = WORD(count);
  dlg.m_pd.Flags &= ~PD_SHOWHELP;
  // The shell's print command asks for no dialog: every page on the application's printer.
  const MSG* msg = GetCurrentMessage();
  // Two commands arrive at this handler, and the message being processed tells which one it was.
  const BOOL direct = msg != NULL && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT;
  HDC hdc = NULL;
  if (direct) {
    if (AfxGetApp() == NULL || !AfxGetApp()->GetPrinterDeviceDefaults(&dlg.m_pd)) return;
    // Clears the range and selection choices, so PrintRange and PrintSelection below answer no and
    // the whole document is printed.
    dlg.m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
    hdc = dlg.CreatePrinterDC();
  } else {
    // The dialog starts from the application's printer (Print Setup's choice, or the last
    // Print's) and the choice made in it stays the application's.
    if (AfxGetApp() == NULL || AfxGetApp()->DoPrintDialog(&dlg) != IDOK) return;
    hdc = dlg.GetPrinterDC();
    if (hdc == NULL) hdc = dlg.CreatePrinterDC();
  }
  if (hdc == NULL) return;
  CDC dc;
  // The CDC now owns the handle and also deletes it if an exception leaves this method.
  dc.Attach(hdc);
  dc.m_bPrinting = TRUE;
  int from = 0, to = count - 1;
  // From 1-based page numbers to indexes: 2 to 4 becomes 1 to 3. Without a chosen range the whole
  // document stands, and PrintPages narrows it to the selected pages if asked.
  if (dlg.PrintRange()) from = dlg.GetFromPage() - 1, to = dlg.GetToPage() - 1;
  PrintPages(&dc, dlg.GetDeviceName(), dlg.GetPortName(), from, to, dlg.PrintSelection());
  dc.DeleteDC();
}

void CFaxView::OnUpdatePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(GetPageCount() > 0); }
