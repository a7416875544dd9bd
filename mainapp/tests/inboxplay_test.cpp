// The inbox's voice-message player on the simulated sound card and on the voice modem's
// speaker, handset and line (the engine stand-ins): a sequence plays from the selected
// message through the following ones, the handset's line stays open between messages, the
// position shows and the slider moves within a message on the sound card.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "cfgids.h"
#include "guitest.h"
#include "inbox/inboxres.h"
#include "inbox/player.h"
#include "inboxtest.h"
#include "inboxwnd.h"
#include "mainapp.h"
#include "mainenv.h"
#include "mainframe.h"
#include "phoneres.h"
#include "recvstore.h"
#include "resource.h"
#include "simapi.h"
#include "testfiles.h"
#include "uiscript.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

TEST(PlayerTexts, PositionsRoundToWholeSecondsAndErrorsMapToTheirMessages) {
  const struct { unsigned long ms; const char* text; } positions[] = {
      {0, "00:00"}, {1499, "00:01"}, {1500, "00:02"}, {61500, "01:02"}, {3599499, "59:59"}};
  for (const auto& p : positions) EXPECT_EQ(std::string((const char*)CMessagePlayer::PositionText(p.ms, ":")), p.text);
  EXPECT_EQ(CMessagePlayer::ErrorStringOf(1), 9300u);
  EXPECT_EQ(CMessagePlayer::ErrorStringOf(12), 9311u);
  EXPECT_EQ(CMessagePlayer::ErrorStringOf(13), 9312u);
  EXPECT_EQ(CMessagePlayer::ErrorStringOf(0), 9312u);
}

class InboxPlayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-inboxplay");
  }
  void SetUp() override {
    maintest::ResetConfig();
    ASSERT_TRUE(inboxtest::UseSimulatorStore());
    SimSetState(1, 0);  // the engine is ready
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    log_ = std::string(tmp) + "vlplay-" + std::to_string(GetCurrentProcessId()) + ".log";
    DeleteFileA(log_.c_str());
    SimSetLog(log_.c_str());
  }
  void TearDown() override {
    if (inbox_ && ::IsWindow(inbox_->m_hWnd)) inbox_->DestroyWindow();
    CMessagePlayer::SetWaveOutCounter(nullptr);
    SimSetLog(nullptr);
    SimSetState(0, 0);
    inboxtest::EmptyStore();
  }
  void Deliver(const char* name, unsigned ms) { DeliverFile(name, inboxtest::Wave(ms)); }
  // A voice message whose file holds these bytes ("" for a message of no bytes).
  void DeliverFile(const char* name, const std::string& bytes) {
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    const std::string path = std::string(tmp) + "vlplay-" + name + ".wav";
    vltest::WriteText(path, bytes);
    ASSERT_GT(SimDeliver(FAPI_KIND_VOICE, path.c_str(), 20, name, "1", "", 0), 0);
  }
  void Open() {
    inbox_ = static_cast<CInboxWindow*>(CListWindow::Open(kInBoxUIProperty, NULL));
    ASSERT_TRUE(inbox_);
  }
  // The voice engine's device calls logged since the test began.
  std::vector<std::string> DeviceCalls() {
    std::vector<std::string> out;
    const std::string text = vltest::ReadText(log_);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      for (const char* f : {"VoxOpenDevice(", "VoxPlayFile(", "VoxCloseDevice("}) {
        const size_t p = line.find(f);
        if (p != std::string::npos) out.push_back(line.substr(p, line.find('(', p) - p) + line.substr(line.find('(', p), line.find(')', p) - line.find('(', p) + 1));
      }
    }
    return out;
  }
  int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    for (const std::string& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  std::string Label(int id) { return vltest::GetText(inbox_->m_hWnd, id); }

  std::string log_;
  CInboxWindow* inbox_ = nullptr;
};

