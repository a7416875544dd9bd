// The phone panel driven as a user would: the keypad and the dial text, dialling and hanging
// up on the stand-in engines' speakerphone, the dial-result messages, hold and mute, the
// levels, the requests that wait for the engine, the phone-book page and the menu sets of
// the three panel options.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include <cfgids.h>
#include <simapi.h>
#include <vlfapi32.h>
#include <vlpcfg.h>
#include <vlvox32.h>

#include "guitest.h"
#include "linectl.h"
#include "mainapp.h"
#include "mainenv.h"
#include "mainframe.h"
#include "phonebook.h"
#include "phoneres.h"
#include "pleasewait.h"
#include "resource.h"
#include "scratchdir.h"
#include "speeddial/speeddialres.h"
#include "textfit.h"
#include "uiscript.h"
#include "vlpbui.h"

namespace {

DWORD g_now = 1000;
DWORD WINAPI FakeClock() { return g_now; }

int32_t DialFails7(const char* n, uint32_t a, uint32_t b, uint32_t c) { VapiDial(n, a, b, c); return 7; }
int32_t DialFails0(const char* n, uint32_t a, uint32_t b, uint32_t c) { VapiDial(n, a, b, c); return 0; }
int32_t RefuseModem(uint32_t, uint32_t, uint32_t) { return 1; }
int32_t NoSpeakerphone(FAPI_VOICE_CAPS* caps, uint32_t size) {
  int32_t r = VapiGetCapabilities(caps, size);
  caps->CapabilityBits &= ~(1u << 15);
  return r;
}
std::vector<std::string> g_dialled;
int32_t RecordDial(const char* n, uint32_t a, uint32_t b, uint32_t c) {
  g_dialled.push_back(n);
  return VapiDial(n, a, b, c);
}
int g_holdSource = -1;
int32_t RecordHold(int32_t on, int32_t source) {
  g_holdSource = source;
  return VoxSetHold(on, source);
}

class PhonePanel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-phone");
    starter_ = new maintest::Program;
    ASSERT_TRUE(starter_->Start(maintest::BinFolder() + "vlengstart.exe"));
    ASSERT_TRUE(vltest::PumpUntil([] { return FapiGetState(NULL, 0, 0) == 0; }, 30000));
  }
  static void TearDownTestSuite() {
    if (HWND w = FindWindowA("VelloraEngineStarter", NULL)) PostMessageA(w, WM_CLOSE, 0, 0);
    starter_->WaitForEnd(20000);
    delete starter_;
    starter_ = NULL;
  }
  void SetUp() override {
    maintest::ResetConfig();
    BuildProgramTitles();
    ASSERT_TRUE(vltest::WaitForDesktop());
    SetConfigOption(CFG_VOICE_FEATURES, 2, 0);
    SimSetState(0, 0);
    LineReset();
    CPhonePanel::SetClock(FakeClock);
  }
  void TearDown() override {
    Close();
    CPhonePanel::SetClock(NULL);
    LineEngineCalls() = LineEngine(LineEngineCalls());
    LineReset();
    SimSetState(0, 0);
  }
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
  HWND Panel() { return frame_->GetPanel().GetSafeHwnd(); }
  std::string DialText() { return vltest::GetText(Panel(), IDC_DIAL_COMBO); }
  void Press(int id) { vltest::Click(Panel(), id); }
  void Key(char k) {
    static const char keys[] = "123456789*0#";
    Press(IDC_KEY_FIRST + int(strchr(keys, k) - keys));
  }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(Panel(), id)) != 0; }
  bool Shown(int id) { return IsWindowVisible(GetDlgItem(Panel(), id)) != 0; }

  static maintest::Program* starter_;
  CMainFrameDialog* frame_ = NULL;
  HWND hwnd_ = NULL;
};
maintest::Program* PhonePanel::starter_ = NULL;

