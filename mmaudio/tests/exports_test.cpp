// The library's exports, loaded as a caller loads them: dispatch by kind and operation, the
// refusals, and a whole play on the simulated devices; then the library on the system's own
// multimedia services, which on a machine without a sound card fail cleanly.
#include "vlmaud.h"
#include "simharness.h"

#include <windows.h>

using namespace mmtest;

namespace {

// Holds the loaded library and its eight entry points. Each test builds one as a local, so the
// library is loaded afresh under the device choice made by that test and released when the test
// returns. Every pointer starts null, which lets Complete tell a failed load or a missing export
// from a usable library.
struct Library
{
    HMODULE module = nullptr;
    decltype(&OpenAudio) open = nullptr;
    decltype(&ControlAudio) control = nullptr;
    decltype(&CloseAudio) close = nullptr;
    decltype(&GetAudioStatus) status = nullptr;
    decltype(&SetAudioStatus) setStatus = nullptr;
    decltype(&GetAudioFormatInfo) formatInfo = nullptr;
    decltype(&GetAudioError) error = nullptr;
    decltype(&GetAudioErrorString) errorString = nullptr;

    // A null devices argument deletes the variable, since that is what SetEnvironmentVariableA
    // does with a null value, and so selects the system's own services. The variables belong to
    // the whole process and outlive the object, which is why every construction sets both again.
    explicit Library(const char* devices)
    {
        // Both variables are set before the load, so the library finds them however early it reads
        // them.
        SetEnvironmentVariableA("VLMAUD_DEVICES", devices);
        SetEnvironmentVariableA("VLMAUD_SIM_SPEED", "40");
        module = LoadLibraryA("VLMAUD32.dll");
        // Returning here leaves all the pointers null. The ASSERT_TRUE on Complete in each test
        // then stops it before a call through a null pointer.
        if (!module)
            return;
        open = reinterpret_cast<decltype(open)>(GetProcAddress(module, "OpenAudio"));
        control = reinterpret_cast<decltype(control)>(GetProcAddress(module, "ControlAudio"));
        close = reinterpret_cast<decltype(close)>(GetProcAddress(module, "CloseAudio"));
        status = reinterpret_cast<decltype(status)>(GetProcAddress(module, "GetAudioStatus"));
        setStatus = reinterpret_cast<decltype(setStatus)>(GetProcAddress(module, "SetAudioStatus"));
        formatInfo = reinterpret_cast<decltype(formatInfo)>(GetProcAddress(module, "GetAudioFormatInfo"));
        error = reinterpret_cast<decltype(error)>(GetProcAddress(module, "GetAudioError"));
        errorString = reinterpret_cast<decltype(errorString)>(GetProcAddress(module, "GetAudioErrorString"));
    }
    ~Library()
    {
        if (module)
            FreeLibrary(module);
        // Pumping comes after the unload and also runs when the load failed, so messages still
        // waiting on this thread are dealt with here and not in the middle of the next test.
        PumpMessages();
    }
    bool Complete() const
    {
        return open && control && close && status && setStatus && formatInfo && error && errorString;
    }
};

// The arguments fill the words after kind and operation, so b is the fourth word of the request.
// Their meaning depends on the call: opening takes 1 to play or 0 to record and then a format,
// while playing takes file, start, track and end track. Words left out are zero.
AUDIO_REQUEST Request(int kind, int op, AUDIO_ARG a = 0, AUDIO_ARG b = 0, AUDIO_ARG c = 0, AUDIO_ARG d = 0)
{
    AUDIO_REQUEST r;
    r.nKind = kind;
    r.nOperation = op;
    r.arg[0] = a;
    r.arg[1] = b;
    r.arg[2] = c;
    r.arg[3] = d;
    return r;
}

// Serves both as the format handed to open and as the expected answer when the format of a file
// made by PcmFile(1, 8000, 8, ...) is read back, so it has to match that file's format byte for
// byte.
const unsigned char kPcm8k[18] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 0, 0};

} // namespace

