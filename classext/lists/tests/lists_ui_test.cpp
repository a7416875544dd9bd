// The owner-drawn item lists under Wine: sorting, drawing, selection, flags, type-ahead,
// re-sorting, the bitmap cache and who deletes items.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string.h>

#include <string>
#include <vector>

#include "bitmaplist.h"
#include "datalist.h"
#include "guitest.h"
#include "ui_test_res.h"

namespace {

// An item with a display text and a sort text; counts how often it is asked to draw.
class CTextItem : public CDataListItem
{
public:
  CTextItem(const char* text, const char* sortText = NULL) : m_Text(text), m_Sort(sortText ? sortText : text) {}
  CString GetItemText(int) override { return m_Text; }
  CString GetSortText(int, int) override { return m_Sort; }

  CString m_Text;
  CString m_Sort;
};

// Hosts the controls: a modeless dialog whose list box and combo box are subclassed.
class CListHost : public CDialog
{
public:
  CListHost() { Create(IDD_LISTHOST, NULL); }
  ~CListHost() { DestroyWindow(); }
};

std::vector<std::string> Texts(CDataListBox& list)
{
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i)
    out.push_back((const char*)list.GetItem(i)->GetItemText(0));
  return out;
}

std::vector<std::string> Texts(CDataComboBox& combo)
{
  std::vector<std::string> out;
  for (int i = 0; i < combo.GetCount(); ++i)
    out.push_back((const char*)combo.GetItem(i)->GetItemText(0));
  return out;
}

class DataListBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.m_hWnd);
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &host));
  }
  void Add(std::initializer_list<CTextItem*> entries)
  {
    for (CTextItem* item : entries)
      list.AddItem(item);
  }

  CListHost host;
  CDataListBox list;
  CTextItem delta{"delta"}, alpha{"alpha"}, Charlie{"Charlie"}, bravo{"bravo"};
};

TEST_F(DataListBoxTest, SortsBySortTextAndKeyDirection)
{
  Add({&delta, &alpha, &Charlie, &bravo});
  // lstrcmp is the locale's comparison: case comes second to the letters.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"alpha", "bravo", "Charlie", "delta"}));
  EXPECT_EQ(list.AddItem(NULL), -1);
  EXPECT_EQ(list.InsertItem(0, NULL), -1);

  list.SetSortOrder(0x8000);
  EXPECT_EQ(list.GetSortOrder(), 0x8000);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"delta", "Charlie", "bravo", "alpha"}));

  // Equal sort texts still compare equal when descending.
  CTextItem same1("x1", "same"), same2("x2", "same");
  COMPAREITEMSTRUCT cis;
  memset(&cis, 0, sizeof cis);
  cis.itemData1 = (ULONG_PTR)&same1;
  cis.itemData2 = (ULONG_PTR)&same2;
  EXPECT_EQ(list.CompareItem(&cis), 0);
  EXPECT_EQ(same1.OnSortItem(&same2, 0x8000, 0), 0);
  EXPECT_LT(alpha.OnSortItem(&bravo, 0, 0), 0);
  EXPECT_GT(alpha.OnSortItem(&bravo, 0x8000, 0), 0);
}

TEST_F(DataListBoxTest, FindAndSelect)
{
  Add({&delta, &alpha, &Charlie, &bravo});
  EXPECT_EQ(list.FindItem(&Charlie, 0), 2);
  EXPECT_EQ(list.FindItem(&Charlie, 3), -1);
  EXPECT_EQ(list.FindString(-1, "alpha"), 0);
  EXPECT_EQ(list.FindString(0, "alpha"), -1);  // after start, no wrap
  EXPECT_EQ(list.FindString(-1, "charlie"), -1);  // case-sensitive
  list.SetSel(1, TRUE);
  list.SetSel(3, TRUE);
  EXPECT_TRUE(list.IsSelected(1));
  EXPECT_FALSE(list.IsSelected(0));
  EXPECT_EQ(list.GetSelItem(0), 1);
  EXPECT_EQ(list.GetSelItem(2), 3);
  EXPECT_EQ(list.DeleteItem(0), 3);
  EXPECT_EQ(list.GetItem(7), nullptr);
}

