// Line control: the modem as a telephone. The phone panel dials, goes off hook, polls the
// call's events, hands a fax call over to the engine, mutes, holds and hangs up through
// these functions, which keep the state of the program's one call.
#pragma once

#include <stdint.h>

#include <fapirec.h>

// Results of LineDial and LineSpeakerOn.
enum {
  LINE_HANDSET = 0,         // handset mode: the user is to pick up the handset
  LINE_SPEAKERPHONE = 1,    // the call is up on the speakerphone (or a digit was sent)
  LINE_NOT_READY = 2,       // the engine is not ready
  LINE_BUSY = 3,            // the engine is busy, its status unreadable or the modem refused
  LINE_ON_HOLD = 4,         // the call is on hold (dial only)
  LINE_FAILED = 5,          // the voice line did not open or dialling failed
  LINE_NO_DIAL_TONE = 6,    // dialling failed for want of a dial tone
};
// Results of LinePollEvents.
enum {
  LINE_EVENT_NONE = 0,
  LINE_EVENT_CALL_END = 2,
  LINE_EVENT_HANDED_OVER = 3,
  LINE_EVENT_BUSY = 4,
  LINE_EVENT_RINGBACK = 5,
};

int LineDial(const char* number, int p1, int p2);
int LineSpeakerOn();
int LinePollEvents();
int LineHangUp();
int LineSetMute(int on);
int LineSetHold(int on, int source);
int LineSetSpeakerVolume(int level);
int LineSetMicrophoneVolume(int level);

// The state as the module keeps it.
struct LineState {
  bool modemAcquired = false;
  bool speakerphoneCall = false;
  bool handsetCall = false;
  bool onHold = false;
  bool handedOver = false;
  bool muted = false;
  uint16_t speakerLevel = 50;
  uint16_t microphoneLevel = 50;
};
const LineState& LineGetState();

// The engine operations the module calls. They are bound to the engines when the program
// starts; a test may replace one to see how the module takes a refusal.
struct LineEngine {
  int32_t (*FapiGetState)(uint32_t*, uint32_t, uint32_t);
  int32_t (*FapiGetStatus)(FAPI_STATUS*, uint32_t);
  int32_t (*FapiAcquireModem)(uint32_t, uint32_t, uint32_t);
  int32_t (*FapiReleaseModem)(uint32_t, uint32_t, uint32_t);
  int32_t (*FapiSubmitCallTask)(uint32_t, const FAPI_TASK*);
  int32_t (*VapiOpenLine)();
  int32_t (*VapiCloseLine)();
  int32_t (*VapiGetCapabilities)(FAPI_VOICE_CAPS*, uint32_t);
  int32_t (*VapiSetSpeakerphone)(uint32_t);
  int32_t (*VapiSetAudioPath)(uint32_t, uint32_t);
  int32_t (*VapiDial)(const char*, uint32_t, uint32_t, uint32_t);
  int32_t (*VapiOffHook)();
  int32_t (*VapiOnHook)();
  int32_t (*VapiEnableEvents)(uint32_t, uint32_t);
  int32_t (*VapiDisableEvents)(uint32_t);
  int32_t (*VapiClearEvents)(uint32_t);
  int32_t (*VapiTestEvents)(uint32_t);
  int32_t (*VapiSendCommand)(const char*, uint32_t, uint32_t);
  int32_t (*VapiSetMute)(int32_t);
  int32_t (*VapiSetSpeakerVolume)(uint16_t);
  int32_t (*VapiSetMicrophoneVolume)(uint16_t);
  int32_t (*VoxSetHold)(int32_t, int32_t);
};
LineEngine& LineEngineCalls();
// Binds every operation to the engines again and forgets the call (for tests).
void LineReset();
