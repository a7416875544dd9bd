// The main window: its button bar with and without the voice features, the bar's toggles,
// its place on the screen, automatic answering, the host programs and the manual reception
// that starts the line steward.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <thread>
#include <string>

#include <cfgids.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#include "dialcombo.h"
#include "guitest.h"
#include "mainapp.h"
#include "mainenv.h"
#include "mainframe.h"
#include "queuewait.h"
#include "resource.h"
#include "scratchdir.h"
#include "simapi.h"
#include "uiscript.h"
#include "utilshell.h"

namespace {

// The message boxes a recorder saw. The recorder also reports the main window (a dialog)
// when it takes the activation back from a box; only the boxes count here.
std::vector<vltest::MessageBoxRecorder::Box> Boxes(const vltest::MessageBoxRecorder& r) {
  std::vector<vltest::MessageBoxRecorder::Box> boxes;
  for (const auto& b : r.Boxes())
    if (b.caption != "Vellora Liaison") boxes.push_back(b);
  return boxes;
}

const char kPosition[] = "Phone\\MainWindow\\Position";

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    maintest::ResetConfig();
    root_ = vltest::UseOwnEngineRoot("vlmain-window");
    BuildProgramTitles();
    ASSERT_TRUE(vltest::WaitForDesktop());
  }
  void TearDown() override { Close(); }

  CMainFrameDialog* Open() {
    frame_ = new CMainFrameDialog;
    if (!frame_->Create()) frame_ = NULL;  // a frame that failed is gone
    hwnd_ = frame_ != NULL ? frame_->GetSafeHwnd() : NULL;
    vltest::Pump();
    return frame_;
  }
  void Close() {
    if (hwnd_ != NULL && IsWindow(hwnd_)) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    hwnd_ = NULL;
    frame_ = NULL;
    vltest::Pump();
  }
  void Command(UINT id) { SendMessageA(hwnd_, WM_COMMAND, id, 0); }
  CRect WindowRect() {
    CRect r;
    GetWindowRect(hwnd_, &r);
    return r;
  }
  UINT LastButton() {
    CButtonBar& bar = frame_->GetButtonBar();
    TBBUTTON b = {};
    bar.GetButton(bar.GetButtonCount() - 1, &b);
    return UINT(b.idCommand);
  }

  std::string root_;
  CMainFrameDialog* frame_ = NULL;
  HWND hwnd_ = NULL;
};

TEST_F(MainWindow, ButtonBarHoldsTheMailboxButtonOnlyWithVoiceFeatures) {
  const struct { unsigned long voice; int count; UINT last; } cases[] = {
      {0, 9, ID_BAR_CONFIG}, {1, 10, ID_BAR_MAILBOX}, {2, 10, ID_BAR_MAILBOX}};
  for (const auto& c : cases) {
    SetConfigOption(CFG_VOICE_FEATURES, c.voice, 0);
    ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
    EXPECT_EQ(frame_->GetButtonBar().GetButtonCount(), c.count) << "option 1300 = " << c.voice;
    EXPECT_EQ(LastButton(), c.last) << "option 1300 = " << c.voice;
    EXPECT_EQ(vltest::GetText(hwnd_), "Vellora Liaison");
    maintest::Shot(hwnd_, c.voice ? "main-voice" : "main-fax-only");
    // The menu offers the mailbox items with the voice features only.
    HMENU options = GetSubMenu(GetMenu(hwnd_), 2);
    SendMessageA(hwnd_, WM_INITMENUPOPUP, (WPARAM)options, 2);
    EXPECT_EQ(GetMenuState(options, ID_CONFIG_MAILBOXES, MF_BYCOMMAND) != (UINT)-1, c.voice != 0);
    Close();
  }
}