TEST_F(DataListBoxTest, FlagsFollowTheItemThroughAResort)
{
  Add({&delta, &alpha, &Charlie, &bravo});
  list.SetChecked(1, TRUE);   // bravo
  list.SetDisabled(3, TRUE);  // delta
  list.SetSel(0, TRUE);       // alpha
  list.SetSel(3, TRUE);       // delta
  list.SetSortOrder(0x8000);
  ASSERT_EQ(Texts(list), (std::vector<std::string>{"delta", "Charlie", "bravo", "alpha"}));
  EXPECT_TRUE(list.GetDisabled(0));
  EXPECT_FALSE(list.GetChecked(0));
  EXPECT_TRUE(list.GetChecked(2));
  EXPECT_FALSE(list.GetDisabled(2));
  EXPECT_TRUE(list.IsSelected(0));
  EXPECT_TRUE(list.IsSelected(3));
  EXPECT_FALSE(list.IsSelected(1));
  EXPECT_FALSE(list.IsSelected(2));

  // Removing an entry clears its flags; an index below 0 sets a flag on every entry.
  list.DeleteItem(0);
  list.InsertItem(0, &delta);
  EXPECT_FALSE(list.GetDisabled(0));
  list.SetChecked(-1, TRUE);
  for (int i = 0; i < list.GetCount(); ++i)
    EXPECT_TRUE(list.GetChecked(i)) << i;
  list.SetChecked(-1, FALSE);
  EXPECT_FALSE(list.GetChecked(1));
}

void SetShift(bool down)
{
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

TEST_F(DataListBoxTest, TypeAheadWrapsAndExaminesTheCurrentEntryLast)
{
  CTextItem beta("beta"), bison("Bison"), cat("cat");
  Add({&beta, &bison, &cat});
  ASSERT_EQ(Texts(list), (std::vector<std::string>{"beta", "Bison", "cat"}));
  list.SetSel(0, TRUE);

  // Multiple selection starts after the caret; case is ignored.
  list.SetCaretIndex(0, FALSE);
  list.SendMessage(WM_CHAR, 'b', 0);
  EXPECT_TRUE(list.IsSelected(1));
  EXPECT_EQ(list.GetSelCount(), 1);
  list.SetCaretIndex(1, FALSE);
  list.SendMessage(WM_CHAR, 'B', 0);  // wraps round to beta
  EXPECT_TRUE(list.IsSelected(0));
  EXPECT_EQ(list.GetSelCount(), 1);

  list.SendMessage(WM_CHAR, 'z', 0);  // no match: nothing changes
  EXPECT_TRUE(list.IsSelected(0));
  EXPECT_EQ(list.GetSelCount(), 1);

  list.SetCaretIndex(2, FALSE);
  list.SetSel(2, TRUE);
  list.SetSel(0, FALSE);
  list.SendMessage(WM_CHAR, 'c', 0);  // the current entry alone matches: it stays
  EXPECT_TRUE(list.IsSelected(2));
  EXPECT_EQ(list.GetSelCount(), 1);

  // With Shift the range from the caret is selected and the caret moves.
  list.SetSel(-1, FALSE);
  list.SetCaretIndex(0, FALSE);
  SetShift(true);
  list.SendMessage(WM_CHAR, 'c', 0);
  SetShift(false);
  EXPECT_EQ(list.GetSelCount(), 3);
  EXPECT_EQ(list.GetCaretIndex(), 2);
}

TEST_F(DataListBoxTest, ASingleSelectionListHasNoSelectionAfterAResort)
{
  CDataListBox single;
  ASSERT_TRUE(single.Create(WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, CRect(0, 0, 100, 100), &host, 77));
  EXPECT_TRUE(single.GetStyle() & LBS_OWNERDRAWVARIABLE);
  single.AddItem(&alpha);
  single.AddItem(&bravo);
  single.SetCurSel(1);
  single.SendMessage(WM_CHAR, 'a', 0);  // wraps round from bravo
  EXPECT_EQ(single.GetCurSel(), 0);
  single.SendMessage(WM_CHAR, 'A', 0);  // alpha is examined last and stays
  EXPECT_EQ(single.GetCurSel(), 0);
  single.SetSortOrder(0x8000);
  EXPECT_EQ(single.GetCurSel(), -1);
  EXPECT_EQ(single.GetItem(0), &bravo);
}

// Draws one entry into a memory bitmap and answers the pixels.
class Canvas
{
public:
  Canvas(int width, int height)
  {
    HDC screen = GetDC(NULL);
    dc.CreateCompatibleDC(CDC::FromHandle(screen));
    bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), width, height);
    old = dc.SelectObject(&bitmap);
    ReleaseDC(NULL, screen);
    dc.FillSolidRect(0, 0, width, height, RGB(1, 2, 3));
  }
  ~Canvas() { dc.SelectObject(old); }
  int CountColour(COLORREF colour, const CRect& area)
  {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        n += dc.GetPixel(x, y) == colour;
    return n;
  }
  CDC dc;
  CBitmap bitmap;
  CBitmap* old;
};

