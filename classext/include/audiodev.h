// Audio devices of the voice modem: CAudio, the interface every modem audio path answers, and
// CModemAudio with its four subclasses, each bound to one voice-device code of the voice
// engine VLVOX32. CAudioAPIManager (audiomgr.h) creates them for the device types 16 to 20.
//
// The device commands (open, close, play, record, pause, resume, stop) answer 0 for success or
// one of the result codes of the multimedia audio library (AUDIO_ERR_... in vlmaud.h); the
// queries answer nonzero when answered.
#pragma once

#include "cextver.h"

#include <stddef.h>
#include <stdint.h>

// The item to play, record or measure. Positions are milliseconds for wave and MIDI files and
// the modem paths; for CD audio the start is minutes * 100 + seconds within the start track.
struct AUDIO_ITEM_DATA
{
    const char* pszPath;  // the sound or MIDI file (not used for CD audio)
    uint32_t dwStart;     // start position
    uint32_t dwTrack;     // CD audio: first track (0 = track 1)
    uint32_t dwEndTrack;  // CD audio: play up to the beginning of this track (0 = to the end)
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(AUDIO_ITEM_DATA) == 16, "AUDIO_ITEM_DATA is four 32-bit words");
#endif

// Device types of the audio manager.
enum
{
    AUDIO_TYPE_SOUND_CARD = 0,    // wave files on the sound card
    AUDIO_TYPE_MIDI = 1,          // MIDI sequencer
    AUDIO_TYPE_CD_AUDIO = 2,      // CD audio
    AUDIO_TYPE_MODEM = 16,        // modem speaker (play) and microphone (record)
    AUDIO_TYPE_HANDSET = 17,
    AUDIO_TYPE_PHONE_LINE = 18,
    AUDIO_TYPE_LINE_SPEAKER = 19,
    AUDIO_TYPE_MODEM_HEADSET = 20
};

// Capability kinds of GetCapability.
enum
{
    AUDIO_CAPABILITY_PLAY = 1,
    AUDIO_CAPABILITY_RECORD = 2
};

// An audio path. The class holds no data; every operation but the format questions is
// provided by the device classes.
class CEXT_API CAudio
{
public:
    virtual ~CAudio();
    virtual int GetDuration(AUDIO_ITEM_DATA* item, unsigned long* out) = 0;
    virtual int IsFormatSupported(void* format, int* out);
    virtual int GetSupportedFormat(void* desired, void* buffer, unsigned short size);
    virtual int GetCapability(unsigned int type, unsigned int kind, int* out) = 0;
    virtual int OpenRecord(void* reserved) = 0;
    virtual int OpenPlay(void* reserved) = 0;
    virtual int Close() = 0;
    virtual int Play(AUDIO_ITEM_DATA* item) = 0;
    virtual int Record(AUDIO_ITEM_DATA* item) = 0;
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    virtual int Stop() = 0;
    virtual int GetStatus(int* out) = 0;
    virtual int GetPosition(unsigned long* out) = 0;
    virtual int SetPosition(unsigned long position) = 0;
    virtual int GetVolume(unsigned long* out) = 0;
    virtual int SetVolume(unsigned long volume) = 0;

protected:
    CAudio() {}
};

// The modem's own speaker (play, code 8) and microphone (record, code 11).
class CEXT_API CModemAudio : public CAudio
{
public:
    CModemAudio();
    ~CModemAudio() override;

    int GetDuration(AUDIO_ITEM_DATA* item, unsigned long* out) override;
    int IsFormatSupported(void* format, int* out) override;
    int GetSupportedFormat(void* desired, void* buffer, unsigned short size) override;
    int GetCapability(unsigned int type, unsigned int kind, int* out) override;
    int OpenRecord(void* reserved) override;
    int OpenPlay(void* reserved) override;
    int Close() override;
    int Play(AUDIO_ITEM_DATA* item) override;
    int Record(AUDIO_ITEM_DATA* item) override;
    int Pause() override;
    int Resume() override;
    int Stop() override;
    int GetStatus(int* out) override;
    int GetPosition(unsigned long* out) override;
    int SetPosition(unsigned long position) override;
    int GetVolume(unsigned long* out) override;
    int SetVolume(unsigned long volume) override;

    CModemAudio(const CModemAudio&) = delete;
    CModemAudio& operator=(const CModemAudio&) = delete;

protected:
    // Activity of a play or record started through this object.
    enum { ACTIVITY_IDLE = 0, ACTIVITY_PLAYING = 1, ACTIVITY_RECORDING = 2 };

    int ModemOpen(unsigned long code);
    int ModemPlay(const char* path, unsigned int code, unsigned long start);
    int ModemRecord(const char* path, unsigned int code, unsigned long start);
    int ModemClose(unsigned long code);
    // Play and Record of an item on a device code (a missing item is a bad argument).
    int PlayItem(const AUDIO_ITEM_DATA* item, unsigned int code);
    int RecordItem(const AUDIO_ITEM_DATA* item, unsigned int code);

    int32_t m_nActivity;
    void* m_pRecordFormat;  // the engine's record format while a recording runs

private:
    void FreeRecordFormat();

    // The voice device this object opened and has not closed yet (NO_DEVICE: none), so that
    // destroying an object closes only what it opened.
    enum : uint32_t { NO_DEVICE = 0xFFFFFFFFu };
    uint32_t m_nOpenCode;
};

// The operations each device class below overrides to use its own voice-device code.
#define CEXT_MODEM_AUDIO_DEVICE_OPERATIONS         \
    int OpenRecord(void* reserved) override;       \
    int OpenPlay(void* reserved) override;         \
    int Close() override;                          \
    int Play(AUDIO_ITEM_DATA* item) override;      \
    int Record(AUDIO_ITEM_DATA* item) override;

// The telephone handset (code 2). While the engine waits for the user to lift the handset it
// reports a prompt type.
class CEXT_API CHandSetAudio : public CModemAudio
{
public:
    CEXT_MODEM_AUDIO_DEVICE_OPERATIONS
    // 1: playback waits for the handset, 2: recording waits for it, 0: no prompt.
    int GetPromptType();
};

// The phone line (code 3), the line speaker (code 5) and a headset on the modem (code 14):
// open for either direction, play, record and close on their own code.
class CEXT_API CPhoneLineAudio : public CModemAudio
{
public:
    CEXT_MODEM_AUDIO_DEVICE_OPERATIONS
};

class CEXT_API CLineSpeakerAudio : public CModemAudio
{
public:
    CEXT_MODEM_AUDIO_DEVICE_OPERATIONS
};

class CEXT_API CModemHeadSetAudio : public CModemAudio
{
public:
    CEXT_MODEM_AUDIO_DEVICE_OPERATIONS
};
