// A view made of a list-view control.
#include "afximpl.h"
#include "afxcmn.h"

// Wraps a list-view common control as a CView: PreCreateWindow swaps the window class, painting is
// left to the control's own procedure, and owner-draw requests that the parent reflects end in
// DrawItem.
IMPLEMENT_DYNCREATE(CListView, CView)

BEGIN_MESSAGE_MAP(CListView, CView)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CListView::CListView() {}
CListView::~CListView() {}

BOOL CListView::PreCreateWindow(CREATESTRUCT& cs) {
  // CreateWindowEx fails on an unregistered class, so this comes before creation.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&icc);
  cs.lpszClass = WC_LISTVIEWA;
  return CView::PreCreateWindow(cs);
}

void CListView::OnDraw(CDC*) {}

// The control paints itself.
void CListView::OnPaint() { Default(); }

void CListView::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CView::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}