TEST(AudioExports, UnknownKindsAndOperationsDoNothing)
{
    Library lib("sim");
    ASSERT_TRUE(lib.Complete());
    // The kinds lie just above, below and far beyond the accepted ones. The request otherwise
    // carries a plausible open, so the kind alone accounts for the refusal.
    for (int kind : {3, -1, 100}) {
        SCOPED_TRACE(kind);
        AUDIO_REQUEST r = Request(kind, 0, 1, AUDIO_ARG(kPcm8k));
        // The marker values in out, block and text show that a refused call writes nothing through
        // its pointers, which a zero result alone would not prove.
        uint32_t out = 0xABCD;
        AUDIO_FORMAT_RESULT block = {0x1234, nullptr};
        EXPECT_EQ(lib.open(&r), 0);
        EXPECT_EQ(lib.control(&r), 0);
        EXPECT_EQ(lib.close(kind), 0);
        EXPECT_EQ(lib.status(&r, &out), 0);
        EXPECT_EQ(lib.setStatus(&r), 0);
        EXPECT_EQ(lib.formatInfo(&r, &block), 0);
        EXPECT_EQ(lib.error(kind), 0);
        char text[AUDIO_ERROR_TEXT_SIZE] = "untouched";
        EXPECT_EQ(lib.errorString(kind, text), 0);
        EXPECT_STREQ(text, "untouched");
        EXPECT_EQ(out, 0xABCDu);
        EXPECT_EQ(block.dwValue, 0x1234u);
    }
    for (int kind : {AUDIO_KIND_WAVE, AUDIO_KIND_MIDI, AUDIO_KIND_CD}) {
        SCOPED_TRACE(kind);
        uint32_t out = 0xABCD;
        // The numbers refused here and those refused by setStatus below do not overlap: reading
        // and setting have separate operation numbers, and each call turns away the other's.
        for (int op : {2, 4, 6, -1}) {
            AUDIO_REQUEST r = Request(kind, op);
            EXPECT_EQ(lib.status(&r, &out), 0);
        }
        EXPECT_EQ(out, 0xABCDu);  // left untouched
        for (int op : {0, 1, 3, 5}) {
            AUDIO_REQUEST r = Request(kind, op, 0, 5);
            EXPECT_EQ(lib.setStatus(&r), 0);
        }
        AUDIO_REQUEST r = Request(kind, 9);
        EXPECT_EQ(lib.control(&r), 0);
        // A null request is answered with 0 as well and must not be dereferenced.
        EXPECT_EQ(lib.status(nullptr, &out), 0);
        EXPECT_EQ(lib.open(nullptr), 0);
    }
    // Format questions other than the duration are the wave device's alone.
    std::string path = Scratch("exports-fmt.wav");
    WriteBytes(path, PcmFile(1, 8000, 8, Pattern(800)));
    for (int kind : {AUDIO_KIND_MIDI, AUDIO_KIND_CD})
        for (int op : {0, 1, 2, 3}) {
            // The block offers a real file and a buffer of the full 18 bytes, so the refusal
            // cannot come from missing input. The buffer may stay uninitialised because nothing
            // reads it.
            unsigned char buffer[18];
            AUDIO_FORMAT_RESULT block = {18, buffer};
            AUDIO_REQUEST r = Request(kind, op, AUDIO_ARG(path.c_str()));
            EXPECT_EQ(lib.formatInfo(&r, &block), 0) << kind << " " << op;
        }
}

