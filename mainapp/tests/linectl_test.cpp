// Line control against the engine stand-ins: the exact engine calls of each operation, read
// back from the engines' call log, and the result codes the phone panel turns into messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <vlfapi32.h>
#include <vlvox32.h>

#include "guitest.h"
#include "linectl.h"
#include "mainenv.h"
#include "simapi.h"

namespace {

using Calls = std::vector<std::string>;

// Engine answers a test puts in place of the stand-in's, each still going through the
// stand-in first so that the call is logged as made.
int32_t NoSpeakerphone(FAPI_VOICE_CAPS* caps, uint32_t size) {
  int32_t r = VapiGetCapabilities(caps, size);
  caps->CapabilityBits &= ~(1u << 15);
  return r;
}
int32_t RefuseModem(uint32_t a, uint32_t b, uint32_t c) { FapiAcquireModem(a, b, c); FapiReleaseModem(0, 1, 0); return 1; }
int32_t LineDoesNotOpen() { VapiOpenLine(); return 0; }
// A plain 0 must come out as LINE_FAILED, whereas the simulated outcome 4 comes out as
// LINE_NO_DIAL_TONE.
int32_t DialFails(const char* n, uint32_t a, uint32_t b, uint32_t c) { VapiDial(n, a, b, c); return 0; }
int32_t HoldRefused(int32_t on, int32_t source) { VoxSetHold(on, source); return 0; }
int32_t SpeakerRefused(uint16_t level) { VapiSetSpeakerVolume(level); return level == 0 ? 1 : 0; }
// The state is overwritten after the real call, so the rest of the block stays as the engine
// filled it.
int32_t Sending(FAPI_STATUS* s, uint32_t size) { int32_t r = FapiGetStatus(s, size); s->LineState = 1; return r; }

// One starter process holds the engine for the whole suite, while the module state and the call
// log are made new for each test. A test operates the line, then compares Taken() with the exact
// list of calls; since Taken() empties the log, an extra call of it discards the calls of a
// preparation step.
class LineControl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-line");
    // Another process holds the engine, so the log lines of this process are the module's.
    starter_ = new maintest::Program;
    ASSERT_TRUE(starter_->Start(maintest::BinFolder() + "vlengstart.exe"));
    // A test that ran before the engine reports state 0 would get LINE_NOT_READY from its first
    // dial.
    ASSERT_TRUE(vltest::PumpUntil([] { return FapiGetState(NULL, 0, 0) == 0; }, 30000));
  }
  static void TearDownTestSuite() {
    // The starter is asked to close through its window and gets up to 20 seconds to end before its
    // object is deleted.
    if (HWND w = FindWindowA("VelloraEngineStarter", NULL)) PostMessageA(w, WM_CLOSE, 0, 0);
    starter_->WaitForEnd(20000);
    delete starter_;
    starter_ = NULL;
  }
  void SetUp() override {
    LineReset();
    SimSetState(0, 0);
    SimPushOutcome(-1);
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // log.
    log_ = std::string(tmp) + "vlmain-line-" + std::to_string(GetCurrentProcessId()) + ".log";
    DeleteFileA(log_.c_str());
    // Logging starts last, so the preparation above leaves no lines in the log.
    SimSetLog(log_.c_str());
  }
  void TearDown() override {
    LineEngineCalls() = LineEngine(LineEngineCalls());
    LineHangUp();
    LineReset();
    SimSetLog(NULL);
    DeleteFileA(log_.c_str());
  }

  // The calls this process made since the last look, each as "Name(arguments)" without the
  // blocks the engine filled in.
  Calls Taken() {
    // Logging stops while the file is read and deleted, and starts again below on an empty file.
    // This is what limits the next look to newer calls.
    SimSetLog(NULL);
    std::ifstream f(log_);
    Calls calls;
    // The blank belongs to the prefix: without it, process 12 would also match the lines of
    // process 123.
    const std::string me = std::to_string(GetCurrentProcessId()) + " ";
    for (std::string line; std::getline(f, line);) {
      if (line.rfind(me, 0) != 0) continue;
      line = line.substr(me.size());
      // Drops the result. The last arrow is searched for, so an arrow inside an argument would not
      // cut the line short.
      line = line.substr(0, line.rfind(" -> "));
      // The comma goes with the block when other arguments precede it: "Name(size=22, out=[...])"
      // becomes "Name(size=22)". When the block is the sole argument, the second search leaves
      // "Name()".
      size_t out = line.find(", out=[");
      if (out == std::string::npos) out = line.find("out=[");
      if (out != std::string::npos) line = line.substr(0, out) + ")";
      // Calls the tests make to steer the simulation are not the module's.
      if (line.rfind("Sim", 0) == 0) continue;
      calls.push_back(line);
    }
    f.close();
    DeleteFileA(log_.c_str());
    SimSetLog(log_.c_str());
    return calls;
  }

  static maintest::Program* starter_;
  std::string log_;
};
maintest::Program* LineControl::starter_ = NULL;