TEST_F(InboxPlayer, ASequencePlaysOnEveryDeviceAndTheHandsetStaysOpenBetweenMessages) {
  Deliver("first", 1200);
  Deliver("second", 1200);
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "call", "1", "", 0), 0);
  Open();
  const struct { UINT command; int device; int openCount; const char* code; } devices[] = {
      {ID_PLAYTO_MULTIMEDIA, CMessagePlayer::devMultimedia, 0, nullptr},
      {ID_PLAYTO_SPEAKER, CMessagePlayer::devSpeaker, 2, "device=8"},
      {ID_PLAYTO_HANDSET, CMessagePlayer::devHandset, 1, "device=2"},
      {ID_PLAYTO_LINE, CMessagePlayer::devLine, 2, "device=3"},
  };
  for (const auto& d : devices) {
    SCOPED_TRACE(d.device);
    DeleteFileA(log_.c_str());
    inbox_->SendMessage(WM_COMMAND, d.command, 0);
    ASSERT_EQ(inbox_->GetPlayer().GetDevice(), d.device);
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "Device", 9), (unsigned long)d.device);
    for (int i = 0; i < inbox_->GetList().GetCount(); ++i) inbox_->GetList().SelectItem(i, FALSE);
    inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
    ASSERT_TRUE(inbox_->GetPlayer().IsPlaying());
    EXPECT_FALSE(inbox_->GetList().IsWindowEnabled());
    EXPECT_TRUE(IsWindowEnabled(vltest::Control(inbox_->m_hWnd, IDC_STOP)));
    // The position moves on while a message plays; the length is the message's.
    EXPECT_TRUE(vltest::PumpUntil([&] { return inbox_->GetPlayer().GetPosition() > 0; }, 10000));
    EXPECT_EQ(Label(IDC_LENGTH_VALUE), "00:01");
    EXPECT_TRUE(vltest::PumpUntil([&] { return !inbox_->GetPlayer().IsPlaying(); }, 20000));
    EXPECT_TRUE(inbox_->GetList().IsWindowEnabled());
    for (CInboxItem* i : inbox_->ListedItems())
      if (i->GetRecord().Kind == FAPI_KIND_VOICE) EXPECT_EQ(i->GetRecord().Flags & FAPI_MSG_SEEN, FAPI_MSG_SEEN);
    if (d.code) {
      const std::vector<std::string> calls = DeviceCalls();
      EXPECT_EQ(Count(calls, "VoxPlayFile("), 2) << ::testing::PrintToString(calls);
      EXPECT_EQ(Count(calls, std::string("VoxOpenDevice(") + d.code), d.openCount) << ::testing::PrintToString(calls);
    }
  }
}

TEST_F(InboxPlayer, TheSliderMovesWithinAMessageOnTheSoundCardAndStopEndsTheSequence) {
  Deliver("long", 6000);
  Deliver("next", 6000);
  Open();
  inbox_->SendMessage(WM_COMMAND, ID_PLAYTO_MULTIMEDIA, 0);
  inbox_->GetList().SelectItem(0, TRUE);
  inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
  ASSERT_TRUE(inbox_->GetPlayer().IsPlaying());
  HWND slider = vltest::Control(inbox_->m_hWnd, IDC_SLIDER);
  EXPECT_TRUE(IsWindowEnabled(slider));
  // Dragging the thumb to the middle and letting go plays on from there.
  inbox_->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 500), (LPARAM)slider);
  inbox_->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)slider);
  vltest::PumpFor(300);
  EXPECT_GE(inbox_->GetPlayer().GetPosition(), 3000u);
  EXPECT_GE(SendMessageA(slider, TBM_GETPOS, 0, 0), 500);
  maintest::Shot(inbox_->m_hWnd, "inbox_player");
  inbox_->SendMessage(WM_COMMAND, IDC_STOP, 0);
  EXPECT_FALSE(inbox_->GetPlayer().IsPlaying());
  vltest::PumpFor(300);
  EXPECT_FALSE(inbox_->GetPlayer().IsPlaying());
  EXPECT_TRUE(IsWindowEnabled(vltest::Control(inbox_->m_hWnd, IDC_PLAY)) ||
              inbox_->GetList().GetSelCount() != 1);
}

