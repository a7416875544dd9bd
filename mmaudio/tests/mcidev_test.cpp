// The CD-audio and MIDI devices on simulated MCI devices: packed CD positions, the play ranges
// they send, pause and resume, durations, closing after failures, capability and volume.
#include "mcidev.h"
#include "simharness.h"

#include <memory>

using namespace mmtest;

namespace {

// The order of the members matters: cd is built on sim.mci, and being declared later it is
// destroyed first, while the simulated port still exists.
class CdTest : public ::testing::Test
{
protected:
    SimDevices sim;
    std::unique_ptr<CCDAudioDevice> cd{new CCDAudioDevice(sim.mci)};

    // endTrack is where playing ends, not the last track heard: 5 and 6 play track 5 alone, and 0
    // plays on to the end of the disc. start is packed as minutes * 100 + seconds into the track,
    // so 205 is 2:05.
    int Play(uint32_t track, uint32_t endTrack, uint32_t start = 0)
    {
        CAudioItem item{nullptr, start, track, endTrack};
        return cd->Play(&item);
    }
};

// A MIDI file of four beats at 120 beats a minute: 2 s.
std::string TwoSecondMidi()
{
    // The pieces hold zero bytes, so each string is built with an explicit length that must be
    // kept in step with its literal.
    std::string header("MThd\0\0\0\6\0\0\0\1\x01\xE0", 14);
    std::string events = std::string("\x00\x90\x3C\x40", 4) + std::string("\x8F\x00\x80\x3C\x00", 5) +
                         std::string("\x00\xFF\x2F\x00", 4);
    std::string length("\0\0\0", 3);
    // The events come to 4 + 5 + 4 = 13 bytes. Only the lowest byte of the length is filled in, so
    // this holds for fewer than 256 bytes of events.
    length += char(events.size());
    return header + "MTrk" + length + events;
}

// SetUp writes the tune before each test, so a test may rely on the file at path. As in CdTest,
// the device is declared after the port it uses and goes first.
class MidiTest : public ::testing::Test
{
protected:
    SimDevices sim;
    std::unique_ptr<CMidiDevice> midi{new CMidiDevice(sim.mci)};
    std::string path = Scratch("tune.mid");

    void SetUp() override { WriteBytes(path, TwoSecondMidi()); }
    int Play(const std::string& file, uint32_t start = 0)
    {
        CAudioItem item{file.c_str(), start, 0, 0};
        return midi->Play(&item);
    }
    int Activity()
    {
        // Starting from -1 makes a reading that was not written differ from both 0 and 1.
        int32_t a = -1;
        EXPECT_EQ(midi->GetActivity(&a), 1);
        return a;
    }
};

} // namespace

