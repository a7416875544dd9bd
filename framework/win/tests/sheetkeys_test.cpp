// The keyboard interface of property sheets, driven through the sheet's own modal loop as a
// user's keys arrive: Ctrl+Tab and Ctrl+Shift+Tab between pages with the focus following onto
// the new page (or staying on the tabs), Tab, Space, mnemonics with and without Alt, typing
// that lands in the visible page, Enter and Escape. Every step is a timer tick of the modal
// loop, so a key that hangs the dialog manager stops the steps; a watchdog then fails the run
// instead of leaving it spinning.
#include "afxdlgs.h"
#include "afxcmn.h"
#include "guitest.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class CKeysFirstPage : public CPropertyPage {
 public:
  CKeysFirstPage() : CPropertyPage(IDD_KEYS_FIRST) {}
  CString m_strName;
  int m_nLoud = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_KEYS_NAME, m_strName);
    DDX_Check(pDX, IDC_KEYS_LOUD, m_nLoud);
  }
};

class CKeysSecondPage : public CPropertyPage {
 public:
  CKeysSecondPage() : CPropertyPage(IDD_KEYS_SECOND) {}
  CString m_strCode;
  int m_nRemind = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Check(pDX, IDC_KEYS_REMIND, m_nRemind);
    DDX_Text(pDX, IDC_KEYS_CODE, m_strCode);
  }
};

