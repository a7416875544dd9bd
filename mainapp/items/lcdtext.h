// The texts of the phone panel's display lines, composed from the engine's status block, the
// voice engine's activity and the engine state. Portable: the string resources come through
// a lookup function and the platform calls are made by the caller.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "fapirec.h"

namespace lcd {

// Resource text of a string number.
using Strings = std::function<std::string(unsigned id)>;

// What the engine-status line needs besides the status block.
struct StatusInputs {
  const uint8_t* status = nullptr;  // FAPI_STATUS, 709 bytes (zero-filled when the read failed)
  bool dialStatusRead = true;       // the second read while dialling succeeded
  uint32_t voiceActivity = 0;       // VOX_STATUS +4
  bool speakerphone = false;        // FAPI_VOICE_CAPS +4 bit 15
  std::string idleText;             // the idle composition (IdleText)
};

// The item and page texts kept from one composition to the next.
struct KeptTexts {
  std::string item, page;
};

std::string EngineStatusText(const StatusInputs& in, KeptTexts& kept, const Strings& s);
// Engine state text, " - " and the faxes waiting.
std::string IdleText(int32_t engineState, bool autoAnswer, unsigned faxesWaiting, const Strings& s);
// "Call Connected hh:mm:ss".
std::string CallTimerText(uint32_t seconds, const Strings& s);

// Received messages and faxes as the middle line counts them.
struct MessageCounts {
  unsigned newFaxes = 0, oldFaxes = 0, newVoice = 0, oldVoice = 0;
  void Add(const FAPI_MESSAGE_ENTRY& e);
};
std::string CountsText(const MessageCounts& c, bool voiceFeatures, const Strings& s);

// The display's colour of a stored colour index (a COLORREF, 0x00BBGGRR); any index outside
// 1-15 is black.
uint32_t Colour(unsigned long index);

}  // namespace lcd
