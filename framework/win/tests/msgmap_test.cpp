// Message maps: commands, command ranges, notifications (and their ranges), reflection to
// the control that sent them, registered messages, command-UI routing and the idle update.
#include "afxwin.h"
#include "guitest.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const UINT ID_CMD_A = 40001;
const UINT ID_CMD_DISABLED = 40002;
const UINT ID_RANGE_FIRST = 40010;
// The range includes both ends: 40010 to 40014, five ids. The tests send the first, a middle one
// and the last, then 40015, which must fall through.
const UINT ID_RANGE_LAST = 40014;
const UINT IDC_BUTTON = 3001;
const UINT IDC_REFLECTOR = 3002;
const UINT IDC_NOTIFY_FIRST = 3010;
// The number is handed out by the system at run time, so the map refers to this variable instead
// of a constant.
const UINT g_msgRegistered = ::RegisterWindowMessageA("VlFrame.Tests.Registered");

// A child that handles its own notifications: BN_CLICKED passes on to the parent (the _EX
// entry answers FALSE), NM_CLICK stops at the child.
class CReflectButton : public CButton {
 public:
  int m_nReflectedClicks = 0;
  int m_nReflectedNotifies = 0;

 protected:
  afx_msg BOOL OnReflectClicked() {
    m_nReflectedClicks++;
    return FALSE;
  }
  afx_msg void OnReflectNotify(NMHDR*, LRESULT* pResult) {
    m_nReflectedNotifies++;
    *pResult = 77;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectButton, CButton)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectClicked)
  ON_NOTIFY_REFLECT(NM_CLICK, OnReflectNotify)
END_MESSAGE_MAP()

class CTargetWnd : public CWnd {
 public:
  std::vector<std::string> m_log;
  // Shared by OnUpdateA and OnUpdateButton, so one flag controls both the command and the push
  // button's enabled state.
  BOOL m_bEnableA = TRUE;
  UINT m_nLastRange = 0;
  UINT m_nLastNotifyId = 0;
  int m_nUpdateCalls = 0;
  CButton m_button;
  CReflectButton m_reflector;

  // The window stays hidden, and both buttons are children whose ids pick the BN_CLICKED and
  // NM_CLICK entries in the map. The window must exist first, because the buttons need it as their
  // parent.
  BOOL CreateTarget() {
    if (!CreateEx(0, AfxRegisterWndClass(0), "Targets", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL)) return FALSE;
    m_button.Create("Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), this, IDC_BUTTON);
    m_reflector.Create("Reflect", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(100, 10, 190, 40), this, IDC_REFLECTOR);
    return TRUE;
  }

 protected:
  afx_msg void OnCmdA() { m_log.push_back("A"); }
  afx_msg void OnUpdateA(CCmdUI* pCmdUI) {
    m_nUpdateCalls++;
    pCmdUI->Enable(m_bEnableA);
  }
  afx_msg void OnCmdDisabled() { m_log.push_back("disabled ran"); }
  afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  afx_msg void OnRange(UINT nID) { m_nLastRange = nID; }
  afx_msg void OnButtonClicked() { m_log.push_back("clicked"); }
  afx_msg void OnReflectorClicked() { m_log.push_back("reflector clicked"); }
  afx_msg void OnReflectorNotify(NMHDR*, LRESULT*) { m_log.push_back("parent got NM_CLICK"); }
  // Returns the notification code as the result, so a caller can tell that this handler answered;
  // an unhandled WM_NOTIFY gives 0.
  afx_msg void OnNotifyRange(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    m_nLastNotifyId = nID;
    *pResult = (LRESULT)pNMHDR->code;
  }
  afx_msg LRESULT OnApp(WPARAM wParam, LPARAM lParam) { return (LRESULT)(wParam + lParam); }
  afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) { return (LRESULT)(wParam * 2); }
  afx_msg void OnSize(UINT, int cx, int) { m_log.push_back("size " + std::to_string(cx)); }
  afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM) {
    // Walks the child controls and routes a CCmdUI for each one's id through this window's map,
    // which is how IDC_BUTTON reaches OnUpdateButton. FALSE leaves controls without an update
    // handler as they are.
    UpdateDialogControls(this, FALSE);
    return 0;
  }
  afx_msg void OnUpdateButton(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnableA); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTargetWnd, CWnd)
  ON_COMMAND(ID_CMD_A, OnCmdA)
  ON_UPDATE_COMMAND_UI(ID_CMD_A, OnUpdateA)
  ON_COMMAND(ID_CMD_DISABLED, OnCmdDisabled)
  ON_UPDATE_COMMAND_UI(ID_CMD_DISABLED, OnUpdateDisabled)
  ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
  ON_BN_CLICKED(IDC_BUTTON, OnButtonClicked)
  ON_BN_CLICKED(IDC_REFLECTOR, OnReflectorClicked)
  ON_NOTIFY(NM_CLICK, IDC_REFLECTOR, OnReflectorNotify)
  ON_NOTIFY_RANGE(NM_DBLCLK, IDC_NOTIFY_FIRST, IDC_NOTIFY_FIRST + 4, OnNotifyRange)
  ON_MESSAGE(WM_APP + 1, OnApp)
  ON_REGISTERED_MESSAGE(g_msgRegistered, OnRegistered)
  ON_WM_SIZE()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
  ON_UPDATE_COMMAND_UI(IDC_BUTTON, OnUpdateButton)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
 protected:
  // Each test gets a new window with an empty log. A failed assertion here keeps the test body
  // from running.
  void SetUp() override { ASSERT_TRUE(wnd.CreateTarget()); }
  void TearDown() override { wnd.DestroyWindow(); }
  CTargetWnd wnd;
};

