// The item list views under Wine: rows and their items, sorting through the comparison
// function, column clicks, views, selection, the pop-up menu and its commands, owner drawing
// with ellipses, and the shell file list.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <afxcmn.h>
#include <shellapi.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "guitest.h"
#include "listview_test_res.h"
#include "stdlistctrl.h"

namespace {

// MFC looks up its application object through a global instance, so this one has to exist before
// AfxWinInit runs in SetUp below.
CWinApp theApp("listview tests");

// A window that hosts the lists and records the commands that reach it.
class CHostWnd : public CWnd
{
public:
  // Keeps the wParam before the default handling, so a test can read the command id from the low
  // word and the notification code from the high word. The message still takes its usual route
  // afterwards.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_COMMAND)
      commands.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<WPARAM> commands;
};

// Owned by AppEnvironment: set in its SetUp, deleted and nulled in its TearDown. The fixtures use
// it as the parent of their lists, so its command record outlives a single test and has to be
// cleared between them.
CHostWnd* g_host = NULL;

// Google Test runs SetUp once before the first test and TearDown once after the last, so MFC is
// started a single time and the tests share one visible host window.
class AppEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(NULL), NULL, ::GetCommandLineA(), SW_SHOW));
    g_host = new CHostWnd;
    ASSERT_TRUE(g_host->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW)), "list view tests",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CRect(50, 50, 550, 450), NULL, 0));
    theApp.m_pMainWnd = g_host;
    g_host->ShowWindow(SW_SHOW);
    g_host->UpdateWindow();
    vltest::Pump();
  }
  void TearDown() override
  {
    // Cleared before the window goes: MFC posts a quit message when the thread's main window is
    // destroyed, and the pointer would otherwise refer to a deleted object.
    theApp.m_pMainWnd = NULL;
    if (g_host != NULL) {
      g_host->DestroyWindow();
      delete g_host;
      g_host = NULL;
    }
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// A row with a name and a number; counts the items alive so that tests see who deletes them.
class CTestItem : public CStdListCtrlItem
{
public:
  // The count goes up here and down in the virtual destructor, so an item deleted by the list
  // through its base class is counted as well.
  CTestItem(const char* name, const char* number, int image = 0) : m_Name(name), m_Number(number)
  {
    SetImageIndex(image);
    ++s_alive;
  }
  ~CTestItem() override { --s_alive; }
  const char* GetColumnText(UINT column) override
  {
    // One buffer for all items, as a list's items may have it.
    static std::string text;
    // The pointer returned is good until the next call on any item. A comparison that needs the
    // texts of two items must copy the first before it asks for the second.
    text = column == 0 ? m_Name : column == 1 ? m_Number : std::string();
    return text.c_str();
  }
  std::string m_Name, m_Number;
  static int s_alive;
};
int CTestItem::s_alive = 0;

// A two-column list that opens its protected set-up to the tests.
class CTestList : public CStdListCtrl
{
public:
  // The columns get the indexes 0 and 1 from the order of these calls, the same numbers
  // GetColumnText answers to. If the first cannot be added the second is not tried.
  BOOL Initialize() override { return AddColumn("Name", 120) && AddColumn("Number", 70); }
  // The hook counts the call, remembers the menu, lets the test change it, and then answers with
  // showMenu. The adjustment comes before the answer, so a test can examine a changed menu that
  // was not shown.
  BOOL PreProcessPopUpMenu(CMenu* menu) override
  {
    ++preProcessed;
    menuSeen = menu;
    if (menu != NULL && adjust)
      adjust(menu);
    return showMenu;
  }
  using CStdListCtrl::AddColumn;
  using CStdListCtrl::GetColumnCount;
  using CStdListCtrl::SetCompareFunction;
  using CStdListCtrl::SetImageList;
  using CStdListCtrl::SetPopUpMenu;

  int preProcessed = 0;
  CMenu* menuSeen = NULL;
  BOOL showMenu = TRUE;
  std::function<void(CMenu*)> adjust;
};

// Serves both as the child window id and as the sender's id in the notifications the tests build
// by hand; the two must agree for such a message to pass as the list's own.
const int kListId = 100;

class ListCtrlTest : public ::testing::Test
{
protected:
  // Columns are left out here on purpose of the tests that need a list without them; the others
  // call Initialize or Fill. The host's commands are cleared because the host is shared between
  // tests.
  void SetUp() override
  {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(10, 10, 400, 300), g_host, kListId));
    g_host->commands.clear();
  }
  void TearDown() override
  {
    // The window goes first, since destroying it is what makes the list delete its remaining
    // items; the count can be zero only after that. A test that has already destroyed its window
    // comes through here too, and DestroyWindow then has nothing to do.
    list.DestroyWindow();
    EXPECT_EQ(CTestItem::s_alive, 0);
  }
  // Columns come before rows, because the list refuses a row while it has no columns. An item that
  // was added belongs to the list from then on. A failed ASSERT leaves this helper only, not the
  // test that called it.
  void Fill(std::initializer_list<std::pair<const char*, const char*>> rows)
  {
    ASSERT_TRUE(list.Initialize());
    for (const auto& row : rows)
      ASSERT_TRUE(list.AddItem(new CTestItem(row.first, row.second)));
  }
  // Reads the texts back from the control rather than from the items, so it shows the row order
  // after a sort and also texts that have not been refreshed.
  std::vector<std::string> Column(int column)
  {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i)
      texts.push_back((const char*)list.GetItemText(i, column));
    return texts;
  }
  // Sends what the list view sends its parent after a header click. MFC passes the notification
  // back to the child named by hwndFrom, which is how the list's own handler gets it. The column
  // travels in iSubItem; iItem is -1 because no row is involved.
  void ClickColumnNotify(int column)
  {
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = list.m_hWnd;
    click.hdr.idFrom = kListId;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    EXPECT_EQ(g_host->SendMessage(WM_NOTIFY, kListId, (LPARAM)&click), 0);
  }

  CTestList list;
};

