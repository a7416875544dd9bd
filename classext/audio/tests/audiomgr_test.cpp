// The audio manager on the multimedia types, over the audio library's simulated sound card,
// sequencer and CD drive (the test runs with VLMAUD_DEVICES=sim, simulated time 40 times
// faster): open rules, play and record of wave files (the recording read back by sox), MIDI and
// CD play, pause and position, format questions and the failures callers see.
#include "audiomgr.h"
#include "audiotest.h"

#include <string.h>

using namespace audiotest;

namespace {

class SoundCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char devices[16] = "";
        GetEnvironmentVariableA("VLMAUD_DEVICES", devices, sizeof devices);
        ASSERT_STREQ(devices, "sim") << "run with VLMAUD_DEVICES=sim (the test's CTest environment)";
    }
    void TearDown() override
    {
        // Leave the library's shared devices closed for the next test.
        for (CAudioAPIManager* m : {&audio, &other}) {
            m->Stop();
            m->Close();
        }
        PumpMessages();
    }

    // The format block of a wave file, read through the manager as callers do.
    std::string FileFormat(const std::string& path)
    {
        AUDIO_ITEM_DATA item = {path.c_str(), 0, 0, 0};
        unsigned short size = 0;
        if (!audio.GetFileFormatSize(AUDIO_TYPE_SOUND_CARD, &item, &size) || size == 0)
            return std::string();
        std::string format(size, '\0');
        if (!audio.GetFileFormat(AUDIO_TYPE_SOUND_CARD, &item, &format[0], size))
            return std::string();
        return format;
    }

    int Activity(CAudioAPIManager& m)
    {
        int activity = -1;
        return m.GetActivity(&activity) ? activity : -1;
    }

    CAudioAPIManager audio;
    CAudioAPIManager other;
};

} // namespace

TEST_F(SoundCardTest, PlaysAWaveFileToItsEnd)
{
    std::string format = PcmFormat(1, 8000, 16);
    std::string path = WriteFixture("one-second.wav", WaveFile(format, 16000));
    ASSERT_EQ(FileFormat(path), format);

    ASSERT_EQ(audio.Open(AUDIO_TYPE_SOUND_CARD, 1, unsigned(-1), &format[0]), 1);
    // Open while open answers 0 and leaves the device as it is.
    EXPECT_EQ(audio.Open(AUDIO_TYPE_MIDI, 1, 0, nullptr), 0);
    AUDIO_ITEM_DATA item = {path.c_str(), 0, 0, 0};
    ASSERT_EQ(audio.Play(&item), 1);
    EXPECT_EQ(Activity(audio), 1);

    ASSERT_TRUE(PumpUntil([&] { return Activity(audio) == 0; }));
    unsigned long position = 0, duration = 0;
    EXPECT_EQ(audio.GetPosition(&position), 1);
    EXPECT_EQ(audio.GetDuration(AUDIO_TYPE_SOUND_CARD, &item, &duration), 1);
    EXPECT_EQ(position, duration);
    EXPECT_EQ(audio.Close(), 1);
    EXPECT_EQ(audio.Close(), 0);  // not open any more
}

TEST_F(SoundCardTest, PauseResumeAndPosition)
{
    std::string format = PcmFormat(1, 8000, 8);
    std::string path = WriteFixture("twenty-seconds.wav", WaveFile(format, 160000));
    ASSERT_EQ(audio.Open(AUDIO_TYPE_SOUND_CARD, 1, 7, &format[0]), 1);  // 7: the wave mapper
    AUDIO_ITEM_DATA item = {path.c_str(), 0, 0, 0};
    ASSERT_EQ(audio.Play(&item), 1);
    PumpFor(50);
    ASSERT_EQ(audio.Pause(), 1);
    EXPECT_EQ(audio.Pause(), 0);  // already paused
    unsigned long paused = 0, later = 0;
    EXPECT_EQ(audio.GetPosition(&paused), 1);
    EXPECT_GT(paused, 0u);
    PumpFor(50);
    EXPECT_EQ(audio.GetPosition(&later), 1);
    EXPECT_EQ(later, paused);
    ASSERT_EQ(audio.Resume(), 1);
    EXPECT_EQ(Activity(audio), 1);
    EXPECT_EQ(audio.SetPosition(15000), 1);
    EXPECT_EQ(audio.GetPosition(&later), 1);
    EXPECT_GE(later, 15000u);
    EXPECT_EQ(audio.Stop(), 1);
    EXPECT_EQ(Activity(audio), 0);
}