// The message boxes a recorder saw (it also reports the main window, a dialog without text,
// when that takes the activation back).
std::vector<vltest::MessageBoxRecorder::Box> Boxes(const vltest::MessageBoxRecorder& r) {
  std::vector<vltest::MessageBoxRecorder::Box> boxes;
  for (const auto& b : r.Boxes())
    if (!b.text.empty()) boxes.push_back(b);
  return boxes;
}


TEST_F(PhonePanel, KeypadEditsTheDialTextAtTheCaret) {
  CPhonePanel& panel = Open();
  EXPECT_FALSE(Enabled(IDC_PANEL_DIAL));  // nothing to dial yet
  for (char k : std::string("5551")) Key(k);
  EXPECT_EQ(DialText(), "5551");
  EXPECT_TRUE(Enabled(IDC_PANEL_DIAL));
  panel.GetDialCombo().SetCaret(1);
  Key('#');
  EXPECT_EQ(DialText(), "5#551");
  Key('*');  // the caret follows the inserted character
  EXPECT_EQ(DialText(), "5#*551");
  Press(IDC_PANEL_CLEAR);
  EXPECT_EQ(DialText(), "5#*55");

  // Forty characters at most: the 41st is refused.
  panel.GetDialCombo().SetText(std::string(39, '1').c_str());
  panel.GetDialCombo().SetCaret(39);
  Key('2');
  EXPECT_EQ(DialText(), std::string(39, '1') + "2");
  Key('3');
  EXPECT_EQ(DialText(), std::string(39, '1') + "2");
  maintest::Shot(hwnd_, "phone-panel-full");
}

TEST_F(PhonePanel, DialsHangsUpAndKeepsTheNumber) {
  CPhonePanel& panel = Open();
  panel.GetDialCombo().SetText("5551234");
  Press(IDC_PANEL_DIAL);
  ASSERT_TRUE(panel.IsInCall());
  EXPECT_TRUE(LineGetState().speakerphoneCall);
  EXPECT_EQ(vltest::GetText(Panel(), IDC_LCD_NUMBER), "5551234");
  // "Dialing" until the engine's status moves on (the call is up: "Online").
  const std::string status = vltest::GetText(Panel(), IDC_LCD_STATUS);
  EXPECT_TRUE(status == "Dialing" || status == "Online") << status;
  EXPECT_EQ(vltest::GetText(Panel(), IDC_PANEL_SPEAKER), "Han&gup");
  EXPECT_FALSE(Enabled(IDC_DIAL_COMBO));
  EXPECT_EQ(panel.GetDialCombo().GetCount(), 1);  // the number heads the dial history

  // A key during the call sends that digit and the display shows it after the number; Flash
  // sends the flash character, which the display does not show.
  g_dialled.clear();
  LineEngineCalls().VapiDial = RecordDial;
  Key('9');
  EXPECT_EQ(vltest::GetText(Panel(), IDC_LCD_NUMBER), "55512349");
  ASSERT_TRUE(Enabled(IDC_PANEL_FLASH)) << "the stand-in modem offers flash";
  Press(IDC_PANEL_FLASH);
  EXPECT_EQ(g_dialled, (std::vector<std::string>{"9", "!"}));
  EXPECT_EQ(vltest::GetText(Panel(), IDC_LCD_NUMBER), "55512349");
  maintest::Shot(hwnd_, "phone-panel-call");

  Press(IDC_PANEL_SPEAKER);  // Hangup
  EXPECT_FALSE(panel.IsInCall());
  EXPECT_FALSE(LineGetState().speakerphoneCall);
  EXPECT_EQ(vltest::GetText(Panel(), IDC_PANEL_SPEAKER), "&Speaker");
  EXPECT_EQ(DialText(), "55512349");  // the number shown, digits included, back to dial again
  EXPECT_TRUE(Enabled(IDC_DIAL_COMBO));
}

