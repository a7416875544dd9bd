// The modem paths against the voice engine stand-in: each device type bound to its voice-device
// code (seen in the engine's call log), play and record of wave files, status, capabilities
// from the fax/telephony engine, formats, durations, and the failures callers see.
#include "audiomgr.h"
#include "audiotest.h"

#include <vlvox32.h>

#include <string.h>

// The voice engine stand-in's switch for a handset that waits for the user.
extern "C" __declspec(dllimport) int32_t ENGAPI SimSetHandsetWaiting(int32_t waiting);

using namespace audiotest;

namespace {

const std::vector<std::string> kDeviceCalls = {"VoxOpenDevice", "VoxCloseDevice", "VoxPlayFile",
                                               "RecordFile", "VoxStop"};

std::string Q(const std::string& path)
{
    return "\"" + path + "\"";
}

class ModemAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineLogPath();
        greeting = WriteFixture("greeting.wav", WaveFile(PcmFormat(1, 8000, 16), 40000));  // 2.5 s
        mark = EngineLogMark();
    }
    std::vector<std::string> Calls() { return EngineCalls(mark, kDeviceCalls); }
    int Activity()
    {
        int activity = -1;
        return audio.GetActivity(&activity) ? activity : -1;
    }

    CAudioAPIManager audio;
    std::string greeting;
    size_t mark = 0;
};

struct Binding
{
    int type;
    int playCode;
    int recordCode;
    int closeCode;
};

const Binding kBindings[] = {
    {AUDIO_TYPE_MODEM, 8, 11, 8},
    {AUDIO_TYPE_HANDSET, 2, 2, 2},
    {AUDIO_TYPE_PHONE_LINE, 3, 3, 3},
    {AUDIO_TYPE_LINE_SPEAKER, 5, 5, 5},
    {AUDIO_TYPE_MODEM_HEADSET, 14, 14, 14},
};

} // namespace

TEST_F(ModemAudioTest, EachTypePlaysOnItsOwnVoiceDevice)
{
    for (const Binding& b : kBindings) {
        SCOPED_TRACE(b.type);
        mark = EngineLogMark();
        ASSERT_EQ(audio.Open(b.type, 1, unsigned(-1), nullptr), 1);
        EXPECT_EQ(audio.Open(b.type, 1, unsigned(-1), nullptr), 0);  // already open
        AUDIO_ITEM_DATA item = {greeting.c_str(), 500, 0, 0};
        ASSERT_EQ(audio.Play(&item), 1);
        EXPECT_EQ(Activity(), 1);
        unsigned long position = 0;
        EXPECT_EQ(audio.GetPosition(&position), 1);
        EXPECT_GE(position, 500u);  // from the item's start
        ASSERT_EQ(audio.Stop(), 1);
        EXPECT_EQ(Activity(), 0);
        ASSERT_EQ(audio.Close(), 1);
        std::string code = std::to_string(b.playCode);
        EXPECT_EQ(Calls(), (std::vector<std::string>{
                               "VoxOpenDevice(device=" + code + ") -> 0",
                               "VoxPlayFile(device=" + code + ", path=" + Q(greeting) + ", start=500) -> 0",
                               "VoxStop() -> 0",
                               "VoxCloseDevice(device=" + std::to_string(b.closeCode) + ") -> 0",
                           }));
    }
}

TEST_F(ModemAudioTest, EachTypeRecordsOnItsOwnVoiceDevice)
{
    for (const Binding& b : kBindings) {
        SCOPED_TRACE(b.type);
        std::string path = Scratch("recorded-" + std::to_string(b.type) + ".wav");
        mark = EngineLogMark();
        ASSERT_EQ(audio.Open(b.type, 0, unsigned(-1), nullptr), 1);
        AUDIO_ITEM_DATA item = {path.c_str(), 0, 0, 0};
        ASSERT_EQ(audio.Record(&item), 1);
        EXPECT_EQ(Activity(), 2);
        Sleep(300);
        // While recording, the duration is the length recorded so far, on any type's object.
        unsigned long length = 0;
        EXPECT_EQ(audio.GetDuration(b.type, &item, &length), 1);
        EXPECT_GE(length, 250u);
        ASSERT_EQ(audio.Stop(), 1);
        ASSERT_EQ(audio.Close(), 1);

        std::vector<std::string> calls = Calls();
        ASSERT_EQ(calls.size(), 4u);
        std::string code = std::to_string(b.recordCode);
        EXPECT_EQ(calls[0], "VoxOpenDevice(device=" + code + ") -> 0");
        // The engine's last record format (mono PCM, 8 kHz, 16 bits) and its size.
        EXPECT_EQ(calls[1], "RecordFile(device=" + code + ", path=" + Q(path) +
                                ", format=[01000100401f0000803e0000020010000000]) -> 0");
        EXPECT_EQ(calls[3], "VoxCloseDevice(device=" + std::to_string(b.closeCode) + ") -> 0");

        SoxView sox = ReadWithSox(path);
        ASSERT_TRUE(sox.read) << "sox could not read " << path;
        EXPECT_EQ(sox.rate, 8000u);
        EXPECT_EQ(sox.channels, 1u);
        EXPECT_GE(sox.frames, 8000u * 250 / 1000);
    }
}

