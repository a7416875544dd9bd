// The phone panel's parts: the dial history kept in the registry, the tab pages built from
// dialog templates, and the please-wait notice of a reception waiting for the line steward.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <cfgids.h>
#include <vlfapi32.h>
#include <simapi.h>
#include <vlpcfg.h>

#include "guitest.h"
#include "mainapp.h"
#include "mainenv.h"
#include "mainframe.h"
#include "pleasewait.h"
#include "phoneres.h"
#include "resource.h"

namespace {

const char kLastDialed[] = "Phone\\LastDialed";

std::string Stored(int i) {
  char name[8];
  snprintf(name, sizeof name, "%02i", i);
  return (const char*)GetPrivateConfigString(HKEY_LOCAL_MACHINE, kLastDialed, name, "");
}

std::string Entry(CDialComboBox& box, int i) {
  CString text;
  box.GetLBText(i, text);
  return (const char*)text;
}

class PanelParts : public ::testing::Test {
 protected:
  void SetUp() override {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-panel");
    BuildProgramTitles();
    ASSERT_TRUE(vltest::WaitForDesktop());
    SetConfigOption(CFG_VOICE_FEATURES, 2, 0);
  }
  void TearDown() override { Close(); }
  CPhonePanel& Open() {
    frame_ = new CMainFrameDialog;
    EXPECT_TRUE(frame_->Create());
    hwnd_ = frame_->GetSafeHwnd();
    vltest::Pump();
    return frame_->GetPanel();
  }
  void Close() {
    if (hwnd_ != NULL && IsWindow(hwnd_)) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    hwnd_ = NULL;
    vltest::Pump();
  }
  CMainFrameDialog* frame_ = NULL;
  HWND hwnd_ = NULL;
};

TEST_F(PanelParts, DialHistoryKeepsTheTwentyNewestNumbers) {
  CDialComboBox& box = Open().GetDialCombo();
  for (int i = 1; i <= 21; ++i) box.InsertAt(0, ("555-01" + std::to_string(10 + i)).c_str());
  box.InsertAt(0, "555-0131");  // the same number again is a second entry
  ASSERT_EQ(box.GetCount(), 20);
  EXPECT_EQ(Entry(box, 0), "555-0131");
  EXPECT_EQ(Entry(box, 1), "555-0131");
  EXPECT_EQ(Entry(box, 19), "555-0113");  // 555-0111 and 555-0112 dropped out
  Close();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Stored(i), i == 0 ? "555-0131" : "555-01" + std::to_string(32 - i)) << i;

  // Loaded again in list order.
  CDialComboBox& again = Open().GetDialCombo();
  ASSERT_EQ(again.GetCount(), 20);
  EXPECT_EQ(Entry(again, 0), "555-0131");
  EXPECT_EQ(Entry(again, 19), "555-0113");
  EXPECT_EQ(again.GetEntryCount(), 20);
  // A full list drops its last entry when a number is appended too.
  again.Append("555-9999");
  EXPECT_EQ(again.GetCount(), 20);
  EXPECT_EQ(Entry(again, 19), "555-9999");
}

// A shorter list saved over a longer one leaves no old numbers behind it.
TEST_F(PanelParts, SavingAShorterHistoryEmptiesTheValuesBeyondIt) {
  for (int i = 0; i < 20; ++i) {
    char name[8];
    snprintf(name, sizeof name, "%02i", i);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, kLastDialed, name, ("old " + std::to_string(i)).c_str());
  }
  CDialComboBox& box = Open().GetDialCombo();
  ASSERT_EQ(box.GetCount(), 20);
  while (box.GetCount() > 3) box.DeleteString(3);
  Close();
  EXPECT_EQ(Stored(0), "old 0");
  EXPECT_EQ(Stored(2), "old 2");
  for (int i = 3; i < 20; ++i) EXPECT_EQ(Stored(i), "") << i;
  EXPECT_EQ(Open().GetDialCombo().GetCount(), 3);
}