TEST_F(SoundCardTest, RecordsInTheModemFormatAndSoxReadsTheFile)
{
    // Recording without a format is refused before anything opens.
    EXPECT_EQ(audio.Open(AUDIO_TYPE_SOUND_CARD, 0, unsigned(-1), nullptr), 0);

    // As the greeting page does: the modem's record format, checked against the sound card.
    unsigned char format[18] = {};
    ASSERT_EQ(audio.GetSupportedFormat(AUDIO_TYPE_MODEM, format, sizeof format), 1);
    ASSERT_EQ(audio.IsFormatSupported(AUDIO_TYPE_SOUND_CARD, format), 1);
    ASSERT_EQ(audio.Open(AUDIO_TYPE_SOUND_CARD, 0, unsigned(-1), format), 1);
    std::string path = Scratch("recorded.wav");
    DeleteFileA(path.c_str());
    AUDIO_ITEM_DATA item = {path.c_str(), 0, 0, 0};
    ASSERT_EQ(audio.Record(&item), 0);  // the sound card records only into a file made beforehand
    WriteFixture("recorded.wav", "");
    ASSERT_EQ(audio.Record(&item), 1);
    EXPECT_EQ(Activity(audio), 2);
    PumpFor(100);  // about four simulated seconds
    unsigned long length = 0;
    EXPECT_EQ(audio.GetDuration(AUDIO_TYPE_SOUND_CARD, &item, &length), 1);
    EXPECT_GT(length, 0u);
    ASSERT_EQ(audio.Stop(), 1);
    ASSERT_EQ(audio.Close(), 1);

    SoxView sox = ReadWithSox(path);
    ASSERT_TRUE(sox.read) << "sox could not read " << path;
    EXPECT_EQ(sox.rate, 8000u);
    EXPECT_EQ(sox.channels, 1u);
    EXPECT_GT(sox.frames, 8000u);
}

TEST_F(SoundCardTest, FormatQuestions)
{
    std::string pcm = PcmFormat(1, 8000, 16);
    std::string path = WriteFixture("two-and-a-half.wav", WaveFile(pcm, 40000));
    AUDIO_ITEM_DATA item = {path.c_str(), 0, 0, 0};
    unsigned long duration = 0;
    // The sound card reports whole seconds; the modem paths measure milliseconds.
    EXPECT_EQ(audio.GetDuration(AUDIO_TYPE_SOUND_CARD, &item, &duration), 1);
    EXPECT_EQ(duration, 2000u);

    unsigned short size = 0;
    for (int type : {AUDIO_TYPE_SOUND_CARD, AUDIO_TYPE_HANDSET}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(audio.GetFileFormatSize(type, &item, &size), 1);
        EXPECT_EQ(size, 18u);
    }
    char buffer[18] = {};
    for (int type : {AUDIO_TYPE_MIDI, AUDIO_TYPE_CD_AUDIO}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(audio.GetFileFormatSize(type, &item, &size), 0);
        EXPECT_EQ(audio.GetFileFormat(type, &item, buffer, 16), 0);
        EXPECT_EQ(audio.IsFormatSupported(type, &pcm[0]), 0);
        EXPECT_EQ(audio.GetSupportedFormat(type, buffer, 18), 0);
    }
    // Formats the simulated card does not play, and a supported-format buffer of the wrong size.
    std::string wide = PcmFormat(6, 8000, 16);
    EXPECT_EQ(audio.IsFormatSupported(AUDIO_TYPE_SOUND_CARD, &wide[0]), 0);
    memcpy(buffer, pcm.data(), 18);
    EXPECT_EQ(audio.GetSupportedFormat(AUDIO_TYPE_SOUND_CARD, buffer, 16), 0);
    EXPECT_EQ(audio.GetSupportedFormat(AUDIO_TYPE_SOUND_CARD, buffer, 18), 1);
    EXPECT_EQ(std::string(buffer, 18), pcm);  // the desired format itself when the card plays it

    std::string missing = Scratch("no-such-file.wav");
    AUDIO_ITEM_DATA none = {missing.c_str(), 0, 0, 0};
    EXPECT_EQ(audio.GetFileFormatSize(AUDIO_TYPE_SOUND_CARD, &none, &size), 0);
    EXPECT_EQ(audio.GetDuration(AUDIO_TYPE_SOUND_CARD, &none, &duration), 0);
    EXPECT_EQ(duration, 0u);
}