TEST_F(ListCtrlTest, RowsTakeTheirTextsImagesAndItemsFromTheItem)
{
  // This item lives on the stack, so the test also depends on a refused item staying with its
  // caller: a list that kept or deleted it would touch memory it does not own.
  CTestItem early("early", "1");
  EXPECT_FALSE(list.AddItem(&early));  // no columns yet: nothing is added
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_FALSE(list.AddItem(NULL));

  ASSERT_TRUE(list.Initialize());
  EXPECT_EQ(list.GetColumnCount(), 2);
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  EXPECT_EQ(list.GetColumnWidth(1), 70);
  LVCOLUMN column = {};
  char title[32] = "";
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = title;
  column.cchTextMax = sizeof title;
  ASSERT_TRUE(list.GetColumn(1, &column));
  EXPECT_STREQ(title, "Number");
  EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);

  CTestItem* first = new CTestItem("first", "10", 3);
  CTestItem* second = new CTestItem("second", "20", 5);
  ASSERT_TRUE(list.AddItem(first));
  ASSERT_TRUE(list.AddItem(second));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(list.GetListItem(0), first);
  EXPECT_EQ(list.GetListItem(1), second);
  EXPECT_EQ(list.GetListItem(2), nullptr);
  EXPECT_EQ(list.GetListItem(-1), nullptr);
  LVITEM row = {};
  row.mask = LVIF_IMAGE | LVIF_STATE;
  row.iItem = 1;
  row.stateMask = (UINT)-1;
  ASSERT_TRUE(list.GetItem(&row));
  EXPECT_EQ(row.iImage, 5);
  EXPECT_EQ(row.state & LVIS_SELECTED, 0u);

  // A changed item shows its new texts once it is set again.
  first->m_Number = "11";
  // The control took its own copy of the text when the row was added, so changing the item alone
  // does not alter what the row shows.
  EXPECT_EQ(list.GetItemText(0, 1), CString("10"));
  // Only the row and the item pointer are filled in, and the mask stays 0: this SetItem gets the
  // texts from the item in lParam. A null item or a null structure is refused.
  LVITEM again = {};
  again.iItem = 0;
  again.lParam = (LPARAM)first;
  EXPECT_TRUE(list.SetItem(&again));
  EXPECT_EQ(list.GetItemText(0, 1), CString("11"));
  again.lParam = 0;
  EXPECT_FALSE(list.SetItem(&again));
  EXPECT_FALSE(list.SetItem((const LVITEM*)NULL));
}

// Follows the number of live items through the ways a row can go: one row deleted (4 to 3), an
// index past the end (still 3), all rows at once (0), and the destruction of the window with two
// rows in it.
TEST_F(ListCtrlTest, TheListDeletesItsItems)
{
  Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
  EXPECT_EQ(CTestItem::s_alive, 4);
  EXPECT_TRUE(list.DeleteItem(1));
  EXPECT_EQ(CTestItem::s_alive, 3);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_FALSE(list.DeleteItem(7));
  EXPECT_EQ(CTestItem::s_alive, 3);

  // A row without an item (added past the class) is deleted as well.
  list.InsertItem(3, "bare");
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(CTestItem::s_alive, 0);

  // Destroying the window deletes the rest.
  list.AddItem(new CTestItem("e", "5"));
  list.AddItem(new CTestItem("f", "6"));
  list.DestroyWindow();
  EXPECT_EQ(CTestItem::s_alive, 0);
}

TEST_F(ListCtrlTest, SortsEachColumnBothWaysThroughTheComparison)
{
  Fill({{"delta", "9"}, {"Alpha", "100"}, {"charlie", "25"}, {"bravo", "3"}});
  EXPECT_EQ(list.GetSortColumn(), -1);
  EXPECT_TRUE(list.IsSortAscending());
  EXPECT_EQ(Column(0), (std::vector<std::string>{"delta", "Alpha", "charlie", "bravo"}));  // unsorted until set

  struct Case {
    int column;
    BOOL ascending;
    std::vector<std::string> names;
  } cases[] = {
      {0, TRUE, {"Alpha", "bravo", "charlie", "delta"}},  // without regard to case
      {0, FALSE, {"delta", "charlie", "bravo", "Alpha"}},
      {1, FALSE, {"delta", "bravo", "charlie", "Alpha"}},  // numbers sort as text: "9" > "3" > "25" > "100"
      {1, TRUE, {"Alpha", "charlie", "bravo", "delta"}},
  };
  // The cases build on one another, and each changes a single setting: the column from -1 to 0,
  // then the direction, then the column to 1 while descending, then the direction again. Changing
  // their order would test other transitions.
  for (const Case& c : cases) {
    list.SetSortColumn(c.column);
    list.SetSortAscending(c.ascending);
    EXPECT_EQ(list.GetSortColumn(), c.column);
    EXPECT_EQ(list.IsSortAscending(), c.ascending);
    EXPECT_EQ(Column(0), c.names) << "column " << c.column << (c.ascending ? " ascending" : " descending");
  }
}

// Records what the list hands its comparison and orders the numbers as numbers.
std::vector<LPARAM> g_sortValues;
// The rows arrive as their lParam values, which are the item pointers. The low word of value is
// the column and the high word the direction. For 9 against 100 the result is -1 when ascending;
// descending turns it into 1, so 100 comes first.
int CALLBACK CompareNumbers(LPARAM a, LPARAM b, LPARAM value)
{
  g_sortValues.push_back(value);
  const int x = atoi(((CTestItem*)a)->m_Number.c_str());
  const int y = atoi(((CTestItem*)b)->m_Number.c_str());
  const int result = x < y ? -1 : x > y ? 1 : 0;
  return HIWORD(value) ? result : -result;
}

TEST_F(ListCtrlTest, ReplacedComparisonGetsColumnAndDirection)
{
  Fill({{"delta", "9"}, {"Alpha", "100"}, {"charlie", "25"}, {"bravo", "3"}});
  list.SetCompareFunction(CompareNumbers);
  // Cleared after the comparison is installed, so the values checked next come from the sort that
  // SetSortColumn starts.
  g_sortValues.clear();
  list.SetSortColumn(1);
  ASSERT_FALSE(g_sortValues.empty());
  // MAKELONG(1, 1) is column 1 in the low word and ascending in the high word. After the switch to
  // descending below, the high word becomes 0 and the column stays.
  for (LPARAM value : g_sortValues)
    EXPECT_EQ((DWORD)value, MAKELONG(1, 1));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"3", "9", "25", "100"}));

  g_sortValues.clear();
  list.SetSortAscending(FALSE);
  ASSERT_FALSE(g_sortValues.empty());
  EXPECT_EQ((DWORD)g_sortValues[0], MAKELONG(1, 0));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"100", "25", "9", "3"}));

  // Setting what is already set does not sort again.
  g_sortValues.clear();
  list.SetSortAscending(FALSE);
  list.SetSortColumn(1);
  EXPECT_TRUE(g_sortValues.empty());

  // Without a comparison the list is never sorted; the settings are still kept.
  list.SetCompareFunction(NULL);
  list.SetSortAscending(TRUE);
  list.SetSortColumn(0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"100", "25", "9", "3"}));
  EXPECT_EQ(list.GetSortColumn(), 0);
  EXPECT_TRUE(list.IsSortAscending());
}

