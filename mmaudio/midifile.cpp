/*
 * Works out how long a MIDI file plays from its bytes in memory. MidiFileDurationOfFile loads the
 * file and hands it to MidiFileDuration, which steps through the chunks and lets WalkTrack collect
 * the tempo changes and the last tick of each track. The ticks are turned into time after every
 * track has been walked, since a tempo change in one track governs the others too. Failures come
 * back as false, with the reason passed through Fail to an optional error pointer.
 */
#include "midifile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const size_t kMaxMidiFileSize = 16u << 20;

// tick counts from the start of the track, not from the previous event, so changes from different
// tracks can be merged by sorting.
struct Tempo
{
    uint64_t tick;
    uint32_t microsPerQuarter;
};

uint32_t Be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t Be16(const unsigned char* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

const uint64_t kMax64 = ~uint64_t(0);

// a * b / c rounded down, saturating at the largest 64-bit value; b and c stay far below
// 2^32, so the remainder's product cannot overflow. c is never 0.
uint64_t MulDiv(uint64_t a, uint64_t b, uint64_t c)
{
    if (b == 0)
        return 0;
    // Splitting a into q * c + r keeps the products small. With a = 1000, b = 500000 and c = 480,
    // q is 2 and r is 40, so whole = 1000000, part = 41666 and the result is 1041666.
    uint64_t q = a / c, r = a % c;
    if (q != 0 && q > kMax64 / b)
        return kMax64;
    uint64_t whole = q * b, part = r * b / c;
    return whole > kMax64 - part ? kMax64 : whole + part;
}

uint64_t AddSat(uint64_t a, uint64_t b)
{
    return a > kMax64 - b ? kMax64 : a + b;
}

bool Fail(MidiFileError* error, MidiFileError why)
{
    if (error)
        *error = why;
    return false;
}

// Variable-length quantity of at most four bytes.
bool ReadVarLen(const unsigned char*& p, const unsigned char* end, uint32_t* value)
{
    // Each byte gives seven bits, the high ones first, and its top bit says that another follows:
    // 0x83 0x60 is 3 * 128 + 96 = 480. A fourth byte that still has the top bit set fails.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return false;
        unsigned char b = *p++;
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// Walks one track; adds its tempo changes and returns the tick of its last event.
bool WalkTrack(const unsigned char* p, const unsigned char* end, std::vector<Tempo>& tempi,
               uint64_t* lastTick)
{
    uint64_t tick = 0;
    unsigned char status = 0;
    while (p < end) {
        uint32_t delta;
        if (!ReadVarLen(p, end, &delta))
            return false;
        tick += delta;
        if (p >= end)
            return false;
        unsigned char b = *p;
        // Without a new status byte p stays put, because the byte just looked at is already the
        // first data byte of an event that reuses the last channel status.
        if (b & 0x80) {
            status = b;
            ++p;
        } else if (status == 0 || status >= 0xF0) {
            return false;  // running status without a status byte to run on
        }
        if (status == 0xFF) {
            if (p >= end)
                return false;
            unsigned char type = *p++;
            uint32_t len;
            if (!ReadVarLen(p, end, &len) || len > size_t(end - p))
                return false;
            // A tempo of 0 microseconds a quarter note is damage: the tempo before it holds.
            uint32_t micros = len == 3 ? uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2] : 0;
            if (type == 0x51 && micros != 0)
                tempi.push_back({tick, micros});
            p += len;
            // Meta events cancel running status, so the next event must bring its own status byte.
            status = 0;
            if (type == 0x2F)
                break;  // end of track
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!ReadVarLen(p, end, &len) || len > size_t(end - p))
                return false;
            p += len;
            status = 0;
        } else if (status >= 0xF0) {
            return false;
        } else {
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other
            // channel messages two.
            int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (end - p < data)
                return false;
            p += data;
        }
    }
    *lastTick = tick;
    return true;
}

} // namespace