TEST_F(MessageMapTest, CommandsAndRangesReachTheirHandlers) {
  wnd.SendMessage(WM_COMMAND, ID_CMD_A);
  EXPECT_EQ(std::vector<std::string>{"A"}, wnd.m_log);
  for (UINT id : {ID_RANGE_FIRST, ID_RANGE_FIRST + 2, ID_RANGE_LAST}) {
    wnd.SendMessage(WM_COMMAND, id);
    EXPECT_EQ(id, wnd.m_nLastRange);
  }
  // Cleared so that the last id in the range, still stored from the loop, can't hide or imitate a
  // call.
  wnd.m_nLastRange = 0;
  wnd.SendMessage(WM_COMMAND, ID_RANGE_LAST + 1);  // outside the range: nobody
  EXPECT_EQ(0u, wnd.m_nLastRange);
}

TEST_F(MessageMapTest, DisabledMenuCommandIsNotCarriedOut) {
  // A menu or accelerator command asks its update handler first.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CMD_DISABLED, 0));
  // The high word of wParam gives the source: 0 above for a menu, 1 here for an accelerator. Both
  // have to be refused.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CMD_DISABLED, 1));
  EXPECT_TRUE(wnd.m_log.empty());
  // The answer is asked for again at each command: the same id is refused while the flag is FALSE
  // and runs once it is TRUE.
  wnd.m_bEnableA = FALSE;
  wnd.SendMessage(WM_COMMAND, ID_CMD_A);
  EXPECT_TRUE(wnd.m_log.empty());
  wnd.m_bEnableA = TRUE;
  wnd.SendMessage(WM_COMMAND, ID_CMD_A);
  EXPECT_EQ(std::vector<std::string>{"A"}, wnd.m_log);
}

TEST_F(MessageMapTest, ControlNotificationsAndReflection) {
  vltest::Click(wnd.m_hWnd, IDC_BUTTON);
  // The reflecting child sees its click first and lets the parent have it too.
  vltest::Click(wnd.m_hWnd, IDC_REFLECTOR);
  EXPECT_EQ((std::vector<std::string>{"clicked", "reflector clicked"}), wnd.m_log);
  EXPECT_EQ(1, wnd.m_reflector.m_nReflectedClicks);

  // A WM_NOTIFY the child handles by reflection does not reach the parent's entry.
  NMHDR hdr = {wnd.m_reflector.m_hWnd, IDC_REFLECTOR, (UINT)NM_CLICK};
  // 77 is what OnReflectNotify stored in its result, handed back through the parent's SendMessage.
  // The log staying at two entries shows that OnReflectorNotify did not run.
  EXPECT_EQ(77, wnd.SendMessage(WM_NOTIFY, IDC_REFLECTOR, (LPARAM)&hdr));
  EXPECT_EQ(1, wnd.m_reflector.m_nReflectedNotifies);
  EXPECT_EQ(2u, wnd.m_log.size());
}

TEST_F(MessageMapTest, NotificationRangeGivesTheId) {
  // The id is 3013, inside the map's range 3010 to 3014. The static is just the named sender; the
  // test sends the notification to the parent itself.
  HWND hStatic = ::CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, wnd.m_hWnd, (HMENU)(UINT_PTR)(IDC_NOTIFY_FIRST + 3),
                                 NULL, NULL);
  NMHDR hdr = {hStatic, IDC_NOTIFY_FIRST + 3, (UINT)NM_DBLCLK};
  EXPECT_EQ((LRESULT)NM_DBLCLK, wnd.SendMessage(WM_NOTIFY, hdr.idFrom, (LPARAM)&hdr));
  EXPECT_EQ(IDC_NOTIFY_FIRST + 3, wnd.m_nLastNotifyId);
  // 3015 is one past the end of the range. The stored id is reset so that the 3013 from the first
  // message can't be mistaken for a new call.
  hdr.idFrom = IDC_NOTIFY_FIRST + 5;
  wnd.m_nLastNotifyId = 0;
  EXPECT_EQ(0, wnd.SendMessage(WM_NOTIFY, hdr.idFrom, (LPARAM)&hdr));
  EXPECT_EQ(0u, wnd.m_nLastNotifyId);
}

