// The multi-column list box under Wine: layout and scroll bars, the empty list, widths,
// divider dragging, title clicks, sort keys and the pop-up menu.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "extlistbox.h"
#include "extlistbox_test_res.h"
#include "guitest.h"
#include "stdwinapp.h"

namespace {

CStdWinApp theApp("extlistbox tests");

// A row of three fields; the sort key's low byte names the field to sort by.
class CRow : public CDataListItem
{
public:
  CRow(const char* name, const char* number, const char* city) { m_Field[0] = name; m_Field[1] = number; m_Field[2] = city; }
  void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int) override
  {
    RECT r = rect;
    DrawText(dc, offset, &r, field >= 0 && field < 3 ? m_Field[field] : CString());
  }
  CString GetItemText(int) override { return m_Field[0]; }
  CString GetSortText(int key, int) override { return m_Field[(key & 0xFF) % 3]; }
  CString m_Field[3];
};

// The list's parent: a modeless dialog that counts the pop-up menus opened for it and
// closes each one at once.
class CHost : public CDialog
{
public:
  CHost() { Create(MAKEINTRESOURCE(IDD_EXTHOST), NULL); }
  ~CHost() { DestroyWindow(); }
  int m_nMenus = 0;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_INITMENUPOPUP) {
      ++m_nMenus;
      PostMessage(WM_CANCELMODE);
      ::EndMenu();
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

// The list with the mouse where the test puts it rather than where the desktop has it.
class CMouseList : public CExtListBox
{
public:
  CPoint m_Mouse{-100, -100};

protected:
  CPoint GetMousePos() override { return m_Mouse; }
};

class ExtListBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.m_hWnd);
    CRect client;
    host.GetClientRect(&client);
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_TABSTOP | LBS_EXTENDEDSEL | LBS_NOTIFY, client, &host, IDC_EXTLIST));
    int fields[] = {0, 1, 2};
    list.SetFieldOrder(fields, 3);
    list.SetColumnSortOrder(fields, 3);
    list.SetTitleItem(&title);
    SetWidths(200, 160, 200);
    int key = 0;
    list.SetSortOrder(&key, 1);
  }
  void SetWidths(int a, int b, int c)
  {
    int widths[] = {a, b, c};
    list.SetFieldWidths(widths, 3);
  }
  void AddRows(int n)
  {
    const size_t first = rows.size();
    for (int i = (int)first; i < (int)first + n; ++i) {
      char name[16], number[16];
      snprintf(name, sizeof name, "name %03d", i);
      snprintf(number, sizeof number, "%03d", (i * 37) % 1000);
      rows.emplace_back(new CRow(name, number, i % 2 ? "Aachen" : "Bonn"));
    }
    for (size_t i = first; i < rows.size(); ++i)
      EXPECT_GE(list.AddItem(rows[i].get()), 0);
  }
  std::vector<std::string> Column(int field)
  {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
      out.push_back((const char*)static_cast<CRow*>(list.GetItem(i))->m_Field[field]);
    return out;
  }
  // Whether the bar shows: it lies inside the list window's client area.
  bool Shows(CScrollBar& bar)
  {
    CRect client, rect;
    list.GetClientRect(&client);
    bar.GetWindowRect(&rect);
    list.ScreenToClient(&rect);
    CRect common;
    return common.IntersectRect(&client, &rect) != 0;
  }
  int AveCharWidth()
  {
    CClientDC dc(&list.GetListBox());
    TEXTMETRIC tm;
    CFont* old = dc.SelectObject(list.GetListBox().GetFont());
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    return tm.tmAveCharWidth;
  }
  // Where divider i (1 = between the first two columns) lies in the title row.
  CPoint Divider(int i)
  {
    int w[3];
    list.GetFieldWidths(w, 3);
    int pos = 0;
    for (int k = 0; k < i; ++k)
      pos += ::MulDiv(w[k], AveCharWidth(), 20);
    return CPoint(pos - 1, list.GetTitleHeight() / 2);
  }
  void ClickTitle(int x)
  {
    const LPARAM at = MAKELPARAM(x, list.GetTitleHeight() / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
  }

  int ids[3] = {IDS_EXT_NAME, IDS_EXT_NUMBER, IDS_EXT_CITY};
  CExtListTitle title{ids, 3};
  CHost host;
  CMouseList list;
  std::vector<std::unique_ptr<CRow>> rows;
};

