// The wave device on simulated waveform devices: streaming through its buffers, pause and
// resume, recording into complete wave files, format questions, volume and errors.
#include "wavedev.h"
#include "simharness.h"

#include <cstring>
#include <memory>

using namespace mmtest;

namespace {

class WaveDeviceTest : public ::testing::Test
{
protected:
    // 8 kHz, 8-bit mono: 8 bytes a millisecond, so positions come out exact.
    WAVE_FORMAT_HEADER format = Pcm(1, 8000, 8);
    SimDevices sim;
    std::unique_ptr<CWaveDevice> device{new CWaveDevice(sim.wave, sim.mci)};

    int Open(bool play, const WAVE_FORMAT_HEADER* f = nullptr, uint32_t number = 0xFFFFFFFFu)
    {
        AUDIO_ARG args[2] = {AUDIO_ARG(play ? 1 : 0), AUDIO_ARG(f ? f : &format)};
        return play ? device->OpenPlay(number, args) : device->OpenRecord(number, args);
    }
    static CAudioItem Item(const std::string& path, uint32_t start = 0)
    {
        return CAudioItem{path.c_str(), start, 0, 0};
    }
    int Activity()
    {
        int32_t a = -1;
        EXPECT_EQ(device->GetActivity(&a), 1);
        return a;
    }
    uint32_t Position()
    {
        uint32_t p = 0;
        EXPECT_EQ(device->GetPosition(&p), 1);
        return p;
    }
    std::string Played() const
    {
        return std::string(sim.wave.Played().begin(), sim.wave.Played().end());
    }
};

// The device's message window in this process. Other test programs that play audio run
// beside this one on the same desktop, so a window of the class alone proves nothing.
HWND OwnMessageWindow()
{
    HWND wnd = nullptr;
    while ((wnd = FindWindowExA(nullptr, wnd, "VelloraMultMedMsgWndClass", nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(wnd, &pid);
        if (pid == GetCurrentProcessId())
            return wnd;
    }
    return nullptr;
}

} // namespace

TEST_F(WaveDeviceTest, PlaysAFileThroughFiveBuffersToItsEnd)
{
    // 2.5 s: more than five 32 KB buffers, so buffers are refilled as they come back.
    std::string data = Pattern(220000);
    std::string path = Scratch("play.wav");
    WriteBytes(path, PcmFile(1, 8000, 8, data));
    ASSERT_EQ(Open(true), AUDIO_OK);
    EXPECT_EQ(Open(true), AUDIO_ERR_ALREADY_OPEN);
    EXPECT_NE(OwnMessageWindow(), nullptr);

    CAudioItem item = Item(path);
    ASSERT_EQ(device->Play(&item), AUDIO_OK);
    EXPECT_EQ(Activity(), AUDIO_PLAYING);
    EXPECT_EQ(device->GetQueuedCount(), 5);
    EXPECT_EQ(device->Play(&item), AUDIO_ERR_BUSY);
    // Messages for buffers that are not the device's, or not done, change nothing.
    WAVEHDR stranger = {};
    stranger.dwFlags = WHDR_DONE;
    PostMessageA(device->GetMessageWindow(), MM_WOM_DONE, 0, (LPARAM)&stranger);
    PumpMessages();
    EXPECT_EQ(device->GetQueuedCount(), 5);

    sim.Run(1000);
    EXPECT_EQ(Position(), 1000u);
    EXPECT_EQ(Activity(), AUDIO_PLAYING);
    EXPECT_LE(sim.wave.QueuedOutput(), 5u);
    uint32_t duration = 0;
    EXPECT_EQ(device->GetDuration(&item, &duration), 1);
    EXPECT_EQ(duration, 27000u);  // whole seconds of 27.5 s

    sim.Run(27000);
    EXPECT_EQ(Activity(), AUDIO_IDLE);
    EXPECT_EQ(Played(), data);
    // Ended by itself: the file stays open, so the position reads as the duration.
    EXPECT_EQ(Position(), 27000u);
    EXPECT_TRUE(device->GetFile().IsOpen());
    EXPECT_EQ(device->Stop(), AUDIO_ERR_IDLE);
    EXPECT_FALSE(device->GetFile().IsOpen());
    EXPECT_EQ(device->Close(), AUDIO_OK);
    EXPECT_FALSE(sim.wave.IsOutputOpen());
}

TEST_F(WaveDeviceTest, StartPositionPauseResumeAndSetPosition)
{
    std::string data = Pattern(8 * 3000);
    std::string path = Scratch("pause.wav");
    WriteBytes(path, PcmFile(1, 8000, 8, data));
    ASSERT_EQ(Open(true), AUDIO_OK);
    EXPECT_EQ(device->Resume(), AUDIO_ERR_NOT_PAUSED);

    CAudioItem item = Item(path, 500);
    ASSERT_EQ(device->Play(&item), AUDIO_OK);
    sim.Run(400);
    EXPECT_EQ(Position(), 900u);
    ASSERT_EQ(device->Pause(), AUDIO_OK);
    EXPECT_EQ(device->Pause(), AUDIO_ERR_PAUSE);
    sim.Run(300);
    EXPECT_EQ(Position(), 900u);  // paused: nothing moves
    EXPECT_EQ(Activity(), AUDIO_PLAYING);
    ASSERT_EQ(device->Resume(), AUDIO_OK);
    EXPECT_EQ(device->Resume(), AUDIO_ERR_NOT_PAUSED);
    sim.Run(100);
    EXPECT_EQ(Position(), 1000u);  // positions continue from the pause

    // A new position takes audible effect at the next resume.
    EXPECT_EQ(device->SetPosition(2500), 1);
    ASSERT_EQ(device->Pause(), AUDIO_OK);
    EXPECT_EQ(device->SetPosition(2500), 1);
    ASSERT_EQ(device->Resume(), AUDIO_OK);
    EXPECT_EQ(device->SetPosition(9000), 0);  // beyond the data
    sim.Run(1000);
    EXPECT_EQ(Activity(), AUDIO_IDLE);
    // What sounded: from 500 ms to the pause, then on from 1000 ms... then the rest from 2500 ms.
    std::string played = Played();
    EXPECT_EQ(played.substr(0, 400 * 8), data.substr(500 * 8, 400 * 8));
    EXPECT_EQ(played.substr(played.size() - 500 * 8), data.substr(2500 * 8));
    EXPECT_EQ(device->Stop(), AUDIO_ERR_IDLE);
}

TEST_F(WaveDeviceTest, PlayRefusals)
{
    std::string good = Scratch("good.wav");
    WriteBytes(good, PcmFile(1, 8000, 8, Pattern(800)));
    std::string stereo = Scratch("stereo.wav");
    WriteBytes(stereo, PcmFile(2, 8000, 8, Pattern(800)));
    std::string empty = Scratch("empty.wav");
    WriteBytes(empty, PcmFile(1, 8000, 8, ""));
    std::string damaged = Scratch("damaged.wav");
    WriteBytes(damaged, PcmFile(1, 8000, 8, Pattern(800)).substr(0, 30));  // cut in "fmt "

    CAudioItem item = Item(good);
    EXPECT_EQ(device->Play(&item), AUDIO_ERR_OPEN);  // never opened: no format
    ASSERT_EQ(Open(true), AUDIO_OK);
    EXPECT_EQ(device->Play(nullptr), AUDIO_ERR_BAD_ARGUMENT);
    struct Case
    {
        std::string path;
        uint32_t start;
        int result;
    } cases[] = {
        {stereo, 0, AUDIO_ERR_OPEN},           // differs from the opened format
        {Scratch("none.wav"), 0, AUDIO_ERR_OPEN},
        {damaged, 0, AUDIO_ERR_OPEN},
        {empty, 0, AUDIO_ERR_PLAY},            // nothing to queue
        {good, 100, AUDIO_ERR_PLAY},           // starts at the end of the data
        {good, 5000, AUDIO_ERR_PLAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.start));
        CAudioItem i = Item(c.path, c.start);
        EXPECT_EQ(device->Play(&i), c.result);
        EXPECT_EQ(Activity(), AUDIO_IDLE);
        EXPECT_FALSE(device->GetFile().IsOpen());
        EXPECT_EQ(sim.wave.QueuedOutput(), 0u);
    }
    // A recording cut short plays the samples it holds.
    std::string full = PcmFile(1, 8000, 8, Pattern(800));
    std::string cut = Scratch("cut.wav");
    WriteBytes(cut, full.substr(0, full.size() - 700));
    CAudioItem c = Item(cut);
    ASSERT_EQ(device->Play(&c), AUDIO_OK);
    sim.Run(1000);
    EXPECT_EQ(Activity(), AUDIO_IDLE);
    EXPECT_EQ(Played(), Pattern(800).substr(0, 100));
    EXPECT_EQ(device->Stop(), AUDIO_ERR_IDLE);

    uint32_t duration = 7;
    CAudioItem e = Item(empty);
    EXPECT_EQ(device->GetDuration(&e, &duration), 1);
    EXPECT_EQ(duration, 0u);

    // A failing write releases everything; the device stays open and plays afterwards.
    sim.wave.FailNext("OutWrite", MMSYSERR_NOMEM);
    EXPECT_EQ(device->Play(&item), AUDIO_ERR_PLAY);
    EXPECT_EQ(device->GetLastError(), MMSYSERR_NOMEM);
    char text[AUDIO_ERROR_TEXT_SIZE] = "";
    EXPECT_EQ(device->GetErrorString(text), 1);
    EXPECT_STREQ(text, "Not enough memory.");
    EXPECT_EQ(sim.wave.QueuedOutput(), 0u);
    EXPECT_EQ(device->Play(&item), AUDIO_OK);
    EXPECT_EQ(device->GetLastError(), 0);  // a successful call clears it
    EXPECT_EQ(device->GetErrorString(text), 0);
    EXPECT_EQ(device->Stop(), AUDIO_OK);
}

TEST_F(WaveDeviceTest, RecordsIntoACompleteWaveFile)
{
    std::string path = Scratch("rec.wav");
    WriteBytes(path, "an old greeting");
    std::vector<unsigned char> source(8 * 3000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (unsigned char)(i * 5);
    sim.wave.SetRecordSource(source);
    ASSERT_EQ(Open(false), AUDIO_OK);
    EXPECT_EQ(Open(false), AUDIO_ERR_ALREADY_OPEN);
    EXPECT_EQ(device->Pause(), AUDIO_ERR_PAUSE);  // pause is for playback only

    CAudioItem item = Item(path);
    ASSERT_EQ(device->Record(&item), AUDIO_OK);
    EXPECT_EQ(Activity(), AUDIO_RECORDING);
    EXPECT_EQ(device->Record(&item), AUDIO_ERR_BUSY);
    sim.Run(2500);
    EXPECT_EQ(Position(), 2500u);
    uint32_t duration = 0;
    EXPECT_EQ(device->GetDuration(&item, &duration), 1);
    EXPECT_EQ(duration, 2500u);  // the recording position while it runs
    ASSERT_EQ(device->Stop(), AUDIO_OK);
    EXPECT_EQ(Activity(), AUDIO_IDLE);

    // Every recorded byte, the last partly filled buffer included, is in the file.
    std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 46u);
    uint32_t dataSize = Le32(bytes, 42);
    EXPECT_EQ(dataSize, 8u * 2500);
    EXPECT_EQ(Le32(bytes, 4), 4 + 8 + 18 + 8 + dataSize);
    EXPECT_EQ(bytes.substr(46), std::string(source.begin(), source.begin() + dataSize));
    EXPECT_EQ(device->Close(), AUDIO_OK);
}

// Recording again from a position of a recording keeps exactly what lay before it; from the
// start, or over a file in another format, the file starts again.
TEST_F(WaveDeviceTest, RecordingFromAPositionKeepsThePartBeforeIt)
{
    std::string path = Scratch("trim.wav");
    std::vector<unsigned char> first(8 * 3000), second(8 * 3000);
    for (size_t i = 0; i < first.size(); ++i) {
        first[i] = (unsigned char)(i * 5);
        second[i] = (unsigned char)(200 - i * 3);
    }
    ASSERT_EQ(Open(false), AUDIO_OK);
    // Records for ms from start; the position at the end.
    auto record = [&](const std::vector<unsigned char>& source, uint32_t start, uint32_t ms) {
        sim.wave.SetRecordSource(source);
        CAudioItem item = Item(path, start);
        uint32_t position = 0;
        EXPECT_EQ(device->Record(&item), AUDIO_OK);
        sim.Run(ms);
        EXPECT_EQ(device->GetPosition(&position), 1);
        EXPECT_EQ(device->Stop(), AUDIO_OK);
        return position;
    };
    struct Case {
        const char* what;
        uint32_t start, ms;
        std::string expected;
        uint32_t position;  // counted from where the recording went on
    };
    const std::string a(first.begin(), first.begin() + 8 * 2000);
    const std::string b(second.begin(), second.begin() + 8 * 500);
    const Case cases[] = {
        {"from 1250 ms", 1250, 500, a.substr(0, 8 * 1250) + b, 1750},
        {"from the end", 2000, 500, a + b, 2500},
        {"past the end: all of it is kept", 2600, 500, a + b, 2500},
        {"from the start", 0, 500, b, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, "");
        EXPECT_EQ(record(first, 0, 2000), 2000u);
        EXPECT_EQ(record(second, c.start, c.ms), c.position);
        std::string bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 46u);
        EXPECT_EQ(Le32(bytes, 42), c.expected.size());
        EXPECT_EQ(Le32(bytes, 4), 4 + 8 + 18 + 8 + c.expected.size());
        EXPECT_EQ(bytes.size(), 46 + c.expected.size()) << "nothing of the old tail is left";
        EXPECT_TRUE(bytes.substr(46) == c.expected);
    }