TEST_F(MessageMapTest, UserAndRegisteredMessagesAndCrackedWindowMessages) {
  EXPECT_EQ(7, wnd.SendMessage(WM_APP + 1, 3, 4));
  EXPECT_EQ(42, wnd.SendMessage(g_msgRegistered, 21, 0));
  // An unregistered message that is not in the map reaches the default procedure.
  EXPECT_EQ(0, wnd.SendMessage(WM_APP + 2, 3, 4));
  // Drops earlier entries, so that what is checked below comes from this resize.
  wnd.m_log.clear();
  // 250 is the outer width, while WM_SIZE carries the client width. That is why the expected text
  // is built from GetClientRect and not from 250.
  wnd.SetWindowPos(NULL, 0, 0, 250, 150, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  ASSERT_FALSE(wnd.m_log.empty());
  CRect rc;
  wnd.GetClientRect(&rc);
  EXPECT_EQ("size " + std::to_string(rc.Width()), wnd.m_log.back());
}

TEST_F(MessageMapTest, CommandUIFindsHandlersAndDisablesControls) {
  CCmdUI state;
  state.m_nID = ID_CMD_A;
  wnd.m_bEnableA = FALSE;
  // With m_pOther set, Enable acts on that window. The button is borrowed as a visible target for
  // ID_CMD_A, although its own id is different.
  state.m_pOther = &wnd.m_button;
  EXPECT_TRUE(state.DoUpdate(&wnd, FALSE));
  EXPECT_FALSE(wnd.m_button.IsWindowEnabled());
  // Without an update handler, bDisableIfNoHndler enables exactly the handled commands.
  state.m_nID = ID_RANGE_FIRST + 1;
  // The return value reports an update handler, and 40011 has none, hence FALSE. It does have a
  // command handler through the range, so the button, disabled by the previous step, is enabled
  // again.
  EXPECT_FALSE(state.DoUpdate(&wnd, TRUE));
  EXPECT_TRUE(wnd.m_button.IsWindowEnabled());
  // An id with neither a command nor an update entry in this map, so the button ends up disabled.
  state.m_nID = 49999;
  state.DoUpdate(&wnd, TRUE);
  EXPECT_FALSE(wnd.m_button.IsWindowEnabled());
}

TEST_F(MessageMapTest, IdleProcessingUpdatesTheMainWindowsControls) {
  CWinApp* pApp = AfxGetApp();
  ASSERT_NE(nullptr, pApp);
  CWnd* pOldMain = pApp->m_pMainWnd;
  // Idle processing works on the application's main window, so the test window stands in for it.
  // The old pointer must be put back before the test ends, as the application object outlives this
  // window.
  pApp->m_pMainWnd = &wnd;
  // The idle update passes over a hidden main window, so it has to be shown; it is shown without
  // taking the activation.
  wnd.ShowWindow(SW_SHOWNOACTIVATE);
  wnd.m_bEnableA = FALSE;
  EXPECT_TRUE(pApp->OnIdle(0));  // more to do: the temporary maps
  EXPECT_FALSE(wnd.m_button.IsWindowEnabled());
  wnd.m_bEnableA = TRUE;
  pApp->OnIdle(0);
  EXPECT_TRUE(wnd.m_button.IsWindowEnabled());
  // The second idle step has nothing further to do, and FALSE lets the message loop wait for
  // input.
  EXPECT_FALSE(pApp->OnIdle(1));
  pApp->m_pMainWnd = pOldMain;
}

TEST_F(MessageMapTest, MenuPopupIsUpdatedThroughCommandRouting) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, ID_CMD_A, "A");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_CMD_DISABLED, "Disabled");
  wnd.m_bEnableA = TRUE;
  // This is the message Windows sends before a popup appears, so the update handlers run without a
  // menu on the screen. The FALSE in the high word says it is not the system menu.
  wnd.SendMessage(WM_INITMENUPOPUP, (WPARAM)menu.m_hMenu, MAKELPARAM(0, FALSE));
  EXPECT_EQ(0u, menu.GetMenuState(ID_CMD_A, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_NE(0u, menu.GetMenuState(ID_CMD_DISABLED, MF_BYCOMMAND) & MF_GRAYED);
}

}  // namespace