DRAWITEMSTRUCT Dis(CWnd& control, HDC dc, int index, CDataListItem* item, UINT state, const CRect& rect)
{
  DRAWITEMSTRUCT dis;
  memset(&dis, 0, sizeof dis);
  dis.CtlType = ODT_LISTBOX;
  dis.itemID = (UINT)index;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state;
  dis.hwndItem = control.m_hWnd;
  dis.hDC = dc;
  dis.rcItem = rect;
  dis.itemData = (ULONG_PTR)item;
  return dis;
}

TEST_F(DataListBoxTest, DrawsTextBeforeTheTabInTheStateColours)
{
  Canvas canvas(120, 20);
  const CRect rect(0, 0, 120, 16);
  CTextItem withTab("ab\tcdefghijklmnop"), empty(""), leadingTab("\tvisible?");
  list.AddItem(&withTab);

  DRAWITEMSTRUCT dis = Dis(list, canvas.dc.m_hDC, 0, &withTab, ODS_SELECTED, rect);
  list.DrawItem(&dis);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // Opaque background, text at the left, nothing of the text after the tab.
  EXPECT_LT(canvas.CountColour(highlight, CRect(0, 0, 30, 16)), 30 * 16);
  EXPECT_EQ(canvas.CountColour(highlight, CRect(40, 0, 120, 16)), 80 * 16);

  // Disabled items draw grey text on the window colour, selected or not.
  list.SetDisabled(0, TRUE);
  canvas.dc.FillSolidRect(0, 0, 120, 20, RGB(1, 2, 3));
  list.DrawItem(&dis);
  EXPECT_GT(canvas.CountColour(GetSysColor(COLOR_WINDOW), rect), 1000);
  EXPECT_EQ(canvas.CountColour(highlight, rect), 0);

  // Empty text, or text that begins with a tab: not even the background is drawn.
  for (CTextItem* item : {&empty, &leadingTab})
  {
    canvas.dc.FillSolidRect(0, 0, 120, 20, RGB(1, 2, 3));
    dis = Dis(list, canvas.dc.m_hDC, 0, item, ODS_SELECTED, rect);
    list.DrawItem(&dis);
    EXPECT_EQ(canvas.CountColour(RGB(1, 2, 3), CRect(0, 0, 120, 20)), 120 * 20);
  }
  // A focused entry gets the focus rectangle even without text.
  dis = Dis(list, canvas.dc.m_hDC, 0, &empty, ODS_FOCUS, rect);
  list.DrawItem(&dis);
  EXPECT_LT(canvas.CountColour(RGB(1, 2, 3), CRect(0, 0, 120, 20)), 120 * 20);
}