TEST_F(ListCtrlTest, ColumnClickTogglesTheSortColumnAndKeepsTheDirectionForAnother)
{
  Fill({{"b", "2"}, {"c", "1"}, {"a", "3"}});
  // The sort column starts at -1, so the first click chooses column 0 and keeps the ascending
  // default. The second click finds the same column already chosen and turns the direction round.
  ClickColumnNotify(0);
  EXPECT_EQ(list.GetSortColumn(), 0);
  EXPECT_TRUE(list.IsSortAscending());
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "b", "c"}));
  ClickColumnNotify(0);
  EXPECT_FALSE(list.IsSortAscending());
  EXPECT_EQ(Column(0), (std::vector<std::string>{"c", "b", "a"}));
  ClickColumnNotify(1);  // another column: the direction stays descending
  EXPECT_EQ(list.GetSortColumn(), 1);
  EXPECT_FALSE(list.IsSortAscending());
  EXPECT_EQ(Column(1), (std::vector<std::string>{"3", "2", "1"}));

  // A real click on the header of the first column.
  HWND header = ListView_GetHeader(list.m_hWnd);
  ASSERT_TRUE(header != NULL);
  RECT cell;
  ASSERT_TRUE(Header_GetItemRect(header, 0, &cell));
  // The middle of the header cell, in the header's own client coordinates as Header_GetItemRect
  // gives them. A point near the edge could hit the divider and start resizing the column instead.
  const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  ::SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessage(header, WM_LBUTTONUP, 0, at);
  vltest::Pump();
  EXPECT_EQ(list.GetSortColumn(), 0);
  // The list stood on column 1, descending, before this click. Column 0 is therefore a change of
  // column, and the direction carries over: c, b, a.
  EXPECT_FALSE(list.IsSortAscending());
  EXPECT_EQ(Column(0), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(ListCtrlTest, SelectionHelpers)
{
  Fill({{"r0", "0"}, {"r1", "1"}, {"r2", "2"}, {"r3", "3"}, {"r4", "4"}});
  EXPECT_EQ(list.GetFirstSelection(0), -1);
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(list.IsSelected(0));
  EXPECT_FALSE(list.IsSelected(1));
  EXPECT_EQ(list.GetFirstSelection(2), 0);  // rows 2, 3, 4, then 0

  list.SetItemState(0, 0, LVIS_SELECTED);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  // Rows 1 and 3 are selected. A search takes in its starting row and wraps at the end: from 2 it
  // finds 3, and from 4 it goes on to 0 and then 1. The starts 99 and -5 lie outside the list and
  // give the same answer as a start at row 0.
  const struct {
    int start, found;
  } cases[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {4, 1}, {99, 1}, {-5, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(list.GetFirstSelection(c.start), c.found) << "from " << c.start;

  // With no rows there is nothing to wrap round to, and the search has to end with -1.
  CTestList empty;
  ASSERT_TRUE(empty.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 50, 50), g_host, kListId + 1));
  EXPECT_EQ(empty.GetFirstSelection(0), -1);
}

TEST_F(ListCtrlTest, ViewsSwitchAndOthersChangeNothing)
{
  Fill({{"a", "1"}});
  EXPECT_EQ(list.GetView(), 1);
  // The round ends in view 1, the report view, where it began. The column widths checked after the
  // second round are thus read in the view that shows columns.
  const long views[] = {0, 2, 3, 1};
  for (long view : views) {
    list.SetView(view);
    EXPECT_EQ(list.GetView(), view);
    // The view numbers are the values of the style's type bits themselves: 0 icon, 1 report, 2
    // small icon, 3 list.
    EXPECT_EQ((DWORD)(list.GetStyle() & LVS_TYPEMASK), (DWORD)view);
    // The fixture creates the window without this style, so finding it here shows that the list
    // class adds it and that a change of view does not drop it.
    EXPECT_TRUE(list.GetStyle() & LVS_SHOWSELALWAYS);
  }
  // Column widths the user set outlast a round through the other views.
  ASSERT_TRUE(list.SetColumnWidth(0, 150));
  for (long view : views)
    list.SetView(view);
  EXPECT_EQ(list.GetColumnWidth(0), 150);
  EXPECT_EQ(list.GetColumnWidth(1), 70);

  // A view other than the initial one is chosen first, so that falling back to the report view on
  // a bad number would be noticed.
  list.SetView(2);
  const DWORD before = list.GetStyle();
  list.SetView(4);
  list.SetView(-1);
  EXPECT_EQ(list.GetStyle(), before);
  EXPECT_EQ(list.GetView(), 2);
}

TEST_F(ListCtrlTest, ImageListsOfLargeAndSmallIcons)
{
  ASSERT_TRUE(list.Initialize());
  HICON icons[] = {::LoadIcon(NULL, IDI_APPLICATION), ::LoadIcon(NULL, IDI_HAND), ::LoadIcon(NULL, IDI_QUESTION)};
  // The first argument selects the list: 0 for large icons, 1 for small ones. Anything built on a
  // third kind must fail, as 2 does here.
  EXPECT_FALSE(list.SetImageList(2, icons, 3));
  ASSERT_TRUE(list.SetImageList(0, icons, 3));
  ASSERT_TRUE(list.SetImageList(1, icons, 2));
  const struct {
    int type, size, count;
  } expected[] = {{LVSIL_NORMAL, 32, 3}, {LVSIL_SMALL, 16, 2}};
  // The same icon handles give 32-pixel images in one list and 16-pixel images in the other, so
  // the size follows from the kind of list and not from the icon. The counts are the numbers
  // passed in, 3 and 2.
  for (const auto& e : expected) {
    HIMAGELIST images = ListView_GetImageList(list.m_hWnd, e.type);
    ASSERT_TRUE(images != NULL);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(cx, e.size);
    EXPECT_EQ(cy, e.size);
    EXPECT_EQ(ImageList_GetImageCount(images), e.count);
  }
  // Made again, the list replaces the one shown.
  ASSERT_TRUE(list.SetImageList(1, icons, 1));
  // One image and not three: the second call replaced the earlier list instead of adding to it.
  EXPECT_EQ(ImageList_GetImageCount(ListView_GetImageList(list.m_hWnd, LVSIL_SMALL)), 1);
}

TEST_F(ListCtrlTest, MenuCommandsGoToTheParent)
{
  // A high word of 0 marks a command from a menu, which the list hands to its parent. EN_CHANGE in
  // the same place below marks a control's notification, and the host's count stays at 1.
  list.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_OPEN, 0), 0);
  ASSERT_EQ(g_host->commands.size(), 1u);
  EXPECT_EQ(g_host->commands[0], (WPARAM)MAKEWPARAM(ID_TEST_OPEN, 0));
  // Notifications of the list's own children take the default route.
  list.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_OPEN, EN_CHANGE), 0);
  EXPECT_EQ(g_host->commands.size(), 1u);
}