TEST(AudioExports, PlaysAWaveFileOnTheSimulatedCard)
{
    Library lib("sim");
    ASSERT_TRUE(lib.Complete());
    std::string path = Scratch("exports-play.wav");
    // 20000 bytes at 8000 bytes a second make 2.5 s. The odd half second matters: the duration and
    // the final position are expected as 2000, so it shows that they count whole seconds, given in
    // milliseconds.
    WriteBytes(path, PcmFile(1, 8000, 8, Pattern(8000 * 2 + 4000)));  // 2.5 s

    AUDIO_FORMAT_RESULT block = {0, nullptr};
    AUDIO_REQUEST size = Request(AUDIO_KIND_WAVE, AUDIO_FMT_SIZE, AUDIO_ARG(path.c_str()));
    ASSERT_EQ(lib.formatInfo(&size, &block), 1);
    EXPECT_EQ(block.dwValue, 18u);
    unsigned char format[18];
    // dwValue works both ways: for a read it brings in the buffer size, for the other questions it
    // takes out the answer. It is therefore set again before each call. The bytes read here are
    // the format used below for the can-play question and for open.
    block = {0xFFFF0000u | 18, format};  // only the low 16 bits carry the size
    AUDIO_REQUEST read = Request(AUDIO_KIND_WAVE, AUDIO_FMT_READ, AUDIO_ARG(path.c_str()));
    ASSERT_EQ(lib.formatInfo(&read, &block), 1);
    EXPECT_EQ(memcmp(format, kPcm8k, 18), 0);
    block = {0, nullptr};
    AUDIO_REQUEST canPlay = Request(AUDIO_KIND_WAVE, AUDIO_FMT_CAN_PLAY, AUDIO_ARG(format));
    ASSERT_EQ(lib.formatInfo(&canPlay, &block), 1);
    EXPECT_EQ(block.dwValue, 1u);
    unsigned char chosen[18];
    block = {18, chosen};
    AUDIO_REQUEST supported = Request(AUDIO_KIND_WAVE, AUDIO_FMT_SUPPORTED, 0);
    ASSERT_EQ(lib.formatInfo(&supported, &block), 1);
    EXPECT_EQ(chosen[2], 2);  // stereo 44.1 kHz 16-bit plays on the simulated card
    block = {0, nullptr};
    AUDIO_REQUEST duration = Request(AUDIO_KIND_WAVE, AUDIO_FMT_DURATION, AUDIO_ARG(path.c_str()));
    ASSERT_EQ(lib.formatInfo(&duration, &block), 1);
    EXPECT_EQ(block.dwValue, 2000u);

    // The operation is -1 to show that open pays no attention to that word.
    AUDIO_REQUEST open = Request(AUDIO_KIND_WAVE, -1, 1, AUDIO_ARG(format));
    ASSERT_EQ(lib.open(&open), AUDIO_OK);
    EXPECT_EQ(lib.open(&open), AUDIO_ERR_ALREADY_OPEN);
    // Device -1 is used for both setting and reading, so the value must come back unchanged
    // through the same choice of device.
    AUDIO_REQUEST volume = Request(AUDIO_KIND_WAVE, AUDIO_STATUS_SET_VOLUME, AUDIO_ARG(-1), 0x40004000);
    EXPECT_EQ(lib.setStatus(&volume), 1);
    uint32_t out = 0;
    AUDIO_REQUEST getVolume = Request(AUDIO_KIND_WAVE, AUDIO_STATUS_VOLUME, AUDIO_ARG(-1));
    EXPECT_EQ(lib.status(&getVolume, &out), 1);
    EXPECT_EQ(out, 0x40004000u);

    AUDIO_REQUEST play = Request(AUDIO_KIND_WAVE, AUDIO_CTL_PLAY, AUDIO_ARG(path.c_str()), 0, 0, 0);
    ASSERT_EQ(lib.control(&play), AUDIO_OK);
    AUDIO_REQUEST activity = Request(AUDIO_KIND_WAVE, AUDIO_STATUS_ACTIVITY);
    ASSERT_EQ(lib.status(&activity, &out), 1);
    EXPECT_EQ(out, uint32_t(AUDIO_PLAYING));
    // Simulated time runs 40 times faster: 2.5 s of sound in well under a second.
    DWORD until = GetTickCount() + 5000;
    while (lib.status(&activity, &out) && out == AUDIO_PLAYING && GetTickCount() < until) {
        // The simulated waveform devices advance on a thread timer and hand buffers back by posted
        // messages, so without pumping here the play would not move on.
        PumpMessages();
        Sleep(5);
    }
    EXPECT_EQ(out, uint32_t(AUDIO_IDLE));
    AUDIO_REQUEST position = Request(AUDIO_KIND_WAVE, AUDIO_STATUS_POSITION);
    ASSERT_EQ(lib.status(&position, &out), 1);
    EXPECT_EQ(out, 2000u);  // at the end the position reads as the duration
    AUDIO_REQUEST stop = Request(AUDIO_KIND_WAVE, AUDIO_CTL_STOP);
    // A wave play that reaches its end becomes idle by itself, leaving nothing to stop. MIDI
    // differs: there the stop after the end still succeeds.
    EXPECT_EQ(lib.control(&stop), AUDIO_ERR_IDLE);
    EXPECT_EQ(lib.close(AUDIO_KIND_WAVE), AUDIO_OK);

    // Asked after the close on purpose: capabilities can be read with no device open.
    AUDIO_REQUEST cap = Request(AUDIO_KIND_WAVE, AUDIO_STATUS_CAPABILITY, AUDIO_ARG(-1), AUDIO_CAP_CAN_RECORD);
    EXPECT_EQ(lib.status(&cap, &out), 1);
    EXPECT_EQ(out, 1u);
}