    // A file in another format than the device's is recorded over from the start.
    WAVE_FORMAT_HEADER other = Pcm(1, 11025, 8);
    std::string foreign = "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string("\x12\0\0\0", 4) +
                          std::string(reinterpret_cast<const char*>(&other), 18) + "data" +
                          std::string("\x10\0\0\0", 4) + std::string(16, 'z');
    WriteBytes(path, foreign);
    record(second, 1000, 500);
    std::string bytes = ReadBytes(path);
    EXPECT_EQ(Le32(bytes, 42), 8u * 500);
    EXPECT_EQ(bytes.size(), 46u + 8 * 500);
    EXPECT_EQ(device->Close(), AUDIO_OK);
}

TEST_F(WaveDeviceTest, RecordFailuresLeaveNoStrayFiles)
{
    std::string missing = Scratch("no-such.wav");
    std::string kept = Scratch("kept.wav");
    WriteBytes(kept, "keep me");
    CAudioItem item = Item(kept);
    // Opened for playing only: nothing could be recorded, and the file is left alone.
    ASSERT_EQ(Open(true), AUDIO_OK);
    EXPECT_EQ(device->Record(&item), AUDIO_ERR_RECORD);
    EXPECT_EQ(ReadBytes(kept), "keep me");

    ASSERT_EQ(Open(false), AUDIO_OK);
    CAudioItem none = Item(missing);
    EXPECT_EQ(device->Record(&none), AUDIO_ERR_RECORD);
    EXPECT_FALSE(Exists(missing));
    EXPECT_EQ(device->Record(nullptr), AUDIO_ERR_BAD_ARGUMENT);

    // The input cannot take the format: nothing is written and the file stays as it was.
    sim.wave.FailNext("InOpen", WAVERR_BADFORMAT);
    EXPECT_EQ(device->Record(&item), AUDIO_ERR_RECORD);
    EXPECT_EQ(ReadBytes(kept), "keep me");
    EXPECT_EQ(Activity(), AUDIO_IDLE);
    EXPECT_EQ(sim.wave.QueuedInput(), 0u);
}