TEST_F(PanelParts, DialEditRemembersTheCaretAndPassesEnterOn) {
  CPhonePanel& panel = Open();
  CDialComboBox& box = panel.GetDialCombo();
  box.SetText("5551234");
  SetFocus(panel.GetTabs().GetHeader(0)->GetSafeHwnd());  // the keypad has the focus
  box.SetCaret(3);
  EXPECT_EQ(box.GetSelection(), DWORD(MAKELONG(3, 3)));
  box.SetCaret(99);  // beyond the text: ignored
  EXPECT_EQ(box.GetSelection(), DWORD(MAKELONG(3, 3)));
  box.GetEdit().SetFocus();
  box.GetEdit().SendMessage(EM_SETSEL, 1, 4);
  EXPECT_EQ(box.GetSelection(), DWORD(MAKELONG(1, 4)));
  // The focus moves on: the selection is remembered.
  SetFocus(panel.GetTabs().GetHeader(0)->GetSafeHwnd());
  EXPECT_EQ(box.GetSelection(), DWORD(MAKELONG(1, 4)));
  EXPECT_EQ(box.GetEdit().SendMessage(WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

TEST_F(PanelParts, TabPagesAreBuiltFromTheirTemplatesOneAtATime) {
  CTabWindow& tabs = Open().GetTabs();
  ASSERT_EQ(tabs.GetPageCount(), 2);
  EXPECT_EQ(tabs.GetSelectedPage(), 0);
  std::vector<HWND> speed = tabs.GetPageControls(0);
  ASSERT_EQ(speed.size(), 16u);  // eight buttons, then their eight labels (under them)
  EXPECT_EQ(GetDlgCtrlID(speed[0]), IDC_SPEED_FIRST);
  EXPECT_EQ(GetDlgCtrlID(speed[7]), IDC_SPEED_FIRST + 7);
  EXPECT_EQ(GetDlgCtrlID(speed[8]), IDC_SPEED_FIRST + 8);
  EXPECT_TRUE(IsWindowVisible(speed[0]));
  EXPECT_EQ(GetParent(speed[0]), tabs.GetParent()->GetSafeHwnd());
  // The two columns of buttons stand apart, as built (each control a little wider than its
  // template).
  for (int row = 0; row < 4; ++row) {
    RECT left, right, both;
    GetWindowRect(speed[row], &left);
    GetWindowRect(speed[row + 4], &right);
    EXPECT_FALSE(IntersectRect(&both, &left, &right)) << "row " << row << ": " << left.right << " > " << right.left;
  }
  maintest::Shot(hwnd_, "tab-speeddial");

  // Right arrow: the phone-book page is built and the speed-dial buttons are destroyed.
  HWND header0 = tabs.GetHeader(0)->GetSafeHwnd();
  SetFocus(header0);
  vltest::SendKeys(header0, "{RIGHT}");
  EXPECT_EQ(tabs.GetSelectedPage(), 1);
  EXPECT_FALSE(IsWindow(speed[0]));
  EXPECT_TRUE(tabs.GetPageControls(0).empty());
  std::vector<HWND> book = tabs.GetPageControls(1);
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(GetDlgCtrlID(book[1]), IDC_PHONEBOOK_LIST);
  EXPECT_TRUE(IsWindowVisible(book[1]));
  EXPECT_TRUE(GetWindowLongA(tabs.GetHeader(1)->GetSafeHwnd(), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongA(header0, GWL_STYLE) & WS_TABSTOP);
  maintest::Shot(hwnd_, "tab-phonebook");

  // Right arrow on the last tab wraps to the first; the buttons come back with their texts.
  vltest::SendKeys(tabs.GetHeader(1)->GetSafeHwnd(), "{RIGHT}");
  EXPECT_EQ(tabs.GetSelectedPage(), 0);
  speed = tabs.GetPageControls(0);
  ASSERT_EQ(speed.size(), 16u);
  EXPECT_TRUE(IsWindowVisible(speed[2]));
  EXPECT_TRUE(tabs.GetPageControls(1).empty());
  // Left arrow on the first tab wraps to the last.
  vltest::SendKeys(tabs.GetHeader(0)->GetSafeHwnd(), "{LEFT}");
  EXPECT_EQ(tabs.GetSelectedPage(), 1);
}

// Tab goes from the panel's last control to the selected tab and on to the page's controls.
TEST_F(PanelParts, TabVisitsTheSelectedTabAndThenThePage) {
  for (int i = 0; i < 8; ++i) {  // a slot with a number has its button enabled
    const std::string name = "0" + std::to_string(i);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "PhoneBookUI\\SpeedDial\\Name", name.c_str(), ("Slot " + name).c_str());
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, "PhoneBookUI\\SpeedDial\\Number", name.c_str(), "555");
  }
  CPhonePanel& panel = Open();
  std::vector<HWND> stops = vltest::TabStops(hwnd_);
  size_t header = 0;
  while (header < stops.size() && stops[header] != panel.GetTabs().GetHeader(0)->GetSafeHwnd()) ++header;
  ASSERT_LT(header + 8, stops.size());
  EXPECT_EQ(GetDlgCtrlID(stops[header - 1]), IDC_MICROPHONE_LEVEL);
  EXPECT_EQ(GetDlgCtrlID(stops[header + 1]), IDC_SPEED_FIRST);
  EXPECT_EQ(GetDlgCtrlID(stops[header + 8]), IDC_SPEED_FIRST + 7);
}

TEST_F(PanelParts, TabsTellTheOwnerWhichPageGoesAndComes) {
  struct Owner : CDialog {
    std::vector<std::pair<UINT, WPARAM>> heard;
    BOOL OnWndMsg(UINT m, WPARAM w, LPARAM l, LRESULT* r) override {
      if (m == WM_TAB_PAGE_HIDING || m == WM_TAB_PAGE_SHOWN) heard.push_back({m, w});
      return CDialog::OnWndMsg(m, w, l, r);
    }
  } owner;
  Open();
  ASSERT_TRUE(owner.Create(IDD_PHONE_PANEL, frame_));
  CTabWindow tabs;
  ASSERT_TRUE(tabs.Attach(IDC_TAB_PLACEHOLDER, &owner));
  ASSERT_TRUE(tabs.AddPage(TAB_PAGE{IDD_PAGE_SPEEDDIAL, "Speed Dial"}));
  ASSERT_TRUE(tabs.AddPage(TAB_PAGE{IDD_PAGE_PHONEBOOK, "Phonebook"}));
  EXPECT_FALSE(tabs.AddPage(TAB_PAGE{4711, "Missing"}));  // no such template
  EXPECT_EQ(tabs.GetPageCount(), 2);
  tabs.SendMessage(WM_TAB_CLICKED, 101, 0);
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_TAB_PAGE_SHOWN, IDD_PAGE_SPEEDDIAL}, {WM_TAB_PAGE_HIDING, IDD_PAGE_SPEEDDIAL},
      {WM_TAB_PAGE_SHOWN, IDD_PAGE_PHONEBOOK}};
  EXPECT_EQ(owner.heard, expected);
  owner.DestroyWindow();
}

