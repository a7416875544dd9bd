// The phone panel's display: engine and voice states brought about through the stand-in
// engines (or, where the line simulator cannot, a status block handed to the display), and
// the texts the display's controls then show.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <cfgids.h>
#include <simapi.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#include "guitest.h"
#include "lcdengine.h"
#include "mainapp.h"
#include "mainenv.h"
#include "mainframe.h"
#include "phoneres.h"
#include "recvstore.h"
#include "utilshell.h"

namespace {

// The block the display reads in place of the engine's, when a case sets one.
FAPI_STATUS g_block;
// Counts the scripted reads, which tells a test whether the engine line was composed again.
int g_statusReads = 0;
// Copies no more than the smaller of the caller's size and the block, so neither buffer is
// overrun.
int32_t ScriptedStatus(FAPI_STATUS* status, uint32_t size) {
  ++g_statusReads;
  memcpy(status, &g_block, size < sizeof g_block ? size : sizeof g_block);
  return 0;
}
// Ignores the size and fills the whole block, so a display that used the data in spite of the -1
// would not come out as idle.
int32_t FailedStatus(FAPI_STATUS* status, uint32_t) {
  memset(status, 0x7F, sizeof *status);  // what a failed read may leave behind
  return -1;
}

// Builds a status block by raw byte offsets. The setters return the block itself, so calls can be
// chained and the finished `s` copied out of the temporary. Bytes not set stay zero.
struct Block {
  FAPI_STATUS s = {};
  uint8_t* b() { return reinterpret_cast<uint8_t*>(&s); }
  Block& Byte(size_t off, uint8_t v) { b()[off] = v; return *this; }
  // Copies the characters without their NUL; the zeroed block ends the text unless later bytes are
  // set.
  Block& Text(size_t off, const char* t) { memcpy(b() + off, t, strlen(t)); return *this; }
  // The page number is stored low byte first: page 3 becomes the bytes 3, 0.
  Block& Page(uint16_t p) { b()[652] = uint8_t(p), b()[653] = uint8_t(p >> 8); return *this; }
};

// Looks the function up by name in the voice engine module, which must already be loaded, since
// GetModuleHandleA loads nothing. The pointer is fetched on the first call and kept.
void SetVoiceActivity(int32_t activity) {
  using Fn = int32_t(ENGAPI*)(int32_t);
  static Fn fn = reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleA("VLVOX32.dll"), "SimSetVoxActivity"));
  ASSERT_NE(fn, nullptr);
  fn(activity);
}

// The engine's spool folder lives for the whole test program: each test starts without
// received items.
void ClearReceived() {
  // The lock is held over the count and the deletions, so that the number stays valid. Index 0 is
  // deleted again and again because the remaining entries move up.
  items::CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
  for (uint32_t n = lock.Count(); n > 0; --n) FapiQueueDelete(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 0);
}

// Gives a test a real main window on an engine in a known state. The tests mostly call Refresh
// themselves rather than wait for the panel's timer.
class Lcd : public ::testing::Test {
 protected:
  // Options, engine state and the empty store are set before the window is created, so that its
  // first texts already come from the known state. LcdEngineReset puts back the engine calls that
  // an earlier test may have replaced.
  void SetUp() override {
    maintest::ResetConfig();
    root_ = vltest::UseOwnEngineRoot("vlmain-lcd");
    BuildProgramTitles();
    ASSERT_TRUE(vltest::WaitForDesktop());
    SetConfigOption(CFG_VOICE_FEATURES, 2, 0);
    SetConfigOption(CFG_AUTO_ANSWER, 0, 0);
    SimSetState(1, 0);
    ClearReceived();
    LcdEngineReset();
    frame_ = new CMainFrameDialog;
    ASSERT_TRUE(frame_->Create());
    hwnd_ = frame_->GetSafeHwnd();
    vltest::Pump();
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT in SetUp stopped it early, and then there may be no window
    // to close. The window goes first, before the engine calls and states under it are changed
    // back.
    if (hwnd_ != NULL && IsWindow(hwnd_)) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    vltest::Pump();
    LcdEngineReset();
    SetVoiceActivity(0);
    SimSetState(0, 0);
  }
  CLcdDisplay& Display() { return frame_->GetPanel().GetLcd(); }
  HWND Panel() { return frame_->GetPanel().GetSafeHwnd(); }
  std::string Shown(int id) { return vltest::GetText(Panel(), id); }
  // Refreshes as the panel's one-second timer does, until the line shows the text.
  bool ShowsWithin(int id, const std::string& text, DWORD ms = 5000) {
    return vltest::PumpUntil([&] { Display().Refresh(); return Shown(id) == text; }, ms);
  }