TEST(AudioExports, WithoutASoundCardOpeningFailsWithTheSystemsReason)
{
    Library lib(nullptr);
    ASSERT_TRUE(lib.Complete());
    if (waveOutGetNumDevs() > 0)
        GTEST_SKIP() << "this machine has a waveform output device";
    AUDIO_REQUEST open = Request(AUDIO_KIND_WAVE, -1, 1, AUDIO_ARG(kPcm8k));
    EXPECT_EQ(lib.open(&open), AUDIO_ERR_OPEN);
    EXPECT_NE(lib.error(AUDIO_KIND_WAVE), 0);
    char text[AUDIO_ERROR_TEXT_SIZE] = "";
    EXPECT_EQ(lib.errorString(AUDIO_KIND_WAVE, text), 1);
    EXPECT_STRNE(text, "");
    std::string path = Scratch("exports-nocard.wav");
    WriteBytes(path, PcmFile(1, 8000, 8, Pattern(800)));
    // The earlier open failed, yet play answers with an open error and not with a complaint that
    // nothing is open. Close then succeeds, unlike the MIDI kind, which reports that it is not
    // open.
    AUDIO_REQUEST play = Request(AUDIO_KIND_WAVE, AUDIO_CTL_PLAY, AUDIO_ARG(path.c_str()));
    EXPECT_EQ(lib.control(&play), AUDIO_ERR_OPEN);
    EXPECT_EQ(lib.close(AUDIO_KIND_WAVE), AUDIO_OK);
}