TEST_F(ExtListBoxTest, EmptyListDrawsScrollsAndTakesKeys)
{
  // Nothing to measure an entry by: painting, laying out, scrolling and keys must not fail.
  list.UpdateWindow();
  list.Invalidate(TRUE);
  list.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3));
  list.SendMessage(WM_HSCROLL, SB_PAGERIGHT);
  list.SendMessage(WM_HSCROLL, SB_RIGHT);
  list.ViewItem(0);
  list.GetListBox().SendMessage(WM_KEYDOWN, VK_RIGHT);
  vltest::Pump();
  EXPECT_EQ(-1, list.AddItem(NULL));
  EXPECT_EQ(-1, list.InsertItem(0, NULL));
  EXPECT_EQ(-1, list.SetItem(0, NULL));
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ(0, list.GetScrollOffset());
  EXPECT_FALSE(Shows(list.GetVertScrollBar()));
}

TEST_F(ExtListBoxTest, ScrollBarsShowOnlyWhenNeeded)
{
  AddRows(2);
  EXPECT_FALSE(Shows(list.GetVertScrollBar()));
  EXPECT_FALSE(Shows(list.GetHorzScrollBar()));
  EXPECT_FALSE(Shows(list.GetSizeBox()));

  AddRows(40);
  EXPECT_TRUE(Shows(list.GetVertScrollBar()));
  EXPECT_FALSE(Shows(list.GetHorzScrollBar()));

  SetWidths(900, 900, 900);
  EXPECT_TRUE(Shows(list.GetHorzScrollBar()));
  EXPECT_TRUE(Shows(list.GetSizeBox()));

  // Scrolled to the right end, then widened columns narrowed again: the offset comes back
  // so that no empty space shows at the right.
  list.SendMessage(WM_HSCROLL, SB_RIGHT);
  const int rightEnd = list.GetScrollOffset();
  EXPECT_GT(rightEnd, 0);
  list.SendMessage(WM_HSCROLL, SB_LINELEFT);
  EXPECT_EQ(rightEnd - 8, list.GetScrollOffset());
  SetWidths(300, 300, 300);
  int minPos, maxPos;
  list.GetHorzScrollBar().GetScrollRange(&minPos, &maxPos);
  EXPECT_LE(list.GetScrollOffset(), maxPos);
  EXPECT_EQ(list.GetScrollOffset(), list.GetHorzScrollBar().GetScrollPos());

  // The vertical bar follows its thumb live.
  list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5));
  EXPECT_EQ(5, list.GetListBox().GetTopIndex());
  list.ViewItem(41);
  list.GetListBox().UpdateWindow();   // the bar takes the top index when the list draws
  EXPECT_EQ(list.GetVertScrollBar().GetScrollPos(), list.GetListBox().GetTopIndex());
  EXPECT_GT(list.GetListBox().GetTopIndex(), 5);

  // A picture of the list for a person to look at, when asked for.
  list.SelectItem(3, TRUE);
  list.UpdateWindow();
  vltest::Pump();
  if (const char* path = getenv("VL_EXTLIST_SHOT")) {
    EXPECT_TRUE(vltest::CaptureWindow(host.m_hWnd, path));
  }
}

TEST_F(ExtListBoxTest, WidthsComeBackAndDividersDragWithinTheirLimits)
{
  const int given[3] = {200, 160, 200};
  int widths[3] = {};
  EXPECT_EQ(3, list.GetFieldWidths(widths, 3));
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(given[i], widths[i], 20) << "apart from rounding, column " << i;
  EXPECT_EQ(3, list.GetFieldWidths(NULL, 0));
  const int total = list.GetTotalWidth();

  // Dragging a divider past its left neighbour leaves that column 4 pixels wide; the
  // columns to its right keep their widths. The drag is driven by the messages alone, while
  // the desktop's mouse (shared with other programs) is somewhere else: a press on a divider
  // starts the drag wherever the mouse has gone since, and a cursor query from elsewhere
  // during the drag does not end it.
  struct Drag { int divider; int toX; };
  const Drag drags[] = {{2, 1}, {1, -50}};
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.divider);
    int w[3];
    list.GetFieldWidths(w, 3);
    const CPoint divider = Divider(d.divider);
    list.m_Mouse = CPoint(-100, -100);
    list.SendMessage(WM_SETCURSOR, (WPARAM)list.m_hWnd, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(divider.x, divider.y));
    EXPECT_EQ(list.m_hWnd, ::GetCapture());
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(d.toX & 0xFFFF, divider.y));
    list.SendMessage(WM_SETCURSOR, (WPARAM)list.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(d.toX & 0xFFFF, divider.y));
    EXPECT_EQ(NULL, ::GetCapture());
    int after[3];
    list.GetFieldWidths(after, 3);
    EXPECT_EQ(::MulDiv(4, 20, AveCharWidth()), after[d.divider - 1]);
    for (int i = d.divider; i < 3; ++i)
      EXPECT_EQ(w[i], after[i]) << "column " << i << " keeps its width";
  }
  EXPECT_LT(list.GetTotalWidth(), total);

  // Cancel mode ends a drag and changes nothing.
  int w[3];
  list.GetFieldWidths(w, 3);
  const CPoint first = Divider(1);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
  EXPECT_EQ(list.m_hWnd, ::GetCapture());
  list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(first.x + 200, first.y));
  list.SendMessage(WM_CANCELMODE);
  EXPECT_EQ(NULL, ::GetCapture());
  int kept[3];
  list.GetFieldWidths(kept, 3);
  EXPECT_EQ(std::vector<int>(w, w + 3), std::vector<int>(kept, kept + 3));

  // A press in a title away from any divider starts no drag.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x - 20, first.y));
  EXPECT_EQ(NULL, ::GetCapture());
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(first.x - 20, first.y));
}