// Chooses the first item of the pop-up menu when it shows, or closes whatever menu is open
// after a while, so that a test never hangs in the menu loop.
int g_menuTicks = 0;
bool g_menuShown = false;
// The timer belongs to no window, so this callback is run by whichever loop dispatches messages,
// the menu's own included. That lets it act while the test is blocked inside the call that shows
// the menu. At 50 ms a tick it gives up on the 61st, after about three seconds.
void CALLBACK ChooseFirstItem(HWND, UINT, UINT_PTR timer, DWORD)
{
  // "#32768" is the window class Windows uses for pop-up menus. Down highlights the first item and
  // Return chooses it; both are posted, so they are handled by the menu loop after this callback
  // has returned.
  HWND menu = ::FindWindowA("#32768", NULL);
  if (menu != NULL && ::IsWindowVisible(menu)) {
    g_menuShown = true;
    ::KillTimer(NULL, timer);
    ::PostMessage(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessage(menu, WM_KEYDOWN, VK_RETURN, 0);
  } else if (++g_menuTicks > 60) {
    ::KillTimer(NULL, timer);
    ::EndMenu();
  }
}

// Sent rather than posted: the call comes back after the list has handled the notification, and
// when a menu is shown, after that menu has closed. The -1 says that no row was hit.
void RightClick(CStdListCtrl& list)
{
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = list.m_hWnd;
  click.hdr.idFrom = kListId;
  click.hdr.code = NM_RCLICK;
  click.iItem = -1;
  EXPECT_EQ(g_host->SendMessage(WM_NOTIFY, kListId, (LPARAM)&click), 0);
}

TEST_F(ListCtrlTest, RightClickShowsThePreparedMenuAndItsCommandReachesTheParent)
{
  Fill({{"a", "1"}});
  RightClick(list);  // no menu loaded: nothing happens
  EXPECT_EQ(list.preProcessed, 0);
  // An id without a menu resource is refused, and the list still has no menu, so the right click
  // after it does not reach the hook either.
  EXPECT_FALSE(list.SetPopUpMenu(9999));
  RightClick(list);
  EXPECT_EQ(list.preProcessed, 0);

  ASSERT_TRUE(list.SetPopUpMenu(IDM_TEST_POPUP));
  // The hook sees the sub-menu and may adjust it; FALSE keeps the menu from showing.
  list.showMenu = FALSE;
  list.adjust = [](CMenu* menu) { menu->EnableMenuItem(ID_TEST_REMOVE, MF_BYCOMMAND | MF_GRAYED); };
  RightClick(list);
  ASSERT_EQ(list.preProcessed, 1);
  ASSERT_TRUE(list.menuSeen != NULL);
  // The hook gets the pop-up with the commands in it, not the menu bar resource that holds it: two
  // entries, the first of them the command the test later chooses.
  EXPECT_EQ(list.menuSeen->GetMenuItemCount(), 2u);
  EXPECT_EQ(list.menuSeen->GetMenuItemID(0), (UINT)ID_TEST_OPEN);
  EXPECT_TRUE(list.menuSeen->GetMenuState(ID_TEST_REMOVE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(g_host->commands.empty());

  // The adjustment from before is still in place, so the hook greys the same entry again. The
  // entry chosen is the first one, which it leaves enabled.
  list.showMenu = TRUE;
  g_menuTicks = 0;
  g_menuShown = false;
  ::SetTimer(NULL, 0, 50, ChooseFirstItem);
  RightClick(list);  // returns when the menu closes
  vltest::Pump();
  EXPECT_EQ(list.preProcessed, 2);
  EXPECT_TRUE(g_menuShown);
  ASSERT_EQ(g_host->commands.size(), 1u);
  EXPECT_EQ(LOWORD(g_host->commands[0]), ID_TEST_OPEN);
  EXPECT_EQ(HIWORD(g_host->commands[0]), 0);
}

// Paints the whole client area of a window in a colour no list uses, as stale rows of an
// earlier view would stand there, and counts where that colour is left after the list painted.
const COLORREF kStale = RGB(255, 0, 255);

// Pending painting is carried out first, or it would cover the colour later. The final validation
// empties the update region, so whatever region is found afterwards was caused by the step under
// test.
void PaintStale(HWND wnd)
{
  ::UpdateWindow(wnd);
  RECT client;
  ::GetClientRect(wnd, &client);
  HDC dc = ::GetDC(wnd);
  HBRUSH brush = ::CreateSolidBrush(kStale);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  ::ReleaseDC(wnd, dc);
  ::ValidateRect(wnd, NULL);
}

int StalePixels(HWND wnd)
{
  RECT client;
  ::GetClientRect(wnd, &client);
  HDC dc = ::GetDC(wnd);
  int stale = 0;
  // Looks at one pixel in four in both directions, one sixteenth of the area, as reading single
  // pixels is slow. A leftover block of 4 by 4 pixels or more still contains a sampled point.
  for (int y = client.top; y < client.bottom; y += 4)
    for (int x = client.left; x < client.right; x += 4)
      if (::GetPixel(dc, x, y) == kStale)
        ++stale;
  ::ReleaseDC(wnd, dc);
  return stale;
}

TEST_F(ListCtrlTest, AViewSwitchRepaintsTheWholeListWithTheFirstRowInSight)
{
  ASSERT_TRUE(list.Initialize());
  HICON icons[] = {::LoadIcon(NULL, IDI_APPLICATION), ::LoadIcon(NULL, IDI_QUESTION)};
  ASSERT_TRUE(list.SetImageList(0, icons, 2));
  ASSERT_TRUE(list.SetImageList(1, icons, 2));
  // Sixty rows are more than the window can show in the report view, so scrolling to the last one
  // moves the first out of sight. The items alternate between images 0 and 1, the two the lists
  // hold.
  for (int i = 0; i < 60; ++i) {
    const std::string name = "mailbox " + std::to_string(i);
    ASSERT_TRUE(list.AddItem(new CTestItem(name.c_str(), "1", i % 2)));
  }
  // Consecutive entries differ, and the first differs from the report view the list starts in, so
  // each pass is a real change of view.
  const long views[] = {2, 3, 0, 1, 3, 2, 1, 0};
  for (long view : views) {
    // The user had scrolled down to the last row of the view left.
    list.EnsureVisible(59, FALSE);
    vltest::Pump();
    PaintStale(list.m_hWnd);
    list.SetView(view);
    CRect client;  // the view's own: its scroll bars may differ
    list.GetClientRect(&client);
    // The whole list waits to be painted again.
    CRect update, covered;
    // Has to be read before UpdateWindow below, which paints and so empties the region. FALSE asks
    // for the rectangle without having the background erased.
    ASSERT_TRUE(::GetUpdateRect(list.m_hWnd, &update, FALSE)) << "view " << view;
    covered.IntersectRect(&update, &client);
    EXPECT_TRUE(covered == client) << "view " << view << ": " << update.left << "," << update.top << " "
                                   << update.right << "," << update.bottom << " of " << client.right << ","
                                   << client.bottom;
    list.UpdateWindow();
    vltest::Pump();
    EXPECT_EQ(StalePixels(list.m_hWnd), 0) << "view " << view;

    CRect first;
    ASSERT_TRUE(list.GetItemRect(0, &first, LVIR_BOUNDS));
    CRect seen;
    EXPECT_TRUE(seen.IntersectRect(&first, &client)) << "view " << view;
    EXPECT_TRUE(seen == first) << "view " << view;  // wholly in sight
    // GetTopIndex tells something in the report and list views only; in the two icon views it
    // returns 0 whatever the scroll position, so the rectangle check above has to do there.
    if (view == 1 || view == 3)
      EXPECT_EQ(list.GetTopIndex(), 0) << "view " << view;
  }
}

// Keys as the keyboard gives them: key-down and key-up, with the shift state the key
// handling reads.
void PressKey(HWND wnd, UINT vk, bool shift, bool system)
{
  BYTE keys[256];
  ::GetKeyboardState(keys);
  // The high bit, 0x80, means that the key is down. Both the general Shift entry and the left one
  // are set, so that code asking for either sees the same state.
  keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
  // The layout of a key message's lParam: repeat count 1 in the low word, the scan code from bit
  // 16, and bit 24 for an extended key such as the menu key. The key-up adds bits 30 and 31, for a
  // key that was down and is being released.
  const LPARAM down = 1 | ((LPARAM)::MapVirtualKeyA(vk, 0) << 16) | (vk == VK_APPS ? (1 << 24) : 0);
  ::PostMessage(wnd, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, down);
  ::PostMessage(wnd, system ? WM_SYSKEYUP : WM_KEYUP, vk, down | (1u << 30) | (1u << 31));
  // The messages must be handled while Shift still counts as held, so the key is released after
  // this. When the key opens a menu, the pump does not return until the menu has closed.
  vltest::Pump();
  keys[VK_SHIFT] = keys[VK_LSHIFT] = 0;
  ::SetKeyboardState(keys);
}

// Chooses the first item of the first pop-up menu and records where it opened; closes any
// menu after it (there should be none), for a while, so that no test hangs in a menu.
RECT g_menuRect;
bool g_firstChosen = false;
void CALLBACK ChooseFirstThenCloseMenus(HWND, UINT, UINT_PTR timer, DWORD)
{
  HWND menu = ::FindWindowA("#32768", NULL);
  if (menu != NULL && ::IsWindowVisible(menu)) {
    // The first visible menu has its position recorded and its first item chosen. A menu found on
    // a later tick is closed without a choice, so it adds no command but has already been counted
    // by the hook.
    if (!g_firstChosen) {
      g_firstChosen = true;
      ::GetWindowRect(menu, &g_menuRect);
      ::PostMessage(menu, WM_KEYDOWN, VK_DOWN, 0);
      ::PostMessage(menu, WM_KEYDOWN, VK_RETURN, 0);
    } else {
      ::EndMenu();
    }
  }
  // Ticks are counted with or without a menu in sight, so the limit holds for the whole request:
  // the 41st tick, after about two seconds, ends the timer and whatever menu is open.
  if (++g_menuTicks > 40) {
    ::KillTimer(NULL, timer);
    ::EndMenu();
  }
}

// Runs one menu request and lets a second menu, if the list opened one, come and go.
void ExpectMenu(const std::function<void()>& request)
{
  // The callback keeps its state in globals, so they are reset before the timer starts; otherwise
  // a second request would find its first menu already marked as chosen.
  g_menuTicks = 0;
  g_firstChosen = false;
  ::SetRectEmpty(&g_menuRect);
  const UINT_PTR timer = ::SetTimer(NULL, 0, 50, ChooseFirstThenCloseMenus);
  request();
  // The timer is still running here, so a second menu that opens late meets the closing branch
  // instead of blocking the test.
  vltest::PumpFor(300);
  ::KillTimer(NULL, timer);
}

TEST_F(ListCtrlTest, TheMenuKeyAndShiftF10OpenTheMenuOnceAtTheFocusedRow)
{
  Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
  ASSERT_TRUE(list.SetPopUpMenu(IDM_TEST_POPUP));
  list.SetFocus();
  list.SetItemState(2, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  CRect label;
  ASSERT_TRUE(list.GetItemRect(2, &label, LVIR_LABEL));
  // The menu's rectangle is recorded in screen coordinates, so the row's label is converted before
  // the two are compared.
  list.ClientToScreen(&label);

  // Windows delivers F10 as a system key, hence the second case. The third sends the same
  // combination as an ordinary key, and the list must answer it in the same way.
  const struct {
    const char* name;
    UINT vk;
    bool shift, system;
  } keys[] = {
      {"menu key", VK_APPS, false, false},
      {"Shift+F10", VK_F10, true, true},
      {"Shift+F10 as a plain key", VK_F10, true, false},
  };
  int shown = 0;
  for (const auto& k : keys) {
    g_host->commands.clear();
    ExpectMenu([&] { PressKey(list.m_hWnd, k.vk, k.shift, k.system); });
    // The hook's counter runs on through the loop, so the expected value goes up by one per key:
    // 1, 2, 3. A menu opened a second time by the same key would make it run ahead.
    EXPECT_EQ(list.preProcessed, ++shown) << k.name;  // once, not again from the default handling
    EXPECT_TRUE(label.PtInRect(CPoint(g_menuRect.left, g_menuRect.top))) << k.name;
    ASSERT_EQ(g_host->commands.size(), 1u) << k.name;
    EXPECT_EQ(LOWORD(g_host->commands[0]), ID_TEST_OPEN) << k.name;
  }

  // With no row focused or selected the menu opens at the top of the list.
  list.SetItemState(-1, 0, LVIS_FOCUSED | LVIS_SELECTED);
  // Position (-1, -1) is how WM_CONTEXTMENU says that it came from the keyboard. There is no mouse
  // position to use, so the list must pick a place itself.
  ExpectMenu([&] { list.SendMessage(WM_CONTEXTMENU, (WPARAM)list.m_hWnd, MAKELPARAM(-1, -1)); });
  EXPECT_EQ(list.preProcessed, shown + 1);
  CRect client;
  list.GetClientRect(&client);
  list.ClientToScreen(&client);
  EXPECT_TRUE(client.PtInRect(CPoint(g_menuRect.left, g_menuRect.top)));
}

TEST_F(ListCtrlTest, ARealRightClickOpensTheMenuOnce)
{
  Fill({{"a", "1"}, {"b", "2"}});
  ASSERT_TRUE(list.SetPopUpMenu(IDM_TEST_POPUP));
  CRect row;
  ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_LABEL));
  const LPARAM at = MAKELPARAM(row.left + 4, (row.top + row.bottom) / 2);
  // A list view can report one right click twice, as NM_RCLICK and as WM_CONTEXTMENU, and either
  // could open the menu. One call of the hook and one command show that a single menu came up.
  ExpectMenu([&] {
    ::PostMessage(list.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::PostMessage(list.m_hWnd, WM_RBUTTONUP, 0, at);
    vltest::Pump();
  });
  EXPECT_EQ(list.preProcessed, 1);
  EXPECT_EQ(g_host->commands.size(), 1u);
}

/////////////////////////////////////////////////////////////////////////////
// Owner drawing

class CTestODList : public CODListCtrl
{
public:
  // The widths 60 and 80 are what the drawing tests count on: the cells run from 0 to 60 and from
  // 60 to 140.
  BOOL Initialize() override { return AddColumn("Name", 60) && AddColumn("Number", 80); }
  void DrawItemColumn(CDC* dc, const char* text, RECT* rect) override
  {
    // The cell is recorded before the base class draws it, so the entry holds the full text and
    // not one that drawing has shortened.
    drawn.push_back({text, *rect});
    CODListCtrl::DrawItemColumn(dc, text, rect);
  }
  BOOL Ellipsis(CDC* dc, char* text, int size, UINT width) { return CalcStringEllipsis(dc, text, size, width); }
  using CStdListCtrl::SetImageList;

  struct Drawn {
    std::string text;
    RECT rect;
  };
  std::vector<Drawn> drawn;
};

// A memory device context with a bitmap to draw on and the system font.
class CMemoryDC
{
public:
  CMemoryDC(int cx, int cy)
  {
    HDC screen = ::GetDC(NULL);
    dc.Attach(::CreateCompatibleDC(screen));
    // Made for the screen and not for the new memory context: a fresh memory context holds a
    // monochrome bitmap, and a bitmap compatible with it would have no colours to check.
    bitmap = ::CreateCompatibleBitmap(screen, cx, cy);
    ::ReleaseDC(NULL, screen);
    old = ::SelectObject(dc.m_hDC, bitmap);
    ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
  }
  // The original bitmap goes back in first, since a bitmap cannot be deleted while it is selected.
  // Detach takes the handle away from the CDC, whose destructor would otherwise delete it a second
  // time. The font is a stock object and needs no deletion.
  ~CMemoryDC()
  {
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc.Detach());
  }
  int Width(const char* text)
  {
    SIZE size;
    ::GetTextExtentPoint32A(dc.m_hDC, text, lstrlenA(text), &size);
    return size.cx;
  }
  CDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(ODListCtrlTest, EllipsisShortensOnlyWhatDoesNotFit)
{
  CTestODList list;
  CMemoryDC memory(10, 10);
  const char* full = "abcdefghijkl";
  // Widths are measured in the context that the shortening will use, so the cases hold for
  // whatever font the machine has.
  const int fullWidth = memory.Width(full);
  const int fourWidth = memory.Width("abcd...");
  const int oneWidth = memory.Width("a...");
  // Four pixels of the width are kept free: a text fits when it measures at most width - 4. Too
  // narrow even for one letter and the dots, the text stays whole. A buffer of 7 holds "abc...",
  // six characters and the terminator.
  struct Case {
    const char* name;
    int width;
    int bufferSize;
    const char* result;
  } cases[] = {
      {"fits exactly", fullWidth + 4, 256, full},
      {"one pixel short", fullWidth + 3, 256, nullptr},  // shortened: checked below
      {"room for four and the dots", fourWidth + 4, 256, "abcd..."},
      {"room for one and the dots", oneWidth + 4, 256, "a..."},
      {"narrower than one and the dots", oneWidth + 3, 256, full},
      {"no width at all", 0, 256, full},
      {"buffer too small for more", fullWidth, 7, "abc..."},
  };
  for (const Case& c : cases) {
    char text[256];
    strcpy(text, full);
    // TRUE is expected in the cases that leave the text unchanged too, so the result does not tell
    // whether anything was shortened.
    EXPECT_TRUE(list.Ellipsis(&memory.dc, text, c.bufferSize, (UINT)c.width)) << c.name;
    if (c.result != nullptr) {
      EXPECT_STREQ(text, c.result) << c.name;
    } else {
      const size_t length = strlen(text);
      ASSERT_GT(length, 3u) << c.name;
      EXPECT_STREQ(text + length - 3, "...") << c.name;
      EXPECT_EQ(strncmp(text, full, length - 3), 0) << c.name;
      EXPECT_LE(memory.Width(text), c.width - 4) << c.name;
    }
  }
}

// A bitmap with few colours stores the closest one it has. The expected system colour is rounded
// in the same way, so that it can be compared with what GetPixel returns.
COLORREF Near(CDC& dc, int colorIndex)
{
  return ::GetNearestColor(dc.m_hDC, ::GetSysColor(colorIndex));
}

class ODListCtrlDrawTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(10, 10, 400, 300), g_host,
                            kListId));
    ASSERT_TRUE(list.Initialize());
    list.AddItem(new CTestItem("first", "1"));
    list.AddItem(new CTestItem("second row with a long name", "22"));
  }
  // Calls DrawItem directly with the structure a list view would send, but onto a memory bitmap
  // whose pixels can be read. The row is 140 wide, the sum of both columns, and earlier records
  // are dropped so that drawn holds this call alone.
  void Draw(int index, UINT state, CMemoryDC& memory)
  {
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_LISTVIEW;
    draw.CtlID = kListId;
    draw.itemID = (UINT)index;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = list.m_hWnd;
    draw.hDC = memory.dc.m_hDC;
    draw.rcItem = {0, 0, 140, 16};
    list.drawn.clear();
    list.DrawItem(&draw);
  }
  CTestODList list;
};