TEST_F(PhonePanel, DialResultsTellTheUser) {
  const struct {
    const char* what;
    void (*arrange)();
    const char* message;
  } cases[] = {
      {"no dial tone", [] { LineEngineCalls().VapiDial = DialFails7; }, "No dial tone"},
      {"dialling failed", [] { LineEngineCalls().VapiDial = DialFails0; },
       "There appears to be unrecoverable problem. Please exit the program and restart."},
      {"modem refused", [] { LineEngineCalls().FapiAcquireModem = RefuseModem; },
       "This operation is unavailable while Vellora is sending or receiving."},
      {"handset mode", [] { LineEngineCalls().VapiGetCapabilities = NoSpeakerphone; }, "Pick up handset and press ok"},
  };
  for (const auto& c : cases) {
    CPhonePanel& panel = Open();
    c.arrange();
    vltest::MessageBoxRecorder boxes;
    panel.GetDialCombo().SetText("5551234");
    Press(IDC_PANEL_DIAL);
    ASSERT_EQ(Boxes(boxes).size(), 1u) << c.what;
    EXPECT_EQ(Boxes(boxes)[0].text, c.message) << c.what;
    EXPECT_EQ(Boxes(boxes)[0].caption, std::string(MainProcess().title)) << c.what;
    EXPECT_FALSE(LineGetState().modemAcquired) << c.what;  // hung up after the message
    Close();
    LineEngineCalls() = LineEngine(LineEngineCalls());
    LineReset();
  }
}

TEST_F(PhonePanel, HoldSendsTheMusicCodeAndLocksMuteAndFlash) {
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Enabled", 1);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Source", 4);
  LineEngineCalls().VoxSetHold = RecordHold;
  CPhonePanel& panel = Open();
  EXPECT_EQ(panel.GetHoldButton().GetBitmapID(), UINT(IDB_LINE_UP));
  panel.GetDialCombo().SetText("5551234");
  Press(IDC_PANEL_DIAL);
  ASSERT_TRUE(panel.IsInCall());
  ASSERT_TRUE(Enabled(IDC_PANEL_HOLD)) << "the stand-in modem offers hold";
  Press(IDC_PANEL_MUTE);
  EXPECT_TRUE(panel.GetMuteButton().IsDown());
  EXPECT_TRUE(LineGetState().muted);
  Press(IDC_PANEL_HOLD);
  EXPECT_TRUE(panel.GetHoldButton().IsDown());
  EXPECT_TRUE(LineGetState().onHold);
  EXPECT_EQ(g_holdSource, 4);
  EXPECT_FALSE(panel.GetMuteButton().IsDown());  // released without asking the engine
  EXPECT_FALSE(Enabled(IDC_PANEL_MUTE));
  EXPECT_FALSE(Enabled(IDC_PANEL_FLASH));
  // While on hold the Hold key blinks.
  const UINT before = panel.GetHoldButton().GetBitmapID();
  panel.OnBlinkTick();
  EXPECT_NE(panel.GetHoldButton().GetBitmapID(), before);
  Press(IDC_PANEL_HOLD);
  EXPECT_FALSE(LineGetState().onHold);
  EXPECT_TRUE(Enabled(IDC_PANEL_MUTE));
  // Hanging up while on hold takes the call off hold first.
  Press(IDC_PANEL_HOLD);
  Press(IDC_PANEL_SPEAKER);
  EXPECT_FALSE(LineGetState().onHold);
  EXPECT_FALSE(panel.GetHoldButton().IsDown());
}

TEST_F(PhonePanel, LevelsFromTheRegistryToTheModemAndBack) {
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "PhoneBookUI", "SpeakerVolume", 250);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "PhoneBookUI", "MicrophoneVolume", 30);
  CPhonePanel& panel = Open();
  HWND speaker = GetDlgItem(Panel(), IDC_SPEAKER_LEVEL);
  EXPECT_EQ(SendMessageA(speaker, TBM_GETPOS, 0, 0), 50);  // out of range reads as 50
  EXPECT_EQ(SendMessageA(GetDlgItem(Panel(), IDC_MICROPHONE_LEVEL), TBM_GETPOS, 0, 0), 30);
  EXPECT_EQ(LineGetState().speakerLevel, 50);
  EXPECT_EQ(LineGetState().microphoneLevel, 30);
  SetFocus(speaker);
  vltest::SendKeys(speaker, "{END}");
  EXPECT_EQ(panel.GetSpeakerLevel(), 100);
  EXPECT_EQ(LineGetState().speakerLevel, 100);
  Close();
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "PhoneBookUI", "SpeakerVolume", 0), 100u);
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "PhoneBookUI", "MicrophoneVolume", 0), 30u);
}