TEST_F(ModemAudioTest, PauseResumeAndPosition)
{
    ASSERT_EQ(audio.Open(AUDIO_TYPE_PHONE_LINE, 1, unsigned(-1), nullptr), 1);
    AUDIO_ITEM_DATA item = {greeting.c_str(), 0, 0, 0};
    ASSERT_EQ(audio.Play(&item), 1);
    ASSERT_EQ(audio.Pause(), 1);
    unsigned long paused = 0, later = 0;
    EXPECT_EQ(audio.GetPosition(&paused), 1);
    Sleep(100);
    EXPECT_EQ(audio.GetPosition(&later), 1);
    EXPECT_EQ(later, paused);
    EXPECT_EQ(audio.SetPosition(2000), 1);
    EXPECT_EQ(audio.GetPosition(&later), 1);
    EXPECT_EQ(later, 2000u);
    EXPECT_EQ(audio.SetPosition(9000), 0);  // past the end of the file
    ASSERT_EQ(audio.Resume(), 1);
    // Playback ends by itself; the engine then reports idle.
    ASSERT_TRUE(PumpUntil([&] { return Activity() == 0; }, 3000));
    EXPECT_EQ(audio.Pause(), 0);  // nothing to pause
    EXPECT_EQ(audio.Stop(), 1);
    EXPECT_EQ(audio.Close(), 1);
}

TEST_F(ModemAudioTest, CapabilitiesComeFromTheEngineDeviceBits)
{
    // The stand-in modem records on the handset, line, microphone and headset, and plays on
    // those and the line speaker.
    struct { int type; unsigned capability; int answer; int expected; } cases[] = {
        {AUDIO_TYPE_MODEM, AUDIO_CAPABILITY_PLAY, 1, 1},
        {AUDIO_TYPE_MODEM, AUDIO_CAPABILITY_RECORD, 1, 1},
        {AUDIO_TYPE_HANDSET, AUDIO_CAPABILITY_RECORD, 1, 1},
        {AUDIO_TYPE_LINE_SPEAKER, AUDIO_CAPABILITY_PLAY, 1, 1},
        {AUDIO_TYPE_LINE_SPEAKER, AUDIO_CAPABILITY_RECORD, 1, 0},
        {AUDIO_TYPE_MODEM, 3, 0, 0},
        {AUDIO_TYPE_MODEM_HEADSET, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.capability);
        int yes = -1;
        EXPECT_EQ(audio.GetCapability(c.type, unsigned(-1), c.capability, &yes), c.answer);
        EXPECT_EQ(yes, c.expected);
    }
    // A query object opens nothing and so closes nothing.
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(ModemAudioTest, DurationFormatsAndVolume)
{
    AUDIO_ITEM_DATA item = {greeting.c_str(), 0, 0, 0};
    unsigned long duration = 0;
    EXPECT_EQ(audio.GetDuration(AUDIO_TYPE_HANDSET, &item, &duration), 1);
    EXPECT_EQ(duration, 2500u);  // milliseconds, not rounded to seconds

    // A compressed format whose sample layout gives no byte rate: its average byte rate.
    std::string adpcm = U16(2) + U16(1) + U32(8000) + U32(4096) + U16(256) + U16(0);
    std::string compressed = WriteFixture("adpcm.wav", WaveFile(adpcm + U16(0), 8192));
    AUDIO_ITEM_DATA packed = {compressed.c_str(), 0, 0, 0};
    EXPECT_EQ(audio.GetDuration(AUDIO_TYPE_MODEM, &packed, &duration), 1);
    EXPECT_EQ(duration, 2000u);
    // Not a wave file.
    std::string text = WriteFixture("notes.wav", "just some text");
    AUDIO_ITEM_DATA bad = {text.c_str(), 0, 0, 0};
    EXPECT_EQ(audio.GetDuration(AUDIO_TYPE_MODEM, &bad, &duration), 0);
    EXPECT_EQ(duration, 0u);

    std::string modemFormat = PcmFormat(1, 8000, 16), cdFormat = PcmFormat(2, 44100, 16);
    EXPECT_EQ(audio.IsFormatSupported(AUDIO_TYPE_MODEM, &modemFormat[0]), 1);
    EXPECT_EQ(audio.IsFormatSupported(AUDIO_TYPE_PHONE_LINE, &cdFormat[0]), 0);
    EXPECT_EQ(audio.IsFormatSupported(AUDIO_TYPE_MODEM, nullptr), 0);

    unsigned char buffer[18] = {};
    EXPECT_EQ(audio.GetSupportedFormat(AUDIO_TYPE_MODEM, buffer, 16), 0);  // not the engine's size
    EXPECT_EQ(audio.GetSupportedFormat(AUDIO_TYPE_MODEM, nullptr, 18), 0);
    ASSERT_EQ(audio.GetSupportedFormat(AUDIO_TYPE_MODEM, buffer, 18), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 18), modemFormat);

    // The objects made for these queries opened and closed no device.
    EXPECT_EQ(Calls(), std::vector<std::string>{});

    // The modem paths have no volume and no error text.
    ASSERT_EQ(audio.Open(AUDIO_TYPE_MODEM, 1, unsigned(-1), nullptr), 1);
    unsigned long volume = 0;
    EXPECT_EQ(audio.GetVolume(unsigned(-1), &volume), 0);
    EXPECT_EQ(audio.SetVolume(unsigned(-1), 0x80008000), 0);
    char message[AUDIO_ERROR_TEXT_SIZE] = "";
    EXPECT_EQ(audio.GetErrorString(message), 0);
    EXPECT_EQ(audio.Close(), 1);
}