TEST_F(ODListCtrlDrawTest, EachColumnIsDrawnInItsWidthInTheRowsColours)
{
  CMemoryDC memory(200, 16);
  // The row is selected in the control as well as in the state handed to DrawItem, so the check
  // holds whichever of the two the drawing goes by.
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  Draw(1, ODS_SELECTED, memory);
  ASSERT_EQ(list.drawn.size(), 2u);
  EXPECT_EQ(list.drawn[0].text, "second row with a long name");
  EXPECT_EQ(list.drawn[0].rect.left, 0);
  EXPECT_EQ(list.drawn[0].rect.right, 60);
  EXPECT_EQ(list.drawn[1].text, "22");
  EXPECT_EQ(list.drawn[1].rect.left, 60);
  EXPECT_EQ(list.drawn[1].rect.right, 140);
  // The cell is filled with the selection colour (opaque text); the colours are restored.
  EXPECT_EQ(::GetPixel(memory.dc.m_hDC, 130, 12), Near(memory.dc, COLOR_HIGHLIGHT));
  EXPECT_EQ(::GetPixel(memory.dc.m_hDC, 50, 14), Near(memory.dc, COLOR_HIGHLIGHT));

  Draw(0, 0, memory);
  EXPECT_EQ(::GetPixel(memory.dc.m_hDC, 130, 12), Near(memory.dc, COLOR_WINDOW));

  // With small images the first column's text starts after the image.
  HICON icons[] = {::LoadIcon(NULL, IDI_APPLICATION)};
  ASSERT_TRUE(list.SetImageList(1, icons, 1));
  Draw(0, 0, memory);
  ASSERT_EQ(list.drawn.size(), 2u);
  // The image is 16 pixels wide and one more separates it from the text, so the first cell starts
  // at 17. Its right edge and the second column do not move.
  EXPECT_EQ(list.drawn[0].rect.left, 17);
  EXPECT_EQ(list.drawn[0].rect.right, 60);
  EXPECT_EQ(list.drawn[1].rect.left, 60);

  // The list view itself has its rows drawn through the class.
  list.drawn.clear();
  list.Invalidate();
  list.UpdateWindow();
  vltest::Pump();
  EXPECT_FALSE(list.drawn.empty());
}