const char* MidiFileErrorText(MidiFileError error)
{
    switch (error) {
    case MidiFileError::None: return "no error";
    case MidiFileError::CannotOpen: return "the file cannot be opened";
    case MidiFileError::NotMidi: return "the file is not a MIDI file";
    case MidiFileError::BadTrack: return "a track of the MIDI file is damaged";
    case MidiFileError::BadDivision: return "the MIDI file has no time division";
    case MidiFileError::TooLarge: return "the MIDI file is too large";
    }
    return "unknown error";
}

bool MidiFileDuration(const unsigned char* data, size_t size, uint32_t* milliseconds,
                      MidiFileError* error)
{
    // Eight bytes of chunk header and six of body are needed for the reads below. The size test
    // comes first, so an empty file is refused before data is touched.
    if (size < 14 || std::equal(data, data + 4, "MThd") == false)
        return Fail(error, MidiFileError::NotMidi);
    uint32_t headerLength = Be32(data + 4);
    if (headerLength < 6 || headerLength > size - 8)
        return Fail(error, MidiFileError::NotMidi);
    uint16_t division = Be16(data + 12);
    if (division == 0)
        return Fail(error, MidiFileError::BadDivision);

    std::vector<Tempo> tempi;
    uint64_t lastTick = 0;
    size_t pos = 8 + size_t(headerLength);
    while (pos + 8 <= size) {
        uint32_t length = Be32(data + pos + 4);
        if (length > size - pos - 8)
            return Fail(error, MidiFileError::BadTrack);
        const unsigned char* body = data + pos + 8;
        if (std::equal(data + pos, data + pos + 4, "MTrk")) {
            uint64_t trackEnd = 0;
            if (!WalkTrack(body, body + length, tempi, &trackEnd))
                return Fail(error, MidiFileError::BadTrack);
            lastTick = std::max(lastTick, trackEnd);
        }
        pos += 8 + size_t(length);
    }

    uint64_t ms = 0;
    if (division & 0x8000) {
        // SMPTE: frames per second (29 stands for 29.97) times ticks per frame, as the
        // fraction num / den ticks per second.
        int fps = -int(int8_t(division >> 8));
        int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0)
            return Fail(error, MidiFileError::BadDivision);
        // With 25 frames and 40 ticks a frame num is 1000, so tick 5000 lies at 5000 ms; 29 and 80
        // give 239760 / 100 = 2397.6 ticks per second.
        uint64_t num = fps == 29 ? 2997u * uint64_t(perFrame) : uint64_t(fps) * perFrame;
        uint64_t den = fps == 29 ? 100 : 1;
        ms = MulDiv(lastTick, 1000 * den, num);
    } else {
        // The subtraction t.tick - tick below needs ascending ticks. Stability keeps file order
        // among changes at one tick, so the last of them holds.
        std::stable_sort(tempi.begin(), tempi.end(),
                         [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
        uint64_t tick = 0;
        uint32_t tempo = 500000;  // 120 beats per minute until the first change
        uint64_t micros = 0;
        for (const Tempo& t : tempi) {
            if (t.tick >= lastTick)
                break;
            // At 480 ticks a quarter, 960 ticks at 500000 make 1000000 microseconds; a change to
            // 250000 there and a last tick of 1440 add 250000, which is 1250 ms in all.
            micros = AddSat(micros, MulDiv(t.tick - tick, tempo, division));
            tick = t.tick;
            tempo = t.microsPerQuarter;
        }
        micros = AddSat(micros, MulDiv(lastTick - tick, tempo, division));
        ms = micros / 1000;
    }
    *milliseconds = ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(ms);
    if (error)
        *error = MidiFileError::None;
    return true;
}

bool MidiFileDurationOfFile(const char* path, uint32_t* milliseconds, MidiFileError* error)
{
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return Fail(error, MidiFileError::CannotOpen);
    std::vector<unsigned char> bytes;
    unsigned char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes.size() + n > kMaxMidiFileSize) {
            std::fclose(f);
            return Fail(error, MidiFileError::TooLarge);
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(f);
    return MidiFileDuration(bytes.data(), bytes.size(), milliseconds, error);
}