// A request made while the engine is not ready waits for it, for a bounded time measured
// whole, and the user is told when it is given up.
TEST_F(PhonePanel, PendingDialWaitsForTheEngineAndGivesUp) {
  const std::string notReady =
      "Vellora has not yet initialized the modem.  " + std::string(MainProcess().title) +
      " cannot dial until the modem is properly initialized.";
  struct Step {
    DWORD at;       // seconds since the request
    int32_t state;  // the engine's state then
    int pending;    // the action still pending afterwards
    bool notice;    // the please-wait notice shown
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
    const char* message;
    bool dialled;
  } cases[] = {
      {"ready after a minute of state 1", {{30, 1, 1, false}, {61, 1, 1, false}, {62, 0, 0, false}}, "", true},
      {"initializing, then ready", {{1, 2, 1, true}, {5, 2, 1, true}, {6, 0, 0, false}}, "", true},
      {"not loaded for 16 seconds", {{14, -3, 1, false}, {16, -3, 0, false}}, notReady.c_str(), false},
      // The wait is counted whole: 62 seconds are more than 15, whatever the seconds show.
      {"state 1, then not loaded after 62 seconds", {{50, 1, 1, false}, {62, -3, 0, false}}, notReady.c_str(), false},
      {"initializing, then failing", {{1, 2, 1, true}, {2, -1, 0, false}}, notReady.c_str(), false},
      {"never ready", {{119, 1, 1, false}, {121, 1, 0, false}}, notReady.c_str(), false},
  };
  SetConfigString(CFGSTR_LINESTEWARD_COMMAND, (maintest::BinFolder() + "mainapp_cmdecho.exe").c_str(), 0);
  for (const auto& c : cases) {
    CPhonePanel& panel = Open();
    vltest::MessageBoxRecorder boxes;
    panel.GetDialCombo().SetText("5551234");
    SimSetState(1, 1);
    g_now = 5000;
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PANEL_DIAL, BN_CLICKED), LPARAM(GetDlgItem(Panel(), IDC_PANEL_DIAL)));
    EXPECT_EQ(panel.GetPendingAction(), CPhonePanel::kDial) << c.what;
    EXPECT_FALSE(Enabled(IDC_PANEL_DIAL)) << c.what;
    for (const Step& s : c.steps) {
      SimSetState(1, s.state);
      g_now = 5000 + s.at * 1000;
      panel.OnSecondTick();
      EXPECT_EQ(panel.GetPendingAction(), s.pending) << c.what << " at " << s.at;
      EXPECT_EQ(panel.GetWaitNotice() != NULL, s.notice) << c.what << " at " << s.at;
    }
    SimSetState(0, 0);
    EXPECT_EQ(panel.IsInCall(), c.dialled) << c.what;
    if (*c.message) {
      ASSERT_EQ(Boxes(boxes).size(), 1u) << c.what;
      EXPECT_EQ(Boxes(boxes)[0].text, c.message) << c.what;
    } else {
      EXPECT_TRUE(Boxes(boxes).empty()) << c.what;
    }
    Close();
    LineReset();
  }
}