// The status is read before the modem is asked for, so a busy engine is left alone. The later
// steps all need the modem.
const Calls kTakeLine = {"FapiGetState(version=null)", "FapiGetStatus(size=709)", "FapiAcquireModem(a=0, b=0, c=0)",
                         "VapiOpenLine()", "VapiGetCapabilities(size=22)"};
// Level 50 is what the module uses while a test has set no level of its own.
const Calls kSpeakerAudio = {"VapiSetSpeakerphone(mode=15)", "VapiSetSpeakerVolume(level=50)",
                             "VapiSetMicrophoneVolume(level=50)", "VapiSetAudioPath(line=0, path=9)"};
// 9515008 is 0x913000, the sum of the five events the tests below raise: 0x1000, 0x2000, 0x10000,
// 0x100000 and 0x800000. The second call clears all 32 bits, so an event left from before cannot
// be taken for one of this call.
const Calls kCallUp = {"VapiEnableEvents(mask=9515008)", "VapiClearEvents(mask=4294967295)"};
// Taken apart from the outside in: sound path, hook, voice line, and the modem last.
const Calls kHangUp = {"VapiSetAudioPath(line=0, path=0)", "VapiOnHook()", "VapiCloseLine()",
                       "FapiReleaseModem(a=0, flags=1, c=0)"};