/////////////////////////////////////////////////////////////////////////////
// Shell file list

class CTestFileList : public CStdSysFileListCtrl
{
public:
  // The shell's icons come first, and a failure there leaves the list without columns, in which
  // state it takes no rows. The column order matches the item's GetColumnText: path, size, type.
  BOOL Initialize() override { return CStdSysFileListCtrl::Initialize() && AddColumn("File", 200) && AddColumn("Size", 60) && AddColumn("Type", 100); }
  using CStdSysFileListCtrl::GetShellIcons;
  using CStdSysFileListCtrl::GetShellIcons2;
};

// Writes a file of exactly the given size, replacing one left by an earlier run; the caller
// deletes it. The directory from GetTempPath ends in a backslash, so the name can follow at once.
std::string TempFile(const char* name, size_t size)
{
  char dir[MAX_PATH];
  ::GetTempPathA(sizeof dir, dir);
  std::string path = std::string(dir) + name;
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  std::string data(size, 'x');
  DWORD written = 0;
  ::WriteFile(file, data.data(), (DWORD)size, &written, NULL);
  ::CloseHandle(file);
  return path;
}

// The library's own text for a file of no known type, in this process's code page.
std::string NoTypeText()
{
  HMODULE library = ::GetModuleHandleA("VLCEXT32.dll");
  // Loaded as wide text and then converted, so a character the code page lacks is replaced by the
  // conversion, as it is in the text the library gets through the ANSI call.
  wchar_t wide[64] = L"";
  ::LoadStringW(library, 1, wide, 64);
  char text[128] = "";
  ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
  return text;
}