TEST_F(MainWindow, TurningTheBarOffMovesThePanelUpAndShrinksTheWindow) {
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  const int barHeight = frame_->GetButtonBar().GetBarHeight();
  EXPECT_EQ(barHeight, 38 + 8);
  const CRect before = WindowRect();
  CRect panel;
  frame_->GetPanel().GetWindowRect(&panel);
  ScreenToClient(hwnd_, &panel.TopLeft());
  EXPECT_EQ(panel.TopLeft(), CPoint(10, barHeight + 10));

  Command(ID_VIEW_BUTTONBAR);
  frame_->GetPanel().GetWindowRect(&panel);
  ScreenToClient(hwnd_, &panel.TopLeft());
  EXPECT_EQ(panel.TopLeft(), CPoint(10, 10));
  EXPECT_EQ(WindowRect().Height(), before.Height() - barHeight);
  EXPECT_EQ(WindowRect().Width(), before.Width());
  EXPECT_FALSE(IsWindowVisible(frame_->GetButtonBar().GetSafeHwnd()));
  maintest::Shot(hwnd_, "main-no-bar");
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone", "ButtonBarEnabled", 7), 0u);

  // Small icons: 22-pixel buttons, and the setting is kept.
  Command(ID_VIEW_BUTTONBAR);
  Command(ID_VIEW_LARGEICONS);
  EXPECT_EQ(frame_->GetButtonBar().GetBarHeight(), 22 + 8);
  EXPECT_EQ(WindowRect().Height(), before.Height() - 16);
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone", "LargeIconsEnabled", 7), 0u);
  maintest::Shot(hwnd_, "main-small-icons");
  Close();
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  EXPECT_EQ(frame_->GetButtonBar().GetBarHeight(), 22 + 8);
}

TEST_F(MainWindow, KeepsItsPlaceOnTheScreen) {
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  const CRect first = WindowRect();
  SetWindowPos(hwnd_, NULL, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Close();
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "XOrigin", 0), 37u);
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "YOrigin", 0), 41u);
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "CenterFlag", 7), 0u);

  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  EXPECT_EQ(WindowRect().TopLeft(), CPoint(37, 41));
  Close();

  // A place entirely off the screen leaves the window where the dialog manager put it.
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "XOrigin", 30000);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "YOrigin", 30000);
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  EXPECT_EQ(WindowRect().TopLeft(), first.TopLeft());
  Close();

  // The centre flag centres the window even with a stored place.
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "XOrigin", 37);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPosition, "CenterFlag", 1);
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  const CRect r = WindowRect();
  CRect work(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_NEAR(r.CenterPoint().x, work.CenterPoint().x, 2);
  EXPECT_NEAR(r.CenterPoint().y, work.CenterPoint().y, 40);
}

TEST_F(MainWindow, AutoAnswerTogglesTheOptionAndTellsTheOtherPrograms) {
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  ASSERT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 1), 1u);
  DWORD stamp = 0;
  FaxStatusUpdated(2, &stamp);
  HMENU phone = GetSubMenu(GetMenu(hwnd_), 1);
  SendMessageA(hwnd_, WM_INITMENUPOPUP, (WPARAM)phone, 1);
  EXPECT_TRUE(GetMenuState(phone, ID_AUTO_ANSWER, MF_BYCOMMAND) & MF_CHECKED);

  Command(ID_AUTO_ANSWER);
  EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 1), 0u);
  EXPECT_EQ(FaxStatusUpdated(2, &stamp), 1);
  SendMessageA(hwnd_, WM_INITMENUPOPUP, (WPARAM)phone, 1);
  EXPECT_FALSE(GetMenuState(phone, ID_AUTO_ANSWER, MF_BYCOMMAND) & MF_CHECKED);
  Command(ID_AUTO_ANSWER);
  EXPECT_EQ(GetConfigOption(CFG_AUTO_ANSWER, 1), 1u);
}