// Fails the whole run when the UI thread stops answering: a hung modal loop never returns
// to the test.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }
  void Alive(const char* where) {
    where_ = where;
    ticks_++;
  }

 private:
  void Watch() {
    unsigned last = ticks_;
    int idle = 0;
    while (!stop_) {
      ::Sleep(100);
      if (ticks_ != last) {
        last = ticks_;
        idle = 0;
      } else if (++idle >= 300) {
        std::fprintf(stderr, "The sheet stopped answering after step '%s'.\n", where_.load());
        std::fflush(stderr);
        ::TerminateProcess(::GetCurrentProcess(), 3);
      }
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> ticks_{0};
  std::atomic<const char*> where_{"start"};
  std::thread thread_;
};

// One step of a script: it checks what the keys of the step before did, then posts keys.
struct Step {
  const char* name;
  std::function<void(HWND)> run;
};

struct Script {
  std::vector<Step> steps;
  size_t next = 0;
  Watchdog* watchdog = nullptr;
  CPropertySheet* sheet = nullptr;
};
Script* g_pScript = nullptr;

void SetModifiers(bool bCtrl, bool bShift) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = bCtrl ? 0x80 : 0;
  keys[VK_SHIFT] = keys[VK_LSHIFT] = bShift ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

// Each tick of the loop's timer comes after every key posted before it was handled (timer
// messages come last), so the next step sees the keys' effect.
void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR nID, DWORD) {
  Script* s = g_pScript;
  if (s == nullptr) return;
  HWND hSheet = s->sheet->GetSafeHwnd();
  if (hSheet == NULL || !::IsWindowVisible(hSheet)) return;
  SetModifiers(false, false);
  if (s->next >= s->steps.size()) {
    ::KillTimer(NULL, nID);
    if ((HWND)::SendMessageA(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0) != NULL) ::PostMessageA(hSheet, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  const Step& step = s->steps[s->next++];
  s->watchdog->Alive(step.name);
  SCOPED_TRACE(step.name);
  step.run(hSheet);
}

// Runs the sheet modally with the script; nStepsRun, when given, receives how many steps ran
// (a script that ends the sheet stops early), else every step must have run.
INT_PTR RunScript(CPropertySheet& sheet, std::vector<Step> steps, size_t* pnStepsRun = nullptr) {
  Watchdog watchdog;
  Script script{std::move(steps), 0, &watchdog, &sheet};
  g_pScript = &script;
  UINT_PTR nTimer = ::SetTimer(NULL, 0, 40, ScriptTimer);
  INT_PTR nResult = sheet.DoModal();
  ::KillTimer(NULL, nTimer);
  g_pScript = nullptr;
  SetModifiers(false, false);
  if (pnStepsRun != nullptr) *pnStepsRun = script.next;
  else EXPECT_EQ(script.steps.size(), script.next) << "the sheet ended before its script did";
  return nResult;
}

// Posts a key stroke to the focus as the system queues a user's key: down, then up. The
// loop translates it into characters.
void PostKey(UINT vk, bool bAlt = false) {
  HWND hFocus = ::GetFocus();
  ASSERT_NE(nullptr, hFocus);
  LPARAM lScan = (LPARAM)::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) << 16;
  LPARAM lAlt = bAlt ? (1 << 29) : 0;
  ::PostMessageA(hFocus, bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | lScan | lAlt);
  ::PostMessageA(hFocus, bAlt ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | lScan | lAlt | 0xC0000000);
}

void PostCtrlTab(bool bShift) {
  SetModifiers(true, bShift);
  PostKey(VK_TAB);
}

void Type(const char* text) {
  for (const char* p = text; *p; ++p) PostKey((UINT)::VkKeyScanA(*p) & 0xFF);
}

HWND TabControl(HWND hSheet) { return (HWND)::SendMessageA(hSheet, PSM_GETTABCONTROL, 0, 0); }

struct SheetKeysTest : public ::testing::Test {
  SheetKeysTest() : sheet("Keys") {
    sheet.AddPage(&first);
    sheet.AddPage(&second);
  }
  HWND FirstItem(int nID) { return ::GetDlgItem(first.m_hWnd, nID); }
  HWND SecondItem(int nID) { return ::GetDlgItem(second.m_hWnd, nID); }
  CKeysFirstPage first;
  CKeysSecondPage second;
  CPropertySheet sheet;
};

TEST_F(SheetKeysTest, PagesAreControlParentChildrenOfTheSheet) {
  INT_PTR nResult = RunScript(sheet, {{"styles", [&](HWND h) {
                                         LONG_PTR style = ::GetWindowLongPtrA(first.m_hWnd, GWL_STYLE);
                                         LONG_PTR exStyle = ::GetWindowLongPtrA(first.m_hWnd, GWL_EXSTYLE);
                                         EXPECT_EQ(h, ::GetParent(first.m_hWnd));
                                         EXPECT_TRUE(style & WS_CHILD);
                                         EXPECT_FALSE(style & (WS_POPUP | WS_CAPTION | WS_DISABLED));
                                         EXPECT_TRUE(exStyle & WS_EX_CONTROLPARENT);
                                         EXPECT_TRUE(::GetWindowLongPtrA(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
                                       }}});
  EXPECT_EQ(IDCANCEL, nResult);
}

TEST_F(SheetKeysTest, CtrlTabTakesTheFocusToTheNewPageAndTypingLandsThere) {
  INT_PTR nResult = RunScript(
      sheet,
      {
          {"opened",
           [&](HWND) {
             EXPECT_EQ(FirstItem(IDC_KEYS_NAME), ::GetFocus());
             Type("ab");
           }},
          {"typed on the first page",
           [&](HWND) {
             EXPECT_EQ("ab", vltest::GetText(first.m_hWnd, IDC_KEYS_NAME));
             PostCtrlTab(false);
           }},
          {"Ctrl+Tab",
           [&](HWND h) {
             EXPECT_EQ(second.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
             EXPECT_EQ(SecondItem(IDC_KEYS_REMIND), ::GetFocus());
             Type("x");  // no mnemonic anywhere: nothing happens
             PostKey(VK_SPACE);
           }},
          {"letter and Space on the second page",
           [&](HWND) {
             EXPECT_TRUE(vltest::IsChecked(second.m_hWnd, IDC_KEYS_REMIND));
             EXPECT_EQ("ab", vltest::GetText(first.m_hWnd, IDC_KEYS_NAME));
             PostKey(VK_TAB);
           }},
          {"Tab",
           [&](HWND) {
             EXPECT_EQ(SecondItem(IDC_KEYS_CODE), ::GetFocus());
             Type("7");
           }},
          {"typed on the second page",
           [&](HWND) {
             EXPECT_EQ("7", vltest::GetText(second.m_hWnd, IDC_KEYS_CODE));
             EXPECT_EQ("ab", vltest::GetText(first.m_hWnd, IDC_KEYS_NAME));
             PostCtrlTab(true);
           }},
          {"Ctrl+Shift+Tab",
           [&](HWND h) {
             EXPECT_EQ(first.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
             EXPECT_EQ(FirstItem(IDC_KEYS_NAME), ::GetFocus());
             PostKey('L', true);
           }},
          {"Alt+L",
           [&](HWND) {
             EXPECT_TRUE(vltest::IsChecked(first.m_hWnd, IDC_KEYS_LOUD));
             EXPECT_EQ(FirstItem(IDC_KEYS_LOUD), ::GetFocus());
             // A plain letter on a check box is a mnemonic too; the hidden page's are not.
             Type("r");
           }},
          {"a hidden page's mnemonic",
           [&](HWND) {
             EXPECT_TRUE(vltest::IsChecked(second.m_hWnd, IDC_KEYS_REMIND));  // as Space left it
             EXPECT_EQ(FirstItem(IDC_KEYS_LOUD), ::GetFocus());
             Type("n");
           }},
          {"plain mnemonic letter",
           [&](HWND) {
             EXPECT_EQ(FirstItem(IDC_KEYS_NAME), ::GetFocus());
             EXPECT_EQ("ab", vltest::GetText(first.m_hWnd, IDC_KEYS_NAME));
             ::SetFocus(TabControl(sheet.m_hWnd));  // as a click on a tab does
             PostCtrlTab(false);
           }},
          {"Ctrl+Tab on the tabs",
           [&](HWND h) {
             EXPECT_EQ(second.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
             EXPECT_EQ(TabControl(h), ::GetFocus());
             PostKey(VK_SPACE);
             Type("e");  // the tabs take letters themselves
           }},
          {"Space and a letter on the tabs",
           [&](HWND h) {
             EXPECT_EQ(second.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
             EXPECT_EQ(TabControl(h), ::GetFocus());
             EXPECT_EQ("7", vltest::GetText(second.m_hWnd, IDC_KEYS_CODE));
             PostKey('E', true);
           }},
          {"Alt+E on the tabs",
           [&](HWND h) {
             EXPECT_EQ(SecondItem(IDC_KEYS_CODE), ::GetFocus());  // Cod&e
             vltest::Click(h, IDOK);
           }},
      });
  EXPECT_EQ(IDOK, nResult);
  EXPECT_STREQ("ab", first.m_strName);
  EXPECT_EQ(1, first.m_nLoud);
  EXPECT_STREQ("7", second.m_strCode);
  EXPECT_EQ(1, second.m_nRemind);
}

// A program that puts the focus on a control of a hidden page: the next key does not change
// that control, nor hang, and the focus comes back to the page on show.
TEST_F(SheetKeysTest, KeysForAControlOfAHiddenPageAreDroppedAndTheFocusComesBack) {
  INT_PTR nResult = RunScript(sheet, {
                                         {"opened", [&](HWND) { PostCtrlTab(false); }},
                                         {"second page created", [&](HWND) { PostCtrlTab(true); }},
                                         {"back on the first page",
                                          [&](HWND h) {
                                            EXPECT_EQ(first.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
                                            ::SetFocus(SecondItem(IDC_KEYS_CODE));
                                            Type("r");
                                          }},
                                         {"typed",
                                          [&](HWND) {
                                            EXPECT_EQ("", vltest::GetText(second.m_hWnd, IDC_KEYS_CODE));
                                            EXPECT_FALSE(vltest::IsChecked(second.m_hWnd, IDC_KEYS_REMIND));
                                            EXPECT_EQ(FirstItem(IDC_KEYS_NAME), ::GetFocus());
                                            Type("s");
                                          }},
                                         {"typed again",
                                          [&](HWND) { EXPECT_EQ("s", vltest::GetText(first.m_hWnd, IDC_KEYS_NAME)); }},
                                     });
  EXPECT_EQ(IDCANCEL, nResult);
}

// Tab walks the page's controls and on to the sheet's buttons without losing the sheet;
// Space and letters on a button neither hang nor reach a control of the hidden page.
TEST_F(SheetKeysTest, TabThenSpaceOrALetterKeepsTheSheetAnswering) {
  std::vector<Step> steps;
  steps.push_back({"opened", [&](HWND) { PostKey(VK_TAB); }});
  steps.push_back({"Tab to the check box", [&](HWND) {
                     EXPECT_EQ(FirstItem(IDC_KEYS_LOUD), ::GetFocus());
                     PostKey(VK_SPACE);
                     Type("q");
                   }});
  steps.push_back({"Space and a letter on the check box", [&](HWND) {
                     EXPECT_TRUE(vltest::IsChecked(first.m_hWnd, IDC_KEYS_LOUD));
                     PostKey(VK_TAB);
                   }});
  // On through the sheet's own buttons and tabs, a letter at each stop but the edit, round
  // to the page again.
  std::vector<HWND> visited;
  auto isEdit = [](HWND hWnd) {
    char szClass[16] = "";
    ::GetClassNameA(hWnd, szClass, sizeof(szClass));
    return lstrcmpiA(szClass, "Edit") == 0;
  };
  for (int i = 0; i < 6; i++) {
    steps.push_back({"Tab and a letter", [&](HWND h) {
                       HWND hFocus = ::GetFocus();
                       EXPECT_TRUE(hFocus != NULL && ::IsChild(h, hFocus) && ::IsWindowVisible(hFocus));
                       visited.push_back(hFocus);
                       if (!isEdit(hFocus)) Type("q");
                       PostKey(VK_TAB);
                     }});
  }
  steps.push_back({"around", [&](HWND h) {
                     EXPECT_EQ(first.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
                     EXPECT_NE(visited.end(), std::find(visited.begin(), visited.end(), ::GetDlgItem(h, IDOK)));
                     EXPECT_NE(visited.end(), std::find(visited.begin(), visited.end(), TabControl(h)));
                     EXPECT_NE(visited.end(), std::find(visited.begin(), visited.end(), FirstItem(IDC_KEYS_NAME)));
                     EXPECT_EQ("", vltest::GetText(first.m_hWnd, IDC_KEYS_NAME));
                     EXPECT_EQ("", vltest::GetText(second.m_hWnd, IDC_KEYS_CODE));
                   }});
  INT_PTR nResult = RunScript(sheet, std::move(steps));
  EXPECT_EQ(IDCANCEL, nResult);
}

// A page with a bar of four view buttons in one check group after its own controls.
class CKeysToolbarPage : public CKeysFirstPage {
 public:
  CToolBarCtrl m_toolbar;
  std::vector<UINT> m_commands;

 protected:
  BOOL OnInitDialog() override {
    CKeysFirstPage::OnInitDialog();
    m_toolbar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                     CRect(200, 40, 300, 66), this, IDC_VIEW_TOOLBAR);
    m_toolbar.SetButtonSize(CSize(24, 22));
    TBBUTTON buttons[5] = {};
    for (int i = 0; i < 5; i++) {
      buttons[i].iBitmap = I_IMAGENONE;
      buttons[i].idCommand = ID_VIEW_FIRST + i;
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = TBSTYLE_CHECKGROUP;
    }
    buttons[4].fsState = 0;  // cannot be pressed: the keys pass over it
    m_toolbar.AddButtons(5, buttons);
    m_toolbar.CheckButton(ID_VIEW_FIRST + 3);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) >= ID_VIEW_FIRST && LOWORD(wParam) < ID_VIEW_FIRST + 5) {
      m_commands.push_back(LOWORD(wParam));
      return TRUE;
    }
    return CKeysFirstPage::OnCommand(wParam, lParam);
  }
};

// The button the keyboard marks shows as the bar's hot item.
int HotItem(CToolBarCtrl& bar) { return (int)bar.SendMessage(TB_GETHOTITEM); }

TEST(SheetKeys, ToolbarIsATabStopWhoseButtonsTheArrowsAndSpaceOrEnterPress) {
  CKeysToolbarPage page;
  CPropertySheet sheet("Keys");
  sheet.AddPage(&page);
  HWND hBar = NULL;
  INT_PTR nResult = RunScript(
      sheet,
      {
          {"opened",
           [&](HWND) {
             hBar = page.m_toolbar.m_hWnd;
             EXPECT_EQ(-1, HotItem(page.m_toolbar));
             PostKey(VK_TAB);
             PostKey(VK_TAB);
           }},
          {"Tab onto the bar",
           [&](HWND) {
             EXPECT_EQ(hBar, ::GetFocus());
             EXPECT_EQ(3, HotItem(page.m_toolbar));  // the checked one
             PostKey(VK_LEFT);
           }},
          {"Left",
           [&](HWND) {
             EXPECT_EQ(2, HotItem(page.m_toolbar));
             EXPECT_TRUE(page.m_commands.empty());
             PostKey(VK_SPACE);
           }},
          {"Space",
           [&](HWND) {
             ASSERT_EQ(1u, page.m_commands.size());
             EXPECT_EQ((UINT)ID_VIEW_FIRST + 2, page.m_commands[0]);
             EXPECT_TRUE(page.m_toolbar.IsButtonChecked(ID_VIEW_FIRST + 2));
             EXPECT_FALSE(page.m_toolbar.IsButtonChecked(ID_VIEW_FIRST + 3));
             PostKey(VK_RIGHT);
             PostKey(VK_RIGHT);  // over the disabled button, round to the first
           }},
          {"Right twice",
           [&](HWND) {
             EXPECT_EQ(0, HotItem(page.m_toolbar));
             PostKey(VK_END);
           }},
          {"End",
           [&](HWND) {
             EXPECT_EQ(3, HotItem(page.m_toolbar));
             PostKey(VK_RETURN);
           }},
          {"Enter presses the button, not the sheet's default",
           [&](HWND h) {
             ASSERT_EQ(2u, page.m_commands.size());
             EXPECT_EQ((UINT)ID_VIEW_FIRST + 3, page.m_commands[1]);
             EXPECT_TRUE(page.m_toolbar.IsButtonChecked(ID_VIEW_FIRST + 3));
             EXPECT_EQ(page.m_hWnd, PropSheet_GetCurrentPageHwnd(h));
             PostKey(VK_TAB);
           }},
          {"Tab off the bar",
           [&](HWND h) {
             EXPECT_EQ(::GetDlgItem(h, IDOK), ::GetFocus());
             EXPECT_EQ(-1, HotItem(page.m_toolbar));
           }},
      });
  EXPECT_EQ(IDCANCEL, nResult);
}

TEST(SheetKeys, EnterIsTheDefaultButtonAndEscapeCancels) {
  struct Case {
    const char* title;
    bool bSecondPage;
    UINT vk;
    INT_PTR nResult;
    const char* name;  // the first page's member afterwards (leaving a page saves it)
  };
  const Case cases[] = {
      {"Enter on the first page", false, VK_RETURN, IDOK, "z"},
      {"Enter after Ctrl+Tab", true, VK_RETURN, IDOK, "z"},
      {"Escape on the first page", false, VK_ESCAPE, IDCANCEL, ""},
      {"Escape after Ctrl+Tab", true, VK_ESCAPE, IDCANCEL, "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CKeysFirstPage first;
    CKeysSecondPage second;
    CPropertySheet sheet("Keys");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    std::vector<Step> steps;
    steps.push_back({"typed", [&](HWND) { Type("z"); }});
    if (c.bSecondPage) steps.push_back({"Ctrl+Tab", [&](HWND) { PostCtrlTab(false); }});
    steps.push_back({"key", [&](HWND) { PostKey(c.vk); }});
    steps.push_back({"ended", [&](HWND) { ADD_FAILURE() << "the sheet is still open"; }});
    size_t nRun = 0;
    INT_PTR nResult = RunScript(sheet, std::move(steps), &nRun);
    EXPECT_EQ(c.nResult, nResult);
    EXPECT_EQ(c.bSecondPage ? 3u : 2u, nRun);
    EXPECT_STREQ(c.name, first.m_strName);
  }
}

}  // namespace