TEST_F(CdTest, PlayRangesFollowTheItemsTracks)
{
    ASSERT_EQ(cd->OpenPlay(0, nullptr), AUDIO_OK);
    EXPECT_EQ(cd->GetTrackCount(), 12u);
    // The ranges share one open drive and follow each other without a stop, so this also shows
    // that a CD play may replace one still running, where MIDI answers busy.
    struct Case
    {
        const char* name;
        uint32_t track, end, start;
        int result;
        DWORD flags, from, to;
    } cases[] = {
        {"whole disc", 0, 0, 0, AUDIO_OK, MCI_FROM, MakeTmsf(1, 0, 0), 0},
        {"end track without a start track", 0, 4, 0, AUDIO_ERR_BAD_ARGUMENT, 0, 0, 0},
        {"track 5 alone", 5, 6, 0, AUDIO_OK, MCI_FROM | MCI_TO, MakeTmsf(5, 0, 0), MakeTmsf(6, 0, 0)},
        {"the last track", 12, 13, 0, AUDIO_OK, MCI_FROM, MakeTmsf(12, 0, 0), 0},
        {"from 2:05 into track 3", 3, 0, 205, AUDIO_OK, MCI_FROM, MakeTmsf(3, 2, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembered so that a refused range can be shown not to have reached the port: its flags
        // must still be those of the play before.
        DWORD before = sim.mci.LastPlayFlags();
        EXPECT_EQ(Play(c.track, c.end, c.start), c.result);
        if (c.result != AUDIO_OK) {
            EXPECT_EQ(sim.mci.LastPlayFlags(), before);
            continue;
        }
        EXPECT_EQ(sim.mci.LastPlayFlags(), c.flags);
        EXPECT_EQ(sim.mci.LastPlayFrom(), c.from);
        // Without MCI_TO the end value means nothing, so it is compared only when the flag was
        // sent.
        if (c.flags & MCI_TO) {
            EXPECT_EQ(sim.mci.LastPlayTo(), c.to);
        }
        EXPECT_TRUE(cd->IsPlaying());
    }
}

TEST_F(CdTest, PositionPauseResumeStopAndClose)
{
    ASSERT_EQ(cd->OpenPlay(0, nullptr), AUDIO_OK);
    EXPECT_EQ(cd->OpenPlay(0, nullptr), AUDIO_OK);  // opened afresh, the earlier one closed
    EXPECT_EQ(sim.mci.OpenCount(), 1u);
    EXPECT_EQ(cd->Stop(), AUDIO_ERR_IDLE);
    ASSERT_EQ(Play(2, 3, 100), AUDIO_OK);  // track 2 from 1:00
    // Opening again is accepted while the drive is idle, as above, but refused during a play.
    EXPECT_EQ(cd->OpenPlay(0, nullptr), AUDIO_ERR_BUSY);
    sim.Run(5000, 1000);
    uint32_t position = 0;
    ASSERT_EQ(cd->GetPosition(&position), 1);
    EXPECT_EQ(position, 20105u);  // track 2 at 1:05
    int32_t activity = 0;
    ASSERT_EQ(cd->GetActivity(&activity), 1);
    EXPECT_EQ(activity, 1);

    ASSERT_EQ(cd->Pause(), AUDIO_OK);
    EXPECT_EQ(cd->Pause(), AUDIO_ERR_ALREADY_PAUSED);
    ASSERT_EQ(cd->GetActivity(&activity), 1);
    EXPECT_EQ(activity, 0);  // paused reads as not playing
    // The clock moves 3 s during the pause, but the position must not: 1:05 and the 2 s after
    // resuming give 1:07, not 1:10.
    sim.Run(3000, 1000);
    ASSERT_EQ(cd->Resume(), AUDIO_OK);
    sim.Run(2000, 1000);
    ASSERT_EQ(cd->GetPosition(&position), 1);
    EXPECT_EQ(position, 20107u);

    // The play was started for track 2 alone, yet a position in track 4 is accepted.
    EXPECT_EQ(cd->SetPosition(40230), 1);  // track 4 at 2:30
    ASSERT_EQ(cd->GetPosition(&position), 1);
    EXPECT_EQ(position, 40230u);
    EXPECT_EQ(cd->Resume(), AUDIO_OK);  // without a pause it still plays on
    EXPECT_EQ(cd->Stop(), AUDIO_OK);
    EXPECT_EQ(cd->Close(), AUDIO_OK);
    EXPECT_EQ(sim.mci.OpenCount(), 0u);
    EXPECT_EQ(cd->Close(), AUDIO_ERR_CLOSE) << "a closed drive answers a close as a failed close";
    char text[256] = {};
    EXPECT_EQ(cd->GetErrorString(text), 1) << "and tells why";
    // A failed reading also clears the value: position held 40230 before this call.
    EXPECT_EQ(cd->GetPosition(&position), 0);
    EXPECT_EQ(position, 0u);
}

TEST_F(CdTest, DurationsOfTracksAndTheDisc)
{
    CAudioItem track3{nullptr, 0, 3, 0}, disc{nullptr, 0, 0, 0};
    uint32_t d = 0;
    // Nothing opened yet: the query opens the drive for itself; no track count is known.
    ASSERT_EQ(cd->GetDuration(&track3, &d), 1);
    // Before an open there is no track count to put in front, so the result is just 3 * 100 + 4.
    // With the drive open the count is added as count * 10000.
    EXPECT_EQ(d, 304u);  // 150 + 2 * 17 = 184 s = 3:04
    EXPECT_EQ(sim.mci.OpenCount(), 0u);
    ASSERT_EQ(cd->OpenPlay(0, nullptr), AUDIO_OK);
    ASSERT_EQ(cd->GetDuration(&disc, &d), 1);
    // Twelve tracks of 150 + 17 t seconds: 2922 s = 48:42.
    EXPECT_EQ(d, 12u * 10000 + 48 * 100 + 42);
    CAudioItem track13{nullptr, 0, 13, 0};
    EXPECT_EQ(cd->GetDuration(&track13, &d), 0);
    // With the drive already open a query uses it and leaves it open, even when the query fails.
    EXPECT_EQ(sim.mci.OpenCount(), 1u);
}

TEST_F(CdTest, FailedOpenOrSetUpLeavesNothingOpenAndKeepsTheCause)
{
    char text[AUDIO_ERROR_TEXT_SIZE] = "";
    sim.mci.SetCdDrivePresent(false);
    EXPECT_EQ(cd->OpenPlay(0, nullptr), AUDIO_ERR_OPEN);
    EXPECT_EQ(cd->GetLastError(), MCIERR_DEVICE_NOT_INSTALLED);
    ASSERT_EQ(cd->GetErrorString(text), 1);
    EXPECT_STREQ(text, "The specified device is not installed on the system.");
    sim.mci.SetCdDrivePresent(true);

    // The drive exists, so opening it works and the failure comes in the set-up after it. The
    // device must then close what it opened and drop its id.
    sim.mci.SetDisc({});  // no disc in the drive
    EXPECT_EQ(cd->OpenPlay(0, nullptr), AUDIO_ERR_CD_SETUP);
    EXPECT_EQ(cd->GetLastError(), MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(sim.mci.OpenCount(), 0u);
    EXPECT_EQ(cd->GetDeviceId(), 0u);

    sim.mci.SetDisc({200, 200});
    // The failure strikes once and is found by the call's name, so the open further down succeeds
    // without any resetting.
    sim.mci.FailNext("SetTimeFormat", MCIERR_HARDWARE);
    EXPECT_EQ(cd->OpenPlay(0, nullptr), AUDIO_ERR_CD_SETUP);
    EXPECT_EQ(cd->GetLastError(), MCIERR_HARDWARE);  // not the close that followed
    EXPECT_EQ(sim.mci.OpenCount(), 0u);

    ASSERT_EQ(cd->OpenPlay(0, nullptr), AUDIO_OK);
    // A successful open clears the earlier error, and with no error there is no text to give.
    EXPECT_EQ(cd->GetLastError(), 0);
    EXPECT_EQ(cd->GetErrorString(text), 0);
    sim.mci.FailNext("Pause", MCIERR_HARDWARE);
    EXPECT_EQ(cd->Pause(), AUDIO_ERR_PAUSE);
    EXPECT_EQ(cd->Record(nullptr), AUDIO_ERR_CANNOT_RECORD);
    EXPECT_EQ(cd->OpenRecord(0, nullptr), AUDIO_ERR_OPEN);
    int32_t yes = 5;
    EXPECT_EQ(cd->IsFormatSupported(&yes, &yes), 0);
}

TEST_F(CdTest, CapabilitiesAndVolume)
{
    int32_t out = 7;
    EXPECT_EQ(cd->GetCapability(0xFFFFFFFFu, AUDIO_CAP_CAN_PLAY, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(cd->GetCapability(0, AUDIO_CAP_CAN_RECORD, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(cd->GetCapability(0, AUDIO_CAP_CAN_EJECT, &out), 1);
    EXPECT_EQ(out, 1);
    // Set to 7 again so that the 0 below is seen to be written by the refused question.
    out = 7;
    EXPECT_EQ(cd->GetCapability(0, 8, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(cd->GetCapability(3, AUDIO_CAP_CAN_PLAY, &out), 0);  // no such drive
    EXPECT_EQ(sim.mci.OpenCount(), 0u);

    uint32_t v = 0;
    // No OpenPlay has been made in this test: the volume goes through the auxiliary device and
    // needs no open drive. The value set for 0xFFFFFFFF is read back through device 0, the one
    // device there is.
    EXPECT_EQ(cd->SetVolume(0xFFFFFFFFu, 0x12345678), 1);
    EXPECT_EQ(sim.mci.AuxVolume(), 0x12345678u);
    EXPECT_EQ(cd->GetVolume(0, &v), 1);
    EXPECT_EQ(v, 0x12345678u);
    EXPECT_EQ(cd->GetVolume(1, &v), 0);
    sim.mci.SetVolumeDevices(false, true);
    EXPECT_EQ(cd->GetVolume(0xFFFFFFFFu, &v), 0);
}

TEST_F(MidiTest, PlaysAFileForItsLengthAndClosesOnStop)
{
    ASSERT_EQ(midi->OpenPlay(0, nullptr), AUDIO_OK);
    EXPECT_EQ(sim.mci.OpenCount(), 0u);  // nothing opens until Play
    EXPECT_EQ(midi->Resume(), AUDIO_ERR_NOT_OPEN);
    EXPECT_EQ(midi->Pause(), AUDIO_ERR_NOT_OPEN);
    EXPECT_EQ(midi->Stop(), AUDIO_ERR_IDLE);
    EXPECT_EQ(midi->Close(), AUDIO_ERR_NOT_OPEN);

    // Here the start is in milliseconds: 500 and the 1000 run below give the position 1500.
    ASSERT_EQ(Play(path, 500), AUDIO_OK);
    EXPECT_EQ(midi->GetLength(), 2000u);
    EXPECT_EQ(Play(path), AUDIO_ERR_BUSY);
    EXPECT_EQ(Activity(), 1);
    sim.Run(1000, 250);
    uint32_t position = 0;
    ASSERT_EQ(midi->GetPosition(&position), 1);
    EXPECT_EQ(position, 1500u);
    ASSERT_EQ(midi->Pause(), AUDIO_OK);
    EXPECT_EQ(midi->Pause(), AUDIO_ERR_ALREADY_PAUSED);
    EXPECT_EQ(Activity(), 1);  // paused still reads as playing
    sim.Run(1000, 250);
    ASSERT_EQ(midi->Resume(), AUDIO_OK);
    // Resuming what is not paused gives the same answer as resuming with nothing open, whereas the
    // CD device accepts it.
    EXPECT_EQ(midi->Resume(), AUDIO_ERR_NOT_OPEN);
    // 1500 + 600 passes the length of 2000. The second spent paused does not count.
    sim.Run(600, 200);
    // At the end the activity reads 0 before any stop.
    EXPECT_EQ(Activity(), 0);
    // IsPlaying and the activity part ways here: the first stays true until Stop, which also
    // closes the sequencer, while the second follows the sequencer itself.
    EXPECT_TRUE(midi->IsPlaying());
    ASSERT_EQ(midi->Stop(), AUDIO_OK);
    EXPECT_EQ(sim.mci.OpenCount(), 0u);
    EXPECT_EQ(midi->GetPosition(&position), 0);
    EXPECT_EQ(position, 0u);
    // The earlier OpenPlay still holds after a stop, so no new one is needed.
    EXPECT_EQ(Play(path), AUDIO_OK);  // plays again from Play
    EXPECT_EQ(midi->SetPosition(1800), 1);
    EXPECT_EQ(midi->Close(), AUDIO_OK);
    EXPECT_EQ(midi->SetPosition(100), 0);
}

TEST_F(MidiTest, DurationsAndFailures)
{
    uint32_t d = 0;
    CAudioItem item{path.c_str(), 0, 0, 0};
    ASSERT_EQ(midi->GetDuration(&item, &d), 1);
    EXPECT_EQ(d, 2000u);
    EXPECT_EQ(sim.mci.OpenCount(), 0u);  // opened for the question alone

    std::string bad = Scratch("bad.mid");
    WriteBytes(bad, "not a MIDI file at all");
    char text[AUDIO_ERROR_TEXT_SIZE] = "";
    struct Case
    {
        std::string file;
        MCIERROR error;
    } cases[] = {
        {Scratch("missing.mid"), MCIERR_FILE_NOT_FOUND},
        {bad, MCIERR_INVALID_FILE},
    };
    // Each bad file must fail alike for the duration and for the play, with the sequencer's own
    // reason kept and nothing left open by either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CAudioItem i{c.file.c_str(), 0, 0, 0};
        d = 9;
        EXPECT_EQ(midi->GetDuration(&i, &d), 0);
        EXPECT_EQ(Play(c.file), AUDIO_ERR_OPEN);
        EXPECT_EQ(midi->GetLastError(), c.error);
        EXPECT_EQ(midi->GetErrorString(text), 1);
        EXPECT_EQ(sim.mci.OpenCount(), 0u);
    }
    // A play that does not start leaves no sequencer open; its cause stays readable.
    sim.mci.FailNext("Play", MCIERR_HARDWARE);
    EXPECT_EQ(Play(path), AUDIO_ERR_PLAY);
    EXPECT_EQ(midi->GetLastError(), MCIERR_HARDWARE);
    EXPECT_EQ(sim.mci.OpenCount(), 0u);
    EXPECT_FALSE(midi->IsPlaying());

    // The device number given at open goes to the sequencer's type number.
    ASSERT_EQ(midi->OpenPlay(2, nullptr), AUDIO_OK);
    EXPECT_EQ(Play(path), AUDIO_ERR_OPEN);
    EXPECT_EQ(midi->GetLastError(), MCIERR_DEVICE_NOT_INSTALLED);
    EXPECT_EQ(midi->Record(&item), AUDIO_ERR_CANNOT_RECORD);

    uint32_t v = 0;
    // The volume call names its own device, so the number 2 noted above does not affect it.
    EXPECT_EQ(midi->SetVolume(0xFFFFFFFFu, 0x8000), 1);
    EXPECT_EQ(sim.mci.MidiVolume(), 0x8000u);
    EXPECT_EQ(midi->GetVolume(0, &v), 1);
    EXPECT_EQ(v, 0x8000u);
    int32_t cap = 0;
    EXPECT_EQ(midi->GetCapability(0, AUDIO_CAP_USES_FILES, &cap), 1);
    EXPECT_EQ(cap, 1);
}
