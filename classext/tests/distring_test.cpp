// Distinctive ring: the routing table, the CDREx flags and the push of the stored settings
// into the stand-in engine.
#include "distring.h"
#include "engine_env.h"

#include <guitest.h>
#include <string.h>
#include <vlpcfg.h>
#include <vector>

namespace {

// GetModuleHandleA finds the DLL only when it is already loaded in this process and takes no
// reference, so the handle must not be freed. If it were null, LoadStringA would search the test
// program's own string table instead.
HMODULE Cext()
{
    return GetModuleHandleA("VLCEXT32.dll");
}

// An id without a string leaves the zeroed buffer as it is and gives an empty result; longer texts
// are cut to 255 characters.
std::string OwnString(UINT id)
{
    char text[256] = {};
    LoadStringA(Cext(), id, text, sizeof text);
    return text;
}

TEST(DistinctiveRing, RoutingTable)
{
    CDistinctiveRingUtility u(nullptr);
    const DISTINCTIVE_RING_ROUTING_OPTIONS lines[] = {DRRO_IGNORE_CALLS, DRRO_RECEIVE_FAX,
                                                      DRRO_RESERVED,     DRRO_VOICE_MAILBOX,
                                                      DRRO_VOICE,        DRRO_NONE};
    // Position and option must map both ways, for example position 3 to DRRO_VOICE_MAILBOX and
    // back to 3.
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(u.GetRoutingOptionLine(i), lines[i]);
        EXPECT_EQ(u.GetRoutingOptionIndex(lines[i]), i);
    }
    // A position past the six entries answers DRRO_NONE, the same as position 5. The reverse
    // lookup has its own mark for an unknown option, 0xFFFFFFFF, which must not be used as an
    // index.
    EXPECT_EQ(u.GetRoutingOptionLine(7), DRRO_NONE);
    EXPECT_EQ(u.GetRoutingOptionIndex(DRRO_VOICE_MAILBOX), 3u);
    EXPECT_EQ(u.GetRoutingOptionIndex((DISTINCTIVE_RING_ROUTING_OPTIONS)0), 0xFFFFFFFFul);

    // Without this check a missing string table would make the comparisons below pass, with both
    // sides empty.
    ASSERT_FALSE(OwnString(518).empty());
    EXPECT_EQ(std::string(u.GetIgnoreCallsOptionTitle()), OwnString(518));
    EXPECT_EQ(std::string(u.GetReceiveFaxOptionTitle()), OwnString(519));
    EXPECT_EQ(std::string(u.GetVoiceOptionTitle()), OwnString(30089));
    // The mailbox line shows the voice title, string 30089, while DRRO_VOICE itself has no text.
    EXPECT_EQ(std::string(u.GetRoutingOptionText(DRRO_VOICE_MAILBOX)), OwnString(30089));
    EXPECT_TRUE(u.GetRoutingOptionText(DRRO_RESERVED).IsEmpty());
    EXPECT_TRUE(u.GetRoutingOptionText(DRRO_VOICE).IsEmpty());
    EXPECT_TRUE(u.GetRoutingOptionText((DISTINCTIVE_RING_ROUTING_OPTIONS)5).IsEmpty());

    // Both the copy constructor and the assignment have to bring the titles along.
    CDistinctiveRingUtility copy(u);
    EXPECT_EQ(std::string(copy.GetVoiceOptionTitle()), OwnString(30089));
    CDistinctiveRingUtility assigned((HWND)nullptr);
    assigned = u;
    EXPECT_EQ(std::string(assigned.GetReceiveFaxOptionTitle()), OwnString(519));

    // Stored numbers are not line positions: the mailbox is at position 3 but is stored as 4. Both
    // voice options share 4, and both DRRO_RESERVED and DRRO_NONE share 10000006, so a stored
    // number does not always lead back to one option.
    const struct { DISTINCTIVE_RING_ROUTING_OPTIONS option; unsigned stored; } reg[] = {
        {DRRO_IGNORE_CALLS, 0}, {DRRO_RECEIVE_FAX, 1}, {DRRO_VOICE_MAILBOX, 4},
        {DRRO_VOICE, 4}, {DRRO_RESERVED, 10000006}, {DRRO_NONE, 10000006},
    };
    for (const auto& r : reg)
        EXPECT_EQ(CDistinctiveRingUtility::ConvertUIRoutingOptionsForRegistry(r.option), r.stored);
}

