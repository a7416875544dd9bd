// Length of MIDI files: tempo maps across tracks, SMPTE time, damaged files.
#include "midifile.h"
#include "testdir.h"

#include <string>

using namespace mmtest;

namespace {

std::string Be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return "MThd" + Be32(6) + std::string{char(format >> 8), char(format), char(tracks >> 8),
                                          char(tracks), char(division >> 8), char(division)};
}

std::string Track(const std::string& events)
{
    return "MTrk" + Be32(uint32_t(events.size())) + events;
}

const std::string kEnd("\x00\xFF\x2F\x00", 4);

std::string Tempo(uint32_t micros)
{
    return std::string("\x00\xFF\x51\x03", 4) + std::string{char(micros >> 16), char(micros >> 8), char(micros)};
}

// Delta time 480 as a variable-length quantity: 0x83 0x60.
const std::string kBeat("\x83\x60", 2);

// n note events, each 0x0FFFFFFF ticks (the longest delta time) after the one before.
std::string LongNotes(int n)
{
    std::string events("\x00\x90\x3C\x40", 4);
    for (int i = 0; i < n; ++i)
        events += std::string("\xFF\xFF\xFF\x7F\x3C\x40", 6);
    return events + kEnd;
}

// 2^41 ticks at 2^23 microseconds a tick (a sum of exactly 2^64 microseconds), then one tick
// at 120 bpm: a 64-bit sum that wraps reads it as half a second.
std::string WrappingTempoEvents()
{
    std::string events = Tempo(0x800000) + std::string("\x00\x90\x3C\x40", 4);
    for (int i = 0; i < 16384; ++i)
        events += std::string("\xC0\x80\x80\x00\x3C\x40", 6);  // 2^27 ticks each
    return events + Tempo(500000) + std::string("\x01\x80\x3C\x00", 4) + kEnd;
}

} // namespace

TEST(MidiFile, LengthFollowsTheTempoOfEveryTrack)
{
    // Four beats of note events with running status: 2 s at the default 120 bpm.
    std::string notes = std::string("\x00\x90\x3C\x40", 4) + kBeat + std::string("\x3C\x00", 2) +
                        kBeat + std::string("\x3E\x40", 2) + kBeat + std::string("\xC0\x05", 2) +
                        kBeat + std::string("\x80\x3E\x00", 3) + kEnd;
    std::string tempoTrack = Tempo(250000) + kEnd;  // 240 bpm from the start
    std::string halfway = std::string("\x87\x40", 2) + Tempo(1000000).substr(1) + kEnd;  // 60 bpm after 2 beats
    std::string sysex = std::string("\x00\xF0\x03\x7E\x7F\xF7", 6) + kBeat + std::string("\xFF\x01\x02hi", 5) + kEnd;
    struct Case
    {
        const char* name;
        std::string file;
        uint32_t ms;
    } cases[] = {
        {"one track", Header(0, 1, 480) + Track(notes), 2000},
        {"tempo in another track", Header(1, 2, 480) + Track(tempoTrack) + Track(notes), 1000},
        {"tempo change halfway", Header(1, 2, 480) + Track(halfway) + Track(notes), 1000 + 2000},
        {"sysex and meta text", Header(0, 1, 480) + Track(sysex), 500},
        {"unknown chunk skipped", Header(0, 1, 480) + "XFIH" + Be32(2) + "ab" + Track(notes), 2000},
        {"SMPTE 25 fps, 40 per frame", Header(0, 1, uint16_t((uint8_t(-25) << 8) | 40)) + Track(notes), 1920},
        {"SMPTE 29.97 fps, 100 per frame", Header(0, 1, uint16_t((uint8_t(-29) << 8) | 100)) + Track(notes), 640},
        {"no tracks", Header(0, 0, 480), 0},
        // A zero tempo is damage: the tempo before it goes on.
        {"zero tempo at the start", Header(0, 1, 96) + Track(Tempo(0) + std::string("\x60\x90\x3C\x40", 4) + kEnd), 500},
        {"zero tempo halfway", Header(1, 2, 480) + Track(Tempo(250000) + std::string("\x87\x40", 2) + Tempo(0).substr(1) + kEnd) + Track(notes), 1000},
        // Lengths past 2^32 ms read as the largest length, never as a wrapped or zero one.
        {"SMPTE 1 fps, 1 per frame, 7e4 longest deltas", Header(0, 1, 0xFF01) + Track(LongNotes(70000)), 0xFFFFFFFFu},
        {"tempo sum of exactly 2^64 microseconds", Header(0, 1, 1) + Track(WrappingTempoEvents()), 0xFFFFFFFFu},
        {"SMPTE 30 fps, 80 per frame, 46 days", Header(0, 1, uint16_t((uint8_t(-30) << 8) | 80)) + Track(LongNotes(36)),
         uint32_t(36ull * 0x0FFFFFFF * 1000 / 2400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t ms = 12345;
        MidiFileError error;
        ASSERT_TRUE(MidiFileDuration(reinterpret_cast<const unsigned char*>(c.file.data()),
                                     c.file.size(), &ms, &error))
            << MidiFileErrorText(error);
        EXPECT_EQ(ms, c.ms);
    }
}

TEST(MidiFile, DamagedFilesAreRefused)
{
    std::string h = Header(0, 1, 480);
    struct Case
    {
        const char* name;
        std::string file;
        MidiFileError error;
    } cases[] = {
        {"empty", "", MidiFileError::NotMidi},
        {"wave file", "RIFF" + Be32(4) + "WAVE", MidiFileError::NotMidi},
        {"short header", "MThd" + Be32(2) + "ab", MidiFileError::NotMidi},
        {"header past end", "MThd" + Be32(600) + std::string(6, '\0'), MidiFileError::NotMidi},
        {"zero division", Header(0, 1, 0) + Track(kEnd), MidiFileError::BadDivision},
        {"track past end", h + "MTrk" + Be32(1000) + kEnd, MidiFileError::BadTrack},
        {"running status with nothing to run on", h + Track(std::string("\x00\x3C\x40", 3)), MidiFileError::BadTrack},
        {"event cut short", h + Track(std::string("\x00\x90\x3C", 3)), MidiFileError::BadTrack},
        {"endless delta time", h + Track(std::string("\xFF\xFF\xFF\xFF\x00", 5)), MidiFileError::BadTrack},
        {"meta length past track", h + Track(std::string("\x00\xFF\x01\x7F", 4)), MidiFileError::BadTrack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t ms = 7;
        MidiFileError error = MidiFileError::None;
        EXPECT_FALSE(MidiFileDuration(reinterpret_cast<const unsigned char*>(c.file.data()),
                                      c.file.size(), &ms, &error));
        EXPECT_EQ(error, c.error) << MidiFileErrorText(error);
    }
    MidiFileError error;
    uint32_t ms;
    EXPECT_FALSE(MidiFileDurationOfFile(Scratch("none.mid").c_str(), &ms, &error));
    EXPECT_EQ(error, MidiFileError::CannotOpen);
}
