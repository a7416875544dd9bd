// CListView: a view that is a list-view control, drawn by the control itself; an owner-drawn
// list's rows reach the view's DrawItem through the frame's reflection.
#include "afxwin.h"
#include "afxcmn.h"
#include "guitest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks that a view hosted in a frame really is a list-view control and that painting its
// owner-drawn rows comes back to the view. The frame creates the view from the run-time class in
// the creation context, which is why the class supports dynamic creation. Styles are added before
// the window exists, and DrawItem records row indexes for the test to search.
class COwnerDrawnList : public CListView {
  DECLARE_DYNCREATE(COwnerDrawnList)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.style |= LVS_REPORT | LVS_OWNERDRAWFIXED;
    return CListView::PreCreateWindow(cs);
  }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { drawn.push_back((int)lpDIS->itemID); }
  std::vector<int> drawn;
};
IMPLEMENT_DYNCREATE(COwnerDrawnList, CListView)

TEST(ListView, IsAListControlWhoseOwnerDrawnRowsReachDrawItem) {
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(COwnerDrawnList);
  // On the heap because a frame window deletes itself when its window is destroyed.
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(NULL, "list view test", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), NULL, NULL, 0, &context));
  COwnerDrawnList* view = DYNAMIC_DOWNCAST(COwnerDrawnList, CWnd::FromHandlePermanent(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)));
  ASSERT_NE(view, nullptr);
  char cls[64] = "";
  GetClassNameA(view->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "SysListView32");
  CListCtrl& list = view->GetListCtrl();
  EXPECT_EQ(list.InsertColumn(0, "Text", LVCFMT_LEFT, 200), 0);
  EXPECT_EQ(list.InsertItem(0, "first"), 0);
  EXPECT_EQ(list.InsertItem(1, "second"), 1);
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(std::string((LPCTSTR)list.GetItemText(1, 0)), "second");
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  vltest::Pump();
  // Searched, not compared as a whole, since rows may be painted more than once.
  EXPECT_NE(std::find(view->drawn.begin(), view->drawn.end(), 0), view->drawn.end());
  EXPECT_NE(std::find(view->drawn.begin(), view->drawn.end(), 1), view->drawn.end());
  frame->DestroyWindow();
}

}  // namespace