// A change of the regional settings reaches every text at once, without a restart: the
// display's date and time line, the inbox rows' dates and times and the player's times.
TEST_F(InboxPlayer, ARegionalSettingsChangeReachesTheDisplayTheRowsAndThePlayer) {
  struct Setting { const char* key; const char* value; char old[80]; } settings[] = {
      {"sShortDate", "dd.MM.yy", ""}, {"iDate", "1", ""}, {"sDate", ".", ""}, {"sTime", ".", ""}, {"iTime", "1", ""}};
  for (Setting& s : settings) GetProfileStringA("intl", s.key, "\x01", s.old, sizeof s.old);
  BuildProgramTitles();
  Deliver("voice", 1200);
  Open();
  CMainFrameDialog* frame = new CMainFrameDialog;
  ASSERT_TRUE(frame->Create());
  const HWND main = frame->GetSafeHwnd();
  vltest::Pump();
  inbox_->GetList().SelectItem(0, TRUE);
  inbox_->GetPlayer().UpdateLabels();
  EXPECT_EQ(Label(IDC_LENGTH_VALUE), "00:01");

  for (const Setting& s : settings) WriteProfileStringA("intl", s.key, s.value);
  // The notice goes to every top-level window, as the system sends it.
  for (HWND w : {main, inbox_->m_hWnd}) SendMessageA(w, WM_SETTINGCHANGE, 0, (LPARAM) "intl");

  const FAPI_MESSAGE_ENTRY& r = static_cast<CInboxItem*>(inbox_->GetList().GetItem(0))->GetRecord();
  char date[16], time[16];
  snprintf(date, sizeof date, "%02u.%02u.%02u", r.Day, r.Month, (r.Year + 1980) % 100);
  snprintf(time, sizeof time, "%u.%02u", r.Hour, r.Minute);
  CInboxItem* row = static_cast<CInboxItem*>(inbox_->GetList().GetItem(0));
  EXPECT_EQ(std::string((const char*)row->GetDateText()), date);
  EXPECT_EQ(std::string((const char*)row->GetTimeText()), time);
  EXPECT_EQ(Label(IDC_LENGTH_VALUE), "00.01");
  SYSTEMTIME now;
  GetLocalTime(&now);
  char today[16];
  snprintf(today, sizeof today, "%02u.%02u.%02u", now.wDay, now.wMonth, now.wYear % 100);
  const std::string lcd = vltest::GetText(frame->GetPanel().GetSafeHwnd(), IDC_LCD_DATETIME);
  EXPECT_NE(lcd.find(today), std::string::npos) << lcd;
  EXPECT_EQ(lcd.find(':'), std::string::npos) << lcd;
  maintest::Shot(main, "main-regional-change");
  maintest::Shot(inbox_->m_hWnd, "inbox-regional-change");

  for (const Setting& s : settings) WriteProfileStringA("intl", s.key, strcmp(s.old, "\x01") ? s.old : NULL);
  SendMessageA(main, WM_SETTINGCHANGE, 0, (LPARAM) "intl");
  SendMessageA(main, WM_CLOSE, 0, 0);
  vltest::Pump();
}

TEST_F(InboxPlayer, PlayWithAnItemOtherThanAVoiceMessageSelectedStartsAtTheNextVoiceMessage) {
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "Sort", colType);  // "Call" before "Voice"
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "a call", "1", "", 0), 0);
  Deliver("voice", 800);
  Open();
  inbox_->SendMessage(WM_COMMAND, ID_PLAYTO_MULTIMEDIA, 0);
  int call = -1;
  for (int i = 0; i < inbox_->GetList().GetCount(); ++i)
    if (static_cast<CInboxItem*>(inbox_->GetList().GetItem(i))->GetRecord().Kind == FAPI_KIND_CALL) call = i;
  ASSERT_EQ(call, 0);
  inbox_->GetList().SelectItem(0, TRUE);
  inbox_->GetPlayer().PlayMessages();
  ASSERT_TRUE(inbox_->GetPlayer().IsPlaying());
  EXPECT_EQ(inbox_->GetPlayer().GetCurrentIndex(), 1);
  EXPECT_TRUE(inbox_->GetList().IsSelected(1));
  EXPECT_TRUE(vltest::PumpUntil([&] { return !inbox_->GetPlayer().IsPlaying(); }, 20000));
}

// Page Right or End that takes a playing message to its end goes on with the next one;
// at the last message the playback ends.
TEST_F(InboxPlayer, MovingThePositionToTheEndGoesOnWithTheNextMessage) {
  Deliver("one", 6000);
  Deliver("two", 6000);
  Open();
  inbox_->SendMessage(WM_COMMAND, ID_PLAYTO_MULTIMEDIA, 0);
  HWND slider = vltest::Control(inbox_->m_hWnd, IDC_SLIDER);
  for (int code : {TB_BOTTOM, TB_PAGEDOWN}) {
    SCOPED_TRACE(code);
    inbox_->GetList().SelectItem(1, FALSE);
    inbox_->GetList().SelectItem(0, TRUE);
    inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
    ASSERT_TRUE(inbox_->GetPlayer().IsPlaying());
    ASSERT_EQ(inbox_->GetPlayer().GetCurrentIndex(), 0);
    // Page Right by page: as many pages as the message has seconds reach its end.
    for (int n = 0; n < (code == TB_PAGEDOWN ? 7 : 1); ++n)
      inbox_->SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0), (LPARAM)slider);
    inbox_->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)slider);
    ASSERT_TRUE(vltest::PumpUntil([&] { return inbox_->GetPlayer().GetCurrentIndex() == 1; }, 10000));
    EXPECT_TRUE(inbox_->GetPlayer().IsPlaying());
    EXPECT_TRUE(inbox_->GetList().IsSelected(1));
    EXPECT_LT(inbox_->GetPlayer().GetPosition(), 3000u) << "the next message plays from its start";
    // At the last message, the end ends the playback.
    inbox_->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_BOTTOM, 0), (LPARAM)slider);
    inbox_->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)slider);
    EXPECT_TRUE(vltest::PumpUntil([&] { return !inbox_->GetPlayer().IsPlaying(); }, 10000));
  }
}