// An item whose text is written in characters the ANSI code page may lack.
class CWideItem : public CDataListItem, public CWideTextItem
{
public:
  explicit CWideItem(const std::wstring& text) : m_Text(text) {}
  CString GetItemText(int) override
  {
    char ansi[128] = "";
    WideCharToMultiByte(CP_ACP, 0, m_Text.c_str(), -1, ansi, sizeof ansi, NULL, NULL);
    return ansi;
  }
  std::wstring GetItemTextW(int) override { return m_Text; }

  std::wstring m_Text;
};

TEST_F(DataListBoxTest, DrawsTheUTF16TextOfAnItemThatGivesOne)
{
  const CRect rect(0, 0, 160, 16);
  auto draw = [&](CDataListItem* item) {
    Canvas canvas(160, 16);
    DRAWITEMSTRUCT dis = Dis(list, canvas.dc.m_hDC, 0, item, ODS_SELECTED, rect);
    list.DrawItem(&dis);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 160; ++x)
        pixels.push_back(canvas.dc.GetPixel(x, y));
    return pixels;
  };
  const std::wstring label = L"Crew  \uFF08\u7EC4\uFF09";
  CWideItem wide(label), wideWithTab(label + L"\tmore");
  CTextItem ansi(wide.GetItemText(0));
  list.AddItem(&wide);
  const std::vector<COLORREF> drawn = draw(&wide);
  EXPECT_EQ(drawn, draw(&wideWithTab));   // the text before the tab
  // Where the ANSI code page cannot hold the label, its ANSI form is another picture.
  char check[128] = "";
  BOOL lossy = FALSE;
  WideCharToMultiByte(CP_ACP, 0, label.c_str(), -1, check, sizeof check, NULL, &lossy);
  if (lossy)
    EXPECT_NE(drawn, draw(&ansi));
  EXPECT_EQ(ansi.GetItemText(0), wide.GetItemText(0));
}

// ---- combo box ----

TEST(DataComboBox, SortsIgnoringCaseAndNeverDeletesItems)
{
  CListHost host;
  ASSERT_TRUE(host.m_hWnd);
  CTextItem b("beta"), a("Alpha"), c("gamma");
  {
    CDataComboBox combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_COMBO, &host));
    combo.SetTextFormat(5);  // the format plays no part in the combo's sorting
    combo.AddItem(&b);
    combo.AddItem(&c);
    combo.AddItem(&a);
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(combo.FindString(-1, "beta"), 1);
    EXPECT_EQ(combo.FindString(1, "beta"), -1);
    EXPECT_EQ(combo.FindItem(&c, 0), 2);
    EXPECT_EQ(combo.GetItem(9), nullptr);
    EXPECT_EQ(combo.AddItem(NULL), -1);
    // The selection field is made a fifth taller than the font (Windows 3.95 and later).
    const int h = combo.GetFontHeight();
    EXPECT_GT(h, 0);
    // (Wine answers the field's height with its border: compare with a height set directly.)
    const int field = combo.GetItemHeight(-1);
    combo.SetItemHeight(-1, 40);
    EXPECT_NE(combo.GetItemHeight(-1), field);
    combo.SetItemHeight(-1, (6 * h + 1) / 5);
    EXPECT_EQ(combo.GetItemHeight(-1), field);
    MEASUREITEMSTRUCT mis;
    memset(&mis, 0, sizeof mis);
    combo.MeasureItem(&mis);
    EXPECT_EQ((int)mis.itemHeight, h);
    CFont font;
    font.CreatePointFont(200, "Arial");
    combo.PresetFont(&font);
    EXPECT_GT(combo.GetFontHeight(), h);
    combo.PresetFont(NULL);
    combo.UnsubclassWindow();
  }
  // The combo box is gone; its items are the caller's and still whole.
  EXPECT_EQ(std::string((const char*)a.GetItemText(0)), "Alpha");
}

// ---- bitmap items ----

int g_destroyed = 0;

// An item of a derived class: its own destructor must run when a bitmap list deletes it.
class CCountedItem : public CBitmapListItem
{
public:
  CCountedItem(const char* text, WORD id) : CBitmapListItem(id), m_Text(text), m_Buffer(new char[64]) {}
  ~CCountedItem() override
  {
    delete[] m_Buffer;
    ++g_destroyed;
  }
  CString GetItemText(int) override { return m_Text; }