// A host program whose path holds blanks gets its quoted path as its command line, so it
// reads no arguments from the pieces of its own path.
TEST_F(MainWindow, HostProgramsStartFromTheirConfiguredPath) {
  vltest::ScratchDir dir("vlmain-hosts");
  const std::string folder = dir.Path().string() + "\\Host Programs";
  CreateDirectoryA(folder.c_str(), NULL);
  const std::string program = folder + "\\config manager.exe";
  ASSERT_TRUE(CopyFileA((maintest::BinFolder() + "mainapp_cmdecho.exe").c_str(), program.c_str(), FALSE));
  const std::string out = dir.Path().string() + "\\echo.txt";
  SetEnvironmentVariableA("VL_CMDECHO_OUT", out.c_str());

  const struct { int string; UINT command; } programs[] = {
      {CFGSTR_CONFIG_PROGRAM, ID_BAR_CONFIG}, {CFGSTR_SEND_FAX_PROGRAM, ID_SEND_FAX},
      {CFGSTR_MAILBOX_PROGRAM, ID_CONFIG_MAILBOXES}, {CFGSTR_PHONEBOOK_PROGRAM, ID_BAR_PHONEBOOK}};
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  for (const auto& p : programs) {
    DeleteFileA(out.c_str());
    SetConfigString(p.string, program.c_str(), 0);
    vltest::MessageBoxRecorder boxes;
    Command(p.command);
    ASSERT_TRUE(vltest::PumpUntil([&] { return GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
    vltest::PumpFor(200);
    std::ifstream f(out);
    int words = 0;
    std::string line;
    f >> words;
    std::getline(f, line);
    std::getline(f, line);
    EXPECT_EQ(words, 1) << line;
    EXPECT_EQ(line, "\"" + program + "\"");
    EXPECT_TRUE(Boxes(boxes).empty());
  }
  SetEnvironmentVariableA("VL_CMDECHO_OUT", NULL);
}

TEST_F(MainWindow, AHostProgramThatIsMissingIsReported) {
  const struct { int string; UINT command; const char* text; } cases[] = {
      {CFGSTR_SEND_FAX_PROGRAM, ID_BAR_SEND, "Vellora was unable to find Send a Fax."},
      {CFGSTR_CONFIG_PROGRAM, ID_CONFIG_PROGRAM, "Vellora was unable to find Configuration Manager."},
      {CFGSTR_MAILBOX_PROGRAM, ID_BAR_MAILBOX, "Vellora Liaison was unable to find Mailbox Manager."},
      {CFGSTR_PHONEBOOK_PROGRAM, ID_FILE_PHONEBOOK, "Vellora was unable to find Phonebook."}};
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  for (const auto& c : cases) {
    for (const char* path : {"", "C:\\no such folder\\no such program.exe"}) {
      SetConfigString(c.string, path, 0);
      vltest::MessageBoxRecorder boxes;
      Command(c.command);
      ASSERT_EQ(Boxes(boxes).size(), 1u) << c.text;
      EXPECT_EQ(Boxes(boxes)[0].caption, "Error");
      EXPECT_EQ(Boxes(boxes)[0].text, c.text);
    }
  }
}

// Manual reception with no engine: the line steward is started, and the reception waits
// until the engine is up and then runs.
TEST_F(MainWindow, ManualReceiveStartsTheLineStewardAndReceivesOnceTheEngineIsUp) {
  ASSERT_NE(FapiGetState(NULL, 0, 0), 0) << "no process holds the engine";
  const std::string log = root_ + "calls.log";
  SimSetLog(log.c_str());
  // The window starts the tests' idle steward command when it opens; only the Receive command
  // may start the engine, or the engine could be up before the command (and nothing waits).
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, ("\"" + maintest::BinFolder() + "vlengstart.exe\"").c_str(), 0);
  EXPECT_FALSE(frame_->GetButtonBar().IsButtonEnabled(ID_BAR_RECEIVE));

  vltest::MessageBoxRecorder boxes;
  Command(ID_BAR_RECEIVE);
  EXPECT_TRUE(Boxes(boxes).empty());
  EXPECT_TRUE(frame_->GetPanel().HasPendingReceive());
  ASSERT_TRUE(vltest::PumpUntil([&] { return !frame_->GetPanel().HasPendingReceive(); }, 30000));
  EXPECT_EQ(FapiGetState(NULL, 0, 0), 0);
  SimSetLog(NULL);
  std::ifstream f(log);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("FapiSubmitTask("), std::string::npos) << text;
  // No call rang: the engine answered nobody, and the user is told.
  ASSERT_EQ(Boxes(boxes).size(), 1u);
  EXPECT_EQ(Boxes(boxes)[0].text, "There is no call to receive a fax from.");

  // Once the engine is idle again, Receive Fax Now is offered again.
  EXPECT_TRUE(vltest::PumpUntil([&] { return frame_->GetButtonBar().IsButtonEnabled(ID_BAR_RECEIVE) != 0; }, 10000));

  // While a call rings, the engine answers it and receives.
  boxes.Clear();
  std::thread ring([] { SimRing("Ann Caller", "5551234", 1, 4, 1500); });
  ASSERT_TRUE(vltest::PumpUntil([&] {
    FAPI_STATUS s = {};
    return FapiGetStatus(&s, sizeof s) == 0 && s.Activity == FAPI_ACT_RINGING;
  }, 10000));
  Command(ID_MANUAL_RECEIVE);
  EXPECT_TRUE(Boxes(boxes).empty()) << Boxes(boxes)[0].text;
  ring.join();

  HWND starter = FindWindowA("VelloraEngineStarter", NULL);
  ASSERT_NE(starter, (HWND)NULL);
  PostMessageA(starter, WM_CLOSE, 0, 0);
  EXPECT_TRUE(vltest::PumpUntil([&] { return FapiGetState(NULL, 0, 0) != 0; }, 20000));
}

TEST_F(MainWindow, ManualReceiveWithoutALineStewardIsReportedAndStaysPending) {
  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "", 0);
  vltest::MessageBoxRecorder boxes;  // the panel warns when it opens as well
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  boxes.Clear();
  Command(ID_MANUAL_RECEIVE);
  ASSERT_EQ(Boxes(boxes).size(), 1u);
  EXPECT_EQ(Boxes(boxes)[0].caption, "Error");
  EXPECT_EQ(Boxes(boxes)[0].text,
            "Vellora was unable to find Vellora LineSteward.  LineSteward is necessary for the operation of this function.");
  EXPECT_TRUE(frame_->GetPanel().HasPendingReceive());
  EXPECT_FALSE(frame_->GetButtonBar().IsButtonEnabled(ID_BAR_RECEIVE));
}