Calls Join(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(LineControl, DialsOnTheSpeakerphoneSendsKeypadDigitsAndHangsUp) {
  EXPECT_EQ(LineDial("5551234", 10, 0), LINE_SPEAKERPHONE);
  EXPECT_EQ(Taken(), Join({kTakeLine, kSpeakerAudio, {"VapiDial(number=\"5551234\", p1=10, p2=1, p3=0)"}, kCallUp}));
  EXPECT_TRUE(LineGetState().speakerphoneCall);

  // A keypad digit during the call: just that digit (no status check, the modem is held).
  EXPECT_EQ(LineDial("5", 10, 0), LINE_SPEAKERPHONE);
  // The digit goes out with p1=0 instead of the 10 passed in, and without the audio set-up, which
  // would disturb the running call.
  EXPECT_EQ(Taken(), Calls({"FapiGetState(version=null)", "VapiOpenLine()", "VapiGetCapabilities(size=22)",
                            "VapiDial(number=\"5\", p1=0, p2=1, p3=0)"}));

  // A longer text during the call is a new number with the whole set-up.
  EXPECT_EQ(LineDial("5559876", 10, 0), LINE_SPEAKERPHONE);
  // The modem is still held from the first dial, so it is not acquired again.
  EXPECT_EQ(Taken(), Join({{"FapiGetState(version=null)", "VapiOpenLine()", "VapiGetCapabilities(size=22)"},
                           kSpeakerAudio, {"VapiDial(number=\"5559876\", p1=10, p2=1, p3=0)"}, kCallUp}));

  EXPECT_EQ(LineHangUp(), 1);
  EXPECT_EQ(Taken(), kHangUp);
  EXPECT_FALSE(LineGetState().speakerphoneCall);
  EXPECT_FALSE(LineGetState().modemAcquired);
}

TEST_F(LineControl, RefusalsGiveTheirResultAndGiveTheModemBack) {
  // Ordered by how far the dial gets. The further it got, the more calls are needed to undo it:
  // nothing after a refused state, the modem alone when the voice line stays closed, and the whole
  // hang-up after a failed dial.
  const struct {
    const char* what;
    void (*arrange)();
    int result;
    Calls calls;
  } cases[] = {
      {"engine not ready", [] { SimSetState(1, 2); }, LINE_NOT_READY, {"FapiGetState(version=null)"}},
      {"engine sending", [] { LineEngineCalls().FapiGetStatus = Sending; }, LINE_BUSY,
       {"FapiGetState(version=null)", "FapiGetStatus(size=709)"}},
      {"modem refused", [] { LineEngineCalls().FapiAcquireModem = RefuseModem; }, LINE_BUSY,
       {"FapiGetState(version=null)", "FapiGetStatus(size=709)", "FapiAcquireModem(a=0, b=0, c=0)",
        "FapiReleaseModem(a=0, flags=1, c=0)"}},
      {"voice line closed", [] { LineEngineCalls().VapiOpenLine = LineDoesNotOpen; }, LINE_FAILED,
       {"FapiGetState(version=null)", "FapiGetStatus(size=709)", "FapiAcquireModem(a=0, b=0, c=0)", "VapiOpenLine()",
        "FapiReleaseModem(a=0, flags=1, c=0)"}},
      {"no dial tone", [] { SimPushOutcome(4); }, LINE_NO_DIAL_TONE,
       Join({kTakeLine, kSpeakerAudio, {"VapiDial(number=\"5551234\", p1=10, p2=1, p3=0)"}, kHangUp})},
      {"dialling failed", [] { LineEngineCalls().VapiDial = DialFails; }, LINE_FAILED,
       Join({kTakeLine, kSpeakerAudio, {"VapiDial(number=\"5551234\", p1=10, p2=1, p3=0)"}, kHangUp})},
  };
  for (const auto& c : cases) {
    LineReset();
    SimSetState(0, 0);
    c.arrange();
    // Discards whatever the reset and the arrangement logged, leaving the calls of LineDial alone.
    Taken();
    EXPECT_EQ(LineDial("5551234", 10, 0), c.result) << c.what;
    EXPECT_EQ(Taken(), c.calls) << c.what;
    EXPECT_FALSE(LineGetState().modemAcquired) << c.what;
    EXPECT_FALSE(LineGetState().speakerphoneCall) << c.what;
    SimSetState(0, 0);
    SimPushOutcome(-1);
  }
}

TEST_F(LineControl, OnHoldNothingIsDialled) {
  ASSERT_EQ(LineSetHold(1, 4), 1);
  EXPECT_EQ(Taken(), Calls({"VoxSetHold(on=1, source=4)"}));
  EXPECT_EQ(LineDial("5551234", 10, 0), LINE_ON_HOLD);
  // The hold is noticed after the state and status checks but before the modem is acquired, so
  // there is nothing to give back.
  EXPECT_EQ(Taken(), Calls({"FapiGetState(version=null)", "FapiGetStatus(size=709)"}));
  EXPECT_EQ(LineSpeakerOn(), LINE_ON_HOLD);
  EXPECT_FALSE(LineGetState().modemAcquired);

  // An un-hold the voice engine refuses leaves the call held.
  LineEngineCalls().VoxSetHold = HoldRefused;
  EXPECT_EQ(LineSetHold(0, 0), 0);
  EXPECT_TRUE(LineGetState().onHold);
  LineEngineCalls().VoxSetHold = VoxSetHold;
  EXPECT_EQ(LineSetHold(0, 0), 1);
  EXPECT_FALSE(LineGetState().onHold);
}

TEST_F(LineControl, HandsetModeDialsForTheUserAndChecksTheDial) {
  LineEngineCalls().VapiGetCapabilities = NoSpeakerphone;
  EXPECT_EQ(LineDial("5551234", 10, 0), LINE_HANDSET);
  // With the handset the speakerphone mode and audio path are 0, and p2 is 0 where a speakerphone
  // dial passes 1. No events are enabled either, which fits the poll below finding none.
  EXPECT_EQ(Taken(), Join({kTakeLine, {"VapiSetSpeakerphone(mode=0)", "VapiSetAudioPath(line=0, path=0)",
                                       "VapiDial(number=\"5551234\", p1=10, p2=0, p3=0)"}}));
  EXPECT_TRUE(LineGetState().handsetCall);
  EXPECT_TRUE(LineGetState().modemAcquired);  // kept until the hang-up
  EXPECT_EQ(LinePollEvents(), LINE_EVENT_NONE);
  EXPECT_EQ(LineHangUp(), 1);
  EXPECT_EQ(Taken(), kHangUp);

  // A handset dial that fails is reported and gives the line back.
  SimPushOutcome(4);
  EXPECT_EQ(LineDial("5551234", 10, 0), LINE_NO_DIAL_TONE);
  // Unlike a normal hang-up, giving up here does not set the audio path again; it was already set
  // to 0 before the dial.
  EXPECT_EQ(Taken(), Join({kTakeLine, {"VapiSetSpeakerphone(mode=0)", "VapiSetAudioPath(line=0, path=0)",
                                       "VapiDial(number=\"5551234\", p1=10, p2=0, p3=0)", "VapiOnHook()",
                                       "VapiCloseLine()", "FapiReleaseModem(a=0, flags=1, c=0)"}}));
  EXPECT_FALSE(LineGetState().handsetCall);
  EXPECT_FALSE(LineGetState().modemAcquired);

  // The speaker button without a speakerphone takes the line off hook for the handset.
  EXPECT_EQ(LineSpeakerOn(), LINE_HANDSET);
  EXPECT_EQ(Taken(), Join({kTakeLine, {"VapiSetSpeakerphone(mode=0)", "VapiSetAudioPath(line=0, path=0)",
                                       "VapiOffHook()"}}));
}

TEST_F(LineControl, SpeakerOnAnswersOnTheSpeakerphone) {
  EXPECT_EQ(LineSpeakerOn(), LINE_SPEAKERPHONE);
  // Same set-up as a speakerphone dial, with going off hook in place of the dialling.
  EXPECT_EQ(Taken(), Join({kTakeLine, kSpeakerAudio, {"VapiOffHook()"}, kCallUp}));
  // While the call is up the engine reports a voice call: a second speaker-on is refused.
  EXPECT_EQ(LineSpeakerOn(), LINE_BUSY);
}

TEST_F(LineControl, EventsOfTheCall) {
  EXPECT_EQ(LinePollEvents(), LINE_EVENT_NONE);  // no call: no engine call either
  EXPECT_EQ(Taken(), Calls());

  // Two different events both mean that the call ended. The last row raises nothing and checks
  // that a quiet call reports nothing.
  const struct { uint32_t events; int result; } cases[] = {
      {0x2000, LINE_EVENT_CALL_END}, {0x10000, LINE_EVENT_CALL_END}, {0x800000, LINE_EVENT_BUSY},
      {0x100000, LINE_EVENT_RINGBACK}, {0, LINE_EVENT_NONE}};
  for (const auto& c : cases) {
    // Every row needs a call of its own, because the row before it hung up.
    ASSERT_EQ(LineSpeakerOn(), LINE_SPEAKERPHONE);
    if (c.events) SimRaiseEvents(c.events);
    EXPECT_EQ(LinePollEvents(), c.result) << c.events;
    LineHangUp();
  }
}

TEST_F(LineControl, AFaxToneHandsTheCallOverToTheEngine) {
  ASSERT_EQ(LineDial("5551234", 10, 0), LINE_SPEAKERPHONE);
  Taken();
  SimRaiseEvents(0x1000);
  EXPECT_EQ(LinePollEvents(), LINE_EVENT_HANDED_OVER);
  Calls calls = Taken();
  // Stops the test here on a wrong count, since the fixed positions used below would otherwise
  // reach past the end.
  ASSERT_EQ(calls.size(), 8u);
  // 73728 is 0x2000 + 0x10000, the two call-end events, so an ended call is looked for before the
  // fax tone, 4096 or 0x1000.
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 4),
            Calls({"VapiTestEvents(mask=73728)", "VapiTestEvents(mask=4096)", "VapiSetAudioPath(line=0, path=1)",
                   "VapiSendCommand(command=[41544121], mode=0)"}));
  // The task header: 54 bytes, all zero but the event type 5 at offset 8.
  EXPECT_EQ(calls[4], "FapiSubmitCallTask(line=0, record=[" + std::string(16, '0') + "05" + std::string(90, '0') + "])");
  // There is no VapiOnHook here, because the call has to stay up for the engine. The modem is
  // released with flags 8200, where a hang-up passes 1.
  EXPECT_EQ(Calls(calls.begin() + 5, calls.end()),
            Calls({"VapiDisableEvents(mask=4294967295)", "VapiCloseLine()", "FapiReleaseModem(a=0, flags=8200, c=0)"}));
  EXPECT_TRUE(LineGetState().handedOver);

  // The engine owns the modem now: hanging up makes no engine call.
  EXPECT_EQ(LineHangUp(), 1);
  EXPECT_EQ(Taken(), Calls());
  EXPECT_FALSE(LineGetState().handedOver);
  EXPECT_FALSE(LineGetState().modemAcquired);

  // The engine's worker takes the reception and ends it.
  EXPECT_TRUE(vltest::PumpUntil([] {
    FAPI_STATUS status = {};
    return FapiGetStatus(&status, sizeof status) == 0 && status.LineState == 0;
  }, 20000));
}