  // The line's text is not wider than the line, in the line's font.
  bool Fits(int id) {
    HWND line = GetDlgItem(Panel(), id);
    const std::string text = Shown(id);
    HDC dc = GetDC(line);
    // A fresh device context holds the default font, so the line's own font must be selected or
    // the width measured would be that of another font. The old object goes back before the
    // context is released.
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(line, WM_GETFONT, 0, 0));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    RECT rc;
    GetClientRect(line, &rc);
    return size.cx <= rc.right - rc.left;
  }

  std::string root_;
  CMainFrameDialog* frame_ = NULL;
  HWND hwnd_ = NULL;
};

TEST_F(Lcd, EngineLineShowsTheEngineStates) {
  struct Case {
    const char* what;
    // Brings about the state for its case. The cases share one window and build on each other:
    // auto answer stays on from the second case until the last one, and the scripted status stays
    // in place from the ECM case until the failing one replaces it. They cannot be reordered
    // freely.
    std::function<void()> bring;
    const char* text;
  };
  const Case cases[] = {
      {"idle", [] {}, "Idle - No faxes waiting"},
      {"waiting for calls", [] { SetConfigOption(CFG_AUTO_ANSWER, 1, 0); FaxUpdateStatus(2); },
       "Waiting for call - No faxes waiting"},
      {"initializing", [] { SimSetState(1, 2); }, "Initializing modem - No faxes waiting"},
      {"driver not loaded", [] { SimSetState(1, -3); }, "Driver not loaded (-3) - No faxes waiting"},
      {"not initialized", [] { SimSetState(1, 4); }, "Not initialized (4) - No faxes waiting"},
      {"neither", [] { SimSetState(1, -9); }, "Not initialized/loaded (-9) - No faxes waiting"},
      {"sending page 3 with ECM and 2-D at code 5",
       [] {
         // The receiver's id is stored backwards and padded with blanks, so "DCBA    " shows as
         // ABCD. The block alone would go unnoticed; the state that moves from -9 to 0 makes the
         // display read it.
         g_block = Block().Byte(9, 3).Byte(5, 1).Byte(552, 1).Byte(656, 2).Byte(551, 5).Text(531, "DCBA    ").Page(3).s;
         LcdEngineCalls().FapiGetStatus = ScriptedStatus;
         SimSetState(1, 0);
       },
       "Sending fax (ECM/2D) to ABCD at 14400 bps  - Page 3"},
      {"its page end keeps the item but drops speed and mode",
       [] { g_block = Block().Byte(9, 4).Byte(5, 1).Byte(4, 1).Byte(552, 1).Text(531, "DCBA").s; SimSetState(1, 1); },
       "Sending fax to ABCD - End of block"},
      {"taking a message (the voice engine's activity)",
       [] { g_block = Block().Byte(9, 18).s; SetVoiceActivity(4); }, "Taking Message"},
      {"a failed status read is idle",
       [] {
         // Auto answer goes off again here, as the line would otherwise be expected to wait for
         // calls instead of showing idle.
         LcdEngineCalls().FapiGetStatus = FailedStatus;
         SetConfigOption(CFG_AUTO_ANSWER, 0, 0);
         SimSetState(1, 0);
       },
       "Idle - No faxes waiting"},
  };
  for (const Case& c : cases) {
    c.bring();
    EXPECT_TRUE(ShowsWithin(IDC_LCD_STATUS, c.text)) << c.what << ": " << Shown(IDC_LCD_STATUS);
    EXPECT_TRUE(Fits(IDC_LCD_STATUS)) << c.what;
    // Only the ECM case has a description starting with "sending"; its picture must be taken
    // before the next case changes the line.
    if (strncmp(c.what, "sending", 7) == 0) maintest::Shot(hwnd_, "lcd-sending");
  }
  maintest::Shot(hwnd_, "lcd-idle");
}