TEST_F(ModemAudioTest, HandsetPromptWhileTheEngineWaitsForTheUser)
{
    EXPECT_EQ(audio.GetHandSetPromptType(), 0);  // nothing open
    std::string take = WriteFixture("take.wav", "");
    AUDIO_ITEM_DATA played = {greeting.c_str(), 0, 0, 0};
    AUDIO_ITEM_DATA recorded = {take.c_str(), 0, 0, 0};
    struct { int type; bool record; bool waiting; int prompt; } cases[] = {
        {AUDIO_TYPE_HANDSET, false, true, 1},
        {AUDIO_TYPE_HANDSET, true, true, 2},
        {AUDIO_TYPE_HANDSET, false, false, 0},  // playing, not waiting
        {AUDIO_TYPE_MODEM, false, true, 0},     // only the handset prompts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.record ? " record" : " play"));
        SimSetHandsetWaiting(c.waiting);
        ASSERT_EQ(audio.Open(c.type, c.record ? 0 : 1, unsigned(-1), nullptr), 1);
        ASSERT_EQ(c.record ? audio.Record(&recorded) : audio.Play(&played), 1);
        EXPECT_EQ(audio.GetHandSetPromptType(), c.prompt);
        EXPECT_EQ(Activity(), c.record ? 2 : 1);  // waiting still counts as active
        ASSERT_EQ(audio.Stop(), 1);
        EXPECT_EQ(audio.GetHandSetPromptType(), 0);
        ASSERT_EQ(audio.Close(), 1);
    }
    SimSetHandsetWaiting(0);
}

TEST_F(ModemAudioTest, FailuresAreAnsweredWithZero)
{
    std::string missing = Scratch("missing.wav");
    AUDIO_ITEM_DATA none = {missing.c_str(), 0, 0, 0};
    // Nothing open.
    EXPECT_EQ(audio.Play(&none), 0);
    EXPECT_EQ(audio.Close(), 0);
    int activity = -1;
    EXPECT_EQ(audio.GetActivity(&activity), 0);

    ASSERT_EQ(audio.Open(AUDIO_TYPE_LINE_SPEAKER, 1, unsigned(-1), nullptr), 1);
    EXPECT_EQ(audio.Open(AUDIO_TYPE_SOUND_CARD, 1, unsigned(-1), nullptr), 0);  // one device a manager
    EXPECT_EQ(audio.Play(&none), 0);
    EXPECT_EQ(audio.Play(nullptr), 0);
    EXPECT_EQ(Activity(), 0);
    // A recording into a folder that does not exist fails and leaves nothing running.
    std::string nowhere = Scratch("no-such-folder\\take.wav");
    AUDIO_ITEM_DATA lost = {nowhere.c_str(), 0, 0, 0};
    EXPECT_EQ(audio.Record(&lost), 0);
    EXPECT_EQ(Activity(), 0);
    EXPECT_EQ(audio.Close(), 1);
}

TEST_F(ModemAudioTest, DestroyingAnOpenManagerStopsAndClosesTheDevice)
{
    {
        CAudioAPIManager playing;
        ASSERT_EQ(playing.Open(AUDIO_TYPE_MODEM, 1, unsigned(-1), nullptr), 1);
        AUDIO_ITEM_DATA item = {greeting.c_str(), 0, 0, 0};
        ASSERT_EQ(playing.Play(&item), 1);
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "VoxOpenDevice(device=8) -> 0",
                           "VoxPlayFile(device=8, path=" + Q(greeting) + ", start=0) -> 0",
                           "VoxStop() -> 0",
                           "VoxCloseDevice(device=8) -> 0",
                       }));
}