// While another program holds the queue of scheduled faxes, the window that waits for it is
// painted and answers other threads, and a command given meanwhile runs once the lock is free.
TEST_F(MainWindow, WaitingForALockedQueueKeepsTheWindowPaintedAndTheCommandsQueued) {
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  const queuewait::Seen seen = queuewait::WhileTheQueueIsHeld(root_ + "lockwait.log", hwnd_, ID_BAR_SENDLOG, [&] {
    Command(ID_FILE_OUTBOX);  // its list is read under the lock
  });
  ASSERT_TRUE(seen.waited);
  EXPECT_TRUE(seen.answered) << "a message sent to the waiting window was answered";
  EXPECT_TRUE(seen.painted) << "the waiting window was painted";
  EXPECT_NE(frame_->GetPanel().GetListWindow(kOutBoxUIProperty), (CListWindow*)NULL);
  EXPECT_TRUE(vltest::PumpUntil([&] { return frame_->GetPanel().GetListWindow(kSendLogUIProperty) != NULL; }, 20000))
      << "the Send Log command given while waiting ran";
}

// A ring restores the minimised window once; it is restored again only after a new ring.
TEST_F(MainWindow, ARingRestoresTheWindowOnce) {
  SetConfigOption(CFG_RING_POPUP, 1, 0);
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  ShowWindow(hwnd_, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(hwnd_));
  // The window looks at the line on its timer, once a second; on a loaded machine a whole
  // ring, or the idle line between two calls, may pass between two of its looks. The looks
  // this test depends on are made at once, once the line is in the state looked for.
  auto look = [&] { SendMessageA(hwnd_, WM_TIMER, CMainFrameDialog::kTimerID, 0); };
  auto ringing = [] {
    FAPI_STATUS s = {};
    return FapiGetStatus(&s, sizeof s) == 0 && s.Activity == FAPI_ACT_RINGING;
  };
  std::thread ring([] { SimRing("Ann Caller", "5551234", 1, 3, 1500); });
  EXPECT_TRUE(vltest::PumpUntil(ringing, 10000));
  look();
  EXPECT_TRUE(vltest::PumpUntil([&] { return !IsIconic(hwnd_); }, 10000));
  ShowWindow(hwnd_, SW_MINIMIZE);
  vltest::PumpFor(2000);
  EXPECT_TRUE(IsIconic(hwnd_)) << "restored again while the same call rang";
  ring.join();
  // The window sees the line idle before the next call rings.
  look();
  std::thread again([] { SimRing("Ann Caller", "5551234", 1, 1, 1500); });
  EXPECT_TRUE(vltest::PumpUntil(ringing, 10000));
  look();
  EXPECT_TRUE(vltest::PumpUntil([&] { return !IsIconic(hwnd_); }, 10000));
  again.join();
}