TEST(AudioExports, CdAndMidiRequestsReachTheirDevicesWordByWord)
{
    Library lib("sim");
    ASSERT_TRUE(lib.Complete());
    uint32_t out = 0;

    AUDIO_REQUEST open = Request(AUDIO_KIND_CD, 0, 1);
    ASSERT_EQ(lib.open(&open), AUDIO_OK);
    // The track goes in the third argument and the end track in the fourth, in the same places as
    // for play.
    AUDIO_REQUEST duration = Request(AUDIO_KIND_CD, AUDIO_FMT_DURATION, 0, 0, 3, 4);
    AUDIO_FORMAT_RESULT block = {0, nullptr};
    ASSERT_EQ(lib.formatInfo(&duration, &block), 1);
    EXPECT_EQ(block.dwValue, 120304u);  // twelve tracks; track 3 lasts 3:04
    AUDIO_REQUEST record = Request(AUDIO_KIND_CD, AUDIO_CTL_RECORD);
    EXPECT_EQ(lib.control(&record), AUDIO_ERR_CANNOT_RECORD);
    // An end track without a start track is refused before the valid range, track 3 up to the
    // start of track 4, is tried.
    AUDIO_REQUEST badPlay = Request(AUDIO_KIND_CD, AUDIO_CTL_PLAY, 0, 0, 0, 4);
    EXPECT_EQ(lib.control(&badPlay), AUDIO_ERR_BAD_ARGUMENT);
    AUDIO_REQUEST play = Request(AUDIO_KIND_CD, AUDIO_CTL_PLAY, 0, 0, 3, 4);
    ASSERT_EQ(lib.control(&play), AUDIO_OK);
    AUDIO_REQUEST activity = Request(AUDIO_KIND_CD, AUDIO_STATUS_ACTIVITY);
    ASSERT_EQ(lib.status(&activity, &out), 1);
    EXPECT_EQ(out, 1u);
    // The position to set travels in word 4.
    AUDIO_REQUEST seek = Request(AUDIO_KIND_CD, AUDIO_STATUS_SET_POSITION, 0, 50100);
    ASSERT_EQ(lib.setStatus(&seek), 1);
    AUDIO_REQUEST position = Request(AUDIO_KIND_CD, AUDIO_STATUS_POSITION);
    ASSERT_EQ(lib.status(&position, &out), 1);
    EXPECT_EQ(out, 50100u);
    AUDIO_REQUEST pause = Request(AUDIO_KIND_CD, AUDIO_CTL_PAUSE);
    EXPECT_EQ(lib.control(&pause), AUDIO_OK);
    EXPECT_EQ(lib.control(&pause), AUDIO_ERR_ALREADY_PAUSED);
    AUDIO_REQUEST stop = Request(AUDIO_KIND_CD, AUDIO_CTL_STOP);
    EXPECT_EQ(lib.control(&stop), AUDIO_OK);
    EXPECT_EQ(lib.close(AUDIO_KIND_CD), AUDIO_OK);

    std::string tune = Scratch("exports.mid");
    // The explicit length of 35 is needed because the data holds zero bytes, at which a plain
    // string constructor would stop. Changing the events means changing both this count and the
    // track length inside the data.
    WriteBytes(tune, std::string("MThd\0\0\0\6\0\0\0\1\x01\xE0MTrk\0\0\0\x0D\x00\x90\x3C\x40\x8F\x00\x80\x3C\x00\x00\xFF\x2F\x00", 35));
    AUDIO_REQUEST midiRecord = Request(AUDIO_KIND_MIDI, 0, 0);
    EXPECT_EQ(lib.open(&midiRecord), AUDIO_ERR_OPEN);  // the sequencer cannot record
    AUDIO_REQUEST midiOpen = Request(AUDIO_KIND_MIDI, 0, 1);
    ASSERT_EQ(lib.open(&midiOpen), AUDIO_OK);
    AUDIO_REQUEST length = Request(AUDIO_KIND_MIDI, AUDIO_FMT_DURATION, AUDIO_ARG(tune.c_str()));
    block = {0, nullptr};
    ASSERT_EQ(lib.formatInfo(&length, &block), 1);
    EXPECT_EQ(block.dwValue, 2000u);
    AUDIO_REQUEST midiPlay = Request(AUDIO_KIND_MIDI, AUDIO_CTL_PLAY, AUDIO_ARG(tune.c_str()), 0, 0, 0);
    ASSERT_EQ(lib.control(&midiPlay), AUDIO_OK);
    AUDIO_REQUEST midiActivity = Request(AUDIO_KIND_MIDI, AUDIO_STATUS_ACTIVITY);
    ASSERT_EQ(lib.status(&midiActivity, &out), 1);
    EXPECT_EQ(out, 1u);
    // 2 s at forty times the speed: finished within a fraction of a second.
    DWORD until = GetTickCount() + 5000;
    // No pumping is needed here: the simulated sequencer works out its position from the clock
    // when asked, not from timer messages.
    while (lib.status(&midiActivity, &out) && out == 1 && GetTickCount() < until)
        Sleep(5);
    EXPECT_EQ(out, 0u);
    AUDIO_REQUEST midiStop = Request(AUDIO_KIND_MIDI, AUDIO_CTL_STOP);
    EXPECT_EQ(lib.control(&midiStop), AUDIO_OK);
    EXPECT_EQ(lib.close(AUDIO_KIND_MIDI), AUDIO_ERR_NOT_OPEN);  // stop closed it already
}