TEST_F(PhonePanel, PhoneBookPageListsTheVoiceNumbers) {
  vltest::ScratchDir dir("vlmain-phonebook");
  const std::string path = (dir.Path() / "people.pbk").string();
  {
    CPhoneFile book;
    ASSERT_EQ(book.New(path.c_str()), 1);
    const struct { const char* first; const char* last; const char* voice; } people[] = {
        {"Ann", "Caller", "555-0101"}, {"Bo", "Faxonly", ""}, {"Cy", "Dialer", "555-0103"}};
    for (const auto& p : people) {
      CPhoneEntryItem* e = new CPhoneEntryItem;
      e->SetFirstName(p.first);
      e->SetLastName(p.last);
      e->SetVoiceNumber(p.voice);
      e->SetFaxNumber("555-9999");
      book.AddRecord(e);
    }
    ASSERT_EQ(book.Save(NULL), 1);
    ASSERT_EQ(book.SetDefault(), 1);
  }
  CPhonePanel& panel = Open();
  panel.GetTabs().SelectPage(1);
  CDataListBox& list = panel.GetPhoneBookList();
  ASSERT_NE(list.GetSafeHwnd(), (HWND)NULL);
  ASSERT_EQ(list.GetCount(), 2);  // the entry without a voice number is left out
  EXPECT_FALSE(DialText().empty());  // the first entry's number is ready to dial
  vltest::ChooseIndex(Panel(), IDC_PHONEBOOK_LIST, 1);
  const std::string chosen = DialText();
  EXPECT_TRUE(chosen == "555-0101" || chosen == "555-0103") << chosen;
  maintest::Shot(hwnd_, "phone-panel-phonebook");

  // Another program changes the book: the page reads it again.
  {
    CPhoneFile book;
    ASSERT_EQ(book.Open(path.c_str()), 1);
    CPhoneEntryItem* e = new CPhoneEntryItem;
    e->SetFirstName("Di");
    e->SetVoiceNumber("555-0104");
    book.AddRecord(e);
    ASSERT_EQ(book.Save(NULL), 1);
    PhoneBookHasChanged();
  }
  panel.OnSecondTick();
  EXPECT_EQ(panel.GetPhoneBookList().GetCount(), 3);

  // Double-click dials the selected entry.
  vltest::ChooseIndex(Panel(), IDC_PHONEBOOK_LIST, 0);
  const std::string number = DialText();
  SendMessageA(Panel(), WM_COMMAND, MAKEWPARAM(IDC_PHONEBOOK_LIST, LBN_DBLCLK), LPARAM(list.GetSafeHwnd()));
  EXPECT_TRUE(panel.IsInCall());
  EXPECT_EQ(vltest::GetText(Panel(), IDC_LCD_NUMBER), number);
}

// The panel opened before any phone book existed; another program then makes the default
// book. The Phonebook page lists it on the next tick, whether it was shown at the time or is
// shown afterwards.
TEST_F(PhonePanel, PhoneBookMadeElsewhereWhileRunningIsListed) {
  vltest::ScratchDir dir("vlmain-phonebook-later");
  for (int shownAtChange = 0; shownAtChange < 2; ++shownAtChange) {
    SCOPED_TRACE(shownAtChange ? "page shown when the book is made" : "page shown afterwards");
    SetConfigString(CFGSTR_DEFAULT_PHONEBOOK, "", 0);
    CPhonePanel& panel = Open();
    if (shownAtChange) {
      panel.GetTabs().SelectPage(1);
      ASSERT_EQ(panel.GetPhoneBookList().GetCount(), 0);
    }
    const std::string path = (dir.Path() / ("made" + std::to_string(shownAtChange) + ".pbk")).string();
    {
      CPhoneFile book;
      ASSERT_EQ(book.New(path.c_str()), 1);
      CPhoneEntryItem* e = new CPhoneEntryItem;
      e->SetFirstName("Ed");
      e->SetLastName("Later");
      e->SetVoiceNumber("555-0105");
      book.AddRecord(e);
      ASSERT_EQ(book.Save(NULL), 1);
      ASSERT_EQ(book.SetDefault(), 1);
      PhoneBookHasChanged();
    }
    panel.OnSecondTick();
    if (!shownAtChange) panel.GetTabs().SelectPage(1);
    ASSERT_EQ(panel.GetPhoneBookList().GetCount(), 1);
    EXPECT_EQ(DialText(), "555-0105");
    EXPECT_TRUE(_stricmp(GetConfigString(CFGSTR_DEFAULT_PHONEBOOK, 0), path.c_str()) == 0);
    Close();
  }
}