  CString m_Text;
  char* m_Buffer;
};

int CacheCount(WORD id)
{
  void* data = NULL;
  if (!CBitmapListItem::m_BitmapCacheMap.Lookup(id, data))
    return 0;
  return static_cast<CListBitmapData*>(data)->m_nRefCount;
}

TEST(BitmapListItem, ItemsWithOneBitmapShareOneCacheEntry)
{
  ASSERT_EQ(CacheCount(IDB_ITEM), 0);
  {
    CBitmapListItem first(IDB_ITEM);
    EXPECT_EQ(first.GetBitmapWidth(), 10);
    EXPECT_EQ(first.GetBitmapHeight(), 8);
    EXPECT_EQ(CacheCount(IDB_ITEM), 1);
    {
      CBitmapListItem second(IDB_ITEM);
      EXPECT_EQ(CacheCount(IDB_ITEM), 2);
      CBitmapListItem copy(second);  // a copy holds its own reference
      EXPECT_EQ(CacheCount(IDB_ITEM), 3);
    }
    EXPECT_EQ(CacheCount(IDB_ITEM), 1);
    first.SetBitmapID(IDB_ITEM2);
    EXPECT_EQ(CacheCount(IDB_ITEM), 0);
    EXPECT_EQ(CacheCount(IDB_ITEM2), 1);
    EXPECT_EQ(first.GetBitmapWidth(), 12);
  }
  EXPECT_EQ(CacheCount(IDB_ITEM2), 0);

  CBitmapListItem none;
  EXPECT_EQ(none.GetBitmapID(), 0);
  EXPECT_EQ(none.GetBitmapWidth(), 0);
  CBitmapListItem missing(4242);  // no such resource: the ID stays, no bitmap
  EXPECT_EQ(missing.GetBitmapID(), 4242);
  EXPECT_EQ(missing.GetBitmapHeight(), 0);
  EXPECT_EQ(CacheCount(4242), 0);
}

TEST(BitmapListItem, DrawsTheMappedBitmapOnTheStateBackground)
{
  CBitmapListItem item(IDB_ITEM);
  Canvas canvas(30, 12);
  const CRect rect(0, 0, 30, 12);
  item.OnDrawItem(&canvas.dc, CPoint(0, 0), rect, 0, 0x8000);
  // The cross is black mapped to the highlight text colour, on the highlight colour.
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), GetSysColor(COLOR_HIGHLIGHTTEXT));
  EXPECT_EQ(canvas.dc.GetPixel(2, 0), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(canvas.dc.GetPixel(20, 5), GetSysColor(COLOR_HIGHLIGHT));
  item.OnDrawItem(&canvas.dc, CPoint(0, 0), rect, 0, 0);
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(canvas.dc.GetPixel(2, 0), GetSysColor(COLOR_WINDOW));

  CBitmapListItem none;
  canvas.dc.FillSolidRect(0, 0, 30, 12, RGB(1, 2, 3));
  none.OnDrawItem(&canvas.dc, CPoint(0, 0), rect, 0, 0);
  EXPECT_EQ(canvas.CountColour(GetSysColor(COLOR_WINDOW), rect), 30 * 12);
}

TEST(BitmapListBox, DeletesItsItemsEachAsItsOwnClass)
{
  CListHost host;
  g_destroyed = 0;
  {
    CBitmapListBox list(TRUE, 14);
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &host));
    list.SetItemHeight(0, 12);
    EXPECT_EQ(list.GetItemHeight(3), 12);
    EXPECT_EQ(list.GetTextIndentation(), 14);
    list.SetIndentFlag(FALSE);
    EXPECT_EQ(list.GetTextIndentation(), 0);
    list.SetIndentFlag(TRUE);
    list.AddItem(new CCountedItem("one", IDB_ITEM));
    list.AddItem(new CCountedItem("two", IDB_ITEM));
    CCountedItem* removed = new CCountedItem("three", IDB_ITEM);
    list.AddItem(removed);
    EXPECT_EQ(CacheCount(IDB_ITEM), 3);
    MEASUREITEMSTRUCT mis;
    memset(&mis, 0, sizeof mis);
    list.MeasureItem(&mis);
    EXPECT_GE(mis.itemHeight, 12u);

    // Removing an entry never deletes its item.
    list.DeleteItem(list.FindItem(removed, 0));
    EXPECT_EQ(g_destroyed, 0);
    delete removed;
    EXPECT_EQ(g_destroyed, 1);
    list.UpdateWindow();
  }
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(CacheCount(IDB_ITEM), 0);
}