TEST(SysFileListTest, ItemsDescribeFilesAsTheShellDoes)
{
  HMODULE library = ::GetModuleHandleA("VLCEXT32.dll");
  ASSERT_TRUE(library != NULL);
  wchar_t wide[16] = L"";
  ASSERT_GT(::LoadStringW(library, 1, wide, 16), 0);
  // Compared as wide text, because the process's code page may not be able to hold these
  // characters.
  EXPECT_EQ(std::wstring(wide), std::wstring(L"\u4e0d\u53ef\u7528"));

  const std::string path = TempFile("vl_listview_sample.txt", 1234);
  CStdSysFileListCtrlItem item(path.c_str());
  EXPECT_EQ(std::string(item.GetName()), path);
  EXPECT_EQ(item.GetSize(), 1234u);
  SHFILEINFOA shell = {};
  ::SHGetFileInfoA(path.c_str(), 0, &shell, sizeof shell, SHGFI_TYPENAME);
  EXPECT_EQ(std::string(item.GetType()), shell.szTypeName[0] ? std::string(shell.szTypeName) : NoTypeText());
  SHFILEINFOA icon = {};
  ASSERT_TRUE(::SHGetFileInfoA(path.c_str(), 0, &icon, sizeof icon, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  // The index is a position in the system's small image list, which is why the query here uses the
  // same flags as the item's constructor.
  EXPECT_EQ(item.GetImageIndex(), icon.iIcon);

  EXPECT_EQ(std::string(item.GetColumnText(0)), path);
  EXPECT_STREQ(item.GetColumnText(1), "1234");
  EXPECT_EQ(std::string(item.GetColumnText(2)), std::string(item.GetType()));
  EXPECT_STREQ(item.GetColumnText(3), "");

  CStdSysFileListCtrlItem copy(item);
  EXPECT_EQ(copy.GetName(), item.GetName());
  EXPECT_EQ(copy.GetSize(), item.GetSize());
  EXPECT_EQ(copy.GetType(), item.GetType());
  EXPECT_EQ(copy.GetImageIndex(), item.GetImageIndex());

  // Neither the type query nor the file search finds this path, so the constructor falls back to
  // the library's text for the type and leaves the size at 0.
  CStdSysFileListCtrlItem missing("C:\\no such folder\\no such file.xyz");
  EXPECT_EQ(missing.GetSize(), 0u);
  EXPECT_EQ(std::string(missing.GetType()), NoTypeText());
  EXPECT_STREQ(missing.GetColumnText(1), "0");

  copy = missing;
  EXPECT_EQ(copy.GetName(), missing.GetName());
  EXPECT_EQ(copy.GetSize(), 0u);
  EXPECT_EQ(copy.GetType(), missing.GetType());
  ::DeleteFileA(path.c_str());
}

TEST(SysFileListTest, ListsFilesWithCopiesOfTheShellsImageLists)
{
  const std::string path = TempFile("vl_listview_list.txt", 77);
  // The counter is static and shared by all file lists, so the test compares it with the value
  // found at the start instead of a fixed number.
  const UINT loads = CStdSysFileListCtrl::m_uilRefCount;
  CTestFileList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 400, 300), g_host, kListId));
  EXPECT_FALSE(list.AddItem(""));
  EXPECT_FALSE(list.AddItem((const char*)NULL));
  // The item is built before the list refuses it. AddItem sees that the row count has not changed,
  // deletes the item and returns FALSE.
  EXPECT_FALSE(list.AddItem(path.c_str()));  // no columns yet: nothing added, nothing kept
  EXPECT_EQ(list.GetItemCount(), 0);

  ASSERT_TRUE(list.Initialize());
  EXPECT_EQ(CStdSysFileListCtrl::m_uilRefCount, loads + 1);
  ASSERT_TRUE(list.AddItem(path.c_str()));
  ASSERT_TRUE(list.AddItem("C:\\no such file.xyz"));
  EXPECT_EQ(list.GetItemText(0, 0), CString(path.c_str()));
  EXPECT_EQ(list.GetItemText(0, 1), CString("77"));
  EXPECT_EQ(list.GetItemText(1, 1), CString("0"));
  EXPECT_EQ(std::string(list.GetItemText(1, 2)), NoTypeText());

  // The list view shows copies of the system lists, index for index.
  SHFILEINFOA info = {};
  char windows[MAX_PATH];
  ::GetWindowsDirectoryA(windows, sizeof windows);
  HIMAGELIST systemSmall = (HIMAGELIST)::SHGetFileInfoA(windows, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  HIMAGELIST systemLarge = (HIMAGELIST)::SHGetFileInfoA(windows, 0, &info, sizeof info, SHGFI_SYSICONINDEX);
  HIMAGELIST small = ListView_GetImageList(list.m_hWnd, LVSIL_SMALL);
  HIMAGELIST large = ListView_GetImageList(list.m_hWnd, LVSIL_NORMAL);
  ASSERT_TRUE(small != NULL && large != NULL);
  EXPECT_NE(small, systemSmall);
  EXPECT_NE(large, systemLarge);
  EXPECT_GE(ImageList_GetImageCount(small), 1);
  EXPECT_GE(ImageList_GetImageCount(large), 1);
  // The item's index was given for the system list and is used unchanged with the copy. That works
  // because the copy keeps each image at its original index, so the index must lie within the
  // copy's count.
  const int imageOfFile = list.GetListItem(0)->GetImageIndex();
  EXPECT_LT(imageOfFile, ImageList_GetImageCount(small));
  int cx = 0, cy = 0, sx = 0, sy = 0;
  ImageList_GetIconSize(small, &cx, &cy);
  ImageList_GetIconSize(systemSmall, &sx, &sy);
  EXPECT_EQ(cx, sx);
  EXPECT_EQ(cy, sy);

  // Asked again, the control gives its copies again; refreshed, it makes new ones.
  EXPECT_TRUE(list.GetShellIcons());
  // Both copies exist by now, so GetShellIcons puts the same ones back without copying, but still
  // raises the counter. GetShellIcons2 below copies again and raises it once more, which makes
  // three loads in total.
  EXPECT_EQ(ListView_GetImageList(list.m_hWnd, LVSIL_SMALL), small);
  EXPECT_TRUE(list.GetShellIcons2());
  EXPECT_EQ(CStdSysFileListCtrl::m_uilRefCount, loads + 3);
  // Compared with null and not with the earlier handle: the old list has been destroyed, and
  // Windows may give its handle value to the new one.
  EXPECT_NE(ListView_GetImageList(list.m_hWnd, LVSIL_SMALL), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(ListView_GetImageList(list.m_hWnd, LVSIL_SMALL)),
            ImageList_GetImageCount(systemSmall));

  list.DestroyWindow();
  // Destroying the window lowers the counter by one, however many loads the control made: three up
  // and one down leave two above the starting value.
  EXPECT_EQ(CStdSysFileListCtrl::m_uilRefCount, loads + 2);
  ::DeleteFileA(path.c_str());
}

}  // namespace
