// The device objects of the audio library: one abstract base with the twenty operations every
// device kind answers, and the three concrete devices (wave, MIDI, CD audio).
#pragma once

#include "vlmaud.h"

#include <cstdint>

// The item to play, record or measure, as the request's four argument words carry it.
struct CAudioItem
{
    const char* pszPath;
    uint32_t dwStart;     // milliseconds; for CD audio minutes * 100 + seconds in the track
    uint32_t dwTrack;     // CD audio: first track (0 = track 1)
    uint32_t dwEndTrack;  // CD audio: play up to the start of this track (0 = to the end)

    static CAudioItem FromArgs(const AUDIO_ARG* args)
    {
        CAudioItem item;
        item.pszPath = reinterpret_cast<const char*>(args[0]);
        item.dwStart = uint32_t(args[1]);
        item.dwTrack = uint32_t(args[2]);
        item.dwEndTrack = uint32_t(args[3]);
        return item;
    }
};

class CMediaDevice
{
public:
    virtual int GetCapability(uint32_t device, uint32_t index, int32_t* out) = 0;
    virtual ~CMediaDevice() {}
    virtual int GetDuration(const CAudioItem* item, uint32_t* out) = 0;
    virtual int IsFormatSupported(const void* format, int32_t* out) { return 0; }
    virtual int GetSupportedFormat(const void* desired, void* buffer, uint16_t size) { return 0; }
    // The open arguments are the request's direction word and format pointer.
    virtual int OpenRecord(uint32_t device, const AUDIO_ARG* args) = 0;
    virtual int OpenPlay(uint32_t device, const AUDIO_ARG* args) = 0;
    virtual int Close() = 0;
    virtual int Play(const CAudioItem* item) = 0;
    virtual int Record(const CAudioItem* item) = 0;
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    virtual int Stop() = 0;
    virtual int GetActivity(int32_t* out) = 0;
    virtual int GetPosition(uint32_t* out) = 0;
    virtual int SetPosition(uint32_t position) = 0;
    virtual int GetVolume(uint32_t selector, uint32_t* out) = 0;
    virtual int SetVolume(uint32_t selector, uint32_t volume) = 0;
    virtual uint16_t GetLastError() = 0;
    virtual int GetErrorString(char* buffer) = 0;
};

// The capability query every kind answers: opens the MCI device of that type for the question
// alone. MCI device types by number.
enum
{
    MCI_TYPE_CDAUDIO = 516,
    MCI_TYPE_WAVEAUDIO = 522,
    MCI_TYPE_SEQUENCER = 523
};
class CMciPort;
// Returns 1 with the answer in out, else 0 (out is 0 then). lastError receives the result of
// the MCI calls made.
int QueryMciCapability(CMciPort& mci, uint32_t type, uint32_t device, uint32_t index,
                       int32_t* out, uint32_t* lastError);
