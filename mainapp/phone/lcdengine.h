// What the display lines of the phone panel read from the engines. The table is bound to the
// engines when the program starts; a test may replace an entry to show the display a state
// the line simulator cannot bring about (a status block of its choosing, a failed read).
#pragma once

#include <stdint.h>

#include <fapirec.h>
#include <voxrec.h>

#include "lcdtext.h"

struct LcdEngine {
  int32_t (*FapiGetState)(uint32_t*, uint32_t, uint32_t);
  int32_t (*FapiGetStatus)(FAPI_STATUS*, uint32_t);
  int32_t (*FapiCounterChanged)(int32_t, uint32_t*);
  int32_t (*VoxGetStatusEx)(uint32_t, VOX_STATUS*, uint32_t);
  int32_t (*VoxStatusUpdatedEx)(uint32_t, uint32_t, uint32_t*);
  int (*FaxStatusUpdated)(int, unsigned long*);
  int32_t (*VapiGetCapabilities)(FAPI_VOICE_CAPS*, uint32_t);
  // The received items' counts; false when entries were there and none could be read.
  bool (*CountMessages)(lcd::MessageCounts*);
  // The scheduled tasks that are ready or being sent.
  unsigned (*FaxesWaiting)();
};
LcdEngine& LcdEngineCalls();
// Binds every entry to the engines again.
void LcdEngineReset();
