// The engine connection, the engine state classes and the call monitor, on a scripted engine.
#include <gtest/gtest.h>

#include <guitest.h>

#include "fakeengine.h"
#include "fapiconn.h"
#include "resource.h"

namespace {

// Drives the engine connection, the link around it, the state classes and the call monitor against
// a CFakeEngine whose answers each case sets. CFapiConnection hands over its blocks and updates
// the distinctive ring, then opens the engine with a command line. CEngineLink adds the error box
// and its own connected and failed flags. CCallMonitorWnd looks at the status when its counter
// moves, either through a direct CheckRing call or from its timer. The recorded calls show what
// reached the engine and how often.
TEST(EngineConnection, OpensWithTheBlocksAndTheCommandLine)
{
    struct Case { const char* path; const char* line; } cases[] = {
        {"", "/e"},
        {"SOFTWARE\\Vellora\\", "/e /ySOFTWARE\\Vellora\\"},
    };
    for (const Case& c : cases) {
        CFakeEngine e;
        e.product[PROD_REGISTRY_PATH] = c.path;
        CFapiConnection conn(&e);
        // The handle names no real window; it is only kept and given back by GetOwner.
        EXPECT_EQ(conn.Open(HWND(0x1234)), 0);
        EXPECT_TRUE(conn.IsOpen());
        // The registry path follows /y without a blank; an empty path leaves the switch out
        // altogether.
        EXPECT_EQ(e.openedWith, c.line);
        EXPECT_EQ(e.lastOptions.Size, 20u);
        // Each option word is sent with all its bits set.
        for (uint32_t v : e.lastOptions.Option)
            EXPECT_EQ(v, 0xFFFFFFFFu);
        EXPECT_EQ(e.lastInit.Size, 16u);
        EXPECT_EQ(e.lastInit.Init[0], 0u);
        EXPECT_EQ(e.lastInit.Init[1], 0u);
        EXPECT_EQ(e.lastInit.Init[2], 7u);
        EXPECT_EQ(conn.GetOwner(), HWND(0x1234));
        // A second opening makes no engine call.
        size_t before = e.calls.size();
        EXPECT_EQ(conn.Open(nullptr), 0);
        EXPECT_EQ(e.calls.size(), before);
    }
}

// The steps have different ideas of success: a block must answer exactly 0, the ring update
// anything but 0, and Open any value from 0 up. So 4 from Open is an opening, but 3 from a block
// is a refusal.
TEST(EngineConnection, RefusalsLeaveItClosed)
{
    struct Case { int32_t option, init, ring, open; int result; bool opened; } cases[] = {
        {-4, 0, 1, 0, -4, false},
        {3, 0, 1, 0, 3, false},      // a positive refusal of a block is no opening
        {0, 5, 1, 0, 5, false},
        {0, 0, 0, 0, -101, false},   // the distinctive-ring update failed: no FapiOpen
        {0, 0, 1, -9, -9, false},
        {0, 0, 1, 4, 4, true},       // the engine answers any value >= 0 for an opening
    };
    for (const Case& c : cases) {
        CFakeEngine e;
        e.optionBlockResult = c.option;
        e.initBlockResult = c.init;
        e.ringUpdateResult = c.ring;
        e.openResult = c.open;
        CFapiConnection conn(&e);
        EXPECT_EQ(conn.Open(nullptr), c.result);
        // IsOpen gives an int, so it is made a bool before the comparison.
        EXPECT_EQ(conn.IsOpen() != 0, c.opened) << c.result;
        if (c.ring == 0) {
            EXPECT_EQ(e.Count("Open"), 0);
        }
    }
}

// Close passes on the engine's answer, and the connection counts as open until that answer says it
// closed: 0 keeps the flag, 1 clears it.
TEST(EngineConnection, CloseClearsTheFlagOnlyWhenTheEngineClosed)
{
    CFakeEngine e;
    CFapiConnection conn(&e);
    conn.Open(nullptr);
    e.closeResult = 0;
    EXPECT_EQ(conn.Close(), 0);
    EXPECT_TRUE(conn.IsOpen());
    e.closeResult = 1;
    EXPECT_EQ(conn.Close(), 1);
    EXPECT_FALSE(conn.IsOpen());
}

// The status window's connect: which message, which flags, and whether a later connect
// opens the engine.
TEST(EngineLink, ConnectReportsAndRetries)
{
    // Only the failed ring update gets the general text; the other refusals show their code,
    // whether negative (-7) or positive (2).
    struct Case { int32_t option; int ring; int32_t open; const char* message; } cases[] = {
        {0, 0, 0, "An error occurred while attempting to connect to the modem."},
        {0, 1, -7, "Vellora reported a driver error (-7)."},
        {2, 1, 0, "Vellora reported a driver error (2)."},
    };
    for (const Case& c : cases) {
        CFakeEngine e;
        e.optionBlockResult = c.option;
        e.ringUpdateResult = c.ring;
        e.openResult = c.open;
        CEngineLink link(&e);
        // Collects the boxes shown while it lives, so their texts can be checked.
        vltest::MessageBoxRecorder boxes;
        EXPECT_EQ(link.Connect(nullptr), 0);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Vellora Program Error");
        EXPECT_TRUE(link.HasFailed());
        EXPECT_FALSE(link.IsConnected());
        EXPECT_FALSE(link.Connection().IsOpen());

        // Once the engine accepts, the next connect opens it.
        e.optionBlockResult = 0;
        e.ringUpdateResult = 1;
        e.openResult = 0;
        EXPECT_EQ(link.Connect(nullptr), 1);
        EXPECT_TRUE(link.IsConnected());
        EXPECT_FALSE(link.HasFailed());
        EXPECT_TRUE(link.Connection().IsOpen());
        // Still the one box of the failed try: a successful connect shows none.
        EXPECT_EQ(boxes.Boxes().size(), 1u);

        EXPECT_EQ(link.Disconnect(), 1);
        EXPECT_FALSE(link.IsConnected());
        EXPECT_EQ(e.Count("Close"), 1);
        // Disconnecting twice still answers 1, but the engine is not closed a second time.
        EXPECT_EQ(link.Disconnect(), 1);
        EXPECT_EQ(e.Count("Close"), 1);
    }
}

// The states 0, 2, 5 and 6 each have a class of their own; every other state tried here, negative
// ones included, falls into class 4.
TEST(EngineState, Classes)
{
    struct Case { int32_t state; int cls; } cases[] = {
        {0, 0}, {2, 1}, {5, 2}, {6, 3}, {1, 4}, {3, 4}, {4, 4}, {7, 4}, {-1, 4}, {-7, 4},
    };
    for (const Case& c : cases) {
        CFakeEngine e;
        e.state = c.state;
        EXPECT_EQ(GetEngineStateClass(e), c.cls) << c.state;
    }
}

// A call monitor that counts instead of starting programs and playing sounds.
class CCountingMonitor : public CCallMonitorWnd
{
public:
    explicit CCountingMonitor(CStewardEngine* e) : CCallMonitorWnd(e) {}
    int programs = 0, sounds = 0;

protected:
    // CheckRing's decision stays the real one; only its two effects are replaced by counters.
    void RunRingProgram() override { ++programs; }
    void PlayRingSound() override { ++sounds; }
};

TEST(CallMonitor, RingProgramOncePerRingingSoundAtEveryChange)
{
    CFakeEngine e;
    e.options[CFG_RING_POPUP] = 1;
    e.options[CFG_RING_SOUND_ON] = 1;
    CCountingMonitor m(&e);

    // Already ringing at start: the first change of the status starts the program.
    e.status.Activity = FAPI_ACT_RINGING;
    // The status says ringing, but the counter has not moved, so the check has nothing to act on.
    m.CheckRing();
    EXPECT_EQ(m.programs, 0) << "no change of the status counter yet";
    e.Bump(FAPI_COUNTER_STATUS);
    m.CheckRing();
    EXPECT_EQ(m.programs, 1);
    EXPECT_EQ(m.sounds, 1);
    // Still ringing: the sound again, not the program.
    e.Bump(FAPI_COUNTER_STATUS);
    m.CheckRing();
    e.Bump(FAPI_COUNTER_STATUS);
    m.CheckRing();
    EXPECT_EQ(m.programs, 1);
    EXPECT_EQ(m.sounds, 3);
    // The ringing ends and starts again: the program again.
    e.status.Activity = 0;
    e.Bump(FAPI_COUNTER_STATUS);
    // This check must see the status without ringing; it is what lets the next ringing start the
    // program again.
    m.CheckRing();
    e.status.Activity = FAPI_ACT_RINGING;
    e.Bump(FAPI_COUNTER_STATUS);
    m.CheckRing();
    EXPECT_EQ(m.programs, 2);
    // One sound at the first change, two while it went on, one for the new ringing.
    EXPECT_EQ(m.sounds, 4);

    // Program off, sound on: every change while ringing plays.
    e.options[CFG_RING_POPUP] = 0;
    e.status.Activity = 0;
    e.Bump(FAPI_COUNTER_STATUS);
    m.CheckRing();
    for (int i = 0; i < 3; ++i) {
        e.status.Activity = FAPI_ACT_RINGING;
        e.Bump(FAPI_COUNTER_STATUS);
        m.CheckRing();
    }
    EXPECT_EQ(m.programs, 2);
    // Three more sounds on top of the four; the program count stays at 2 because its option is
    // off.
    EXPECT_EQ(m.sounds, 7);
}

TEST(CallMonitor, MissingRingProgramIsReported)
{
    CFakeEngine e;
    e.product[PROD_NAME] = "Vellora";
    e.product[PROD_EDITION] = "Plus";
    struct Case { const char* program; const char* text; } cases[] = {
        {"", "The Pop Up when Phone Rings operation could not occur because  could not be found."},
        {"C:\\nowhere\\ring.exe",
         "The Pop Up when Phone Rings operation could not occur because C:\\nowhere\\ring.exe could not be found."},
    };
    for (const Case& c : cases) {
        e.strings[CFGSTR_RING_POPUP_PROGRAM] = c.program;
        e.options[CFG_RING_POPUP] = 1;
        // The engine is shared by the rows and the previous one left it ringing, so each row
        // starts from idle.
        e.status.Activity = 0;
        e.Bump(FAPI_COUNTER_STATUS);
        CCallMonitorWnd m(&e);
        ASSERT_TRUE(m.CreateMonitor());
        // Takes in the idle status first, so that the ringing below counts as a new one.
        m.CheckRing();
        vltest::MessageBoxRecorder boxes;
        e.status.Activity = FAPI_ACT_RINGING;
        e.Bump(FAPI_COUNTER_STATUS);
        m.CheckRing();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // An empty program name still gives a report, with two blanks where the name would stand.
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Vellora Plus");
    }
}

TEST(CallMonitor, WatchesWithItsTimer)
{
    CFakeEngine e;
    CCallMonitorWnd m(&e);
    ASSERT_TRUE(m.CreateMonitor());
    EXPECT_EQ(::FindWindowA(nullptr, "CallMonitorWindow"), m.m_hWnd);
    EXPECT_FALSE(::IsWindowVisible(m.m_hWnd));
    // SetWatching answers with the previous setting: 0 here, 1 when it is switched off below.
    EXPECT_EQ(m.SetWatching(1), 0);
    EXPECT_TRUE(m.IsWatching());
    e.Bump(FAPI_COUNTER_STATUS);
    // The timer needs a running message loop. A read of the status shows that a tick came through,
    // as the test itself never calls CheckRing; the wait ends after five seconds at the latest.
    EXPECT_TRUE(vltest::PumpUntil([&] { return e.Count("GetStatus") > 0; }, 5000));
    EXPECT_EQ(m.SetWatching(0), 1);
    m.DestroyWindow();
    EXPECT_FALSE(m.IsWatching());
}

}  // namespace