// A message that starts shows its own position and length from its first moment: while its
// device opens (here ending in the box that the sound card cannot play it) the labels do not
// still name the message that played before it.
TEST_F(InboxPlayer, TheNextMessageShowsItsOwnPositionAsItStarts) {
  Deliver("before", 1600);
  std::string odd = inboxtest::Wave(3000);
  odd[20] = '\x99';  // a format tag no device plays
  odd[21] = '\x99';
  DeliverFile("unplayable", odd);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "Sort", colName);
  Open();
  inbox_->SendMessage(WM_COMMAND, ID_PLAYTO_MULTIMEDIA, 0);
  int before = -1, unplayable = -1;
  std::string names;
  for (int i = 0; i < inbox_->GetList().GetCount(); ++i) {
    const CString name = static_cast<CInboxItem*>(inbox_->GetList().GetItem(i))->GetName();
    names += std::string(name) + ";";
    if (name == "before") before = i;
    if (name == "unplayable") unplayable = i;
  }
  ASSERT_GE(before, 0) << names;
  ASSERT_EQ(unplayable, before + 1) << "the sequence goes on with it: " << names;
  for (int i = 0; i < inbox_->GetList().GetCount(); ++i) inbox_->GetList().SelectItem(i, i == before);
  vltest::MessageBoxRecorder boxes;
  boxes.Leave("Greeting Error");
  std::string position, length;
  {
    vltest::UiScript script({[&] {
      HWND box = vltest::FindTopWindow("Greeting Error");
      if (box == NULL || !IsWindowVisible(box)) return false;
      position = Label(IDC_POSITION_VALUE);
      length = Label(IDC_LENGTH_VALUE);
      vltest::PostCommand(box, IDOK);
      return true;
    }}, 30000);
    inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
    EXPECT_TRUE(vltest::PumpUntil([&] { return script.Done() && !inbox_->GetPlayer().IsPlaying(); }, 30000));
  }
  EXPECT_EQ(position, "00:00");
  EXPECT_EQ(length, "00:03");
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A voice message of no bytes is a message of length 0: Play says plainly that there is
// nothing to play, and a sequence goes on with the next message.
TEST_F(InboxPlayer, AnEmptyMessageIsSaidToHaveNothingToPlay) {
  DeliverFile("empty", "");
  Deliver("after", 800);
  Open();
  for (UINT device : {ID_PLAYTO_MULTIMEDIA, ID_PLAYTO_SPEAKER}) {
    SCOPED_TRACE(device);
    inbox_->SendMessage(WM_COMMAND, device, 0);
    int index = -1;
    for (int i = 0; i < inbox_->GetList().GetCount(); ++i) {
      const bool isEmpty = static_cast<CInboxItem*>(inbox_->GetList().GetItem(i))->GetName() == "empty";
      inbox_->GetList().SelectItem(i, isEmpty);
      if (isEmpty) index = i;
    }
    ASSERT_GE(index, 0);
    vltest::MessageBoxRecorder boxes;
    inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This message is empty: its length is 0 seconds, so there is nothing to play.");
    if (index == 0) {
      EXPECT_TRUE(vltest::PumpUntil([&] { return inbox_->GetPlayer().GetCurrentIndex() == 1; }, 10000));
      EXPECT_TRUE(vltest::PumpUntil([&] { return !inbox_->GetPlayer().IsPlaying(); }, 20000));
    } else {
      EXPECT_FALSE(inbox_->GetPlayer().IsPlaying());
    }
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }
}