TEST_F(Lcd, RingingShowsTheLineAndTheCaller) {
  std::atomic<bool> done{false};
  // The ring runs on its own thread so that this one can keep pumping messages and refreshing
  // while it lasts. The lambda refers to locals, so the thread is joined before the test ends.
  std::thread ring([&] { SimRing("", "123", 2, 4, 1500); done = true; });
  EXPECT_TRUE(ShowsWithin(IDC_LCD_STATUS, "Incoming Call on Line 2 from 123", 8000)) << Shown(IDC_LCD_STATUS);
  maintest::Shot(hwnd_, "lcd-ringing");
  ring.join();
  EXPECT_TRUE(ShowsWithin(IDC_LCD_STATUS, "Idle - No faxes waiting")) << Shown(IDC_LCD_STATUS);
}

// The line is composed again only when the engine state or a change counter moved.
TEST_F(Lcd, EngineLineIsComposedOnlyOnAChange) {
  g_block = Block().Byte(9, 14).s;
  LcdEngineCalls().FapiGetStatus = ScriptedStatus;
  SimSetState(1, 1);
  ASSERT_TRUE(ShowsWithin(IDC_LCD_STATUS, "Transaction is being cancelled..."));
  // Refreshes until one of them reads no status, so that changes still arriving from the setup are
  // used up. The count is taken right before the refresh, which keeps reads made by the panel's
  // timer out of the comparison.
  vltest::PumpUntil([&] { const int before = g_statusReads; Display().Refresh(); return g_statusReads == before; });
  const int reads = g_statusReads;
  // No messages are pumped from here on, so the timer cannot add reads of its own.
  for (int i = 0; i < 3; ++i) Display().Refresh();
  EXPECT_EQ(g_statusReads, reads);
  // Moving the state from 1 to 0 must cost exactly one read on the next refresh.
  SimSetState(1, 0);
  Display().Refresh();
  EXPECT_EQ(g_statusReads, reads + 1);
}