TEST_F(ExtListBoxTest, CursorOverADividerIsTheColumnCursor)
{
  // The list asks where the mouse is; here it is told, so no other program can move it.
  const HCURSOR column = ::LoadCursor(::GetModuleHandleA("VLCEXT32.dll"), MAKEINTRESOURCE(75));
  ASSERT_TRUE(column);
  const CPoint divider = Divider(1);
  struct Case { CPoint at; bool onDivider; };
  const Case cases[] = {
      {divider, true},
      {divider + CPoint(-10, 0), false},
      {CPoint(divider.x, list.GetTitleHeight() + 5), false},   // below the titles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    list.m_Mouse = c.at;
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    const LRESULT answer = list.SendMessage(WM_SETCURSOR, (WPARAM)list.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(c.onDivider, answer != 0);
    EXPECT_EQ(c.onDivider, ::GetCursor() == column);
  }
}

TEST_F(ExtListBoxTest, TitleClicksSortAndReverse)
{
  AddRows(6);
  // Number column: ascending, then reversed by a second click.
  const int x1 = ::MulDiv(200, AveCharWidth(), 20) + 10;   // inside the second column
  ClickTitle(x1);
  std::vector<std::string> numbers = Column(1);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  int key = -1;
  EXPECT_EQ(1, list.GetSortOrder(&key, 1));
  EXPECT_EQ(1, key);

  ClickTitle(x1);
  numbers = Column(1);
  EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend()));
  list.GetSortOrder(&key, 1);
  EXPECT_EQ(0x8001, key);

  // Another column sorts ascending by its own key.
  ClickTitle(10);
  std::vector<std::string> names = Column(0);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  list.GetSortOrder(&key, 1);
  EXPECT_EQ(0, key);

  // Several keys: the primary key's direction applies to all, a repeated key counts once.
  int keys[] = {0x8002, 0, 2};
  list.SetSortOrder(keys, 3);
  int stored[3];
  EXPECT_EQ(3, list.GetSortOrder(stored, 3));
  EXPECT_EQ((std::vector<int>{0x8002, 0x8000, 0x8002}), std::vector<int>(stored, stored + 3));
  std::vector<std::string> cities = Column(2);
  EXPECT_EQ("Bonn", cities.front());
  EXPECT_EQ("Aachen", cities.back());
  names = Column(0);
  // Within one city the names run descending as well.
  EXPECT_EQ("name 004", names[0]);
  EXPECT_EQ("name 002", names[1]);
}

TEST_F(ExtListBoxTest, RightClickSelectsAndOpensTheMenuAsShiftF10Does)
{
  AddRows(5);
  ASSERT_TRUE(list.SetPopUpMenu(IDM_EXTPOPUP));
  CListBox& inner = list.GetListBox();
  CRect third;
  ASSERT_NE(LB_ERR, inner.GetItemRect(2, &third));
  inner.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(third.left + 5, third.top + 2));
  vltest::Pump();
  EXPECT_TRUE(list.IsSelected(2));
  EXPECT_EQ(1, list.GetSelCount());
  EXPECT_EQ(1, host.m_nMenus);

  // From the keyboard (Shift+F10 or the context-menu key) the menu opens too.
  inner.SendMessage(WM_CONTEXTMENU, (WPARAM)inner.m_hWnd, MAKELPARAM(-1, -1));
  vltest::Pump();
  EXPECT_EQ(2, host.m_nMenus);

  // Without a menu a right click still selects.
  list.SetPopUpMenu(0);
  CRect first;
  inner.GetItemRect(0, &first);
  inner.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(first.left + 5, first.top + 2));
  EXPECT_TRUE(list.IsSelected(0));
  EXPECT_EQ(2, host.m_nMenus);
}

}  // namespace