TEST_F(SoundCardTest, CapabilitiesAndVolume)
{
    int yes = -1;
    EXPECT_EQ(audio.GetCapability(AUDIO_TYPE_SOUND_CARD, unsigned(-1), AUDIO_CAPABILITY_PLAY, &yes), 1);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(audio.GetCapability(AUDIO_TYPE_SOUND_CARD, unsigned(-1), AUDIO_CAPABILITY_RECORD, &yes), 1);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(audio.GetCapability(AUDIO_TYPE_CD_AUDIO, unsigned(-1), AUDIO_CAPABILITY_RECORD, &yes), 1);
    EXPECT_EQ(yes, 0);
    // A type no device serves answers 0 and says "cannot".
    EXPECT_EQ(audio.GetCapability(7, unsigned(-1), AUDIO_CAPABILITY_PLAY, &yes), 0);
    EXPECT_EQ(yes, 0);

    std::string format = PcmFormat(1, 8000, 16);
    ASSERT_EQ(audio.Open(AUDIO_TYPE_SOUND_CARD, 1, unsigned(-1), &format[0]), 1);
    ASSERT_EQ(audio.SetVolume(unsigned(-1), 0x40004000), 1);
    unsigned long volume = 0;
    EXPECT_EQ(audio.GetVolume(unsigned(-1), &volume), 1);
    EXPECT_EQ(volume, 0x40004000u);
}

TEST_F(SoundCardTest, MidiDeviceNumberIsIgnoredAndTheFilePlays)
{
    std::string path = WriteFixture("two-seconds.mid", TwoSecondMidi());
    AUDIO_ITEM_DATA item = {path.c_str(), 0, 0, 0};
    unsigned long duration = 0;
    EXPECT_EQ(audio.GetDuration(AUDIO_TYPE_MIDI, &item, &duration), 1);
    EXPECT_EQ(duration, 2000u);

    ASSERT_EQ(audio.Open(AUDIO_TYPE_MIDI, 1, 5, nullptr), 1);  // opens device 0
    ASSERT_EQ(audio.Play(&item), 1);
    EXPECT_EQ(Activity(audio), 1);
    ASSERT_EQ(audio.Pause(), 1);
    ASSERT_EQ(audio.Resume(), 1);
    EXPECT_EQ(audio.Record(&item), 0);  // the sequencer cannot record
    ASSERT_TRUE(PumpUntil([&] { return Activity(audio) == 0; }));
    EXPECT_EQ(audio.Close(), 1);
}

TEST_F(SoundCardTest, CdAudioPlaysATrackRange)
{
    ASSERT_EQ(audio.Open(AUDIO_TYPE_CD_AUDIO, 1, 3, nullptr), 1);
    // Track 2 from 0:10 up to the start of track 3.
    AUDIO_ITEM_DATA item = {nullptr, 10, 2, 3};
    ASSERT_EQ(audio.Play(&item), 1);
    EXPECT_EQ(Activity(audio), 1);
    unsigned long position = 0;
    ASSERT_EQ(audio.GetPosition(&position), 1);
    EXPECT_EQ(position / 10000, 2u);  // track * 10000 + minutes * 100 + seconds
    EXPECT_GE(position % 10000, 10u);
    EXPECT_EQ(audio.Stop(), 1);
    EXPECT_EQ(audio.Close(), 1);
}

TEST_F(SoundCardTest, FailuresAreAnsweredWithZero)
{
    std::string format = PcmFormat(1, 8000, 16);
    std::string path = WriteFixture("busy.wav", WaveFile(format, 160000));
    std::string missing = Scratch("missing.wav");
    AUDIO_ITEM_DATA item = {path.c_str(), 0, 0, 0};
    AUDIO_ITEM_DATA none = {missing.c_str(), 0, 0, 0};

    // Nothing open: the commands fail and there is no error text.
    char text[AUDIO_ERROR_TEXT_SIZE] = "";
    EXPECT_EQ(audio.Play(&item), 0);
    EXPECT_EQ(audio.Stop(), 0);
    EXPECT_EQ(audio.GetErrorString(text), 0);
    // Types no device serves.
    for (int type : {3, 15, 21, -1}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(audio.Open(type, 1, 0, &format[0]), 0);
    }

    // A format the card refuses: the open fails and the system's text says why.
    std::string wide = PcmFormat(6, 8000, 16);
    EXPECT_EQ(audio.Open(AUDIO_TYPE_SOUND_CARD, 1, unsigned(-1), &wide[0]), 0);
    EXPECT_EQ(audio.GetErrorString(text), 1);
    EXPECT_STRNE(text, "");

    ASSERT_EQ(audio.Open(AUDIO_TYPE_SOUND_CARD, 1, unsigned(-1), &format[0]), 1);
    EXPECT_EQ(audio.Play(&none), 0);
    EXPECT_EQ(audio.Play(nullptr), 0);
    ASSERT_EQ(audio.Play(&item), 1);
    // A second manager shares the library's one sound card: its open counts as done (the
    // device is already open), but the device is busy.
    ASSERT_EQ(other.Open(AUDIO_TYPE_SOUND_CARD, 1, unsigned(-1), &format[0]), 1);
    EXPECT_EQ(other.Play(&item), 0);
    EXPECT_EQ(Activity(audio), 1);
}