// Each row of a bitmap list shows its own bitmap, in a row as tall as the bitmap and the
// font need, whether or not the list was given an item height.
TEST(BitmapListBox, EachRowIsTallEnoughForItsBitmapAndShowsItInItsOwnRow)
{
  const struct {
    const char* name;
    UINT itemHeight;  // 0: none set
  } cases[] = {{"no item height", 0}, {"a smaller item height", 6}, {"a larger item height", 30}};
  for (const auto& c : cases) {
    CListHost host;
    host.ShowWindow(SW_SHOW);
    CBitmapListBox list(TRUE, 20);
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &host));
    if (c.itemHeight != 0)
      list.SetItemHeight(0, c.itemHeight);
    const char* names[] = {"one", "two", "three"};
    for (const char* name : names)
      ASSERT_GE(list.AddItem(new CCountedItem(name, IDB_TALL)), 0);
    MEASUREITEMSTRUCT mis;
    memset(&mis, 0, sizeof mis);
    list.MeasureItem(&mis);
    const int fontHeight = (int)mis.itemHeight;
    ASSERT_EQ(list.GetItem(0)->GetBitmapHeight(), 20);
    list.UpdateWindow();
    vltest::Pump();

    HDC dc = ::GetDC(list.m_hWnd);
    CRect previous;
    for (int i = 0; i < list.GetCount(); ++i) {
      CRect row;
      ASSERT_NE(list.GetItemRect(i, &row), LB_ERR);
      EXPECT_GE(row.Height(), 20) << c.name << ", row " << i;
      EXPECT_GE(row.Height(), fontHeight) << c.name << ", row " << i;
      EXPECT_GE(row.Height(), (int)c.itemHeight) << c.name << ", row " << i;
      if (i > 0)
        EXPECT_EQ(row.top, previous.bottom) << c.name << ", row " << i;
      previous = row;
      // The bitmap's black bar (the window text colour) at the left of its own row, and the
      // line across its middle.
      EXPECT_EQ(::GetPixel(dc, row.left + 1, row.top + 3), ::GetSysColor(COLOR_WINDOWTEXT)) << c.name << ", row " << i;
      EXPECT_EQ(::GetPixel(dc, row.left + 8, row.top + 10), ::GetSysColor(COLOR_WINDOWTEXT)) << c.name << ", row " << i;
      EXPECT_EQ(::GetPixel(dc, row.left + 8, row.top + 9), ::GetSysColor(COLOR_WINDOW)) << c.name << ", row " << i;
    }
    ::ReleaseDC(list.m_hWnd, dc);
  }
}

TEST(BitmapComboBox, OwnsItsItemsAndIgnoresRemoval)
{
  CListHost host;
  g_destroyed = 0;
  {
    CBitmapComboBox combo(TRUE, 13);
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_COMBO, &host));
    combo.SetItemHeight(-1, 13);
    EXPECT_EQ(combo.GetItemHeight(0), 13);
    combo.AddItem(new CCountedItem("zeta", IDB_ITEM2));
    combo.AddItem(new CCountedItem("Eta", IDB_ITEM2));
    EXPECT_EQ(std::string((const char*)combo.GetItem(0)->GetItemText(0)), "Eta");
    EXPECT_EQ(CacheCount(IDB_ITEM2), 2);
    combo.SetCurSel(1);
    combo.UpdateWindow();
  }
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_EQ(CacheCount(IDB_ITEM2), 0);
}

}  // namespace
