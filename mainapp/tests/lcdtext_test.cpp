// The display lines of the phone panel as a table of engine and voice states to the texts
// shown.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <vector>

#include "lcdtext.h"

namespace {

// Checks the panel's text builders in lcd by feeding them hand-built engine states and comparing
// the whole line shown. Status tests poke bytes into a zeroed status block, point StatusInputs at
// it and call EngineStatusText; this function goes along as the lookup from text id to wording, so
// the expected lines are in fixed English. KeptTexts is the one piece of state carried from call
// to call, and the page-end test depends on the order of its calls. The remaining test covers the
// idle line, the call timer and the message counts, which need no status block.
std::string English(unsigned id) {
  static const std::map<unsigned, std::string> texts = {
      {192, "Call Connected %02u:%02u:%02u"}, {193, "%u %s, %u %s"}, {194, "Message"}, {195, "Messages"},
      {196, "Fax"}, {197, "Faxes"}, {198, "%u %s"}, {352, "Incoming Call"}, {354, "on Line %c"},
      {800, " - "}, {803, "Dialing %s"}, {806, "G3 Fax"}, {807, "coversheet"}, {808, "fax"}, {809, "data file"},
      {811, "Page aborted"}, {812, "End of block"}, {813, "Page completed"}, {814, "Page %d"},
      {815, "Establishing communications"}, {816, "Transaction is being cancelled..."}, {818, "Online"},
      {819, "Online"}, {821, "No faxes waiting"}, {822, "1 fax waiting"}, {823, "%d faxes waiting"},
      {848, "Idle"}, {849, "Waiting for call"}, {850, "Initializing modem"}, {851, "Not initialized (%i)"},
      {852, "Driver not loaded (%i)"}, {853, "Not initialized/loaded (%i)"}, {885, "%i bps"}, {886, "at"},
      {887, "(ECM/2D)"}, {888, "(ECM)"}, {889, "(2D)"}, {890, "Sending"}, {891, "to"}, {892, "Receiving"},
      {893, "from"}, {894, "Message: %s"}, {895, "from %s"}, {896, ","}, {61958, "Taking Message"},
      {61959, "Playing Greeting"}, {61965, "Voice Notification in Progress"},
      {61966, "Pager Notification in Progress"}, {61969, "Online"}};
  auto it = texts.find(id);
  // An id missing from the table shows up as "?" in the compared line, so the failure message
  // points at it.
  return it == texts.end() ? "?" : it->second;
}

// A status block with the fields a case sets.
struct Block {
  // 709 is also the size the line control tests see passed to FapiGetStatus. Starting from zeros
  // means a field that a case leaves alone reads as 0 or as an empty text.
  std::vector<uint8_t> b = std::vector<uint8_t>(709, 0);
  Block& Byte(size_t off, uint8_t v) { b[off] = v; return *this; }
  // No terminator is copied; the zeros of the block end the text. The text must fit between off
  // and the end of the block.
  Block& Text(size_t off, const char* t) { memcpy(&b[off], t, strlen(t)); return *this; }
  // Low byte first: page 3 is stored as 3, 0 and page 300 as 0x2C, 0x01.
  Block& Page(uint16_t p) { b[652] = uint8_t(p), b[653] = uint8_t(p >> 8); return *this; }
};

TEST(LcdText, EngineStatusOfEachActivity) {
  struct Case { const char* what; Block block; uint32_t voice; const char* text; };
  // Byte 9 picks the activity and byte 5 is 1 when sending. The station name at 531 is stored
  // backwards and padded, so "DCBA    " shows as ABCD, and an empty name shows as G3 Fax. The
  // speeds expected here fit 2400 * (code + 1): 5 gives 14400, 0 gives 2400, and 0xFF read as -1
  // gives 0. A connected reception takes its page from the file extension, .004 being page 4.
  const Case cases[] = {
      {"ringing on line 2", Block().Byte(9, 20).Byte(554, 2).Text(559, "123"), 0, "Incoming Call on Line 2 from 123"},
      {"ringing with a message", Block().Byte(9, 20).Text(579, "Hi").Text(559, "9"), 0,
       "Incoming Call Message: Hi, from 9"},
      {"sending page 3, ECM and 2-D at code 5",
       Block().Byte(9, 3).Byte(5, 1).Byte(552, 1).Byte(656, 2).Byte(551, 5).Text(531, "DCBA    ").Page(3), 0,
       "Sending fax (ECM/2D) to ABCD at 14400 bps  - Page 3"},
      {"a signed speed code below zero", Block().Byte(9, 3).Byte(5, 1).Byte(551, 0xFF).Text(531, "A").Page(1), 0,
       "Sending fax to A at 0 bps  - Page 1"},
      {"receiving a page of a data file", Block().Byte(9, 3).Byte(553, 1).Text(270, "C:\\IN\\X.002"), 0,
       "Receiving data file from G3 Fax at 2400 bps"},
      {"receiving connected", Block().Byte(9, 2).Text(270, "C:\\IN\\X.004").Text(531, "ZYX"), 0,
       "Receiving Page 4 from XYZ"},
      {"sending connected", Block().Byte(9, 2).Byte(5, 1), 0, "Sending to G3 Fax"},
      {"dialling", Block().Byte(9, 10).Byte(4, 2).Text(619, "5551234   "), 0, "Dialing 5551234"},
      {"connecting", Block().Byte(9, 11), 0, "Establishing communications"},
      {"cancelling", Block().Byte(9, 14), 0, "Transaction is being cancelled..."},
      {"taking a message", Block().Byte(9, 18), 4, "Taking Message"},
      {"pager notification", Block().Byte(9, 17), 5, "Pager Notification in Progress"},
      {"other voice activity", Block().Byte(9, 19), 9, "Online"},
      {"idle", Block(), 0, "IDLE TEXT"},
  };
  for (const Case& c : cases) {
    lcd::StatusInputs in;
    // The inputs hold a bare pointer into the block, so the block must outlive the call.
    in.status = c.block.b.data();
    in.voiceActivity = c.voice;
    in.idleText = "IDLE TEXT";
    // Fresh for every case, so that no item kept from one case can reach the text of the next.
    lcd::KeptTexts kept;
    EXPECT_EQ(lcd::EngineStatusText(in, kept, English), c.text) << c.what;
  }
}

TEST(LcdText, PageEndKeepsTheItemOfThePageButNoSpeed) {
  lcd::KeptTexts kept;
  lcd::StatusInputs in;
  Block page = Block().Byte(9, 3).Byte(5, 1).Byte(530, 1).Byte(551, 3);
  in.status = page.b.data();
  EXPECT_EQ(lcd::EngineStatusText(in, kept, English), "Sending coversheet to G3 Fax at 9600 bps");
  // This block names neither an item nor a speed, so "coversheet" can come only from kept. Byte 4
  // tells how the page ended: 1 is completed, 0 is aborted.
  Block end = Block().Byte(9, 4).Byte(5, 1).Byte(4, 1);
  in.status = end.b.data();
  EXPECT_EQ(lcd::EngineStatusText(in, kept, English), "Sending coversheet to G3 Fax - Page completed");
  end.Byte(4, 0);
  EXPECT_EQ(lcd::EngineStatusText(in, kept, English), "Sending coversheet to G3 Fax - Page aborted");
  // Another activity forgets the item.
  Block idle;
  in.status = idle.b.data();
  // Called for its effect on kept; the text itself does not matter here.
  lcd::EngineStatusText(in, kept, English);
  in.status = end.b.data();
  EXPECT_EQ(lcd::EngineStatusText(in, kept, English), "Sending to G3 Fax - Page aborted");
}

TEST(LcdText, IdleTimerAndCounts) {
  struct Idle { int32_t state; bool autoAnswer; unsigned waiting; const char* text; };
  // Automatic answering changes the wording in state 0, from Idle to Waiting for call. Counts of
  // 0, 1 and more use three separate texts.
  const Idle idles[] = {
      {0, true, 0, "Waiting for call - No faxes waiting"}, {0, false, 1, "Idle - 1 fax waiting"},
      {2, false, 3, "Initializing modem - 3 faxes waiting"}, {-7, false, 0, "Driver not loaded (-7) - No faxes waiting"},
      {-1, false, 0, "Not initialized (-1) - No faxes waiting"}, {4, false, 0, "Not initialized (4) - No faxes waiting"},
      {-8, false, 0, "Not initialized/loaded (-8) - No faxes waiting"},
  };
  for (const Idle& i : idles) EXPECT_EQ(lcd::IdleText(i.state, i.autoAnswer, i.waiting, English), i.text) << i.state;

  // 3725 seconds are 1 * 3600 + 2 * 60 + 5.
  EXPECT_EQ(lcd::CallTimerText(3725, English), "Call Connected 01:02:05");
  EXPECT_EQ(lcd::CallTimerText(0, English), "Call Connected 00:00:00");

  FAPI_MESSAGE_ENTRY e{};
  lcd::MessageCounts c;
  e.Kind = FAPI_KIND_VOICE;
  c.Add(e);
  EXPECT_EQ(lcd::CountsText(c, true, English), "1 Message, 0 Faxes");
  e.Kind = FAPI_KIND_DATA;  // data files and calls are not counted
  c.Add(e);
  e.Kind = FAPI_KIND_CALL;
  c.Add(e);
  // Kind 3 counts as a fax, unlike the two kinds just added.
  e.Kind = 3;
  e.Flags = FAPI_MSG_PRINTED;  // a printed fax is old
  c.Add(e);
  EXPECT_EQ(c.oldFaxes, 1u);
  EXPECT_EQ(c.newVoice, 1u);
  EXPECT_EQ(lcd::CountsText(c, true, English), "1 Message, 1 Fax");
  // Without voice features the message part is left out, although one voice message is still
  // counted.
  EXPECT_EQ(lcd::CountsText(c, false, English), "1 Fax");
}

}  // namespace