TEST_F(WaveDeviceTest, OpenAndCloseFailures)
{
    AUDIO_ARG noFormat[2] = {1, 0};
    EXPECT_EQ(device->OpenPlay(0, nullptr), AUDIO_ERR_OPEN);
    EXPECT_EQ(device->OpenPlay(0, noFormat), AUDIO_ERR_OPEN);
    WAVE_FORMAT_HEADER odd = Pcm(6, 96000, 24);
    EXPECT_EQ(Open(true, &odd), AUDIO_ERR_OPEN);
    EXPECT_EQ(device->GetLastError(), WAVERR_BADFORMAT);
    sim.wave.SetDeviceCounts(0, 0);
    EXPECT_EQ(Open(true), AUDIO_ERR_OPEN);
    EXPECT_EQ(device->GetLastError(), MMSYSERR_NODRIVER);
    sim.wave.SetDeviceCounts(1, 1);
    ASSERT_EQ(Open(true, nullptr, 7), AUDIO_OK);  // no device 7: the wave mapper

    // A close that fails keeps the handle and answers 11; the next close succeeds.
    sim.wave.FailNext("OutClose", MMSYSERR_ERROR);
    EXPECT_EQ(device->Close(), AUDIO_ERR_CLOSE);
    EXPECT_TRUE(sim.wave.IsOutputOpen());
    EXPECT_EQ(device->Close(), AUDIO_OK);
    EXPECT_FALSE(sim.wave.IsOutputOpen());
    uint32_t p;
    EXPECT_EQ(device->GetPosition(&p), 0);  // nothing open
}