TEST_F(LineControl, MuteIsReleasedInTheEngineWhenTheCallEnds) {
  ASSERT_EQ(LineDial("5551234", 10, 0), LINE_SPEAKERPHONE);
  EXPECT_NE(LineSetMute(1), 0);
  Taken();
  LineHangUp();
  // The mute is lifted first, while the voice line is still open.
  EXPECT_EQ(Taken(), Join({{"VapiSetMute(on=0)"}, kHangUp}));
  EXPECT_FALSE(LineGetState().muted);
}

TEST_F(LineControl, LevelsAreKeptOnlyWhenTheEngineTakesThem) {
  EXPECT_EQ(LineSetSpeakerVolume(70), 1);
  EXPECT_EQ(LineSetMicrophoneVolume(30), 1);
  LineEngineCalls().VapiSetSpeakerVolume = SpeakerRefused;
  EXPECT_EQ(LineSetSpeakerVolume(90), 0);
  // The refused 90 leaves the 70 that the engine accepted earlier.
  EXPECT_EQ(LineGetState().speakerLevel, 70);
  // The real call is put back so that the dial below can set the kept level.
  LineEngineCalls().VapiSetSpeakerVolume = VapiSetSpeakerVolume;
  Taken();
  ASSERT_EQ(LineDial("5551234", 10, 0), LINE_SPEAKERPHONE);
  Calls calls = Taken();
  // Positions 0 to 4 are the calls that take the line and 5 sets the speakerphone mode, so the two
  // levels are at 6 and 7.
  EXPECT_EQ(calls[6], "VapiSetSpeakerVolume(level=70)");
  EXPECT_EQ(calls[7], "VapiSetMicrophoneVolume(level=30)");
}

}  // namespace
