/*
 * Turns the panel's requests into engine calls made through the table g_engine and records in
 * g_line what the call holds. Dialling and going off hook both start in TakeLine, then branch on
 * whether the modem has a speakerphone. A speakerphone call is polled through LinePollEvents,
 * which may pass it to the engine as a fax; a handset call yields no events. LineHangUp ends
 * either kind and must also follow a handover, because it clears the flags that the handover
 * leaves set.
 */
#include "linectl.h"

#include <string.h>

#include <vlfapi32.h>
#include <vlvox32.h>

namespace {

// The union of the four masks below: 0x12000 + 0x1000 + 0x800000 + 0x100000 = 0x913000. An event
// that LinePollEvents is to test must be in here too, since CallUp enables just these bits.
const uint32_t kCallEvents = 0x913000;
const uint32_t kEndEvents = 0x12000;
const uint32_t kFaxTone = 0x1000;
const uint32_t kBusyEvent = 0x800000;
const uint32_t kRingbackEvent = 0x100000;
const uint32_t kSpeakerphoneBit = 1u << 15;

LineEngine Bound() {
  return LineEngine{FapiGetState,     FapiGetStatus,      FapiAcquireModem,  FapiReleaseModem,  FapiSubmitCallTask,
                    VapiOpenLine,     VapiCloseLine,      VapiGetCapabilities, VapiSetSpeakerphone, VapiSetAudioPath,
                    VapiDial,         VapiOffHook,        VapiOnHook,        VapiEnableEvents,  VapiDisableEvents,
                    VapiClearEvents,  VapiTestEvents,     VapiSendCommand,   VapiSetMute,       VapiSetSpeakerVolume,
                    VapiSetMicrophoneVolume, VoxSetHold};
}

LineEngine g_engine = Bound();
LineState g_line;

void ReleaseModem() {
  if (g_line.modemAcquired) {
    g_engine.FapiReleaseModem(0, 1, 0);
    g_line.modemAcquired = false;
  }
}

// 0 when the engine's status block could be read and its line is idle.
bool LineIdle() {
  // A status block that cannot be read counts as not idle, so TakeLine answers LINE_BUSY for it.
  FAPI_STATUS status;
  memset(&status, 0, sizeof status);
  if (g_engine.FapiGetStatus(&status, sizeof status) != 0) return false;
  return status.LineState == 0;
}

// Steps shared by dialling and going off hook: the engine ready, the line idle, the modem
// taken and the voice line open. 0 when they succeeded, else the result to return.
int TakeLine(bool checkStatus, bool checkHold, int openFailure) {
  // The checks come before anything is taken, so a refusal here needs no undoing. Success is -1,
  // because 0 is already LINE_HANDSET; callers therefore return early on r >= 0.
  if (g_engine.FapiGetState(NULL, 0, 0) != 0) return LINE_NOT_READY;
  if (checkStatus && !LineIdle()) return LINE_BUSY;
  if (checkHold && g_line.onHold) return LINE_ON_HOLD;
  // A modem still held from the current call is not acquired a second time.
  if (!g_line.modemAcquired) {
    if (g_engine.FapiAcquireModem(0, 0, 0) != 0) return LINE_BUSY;
    g_line.modemAcquired = true;
  }
  if (g_engine.VapiOpenLine() != 1) {
    ReleaseModem();
    return openFailure;
  }
  return -1;
}

bool HasSpeakerphone() {
  FAPI_VOICE_CAPS caps;
  // The result of the query is not looked at; with the block zeroed, a query that fills in nothing
  // reads as no speakerphone.
  memset(&caps, 0, sizeof caps);
  g_engine.VapiGetCapabilities(&caps, sizeof caps);
  return (caps.CapabilityBits & kSpeakerphoneBit) != 0;
}

void SpeakerphoneAudio() {
  g_engine.VapiSetSpeakerphone(15);
  // The levels kept in g_line are applied again for each call, so a volume set during one call
  // carries over to the next.
  LineSetSpeakerVolume(g_line.speakerLevel);
  LineSetMicrophoneVolume(g_line.microphoneLevel);
  g_engine.VapiSetAudioPath(0, 9);
}

void CallUp() {
  g_line.speakerphoneCall = true;
  g_line.handedOver = false;
  g_engine.VapiEnableEvents(kCallEvents, 0);
  // Clearing after enabling drops events already pending, so the first poll does not report
  // something from before this call.
  g_engine.VapiClearEvents(0xFFFFFFFFu);
}

}  // namespace

LineEngine& LineEngineCalls() { return g_engine; }
const LineState& LineGetState() { return g_line; }

// Resets the records only: no line is closed and no modem released here.
void LineReset() {
  g_engine = Bound();
  g_line = LineState();
}