TEST_F(WaveDeviceTest, PositionsAnsweredInBytes)
{
    sim.wave.SetPositionType(TIME_BYTES);
    format = Pcm(2, 11025, 16);
    std::string path = Scratch("bytes.wav");
    WriteBytes(path, PcmFile(2, 11025, 16, Pattern(4 * 11025 * 2)));
    ASSERT_EQ(Open(true), AUDIO_OK);
    CAudioItem item = Item(path, 250);
    ASSERT_EQ(device->Play(&item), AUDIO_OK);
    sim.Run(1000);
    EXPECT_EQ(Position(), 1250u);
    EXPECT_EQ(device->Stop(), AUDIO_OK);
}

TEST_F(WaveDeviceTest, SupportedFormatIsTheDesiredOneOrTheNextLowerThatPlays)
{
    unsigned char buffer[18];
    // A card that plays only mono 8-bit formats.
    sim.wave.SetAcceptedFormats([](const WAVEFORMATEX& f) { return f.nChannels == 1 && f.wBitsPerSample == 8; });
    EXPECT_EQ(device->GetSupportedFormat(&CWaveDevice::Candidate(3), buffer, sizeof buffer), 1);
    EXPECT_EQ(std::memcmp(buffer, &CWaveDevice::Candidate(12), 18), 0);
    EXPECT_EQ(device->GetSupportedFormat(&CWaveDevice::Candidate(14), buffer, sizeof buffer), 1);
    EXPECT_EQ(std::memcmp(buffer, &CWaveDevice::Candidate(14), 18), 0);
    WAVE_FORMAT_HEADER other = Pcm(1, 12000, 8);  // not a candidate: start at the top
    EXPECT_EQ(device->GetSupportedFormat(&other, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::memcmp(buffer, &CWaveDevice::Candidate(12), 18), 0);
    EXPECT_EQ(device->GetSupportedFormat(nullptr, buffer, 16), 0);
    EXPECT_EQ(device->GetSupportedFormat(nullptr, nullptr, 18), 0);

    int32_t yes = 7;
    EXPECT_EQ(device->IsFormatSupported(&CWaveDevice::Candidate(0), &yes), 0);
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(device->IsFormatSupported(&CWaveDevice::Candidate(15), &yes), 1);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(device->IsFormatSupported(nullptr, &yes), 0);

    sim.wave.SetAcceptedFormats([](const WAVEFORMATEX&) { return false; });
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(device->GetSupportedFormat(nullptr, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string((char*)buffer, 18), std::string(18, '\0'));

    // The table: index 0 is stereo 44.1 kHz 16-bit, index 15 mono 8 kHz 8-bit.
    EXPECT_EQ(CWaveDevice::Candidate(0).nAvgBytesPerSec, 176400u);
    EXPECT_EQ(CWaveDevice::Candidate(15).nBlockAlign, 1);
}

TEST_F(WaveDeviceTest, FormatBlocksOfFiles)
{
    std::string path = Scratch("fmt.wav");
    WriteBytes(path, Riff(Chunk("fmt ", FormatBody(0x11, 1, 8000, 4, 2)) + Chunk("data", "abcd")));
    uint16_t size = 0;
    EXPECT_EQ(device->GetFileFormatSize(path.c_str(), &size), 1);
    EXPECT_EQ(size, 20);
    unsigned char block[24];
    EXPECT_EQ(device->GetFileFormat(path.c_str(), block, sizeof block), 1);
    EXPECT_EQ(block[0], 0x11);
    EXPECT_EQ(block[16], 2);
    EXPECT_EQ(block[20], 0);
    EXPECT_EQ(device->GetFileFormatSize(Scratch("none.wav").c_str(), &size), 0);

    // While the device holds a file, that file is examined whatever the path.
    std::string playing = Scratch("held.wav");
    WriteBytes(playing, PcmFile(1, 8000, 8, Pattern(8000)));
    ASSERT_EQ(Open(true), AUDIO_OK);
    CAudioItem item = Item(playing);
    ASSERT_EQ(device->Play(&item), AUDIO_OK);
    EXPECT_EQ(device->GetFileFormatSize(path.c_str(), &size), 1);
    EXPECT_EQ(size, 18);
    CAudioItem other = Item(path);
    uint32_t duration;
    EXPECT_EQ(device->GetDuration(&other, &duration), 0);  // another file than the one held
    EXPECT_EQ(device->Stop(), AUDIO_OK);
}

TEST_F(WaveDeviceTest, VolumeOfTheOutput)
{
    uint32_t v = 0;
    EXPECT_EQ(device->SetVolume(0xFFFFFFFFu, 0x80004000u), 1);
    EXPECT_EQ(device->GetVolume(0xFFFFFFFFu, &v), 1);
    EXPECT_EQ(v, 0x80004000u);
    EXPECT_EQ(device->GetVolume(3, &v), 0);  // no such device
    sim.wave.SetVolumeSupported(false);
    EXPECT_EQ(device->GetVolume(0xFFFFFFFFu, &v), 0);
    sim.wave.SetVolumeSupported(true);
    sim.wave.FailNext("OutGetDevCaps", MMSYSERR_ERROR);
    EXPECT_EQ(device->SetVolume(0, 1), 0);
}

TEST_F(WaveDeviceTest, DestroyingAPlayingDeviceReleasesEverything)
{
    std::string path = Scratch("destroy.wav");
    WriteBytes(path, PcmFile(1, 8000, 8, Pattern(8000)));
    ASSERT_EQ(Open(true), AUDIO_OK);
    CAudioItem item = Item(path);
    ASSERT_EQ(device->Play(&item), AUDIO_OK);
    device.reset();
    EXPECT_FALSE(sim.wave.IsOutputOpen());
    EXPECT_EQ(OwnMessageWindow(), nullptr);
    PumpMessages();  // late messages find no device
}
