/*
 * Builds the display lines from numbered string resources fetched through the caller's lookup.
 * EngineStatusText decodes fixed byte offsets of the status block, chooses a sentence by the
 * activity byte and falls back to the idle text the caller supplies, which IdleText composes. The
 * item wording of a transfer outlives one call in KeptTexts, so successive calls need the same
 * object. MessageCounts sorts entries into totals, and CountsText words them.
 */
#include "lcdtext.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace lcd {
namespace {

// The field need not end in a NUL: at most n bytes are read. A field of blanks alone gives an
// empty string.
std::string Fixed(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

template <typename... A>
std::string Format(const std::string& format, A... args) {
  // Longer texts are cut to 511 characters. The format comes from a resource, so its placeholders
  // must match the argument types passed here, and strings go in as c_str().
  char buffer[512];
  snprintf(buffer, sizeof buffer, format.c_str(), args...);
  return buffer;
}

// The page number that is the extension of the current file path.
int PageOfPath(const uint8_t* status) {
  const std::string path = Fixed(status + 270, 260);
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  // A dot before the last slash belongs to a folder, so "A.5\FILE" gives 0, while "A.5\FILE.003"
  // gives 3. An extension that does not start with a number also gives 0.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  return atoi(path.c_str() + dot + 1);
}

// Low byte first, read bytewise so that the offset needs no alignment: 0x34, 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

std::string CallTimerText(uint32_t seconds, const Strings& s) {
  // 3725 seconds give 1, 2 and 5. Hours are not wrapped at 24.
  return Format(s(192), seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

std::string IdleText(int32_t state, bool autoAnswer, unsigned faxesWaiting, const Strings& s) {
  std::string text;
  // The order of the tests matters: 0 and 2 are taken out first, so the test for -1 and above is
  // left with -1, 1 and everything from 3 up. The last branch gets states below -7.
  if (state == 0) text = s(autoAnswer ? 849 : 848);
  else if (state == 2) text = s(850);
  else if (state >= -7 && state <= -2) text = Format(s(852), state);
  else if (state >= -1) text = Format(s(851), state);
  else text = Format(s(853), state);
  text += s(800);
  if (faxesWaiting == 0) text += s(821);
  else if (faxesWaiting == 1) text += s(822);
  else text += Format(s(823), (int)faxesWaiting);
  return text;
}

std::string EngineStatusText(const StatusInputs& in, KeptTexts& kept, const Strings& s) {
  const uint8_t* st = in.status;
  const uint8_t activity = st[9];
  const bool sending = st[5] == 1;
  const bool ecm = st[552] == 1, twoD = (st[656] & 2) != 0, data = st[553] == 1, cover = st[530] != 0;
  // Activity 4 reuses the item text stored during activity 3. Any other activity clears it, so
  // that one transfer's wording cannot show up in the next.
  if (activity != 3 && activity != 4) kept = KeptTexts{};

  std::string speed, mode;
  if (activity == 3) {
    // Code 0 gives 2400 and code 5 gives 14400. Read as unsigned, a code of -1 would give 614400
    // instead of 0.
    speed = " " + s(886) + " " + Format(s(885), int(int8_t(st[551])) * 2400 + 2400);  // a signed code
    if (ecm && twoD) mode = " " + s(887);
    else if (ecm) mode = " " + s(888);
    else if (twoD) mode = " " + s(889);
  }
  // The station text is stored last character first, hence the reversal. An empty one is replaced
  // by a resource text.
  std::string station = Fixed(st + 531, 20);
  std::reverse(station.begin(), station.end());
  if (station.empty()) station = s(806);
  const std::string verb = s(sending ? 890 : 892), toFrom = " " + s(sending ? 891 : 893) + " " + station;

  switch (activity) {
    case 2:
      if (sending) return s(890) + " " + s(891) + " " + station;
      kept.page = data || cover ? "" : " " + Format(s(814), PageOfPath(st));
      return s(892) + kept.page + " " + s(893) + " " + station;
    case 3: {
      kept.item = " " + s(data ? 809 : cover ? 807 : 808);
      // When sending, the page is a 16-bit field of the status block; when receiving, it is taken
      // from the extension of the file being written.
      const int page = sending ? U16(st + 652) : PageOfPath(st);
      kept.page = data || cover ? "" : " " + s(800) + Format(s(814), page);
      return verb + kept.item + mode + toFrom + speed + kept.page;
    }
    case 4: {
      const std::string end = s(800) + s(st[4] == 0 ? 811 : (ecm || data) ? 812 : 813);
      return verb + kept.item + toFrom + end;
    }
    case 10:
    case 11:
      // The temporary string behind c_str() lives until the whole return expression is done, so
      // Format can still read it. When the second read failed, the placeholder is filled with
      // nothing.
      if (st[4] == 2) return Format(s(803), in.dialStatusRead ? Fixed(st + 619, 30).c_str() : "");
      return s(815);
    case 12:
      return s(815);
    case 14:
      return s(816);
    case 17:
    case 18:
    case 19:
      switch (in.voiceActivity) {
        case 3: return s(61959);
        case 4: return s(61958);
        case 5: return s(61966);
        case 6: return s(61965);
      }
      return s(61969);
    case 20: {
      std::string text = s(352);
      const uint8_t line = st[554];
      if (line >= 1 && line <= 4) text += " " + Format(s(354), '0' + line);
      const std::string message = Fixed(st + 579, 40), number = Fixed(st + 559, 20);
      if (!message.empty()) text += " " + Format(s(894), message.c_str());
      // The separator text is added only when a message precedes the number.
      if (!number.empty()) text += (message.empty() ? "" : s(896)) + " " + Format(s(895), number.c_str());
      return text;
    }
    case 22:
      return s(in.speakerphone ? 818 : 819);
  }
  return in.idleText;
}

// Data packages and calls are in neither total. Printing makes a fax old, but a voice entry
// becomes old only by the seen flag.
void MessageCounts::Add(const FAPI_MESSAGE_ENTRY& e) {
  if (e.Kind < FAPI_KIND_DATA) {
    (e.Flags & (FAPI_MSG_SEEN | FAPI_MSG_PRINTED)) ? ++oldFaxes : ++newFaxes;
  } else if (e.Kind > FAPI_KIND_DATA && e.Kind != FAPI_KIND_CALL) {
    (e.Flags & FAPI_MSG_SEEN) ? ++oldVoice : ++newVoice;
  }
}

std::string CountsText(const MessageCounts& c, bool voiceFeatures, const Strings& s) {
  const unsigned faxes = c.newFaxes + c.oldFaxes, voice = c.newVoice + c.oldVoice;
  const std::string faxWord = s(faxes == 1 ? 196 : 197);
  if (voiceFeatures)
    return Format(s(193), voice, s(voice == 1 ? 194 : 195).c_str(), faxes, faxWord.c_str());
  return Format(s(198), faxes, faxWord.c_str());
}

uint32_t Colour(unsigned long index) {
  static const uint32_t colours[] = {0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                     0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xC0C0C0,
                                     0xFFFFFF};
  return index >= 1 && index <= 15 ? colours[index - 1] : 0;
}

}  // namespace lcd