// Refuses the first control the dialog manager creates in a top-level dialog: the half-made
// window is destroyed before its creation returns.
struct RefuseFirstControl {
  static HHOOK hook;
  static int refused;
  static LRESULT CALLBACK Proc(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND && refused == 0) {
      const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lp)->lpcs;
      char cls[16] = {};
      if ((cs->style & WS_CHILD) && cs->hwndParent && GetClassNameA(cs->hwndParent, cls, sizeof cls) &&
          strcmp(cls, "#32770") == 0 && GetAncestor(cs->hwndParent, GA_PARENT) == GetDesktopWindow()) {
        ++refused;
        return 1;
      }
    }
    return CallNextHookEx(hook, code, wp, lp);
  }
};
HHOOK RefuseFirstControl::hook = NULL;
int RefuseFirstControl::refused = 0;

// A main window whose creation fails leaves nothing behind and is freed once: the program
// then opens one as usual.
TEST_F(MainWindow, AWindowThatFailsToBeCreatedIsFreedOnce) {
  RefuseFirstControl::refused = 0;
  RefuseFirstControl::hook = SetWindowsHookExA(WH_CBT, RefuseFirstControl::Proc, NULL, GetCurrentThreadId());
  ASSERT_TRUE(RefuseFirstControl::hook);
  CWnd* failed = OpenMainWindow(kMainUIProperty);
  UnhookWindowsHookEx(RefuseFirstControl::hook);
  EXPECT_EQ(RefuseFirstControl::refused, 1);
  EXPECT_EQ(failed, (CWnd*)NULL);
  EXPECT_EQ(FindWindowA(NULL, "Vellora Liaison"), (HWND)NULL);
  // The heap is sound: the next window opens and closes.
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
    Close();
  }
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, NULL));
}

// Alt+Down, typed in the number box, drops the list of dialled numbers; the menu bar stays
// closed when Alt is let go.
TEST_F(MainWindow, AltDownInTheNumberBoxDropsItsList) {
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  CDialComboBox& combo = frame_->GetPanel().GetDialCombo();
  // A fresh run: no number dialled yet.
  SetForegroundWindow(hwnd_);
  ASSERT_TRUE(vltest::PumpUntil([&] { return GetForegroundWindow() == hwnd_; }));
  combo.GetEdit().SetFocus();
  vltest::MenuWatch watch;
  vltest::PressChord({VK_MENU, VK_DOWN});
  EXPECT_TRUE(vltest::PumpUntil([&] { return combo.GetDroppedState() != FALSE; }, 2000));
  vltest::PumpFor(300);
  EXPECT_FALSE(watch.Seen()) << "the menu bar opened";
  combo.ShowDropDown(FALSE);
}

// Dialing Properties opens the telephony system's dialog on the main window; the location
// chosen there becomes the current one, Cancel keeps it.
TEST_F(MainWindow, DialingPropertiesShowsTheDialogAndKeepsTheLocationChosen) {
  ASSERT_NE(Open(), (CMainFrameDialog*)NULL);
  SetConfigString(CFGSTR_MODEM_NAME, "Vellora Sim Voice Modem", 0);
  const struct { int answer; uint32_t location; } cases[] = {{IDOK, 1}, {IDCANCEL, 1}};
  TapiSetLocation(NULL, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    HWND shown = NULL, owner = NULL;
    std::string modem;
    bool centred = false;
    std::vector<vltest::UiScript::Step> steps = {[&] {
      shown = vltest::FindTopWindow("Dialing Properties");
      if (!shown) return false;
      owner = GetWindow(shown, GW_OWNER);
      modem = vltest::GetText(shown, 100);
      RECT a, b;
      GetWindowRect(shown, &a);
      GetWindowRect(hwnd_, &b);
      centred = abs((a.left + a.right) / 2 - (b.left + b.right) / 2) <= 2;
      maintest::Shot(shown, "dialing-properties");
      vltest::ChooseItem(shown, 102, "Office");
      PostMessageA(shown, WM_COMMAND, c.answer, 0);
      return true;
    }};
    {
      vltest::UiScript script(steps, 10000);
      Command(ID_DIALING_PROPERTIES);
      EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(owner, hwnd_);
    EXPECT_EQ(modem, "Vellora Sim Voice Modem");
    EXPECT_TRUE(centred);
    std::vector<char> list(256);
    ASSERT_EQ(TapiGetLocations(NULL, list.data(), (uint32_t)list.size()), 0);
    FAPI_LOCATION_LIST head = {};
    memcpy(&head, list.data(), sizeof head);
    EXPECT_EQ(head.CurrentLocation, c.location);
  }
}

}  // namespace