TEST_F(PanelParts, PleaseWaitNoticeOnlyRecordsCancel) {
  CPleaseWaitDialog notice(IDD_WAIT_DIAL, NULL);
  ASSERT_NE(notice.GetSafeHwnd(), (HWND)NULL);
  EXPECT_TRUE(IsWindowVisible(notice.GetSafeHwnd()));
  EXPECT_EQ(vltest::GetText(notice.GetSafeHwnd()), "Vellora");
  EXPECT_EQ(vltest::GetText(notice.GetSafeHwnd(), IDC_WAIT_TEXT), "Please wait while Line Steward is initialized for dialing.");
  maintest::Shot(notice.GetSafeHwnd(), "please-wait");
  EXPECT_FALSE(notice.IsCancelled());
  vltest::SendKeys(notice.GetSafeHwnd(), "{ESC}");
  EXPECT_TRUE(notice.IsCancelled());
  EXPECT_TRUE(IsWindow(notice.GetSafeHwnd()));  // it stays until its owner ends it
}

// The manual reception waiting for the line steward shows its notice; Cancel gives it up.
TEST_F(PanelParts, AReceptionWaitingForTheLineStewardShowsItsNotice) {
  ASSERT_NE(FapiGetState(NULL, 0, 0), 0);
  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "", 0);
  vltest::MessageBoxRecorder boxes;  // the panel warns when it opens
  CPhonePanel& panel = Open();
  SendMessageA(hwnd_, WM_COMMAND, ID_MANUAL_RECEIVE, 0);
  EXPECT_TRUE(panel.HasPendingReceive());
  SimSetState(1, 2);  // the engine is being initialized
  panel.OnSecondTick();
  SimSetState(0, 0);
  ASSERT_NE(panel.GetWaitNotice(), (CPleaseWaitDialog*)NULL);
  HWND notice = panel.GetWaitNotice()->GetSafeHwnd();
  EXPECT_EQ(vltest::GetText(notice, IDC_WAIT_TEXT),
            "Please wait while Line Steward is initialized for answering the phone.");
  SendMessageA(notice, WM_COMMAND, IDCANCEL, 0);
  SimSetState(1, 2);
  EXPECT_TRUE(vltest::PumpUntil([&] { return !panel.HasPendingReceive(); }, 5000));
  SimSetState(0, 0);
  EXPECT_FALSE(IsWindow(notice));
}

}  // namespace