TEST_F(InboxPlayer, TheModemSpeakerWaitsForTheEngineAndPlaysWhenItIsReady) {
  Deliver("waiting", 800);
  Open();
  inbox_->SendMessage(WM_COMMAND, ID_PLAYTO_SPEAKER, 0);
  SimSetState(1, 2);  // initializing
  inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
  EXPECT_TRUE(inbox_->GetPlayer().IsWaitingForEngine());
  EXPECT_FALSE(inbox_->GetPlayer().IsPlaying());
  HWND wait = NULL;
  EXPECT_TRUE(vltest::PumpUntil([&] {
    wait = vltest::FindTopWindow("Vellora");
    return wait != NULL && IsWindowVisible(wait);
  }, 5000));
  EXPECT_EQ(vltest::GetText(wait, IDC_WAIT_TEXT),
            "Please wait while Line Steward is initialized for playing messages through the modem speaker.");
  SimSetState(1, 0);
  EXPECT_TRUE(vltest::PumpUntil([&] { return inbox_->GetPlayer().IsPlaying(); }, 5000));
  EXPECT_FALSE(IsWindow(wait));
  EXPECT_TRUE(vltest::PumpUntil([&] { return !inbox_->GetPlayer().IsPlaying(); }, 20000));
}

UINT WINAPI NoWaveOutput() { return 0; }