TEST(DistinctiveRing, RingFlagsInTheRecord)
{
    CDistinctiveRingUtility u;
    // The 7 is the fill byte used below, so {7, 7} means that the option leaves both flags
    // untouched. This works because a flag is one byte wide; a wider one would read as a run of 7
    // bytes.
    const struct { DISTINCTIVE_RING_ROUTING_OPTIONS option; int answer, fax; } cases[] = {
        {DRRO_IGNORE_CALLS, 0, 0}, {DRRO_RECEIVE_FAX, 1, 1}, {DRRO_VOICE_MAILBOX, 1, 0},
        {DRRO_VOICE, 1, 0}, {DRRO_RESERVED, 7, 7}, {DRRO_NONE, 7, 7},
    };
    for (const auto& c : cases) {
        for (unsigned ring = 0; ring < 3; ++ring) {
            CDREx r;
            memset(&r, 7, sizeof r);
            u.SetDistinctiveRingRoutingOptionsInCDREx(&r, c.option, ring);
            EXPECT_EQ(r.AnswerFlags[ring], c.answer) << c.option << " ring " << ring;
            EXPECT_EQ(r.FaxFlags[ring], c.fax) << c.option << " ring " << ring;
            // Built from the same fill and given only the two flags of this ring, this record
            // differs from r if the call wrote anywhere else, including the flags of the other two
            // rings.
            CDREx other;
            memset(&other, 7, sizeof other);
            other.AnswerFlags[ring] = r.AnswerFlags[ring];
            other.FaxFlags[ring] = r.FaxFlags[ring];
            EXPECT_EQ(memcmp(&r, &other, sizeof r), 0) << "nothing else changes";
        }
    }
    CDREx r;
    memset(&r, 7, sizeof r);
    CDREx same = r;
    u.SetDistinctiveRingRoutingOptionsInCDREx(&r, DRRO_RECEIVE_FAX, 6);
    EXPECT_EQ(memcmp(&r, &same, sizeof r), 0) << "ring 6 is refused";
    // A null record must simply be tolerated; the test passes if the call returns.
    u.SetDistinctiveRingRoutingOptionsInCDREx(nullptr, DRRO_RECEIVE_FAX, 0);
}

// Each test starts from known engine records and a full set of stored settings. The expected
// result is then a copy of m_cdrex or m_profile with just the pushed fields changed, so a
// whole-record comparison also catches writes to other fields.
class DistinctiveRingPush : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves SetUp at once and keeps the test body from running, so nothing below
        // needs a working engine twice over.
        REQUIRE_ENGINE();
        // The engine's records start out with a pattern that must survive the push.
        uint32_t h = 0;
        ASSERT_EQ(FapiOpenConfigHandle(&h), 0);
        memset(&m_cdrex, 0x5A, sizeof m_cdrex);
        ASSERT_EQ(FapiWriteCDREx(h, &m_cdrex), 0);
        FapiCloseConfigHandle(h);
        memset(&m_profile, 0x3C, sizeof m_profile);
        ASSERT_EQ(FapiWriteProfile(0, 0, &m_profile), 0);
        // The profile is read back so that m_profile holds what the engine really keeps, not
        // merely what was handed to it.
        ASSERT_EQ(FapiReadProfile(0, 0, &m_profile, sizeof m_profile), 0);

        SetConfigOption(CFG_RING_SERVICES, 1, 0);
        SetConfigOption(CFG_DISTINCTIVE_RING_ON_ANSWER, 1, 0);
        SetConfigOption(CFG_RING_PATTERN1_ROUTE, 1, 0);   // receive fax
        SetConfigOption(CFG_RING_PATTERN2_ROUTE, 3, 0);   // voice mailbox
        SetConfigOption(CFG_RING_PATTERN3_ROUTE, 0, 0);   // ignore
        SetConfigOption(CFG_CALLER_ID, 1, 0);
        // The lengths sit around the 40-character limit: 45 is too long, 39 plus the Z fits
        // exactly, and 40 plus TOOLONG makes 47. The Z shows whether the last character that fits
        // survives.
        SetConfigString(CFGSTR_RING_RESPONSE1, std::string(45, 'R').c_str(), 0);
        SetConfigString(CFGSTR_RING_RESPONSE2, "RING B", 0);
        SetConfigString(CFGSTR_RING_RESPONSE3, "", 0);
        SetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, (std::string(39, 'D') + "Z").c_str(), 0);
        SetConfigString(CFGSTR_CALLER_ID_INIT, (std::string(40, 'C') + "TOOLONG").c_str(), 0);
        UpdateConfig();
    }

    // The handle is closed again because the engine can run out of them. The checks are EXPECT
    // since ASSERT needs a function that returns void.
    static CDREx ReadCdrex()
    {
        CDREx r = {};
        uint32_t h = 0;
        EXPECT_EQ(FapiOpenConfigHandle(&h), 0);
        EXPECT_EQ(FapiReadCDREx(h, &r, sizeof r), 0);
        FapiCloseConfigHandle(h);
        return r;
    }

    CDREx m_cdrex;
    FAPI_MODEM_PROFILE m_profile;
};