// The three panel options: the menu items that exist and the controls the panel shows.
TEST_F(PhonePanel, MenuSetsAndLayoutOfEachPanelOption) {
  const struct {
    DWORD option;
    bool mailboxes, musicOnHold, speedDial, notification, keypad;
  } cases[] = {
      {0, false, false, false, true, false},
      {1, true, false, false, false, false},
      {2, true, true, true, false, true},
  };
  int fullHeight = 0;
  // Each window opens at a stored place where the compact panel fits above the bottom of the
  // work area and the full one would not.
  CRect work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  for (const auto& c : cases) {
    SetConfigOption(CFG_VOICE_FEATURES, c.option, 0);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MainWindow\\Position", "XOrigin", 100);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MainWindow\\Position", "YOrigin", DWORD(work.bottom - 260));
    CPhonePanel& panel = Open();
    auto exists = [&](UINT id) {
      HMENU bar = GetMenu(hwnd_);
      for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        HMENU popup = GetSubMenu(bar, i);
        SendMessageA(hwnd_, WM_INITMENUPOPUP, WPARAM(popup), i);
        if (GetMenuState(popup, id, MF_BYCOMMAND) != UINT(-1)) return true;
      }
      return false;
    };
    EXPECT_EQ(exists(ID_CONFIG_MAILBOXES), c.mailboxes) << c.option;
    EXPECT_EQ(exists(ID_MUSIC_ON_HOLD), c.musicOnHold) << c.option;
    EXPECT_EQ(exists(ID_SPEED_DIAL), c.speedDial) << c.option;
    EXPECT_EQ(exists(ID_CONFIG_NOTIFICATION), c.notification) << c.option;
    EXPECT_TRUE(exists(ID_AUTO_ANSWER)) << c.option;
    EXPECT_EQ(Shown(IDC_KEY_FIRST), c.keypad) << c.option;
    EXPECT_EQ(Shown(IDC_DIAL_COMBO), c.keypad) << c.option;
    EXPECT_TRUE(Shown(IDC_PANEL_INBOX) && Shown(IDC_PANEL_OUTBOX) && Shown(IDC_LCD_NUMBER)) << c.option;
    CRect rc, window;
    GetWindowRect(Panel(), &rc);
    GetWindowRect(hwnd_, &window);
    if (c.keypad) {
      fullHeight = rc.Height();
      EXPECT_EQ(window.bottom, work.bottom) << "moved up into the work area";
    } else {
      EXPECT_LT(rc.Height(), 200) << c.option;
      EXPECT_EQ(window.top, work.bottom - 260) << "at its stored place";
    }
    maintest::Shot(hwnd_, ("phone-panel-option" + std::to_string(c.option)).c_str());
    Close();
  }
  EXPECT_GT(fullHeight, 300);
}

}  // namespace

namespace {

// The texts of the panel's templates fit their controls.
TEST(PhonePanelTemplates, TextsFit) {
  std::vector<vltest::TextMisfit> mine;
  for (const vltest::TextMisfit& m : vltest::FindTextMisfits((maintest::BinFolder() + "VLMAIN32.exe").c_str()))
    if (m.dialog == "100" || m.dialog == "111" || m.dialog == "112")
      mine.push_back(m);
  EXPECT_EQ(vltest::DescribeMisfits(mine), "");
}

// A speed-dial slot without a number has its button disabled; a slot's number pressed during
// a call goes out digit by digit.
TEST_F(PhonePanel, SpeedDialDuringACallSendsEachDigit) {
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, "PhoneBookUI\\SpeedDial\\Name", "00", "Office");
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, "PhoneBookUI\\SpeedDial\\Number", "00", "123");
  CPhonePanel& panel = Open();
  EXPECT_TRUE(Enabled(2905));
  EXPECT_FALSE(Enabled(2906));
  EXPECT_EQ(vltest::GetText(Panel(), 2905), "Office");
  panel.GetDialCombo().SetText("555");
  Press(IDC_PANEL_DIAL);
  ASSERT_TRUE(panel.IsInCall());
  Press(2905);
  EXPECT_EQ(vltest::GetText(Panel(), IDC_LCD_NUMBER), "555123");
  EXPECT_TRUE(Enabled(2905));
}

}  // namespace