// On a machine without a wave output device the sound card cannot play: Play To starts on the
// modem speaker (the stored choice being the sound card's default), the Multimedia item is
// grayed, and Play plays through the modem without any failure's box.
TEST_F(InboxPlayer, WithoutAWaveOutputDeviceTheModemSpeakerPlays) {
  Deliver("nowave", 800);
  CMessagePlayer::SetWaveOutCounter(NoWaveOutput);  // TearDown gives the machine's back
  Open();
  EXPECT_FALSE(inbox_->GetPlayer().DeviceAvailable(CMessagePlayer::devMultimedia));
  EXPECT_EQ(inbox_->GetPlayer().GetDevice(), CMessagePlayer::devSpeaker);
  inbox_->SendMessage(WM_INITMENUPOPUP, (WPARAM)inbox_->GetMenu()->m_hMenu, 0);
  EXPECT_EQ(inbox_->GetMenu()->GetMenuState(ID_PLAYTO_MULTIMEDIA, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED),
            (UINT)MF_GRAYED);
  EXPECT_EQ(inbox_->GetMenu()->GetMenuState(ID_PLAYTO_SPEAKER, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED),
            (UINT)MF_CHECKED);
  {
    vltest::MessageBoxRecorder boxes;
    inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
    EXPECT_TRUE(inbox_->GetPlayer().IsPlaying());
    EXPECT_TRUE(vltest::PumpUntil([&] { return !inbox_->GetPlayer().IsPlaying(); }, 20000));
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_EQ(Count(DeviceCalls(), "VoxPlayFile("), 1) << ::testing::PrintToString(DeviceCalls());
  EXPECT_EQ(Count(DeviceCalls(), "VoxOpenDevice(device=8"), 1) << ::testing::PrintToString(DeviceCalls());
}

// With neither a wave output device nor a modem device that can play, every Play To item is
// grayed and Play stays enabled: it says once that nothing can play, and nothing is opened or
// played. A message of no bytes is still said to be empty: it has nothing to play anywhere.
TEST_F(InboxPlayer, WithNoDeviceAtAllPlayToIsGrayedAndPlaySaysSo) {
  DeliverFile("empty", "");
  Deliver("nodevice", 800);
  CMessagePlayer::SetWaveOutCounter(NoWaveOutput);  // TearDown gives the machine's back
  ASSERT_EQ(SimSetModem(SIM_MODEM_PLAY_DEVICES, 0), 0);
  struct ModemBack {
    ~ModemBack() { SimSetModem(SIM_MODEM_RESET, 0); }
  } modemBack;
  Open();
  for (int d : {CMessagePlayer::devHandset, CMessagePlayer::devSpeaker, CMessagePlayer::devMultimedia,
                CMessagePlayer::devLine})
    EXPECT_FALSE(inbox_->GetPlayer().DeviceAvailable(d)) << d;
  EXPECT_EQ(inbox_->GetPlayer().GetDevice(), CMessagePlayer::devNone);
  inbox_->SendMessage(WM_INITMENUPOPUP, (WPARAM)inbox_->GetMenu()->m_hMenu, 0);
  for (UINT id : {ID_PLAYTO_HANDSET, ID_PLAYTO_SPEAKER, ID_PLAYTO_MULTIMEDIA, ID_PLAYTO_LINE})
    EXPECT_EQ(inbox_->GetMenu()->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED) << id;
  auto select = [&](const char* name) {
    for (int i = 0; i < inbox_->GetList().GetCount(); ++i)
      inbox_->GetList().SelectItem(i, static_cast<CInboxItem*>(inbox_->GetList().GetItem(i))->GetName() == name);
  };
  const struct {
    const char* message;
    const char* text;
    const char* caption;
  } cases[] = {
      {"nodevice",
       "This computer has no device that can play voice messages: there is no sound card output, and the voice "
       "modem offers no speaker, handset or line to play through.",
       "Message Playback Error"},
      {"empty", "This message is empty: its length is 0 seconds, so there is nothing to play.", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    select(c.message);
    EXPECT_TRUE(IsWindowEnabled(vltest::Control(inbox_->m_hWnd, IDC_PLAY)));
    DeleteFileA(log_.c_str());
    vltest::MessageBoxRecorder boxes;
    inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
    vltest::Pump();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, c.caption ? std::string(c.caption) : vltest::GetText(inbox_->m_hWnd));
    EXPECT_FALSE(inbox_->GetPlayer().IsPlaying());
    EXPECT_FALSE(inbox_->GetPlayer().IsWaitingForEngine());
    EXPECT_TRUE(inbox_->GetList().IsWindowEnabled());
    const std::vector<std::string> calls = DeviceCalls();
    EXPECT_EQ(Count(calls, "VoxOpenDevice("), 0) << ::testing::PrintToString(calls);
    EXPECT_EQ(Count(calls, "VoxPlayFile("), 0) << ::testing::PrintToString(calls);
  }

  // The box as the user sees it (with VL_MAIN_SHOTS set), answered by its OK button.
  select("nodevice");
  bool shown = false;
  {
    vltest::UiScript script({[&] {
      HWND box = vltest::FindTopWindow("Message Playback Error");
      if (box == NULL || !IsWindowVisible(box)) return false;
      shown = true;
      maintest::Shot(box, "inbox-no-play-device");
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return true;
    }});
    inbox_->SendMessage(WM_COMMAND, IDC_PLAY, 0);
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(inbox_->GetPlayer().IsPlaying());
}

// Closes the inbox when the player's "Greeting Error" box comes up, as a user closing it
// from the taskbar or the program's end would.
struct CloseUnderBox {
  static HHOOK hook;
  static HWND inbox;
  static int seen;
  static LRESULT CALLBACK Proc(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE && vltest::GetText(reinterpret_cast<HWND>(wp)) == "Greeting Error" && seen++ == 0)
      PostMessageA(inbox, WM_CLOSE, 0, 0);
    return CallNextHookEx(hook, code, wp, lp);
  }
};
HHOOK CloseUnderBox::hook = NULL;
HWND CloseUnderBox::inbox = NULL;
int CloseUnderBox::seen = 0;

// A message that cannot be played reports it in a box; the inbox closed while the box is up
// ends with it, and the player touches nothing of it afterwards.
TEST_F(InboxPlayer, AnInboxClosedUnderTheFailuresBoxEndsCleanly) {
  char tmp[MAX_PATH];
  GetTempPathA(sizeof tmp, tmp);
  const std::string path = std::string(tmp) + "vlplay-notwave.wav";
  vltest::WriteText(path, "this is not a wave file");
  ASSERT_GT(SimDeliver(FAPI_KIND_VOICE, path.c_str(), 20, "broken", "1", "", 0), 0);
  Open();
  inbox_->SendMessage(WM_COMMAND, ID_PLAYTO_MULTIMEDIA, 0);
  const HWND window = inbox_->m_hWnd;
  CloseUnderBox::inbox = window;
  CloseUnderBox::seen = 0;
  CloseUnderBox::hook = SetWindowsHookExA(WH_CBT, CloseUnderBox::Proc, NULL, GetCurrentThreadId());
  ASSERT_TRUE(CloseUnderBox::hook);
  // The timer that starts the next message and the Play command both reach the failure.
  SendMessageA(window, WM_COMMAND, IDC_PLAY, 0);
  vltest::Pump();
  UnhookWindowsHookEx(CloseUnderBox::hook);
  EXPECT_EQ(CloseUnderBox::seen, 1);
  EXPECT_FALSE(IsWindow(window));
  inbox_ = nullptr;
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, NULL));
  // The program goes on: another inbox opens on the same item.
  Open();
  EXPECT_EQ(inbox_->GetList().GetCount(), 1);
}

}  // namespace