int LineDial(const char* number, int p1, int p2) {
  // During a speakerphone call the line is busy with that very call, so the idle check is skipped.
  int r = TakeLine(!g_line.speakerphoneCall, true, LINE_FAILED);
  if (r >= 0) return r;
  if (HasSpeakerphone()) {
    // One character during a call is a key press: it goes out on the open line without setting up
    // audio or events again. A longer number takes the full dialling path.
    if (g_line.speakerphoneCall && number != NULL && strlen(number) == 1) {
      g_engine.VapiDial(number, 0, 1, 0);
      return LINE_SPEAKERPHONE;
    }
    SpeakerphoneAudio();
    int dial = g_engine.VapiDial(number, 10, 1, 0);
    if (dial != VAPI_DIAL_OK) {
      g_engine.VapiSetAudioPath(0, 0);
      g_engine.VapiOnHook();
      g_engine.VapiCloseLine();
      ReleaseModem();
      g_line.speakerphoneCall = false;
      return dial == VAPI_DIAL_NO_DIALTONE ? LINE_NO_DIAL_TONE : LINE_FAILED;
    }
    CallUp();
    return LINE_SPEAKERPHONE;
  }
  // Handset: the number is dialled for the user, who then picks up the handset. A dial that
  // failed leaves nothing for the handset: the line is given back and the failure reported.
  g_engine.VapiSetSpeakerphone(0);
  // p1 and p2 reach the engine only on this handset path; the speakerphone path passes fixed
  // values.
  g_engine.VapiSetAudioPath(0, 0);
  int dial = g_engine.VapiDial(number, uint32_t(p1), uint32_t(p2), 0);
  if (dial != VAPI_DIAL_OK) {
    g_engine.VapiOnHook();
    g_engine.VapiCloseLine();
    ReleaseModem();
    return dial == VAPI_DIAL_NO_DIALTONE ? LINE_NO_DIAL_TONE : LINE_FAILED;
  }
  g_line.handsetCall = true;
  return LINE_HANDSET;
}

int LineSpeakerOn() {
  int r = TakeLine(true, true, LINE_ON_HOLD);  // a voice line that did not open: 4
  if (r >= 0) return r;
  if (HasSpeakerphone()) {
    SpeakerphoneAudio();
    g_engine.VapiOffHook();
    CallUp();
    return LINE_SPEAKERPHONE;
  }
  g_engine.VapiSetSpeakerphone(0);
  g_engine.VapiSetAudioPath(0, 0);
  g_engine.VapiOffHook();
  g_line.handsetCall = true;
  return LINE_HANDSET;
}

int LinePollEvents() {
  if (!g_line.speakerphoneCall) return LINE_EVENT_NONE;
  // One event is reported per poll, and the order of the tests sets the priority: an ended call
  // wins over a fax tone, and that over busy and ringback.
  if (g_engine.VapiTestEvents(kEndEvents)) return LINE_EVENT_CALL_END;
  if (g_engine.VapiTestEvents(kFaxTone)) {
    g_engine.VapiSetAudioPath(0, 1);
    g_engine.VapiSendCommand("ATA!", 4, 0);
    FAPI_TASK task;
    memset(&task, 0, sizeof task);
    task.EventType = 5;
    g_engine.FapiSubmitCallTask(0, &task);
    g_engine.VapiDisableEvents(0xFFFFFFFFu);
    g_engine.VapiCloseLine();
    // Called directly rather than through ReleaseModem, with a different second argument.
    // modemAcquired stays set until LineHangUp.
    g_engine.FapiReleaseModem(0, 0x2008, 0);
    g_line.handedOver = true;
    return LINE_EVENT_HANDED_OVER;
  }
  if (g_engine.VapiTestEvents(kBusyEvent)) return LINE_EVENT_BUSY;
  if (g_engine.VapiTestEvents(kRingbackEvent)) return LINE_EVENT_RINGBACK;
  return LINE_EVENT_NONE;
}

int LineHangUp() {
  // After a handover the line is already closed and the modem given back, so only the flags are
  // cleared and the engine's fax call is not disturbed.
  if (g_line.handedOver || (!g_line.speakerphoneCall && !g_line.handsetCall)) {
    g_line.modemAcquired = false;
    g_line.handedOver = false;
  } else {
    // A muted call is released from mute in the engine, so the next call does not start mute.
    if (g_line.muted && g_engine.VapiSetMute(0) != 0) g_line.muted = false;
    g_engine.VapiSetAudioPath(0, 0);
    g_engine.VapiOnHook();
    g_engine.VapiCloseLine();
    ReleaseModem();
  }
  g_line.speakerphoneCall = false;
  g_line.handsetCall = false;
  return 1;
}

int LineSetMute(int on) {
  int r = g_engine.VapiSetMute(on);
  // Here any nonzero answer is success, unlike VoxSetHold below, where only 1 is.
  if (r != 0) g_line.muted = on != 0;
  return r;
}

int LineSetHold(int on, int source) {
  if (g_engine.VoxSetHold(on, source) != 1) return 0;
  // While onHold is set, TakeLine refuses both dialling and going off hook.
  g_line.onHold = on != 0;
  return 1;
}

int LineSetSpeakerVolume(int level) {
  uint16_t l = uint16_t(level);
  // The engine echoes the level it accepted. Any other answer leaves the stored level as it was,
  // so SpeakerphoneAudio goes on using the last accepted one.
  if (g_engine.VapiSetSpeakerVolume(l) != int32_t(l)) return 0;
  g_line.speakerLevel = l;
  return 1;
}

int LineSetMicrophoneVolume(int level) {
  uint16_t l = uint16_t(level);
  if (g_engine.VapiSetMicrophoneVolume(l) != int32_t(l)) return 0;
  g_line.microphoneLevel = l;
  return 1;
}