namespace {

HWND SpeedDialDialog() { return vltest::FindTopWindow("Configure Speed Dial Buttons"); }

BOOL CALLBACK FindToolTips(HWND w, LPARAM found) {
  char name[32];
  GetClassNameA(w, name, sizeof name);
  if (lstrcmpiA(name, TOOLTIPS_CLASSA) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = w;
  return FALSE;
}

// The speed-dial buttons and their labels open the speed-dial dialog on their own slot: a right
// press on a button, a right double-click on the label of a slot without a number (its button
// is disabled), the menu key and Shift+F10 on a focused button; the main window's command opens
// it on no slot. The page shows the slots as the dialog left them.
TEST_F(PhonePanel, SlotControlsOpenTheSpeedDialDialogOnTheirSlot) {
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, "PhoneBookUI\\SpeedDial\\Name", "00", "Office");
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, "PhoneBookUI\\SpeedDial\\Number", "00", "123");
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, "PhoneBookUI\\SpeedDial\\Name", "01", "Home");
  CPhonePanel& panel = Open();
  HWND button = GetDlgItem(Panel(), 2905), label = GetDlgItem(Panel(), 2914);
  ASSERT_TRUE(button && label);
  // The label lies under its disabled button and takes the mouse there.
  {
    RECT rc;
    GetWindowRect(GetDlgItem(Panel(), 2906), &rc);
    EXPECT_FALSE(Enabled(2906));
    EXPECT_EQ(WindowFromPoint(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}), label);
  }
  const struct {
    const char* what;
    std::function<void()> ask;
    int slot;             // the slot the dialog opens on (-1 none)
    const char* name;     // what its Name edit shows
    std::function<void(HWND)> edit;  // the user's changes, then OK (none: Cancel)
  } cases[] = {
      {"right press on a button", [&] { PostMessageA(button, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3)); }, 0,
       "Office", [](HWND d) { vltest::SetText(d, IDC_SPEED_NAME, "Desk"); }},
      {"right double-click on a label", [&] { PostMessageA(label, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(3, 3)); },
       1, "Home", [](HWND d) { vltest::SetText(d, IDC_SPEED_NUMBER, "555"); }},
      {"menu key", [&] { SetFocus(button); vltest::PostKey(button, VK_APPS); }, 0, "Desk", nullptr},
      {"Shift+F10", [&] { SetFocus(button); vltest::PostKey(button, VK_F10, VK_SHIFT); }, 0, "Desk", nullptr},
      {"the main window's command", [&] { vltest::PostCommand(hwnd_, ID_SPEED_DIAL); }, -1, "",
       [](HWND d) {
         vltest::ChooseIndex(d, IDC_SPEED_BUTTON, 3);
         vltest::SetText(d, IDC_SPEED_NAME, "Gym");
         vltest::SetText(d, IDC_SPEED_NUMBER, "777");
       }},
  };
  for (const auto& c : cases) {
    bool seen = false;
    vltest::UiScript script({[&] {
      HWND d = SpeedDialDialog();
      if (d == NULL || !IsWindowEnabled(d)) return false;
      seen = true;
      EXPECT_EQ(SendDlgItemMessageA(d, IDC_SPEED_BUTTON, CB_GETCURSEL, 0, 0), c.slot) << c.what;
      EXPECT_EQ(vltest::GetText(d, IDC_SPEED_NAME), c.name) << c.what;
      if (c.edit) {
        c.edit(d);
        vltest::PostClick(d, IDOK);
      } else {
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      }
      return true;
    }});
    c.ask();
    EXPECT_TRUE(vltest::PumpUntil([&] { return script.Done() && SpeedDialDialog() == NULL; }, 15000)) << c.what;
    EXPECT_TRUE(seen) << c.what;
  }
  // What the dialog stored is on the page and in the panel's slots.
  EXPECT_EQ(vltest::GetText(Panel(), 2905), "Desk");
  EXPECT_TRUE(Enabled(2906));  // slot 2 has a number now: its button takes over from the label
  EXPECT_FALSE(Enabled(2914));
  EXPECT_EQ(vltest::GetText(Panel(), 2908), "Gym");
  EXPECT_TRUE(Enabled(2908));
  EXPECT_EQ(std::string(panel.GetSpeedDialSlots()[3].number), "777");
  maintest::Shot(hwnd_, "phone-panel-speeddial");
  // Another page and back: the names the buttons show are kept.
  panel.GetTabs().SelectPage(1);
  panel.GetTabs().SelectPage(0);
  EXPECT_EQ(vltest::GetText(Panel(), 2905), "Desk");
  EXPECT_EQ(vltest::GetText(Panel(), 2906), "Home");
}