TEST_F(DistinctiveRingPush, StoredSettingsReachTheRecordAndTheProfile)
{
    CDistinctiveRingUtility u;
    ASSERT_EQ(u.UpdateFapiFromRegistry(nullptr), 1);

    CDREx want = m_cdrex;
    want.RingServicesOn = 1;
    want.DistinctiveRingOn = 1;
    // Pattern 1 goes to slot 0, and so on: receive fax answers and takes the fax, the mailbox
    // answers without fax, and ignore does neither.
    want.AnswerFlags[0] = 1; want.FaxFlags[0] = 1;
    want.AnswerFlags[1] = 1; want.FaxFlags[1] = 0;
    want.AnswerFlags[2] = 0; want.FaxFlags[2] = 0;
    want.CallerIdOn = 1;
    // The whole array is cleared first, since the push must replace the 0x5A pattern behind a
    // short response and throughout the empty third one.
    memset(want.RingResponse, 0, sizeof want.RingResponse);
    memset(want.RingResponse[0], 'R', 40);
    strcpy(want.RingResponse[1], "RING B");
    CDREx got = ReadCdrex();
    EXPECT_EQ(memcmp(&got, &want, sizeof got), 0);
    EXPECT_EQ(strlen(got.RingResponse[0]), 40u) << "a 45-character response keeps 40 and a NUL";

    FAPI_MODEM_PROFILE p = {};
    ASSERT_EQ(FapiReadProfile(0, 0, &p, sizeof p), 0);
    FAPI_MODEM_PROFILE wantProfile = m_profile;
    // A 40-character command fills its field without terminator; a longer one keeps its
    // first 40 characters. The fields are read within their 40 bytes.
    memset(wantProfile.DistinctiveRingInit, 'D', 39);
    wantProfile.DistinctiveRingInit[39] = 'Z';
    memset(wantProfile.CallerIdInit, 'C', 40);
    EXPECT_EQ(memcmp(&p, &wantProfile, sizeof p), 0);
    EXPECT_EQ(std::string(p.DistinctiveRingInit, strnlen(p.DistinctiveRingInit, sizeof p.DistinctiveRingInit)),
              std::string(39, 'D') + "Z");
    EXPECT_EQ(std::string(p.CallerIdInit, strnlen(p.CallerIdInit, sizeof p.CallerIdInit)),
              std::string(40, 'C'));
}

TEST_F(DistinctiveRingPush, ShortCommandsAreZeroFilled)
{
    SetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, "AT-SDR=7", 0);
    SetConfigString(CFGSTR_CALLER_ID_INIT, "", 0);
    UpdateConfig();
    CDistinctiveRingUtility u;
    ASSERT_EQ(u.UpdateFapiFromRegistry(nullptr), 1);
    FAPI_MODEM_PROFILE p = {};
    ASSERT_EQ(FapiReadProfile(0, 0, &p, sizeof p), 0);
    // The initializer pads the 8 characters with 32 zero bytes, so comparing all 40 proves that
    // nothing of the old profile pattern is left behind the command.
    char ring[40] = "AT-SDR=7";
    const char none[40] = {};
    EXPECT_EQ(memcmp(p.DistinctiveRingInit, ring, 40), 0);
    EXPECT_EQ(memcmp(p.CallerIdInit, none, 40), 0);
}

TEST_F(DistinctiveRingPush, NoConfigurationHandleTellsTheUserAndTouchesNothing)
{
    std::vector<uint32_t> handles;
    // Handles are taken until the engine refuses one. It has to run out within these 64, or the
    // push below would still get a handle.
    for (int i = 0; i < 64; ++i) {
        uint32_t h = 0;
        if (FapiOpenConfigHandle(&h) != 0)
            break;
        handles.push_back(h);
    }
    int result;
    std::vector<vltest::MessageBoxRecorder::Box> boxes;
    {
        // The recorder must exist before the push, and its boxes are copied out before the scope
        // ends so that they can be checked afterwards.
        vltest::MessageBoxRecorder recorder;
        CDistinctiveRingUtility u;
        result = u.UpdateFapiFromRegistry(nullptr);
        boxes = recorder.Boxes();
    }
    // Released before the first assertion, because a failing ASSERT returns early and would leave
    // later tests without handles; ReadCdrex below needs one as well.
    for (uint32_t h : handles)
        FapiCloseConfigHandle(h);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "An error occurred while attempting to create a connection to the modem.");
    EXPECT_EQ(boxes[0].caption, "Distinctive Ring Update Error");

    CDREx got = ReadCdrex();
    EXPECT_EQ(memcmp(&got, &m_cdrex, sizeof got), 0);
    FAPI_MODEM_PROFILE p = {};
    ASSERT_EQ(FapiReadProfile(0, 0, &p, sizeof p), 0);
    EXPECT_EQ(memcmp(&p, &m_profile, sizeof p), 0);
}

}  // namespace