TEST_F(Lcd, CountsOfMessagesAndFaxes) {
  EXPECT_TRUE(ShowsWithin(IDC_LCD_NUMBER, "0 Messages, 0 Faxes")) << Shown(IDC_LCD_NUMBER);
  const std::string wav = root_ + "message.wav";
  {
    // A short silent WAV file for the message.
    const unsigned char header[44] = {'R', 'I', 'F', 'F', 36 + 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0,
                                      1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0};
    FILE* f = fopen(wav.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(header, 1, sizeof header, f);
    // 0x80 is the middle level of unsigned 8-bit samples, hence silence. The eight bytes match the
    // data length in the header.
    fwrite("\x80\x80\x80\x80\x80\x80\x80\x80", 1, 8, f);
    fclose(f);
  }
  ASSERT_GE(SimDeliver(FAPI_KIND_VOICE, wav.c_str(), 0, "Ann", "123", "", 0), 0);
  EXPECT_TRUE(ShowsWithin(IDC_LCD_NUMBER, "1 Message, 0 Faxes")) << Shown(IDC_LCD_NUMBER);
  EXPECT_TRUE(Display().Number().HasNewMessages());
  EXPECT_FALSE(Display().Number().HasNewFaxes());
  // Delivered between the two voice messages: if calls were counted, the text below would read 3
  // Messages.
  ASSERT_GE(SimDeliver(FAPI_KIND_CALL, NULL, 0, "Bo", "456", "", 0), 0);  // a call is not counted
  ASSERT_GE(SimDeliver(FAPI_KIND_VOICE, wav.c_str(), 0, "Cy", "789", "", 0), 0);
  EXPECT_TRUE(ShowsWithin(IDC_LCD_NUMBER, "2 Messages, 0 Faxes")) << Shown(IDC_LCD_NUMBER);
  maintest::Shot(hwnd_, "lcd-messages");

  // Without the voice features only the faxes are shown.
  SetConfigOption(CFG_VOICE_FEATURES, 0, 0);
  // Another call arrives so that the display has a change to react to after the option was
  // switched off. The two voice messages are still stored but no longer mentioned.
  ASSERT_GE(SimDeliver(FAPI_KIND_CALL, NULL, 0, "Di", "1", "", 0), 0);
  EXPECT_TRUE(ShowsWithin(IDC_LCD_NUMBER, "0 Faxes")) << Shown(IDC_LCD_NUMBER);
}

// A count whose reads failed shows no counts: the text stays as it was, and a display that
// showed none yet shows none.
TEST_F(Lcd, FailedCountShowsNoCounts) {
  // A good count must be on show first, or there would be no text for the failed one to leave
  // alone.
  ASSERT_TRUE(ShowsWithin(IDC_LCD_NUMBER, "0 Messages, 0 Faxes"));
  // Static, so that the lambda can use it without a capture; it is set to 0 again because it
  // outlives a single run of the test.
  static int calls = 0;
  calls = 0;
  LcdEngineCalls().CountMessages = [](lcd::MessageCounts* c) {
    ++calls;
    c->newVoice = 7;  // what a failed read might leave
    return false;
  };
  ASSERT_GE(SimDeliver(FAPI_KIND_CALL, NULL, 0, "Bo", "456", "", 0), 0);
  EXPECT_TRUE(vltest::PumpUntil([&] { Display().Refresh(); return calls > 0; }));
  EXPECT_EQ(Shown(IDC_LCD_NUMBER), "0 Messages, 0 Faxes");
  EXPECT_FALSE(Display().Number().HasNewMessages());

  // The line shows nothing until a count succeeds, and is counted again each second.
  Display().EndCall();
  // The call's number takes the place of the counts, and ending the call removes it, so the line
  // is left with no earlier counts to fall back on.
  Display().BeginCall("1");
  Display().EndCall();
  const int before = calls;
  // Nothing changed in the engine since the last refresh, yet a failed count must be tried again.
  Display().Refresh();
  EXPECT_GT(calls, before);
  LcdEngineReset();
  EXPECT_TRUE(ShowsWithin(IDC_LCD_NUMBER, "0 Messages, 0 Faxes")) << Shown(IDC_LCD_NUMBER);
}

TEST_F(Lcd, CallShowsTimerDialingAndTheNumber) {
  Display().BeginCall("5551234");
  EXPECT_EQ(Shown(IDC_LCD_STATUS), "Dialing");
  EXPECT_EQ(Shown(IDC_LCD_NUMBER), "5551234");
  // Compares only the 15 characters before the time, as the seconds may already have moved on.
  EXPECT_EQ(Shown(IDC_LCD_TIMER).substr(0, 15), "Call Connected ");
  EXPECT_TRUE(ShowsWithin(IDC_LCD_TIMER, "Call Connected 00:00:01", 4000)) << Shown(IDC_LCD_TIMER);
  EXPECT_EQ(Shown(IDC_LCD_STATUS), "Dialing");  // nothing changed in the engine meanwhile
  CString number;
  EXPECT_TRUE(Display().Number().GetNumber(number));
  EXPECT_EQ(std::string(number), "5551234");
  maintest::Shot(hwnd_, "lcd-call");

  // A number wider than the line shows its last digits.
  const std::string longNumber = "0123456789012345678901234567890123456789";
  // Only the shown text is shortened: the digits on the line are the tail of the number, while
  // GetNumber still returns it whole.
  Display().Number().SetNumber(longNumber.c_str());
  const std::string shown = Shown(IDC_LCD_NUMBER);
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), longNumber.size());
  EXPECT_EQ(longNumber.substr(longNumber.size() - shown.size()), shown);
  EXPECT_TRUE(Display().Number().GetNumber(number));
  EXPECT_EQ(std::string(number), longNumber);

  Display().EndCall();
  // The timer is cleared and the number forgotten by EndCall itself; the counts come back with a
  // later refresh.
  EXPECT_EQ(Shown(IDC_LCD_TIMER), "");
  EXPECT_FALSE(Display().Number().GetNumber(number));
  EXPECT_TRUE(ShowsWithin(IDC_LCD_NUMBER, "0 Messages, 0 Faxes")) << Shown(IDC_LCD_NUMBER);
}

TEST_F(Lcd, DateLineShowsWeekdayDateAndTime) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // In the order of wDayOfWeek, where Sunday is 0.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::string text = Shown(IDC_LCD_DATETIME);
  EXPECT_EQ(text.substr(0, 4), std::string(days[now.wDayOfWeek]) + " ") << text;
  char day[4];
  snprintf(day, sizeof day, "%u", now.wDay);
  // Looks only for the day's number, so the test does not depend on the order or separators of the
  // date.
  EXPECT_NE(text.find(day), std::string::npos) << text;
}

TEST(LcdColour, IndexesToColours) {
  EXPECT_EQ(lcd::Colour(10), 0xFFFF00u);
  EXPECT_EQ(lcd::Colour(1), 0x800000u);
  EXPECT_EQ(lcd::Colour(15), 0xFFFFFFu);
  EXPECT_EQ(lcd::Colour(0), 0u);
  // Indexes run from 0 to 15; the first one past the end gives 0, the same as index 0.
  EXPECT_EQ(lcd::Colour(16), 0u);
}

}  // namespace