// The Clear button shows only a picture: its tool tip names it.
TEST_F(PhonePanel, ClearButtonHasItsToolTip) {
  Open();
  // The panel's tool tip control asks as the pointer rests on a control.
  HWND tips = NULL;
  EnumThreadWindows(GetCurrentThreadId(), FindToolTips, LPARAM(&tips));
  ASSERT_TRUE(tips != NULL);
  auto tip = [&](int id) {
    TOOLTIPTEXTA text = {};
    text.hdr.hwndFrom = tips;
    text.hdr.idFrom = UINT_PTR(GetDlgItem(Panel(), id));
    text.hdr.code = TTN_NEEDTEXTA;
    text.uFlags = TTF_IDISHWND;
    SendMessageA(Panel(), WM_NOTIFY, 0, LPARAM(&text));
    return std::string(text.lpszText != NULL ? text.lpszText : "");
  };
  EXPECT_EQ(tip(IDC_PANEL_CLEAR), "Clear");
  EXPECT_EQ(tip(IDC_PANEL_DIAL), "");  // a button with its own text has none
}

}  // namespace

namespace {

// The label of a slot without a number holds the mouse while the pointer is over it and lets
// go when the pointer leaves, when the right button is released and when its text was read;
// it never takes the capture from another window.
TEST_F(PhonePanel, SlotLabelHoldsTheMouseOnlyWhileThePointerIsOverIt) {
  Open();
  HWND label = GetDlgItem(Panel(), 2914);
  ASSERT_TRUE(label && IsWindowEnabled(label));
  RECT rc;
  GetWindowRect(label, &rc);
  const LPARAM inside = MAKELPARAM(rc.left + 2, rc.top + 2);
  const struct {
    const char* what;
    std::function<void()> release;
  } cases[] = {
      {"pointer leaves", [&] { SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(-5, -5)); }},
      {"right button released", [&] { SendMessageA(label, WM_RBUTTONUP, 0, MAKELPARAM(2, 2)); }},
      {"text read", [&] { vltest::GetText(label); }},
  };
  for (const auto& c : cases) {
    SendMessageA(label, WM_NCHITTEST, 0, inside);
    EXPECT_EQ(GetCapture(), label) << c.what;
    SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));  // still over it
    EXPECT_EQ(GetCapture(), label) << c.what;
    c.release();
    EXPECT_EQ(GetCapture(), (HWND)NULL) << c.what;
  }
  // Another window's capture stays where it is.
  SetCapture(hwnd_);
  SendMessageA(label, WM_NCHITTEST, 0, inside);
  EXPECT_EQ(GetCapture(), hwnd_);
  ReleaseCapture();
}

}  // namespace
